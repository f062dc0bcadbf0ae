/*
 * Builds the song-notes panel: a notes editor and controls for auto scroll, scroll speed, scroll
 * delay and text size, plus Top and Find Lyrics buttons. Each control's callback forwards its
 * value to a function in actions, which bindTo points at a PresentationController. Data also flows
 * the other way: showSong, loadNotes and showScrollSettings write a song's values into the
 * controls without change notifications, so loading a song never reports edits back. applyLayout
 * positions the controls, and showSong decides which are visible for the current song and mode.
 */
#include "lyrics/SongNotesPanel.h"
#include "ui/ControlSetup.h"
#include "lyrics/LyricsScroll.h"
#include "lyrics/PresentationController.h"

using namespace ControlSetup;

SongNotesPanel::SongNotesPanel()
{
    // Clicks between the controls reach the video and the screen behind.
    setInterceptsMouseClicks (false, true);

    const auto white = juce::Colours::white;
    // The editor is multi-line with word wrap, and Return inserts a new line instead of ending the
    // edit.
    songNotesEditor.setMultiLine (true, true);
    songNotesEditor.setReturnKeyStartsNewLine (true);
    songNotesEditor.setScrollbarsShown (true);
    songNotesEditor.setCaretVisible (true);
    songNotesEditor.setPopupMenuEnabled (true);
    songNotesEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff05070c).withAlpha (0.88f));
    songNotesEditor.setColour (juce::TextEditor::textColourId, white);
    songNotesEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3b82f6).withAlpha (0.75f));
    songNotesEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff60a5fa));
    songNotesEditor.setTextToShowWhenEmpty ("Song notes...", white.withAlpha (0.35f));
    // Each change reports the whole text; setText with false in loadNotes does not trigger this,
    // so loading a song is not taken for an edit.
    songNotesEditor.onTextChange = [this]
    {
        // Each action is checked before it is called, because actions stays empty until bindTo or
        // the owner sets it.
        if (actions.notesEdited)
            actions.notesEdited (songNotesEditor.getText());
    };

    autoScrollToggle.setTooltip ("Automatically scroll Song Notes while the selected song is playing");
    autoScrollToggle.onClick = [this]
    {
        if (actions.autoScrollToggled)
            actions.autoScrollToggled (autoScrollToggle.getToggleState());
    };

    setUpLabel (scrollSpeedLabel, "Speed", juce::Justification::centredLeft, 0.72f);
    setUpSlider (scrollSpeedSlider, 25.0, 300.0, 1.0, 100.0, 58, 22, "%");
    scrollSpeedSlider.setTooltip ("100% reaches the end of the lyrics at the end of the song; lower is slower, higher is faster");
    scrollSpeedSlider.onValueChange = [this]
    {
        // The slider value is rounded before it is reported, for example 99.6 becomes 100.
        if (actions.scrollSpeedChanged)
            actions.scrollSpeedChanged (juce::roundToInt (scrollSpeedSlider.getValue()));
    };

    setUpLabel (scrollDelayLabel, "Delay", juce::Justification::centredLeft, 0.72f);
    setUpSlider (scrollDelaySlider, 0.0, 60.0, 1.0, 0.0, 50, 22, " s");
    scrollDelaySlider.setTooltip ("Hold the lyrics at the top for this many seconds before scrolling begins");
    scrollDelaySlider.onValueChange = [this]
    {
        if (actions.scrollDelayChanged)
            actions.scrollDelayChanged (juce::roundToInt (scrollDelaySlider.getValue()));
    };

    setUpLabel (notesTextSizeLabel, "Text Size", juce::Justification::centredLeft, 0.72f);
    setUpSlider (notesTextSizeSlider, 60.0, 180.0, 1.0, 100.0, 58, 22, "%");
    notesTextSizeSlider.setTooltip ("Per-song Song Notes text size. 100% uses the normal size for this view.");
    notesTextSizeSlider.onValueChange = [this]
    {
        if (actions.textSizeChanged)
            actions.textSizeChanged (juce::roundToInt (notesTextSizeSlider.getValue()));
    };

    notesTopButton.setTooltip ("Return Song Notes to the top");
    notesTopButton.onClick = [this] { call (actions.backToTop); };
    findLyricsButton.setTooltip ("Search LRCLIB, preview matches, then choose whether to use the lyrics");
    findLyricsButton.onClick = [this] { call (actions.findLyrics); };

    // addChildComponent adds the controls hidden; they first appear when showSong is called with a
    // song and panelShown.
    for (auto* c : std::initializer_list<juce::Component*> {
             &songNotesEditor, &autoScrollToggle, &scrollSpeedLabel, &scrollSpeedSlider, &scrollDelayLabel,
             &scrollDelaySlider, &notesTextSizeLabel, &notesTextSizeSlider, &notesTopButton, &findLyricsButton })
        addChildComponent (c);
}

void SongNotesPanel::applyLayout (const MainScreenLayout& layout)
{
    using C = ScreenControl;
    // Each control is paired with its ScreenControl key. The panel area's position is passed
    // because the controls are children of the panel, not of the screen.
    placePanelControls (layout, layout.notesPanelArea.getPosition(), {
        { C::songNotesEditor, &songNotesEditor }, { C::autoScrollToggle, &autoScrollToggle },
        { C::findLyricsButton, &findLyricsButton }, { C::notesTopButton, &notesTopButton },
        { C::notesTextSizeLabel, &notesTextSizeLabel }, { C::notesTextSizeSlider, &notesTextSizeSlider },
        { C::scrollSpeedLabel, &scrollSpeedLabel }, { C::scrollSpeedSlider, &scrollSpeedSlider },
        { C::scrollDelayLabel, &scrollDelayLabel }, { C::scrollDelaySlider, &scrollDelaySlider } });
}

void SongNotesPanel::showSong (const PlaylistItem* song, bool showMode, bool panelShown)
{
    // The Find Lyrics button is left out of this list because its visibility also depends on Show
    // Mode.
    const std::initializer_list<juce::Component*> controls {
        &songNotesEditor, &autoScrollToggle, &scrollSpeedLabel, &scrollSpeedSlider, &scrollDelayLabel,
        &scrollDelaySlider, &notesTextSizeLabel, &notesTextSizeSlider, &notesTopButton };

    // With no song, the editor is emptied, the controls are disabled and reset to their defaults,
    // and everything is hidden, whatever panelShown says.
    if (song == nullptr)
    {
        loadNotes (nullptr, showMode);
        showScrollSettings (nullptr);
        for (auto* c : controls)
            c->setVisible (false);
        findLyricsButton.setVisible (false);
        return;
    }

    loadNotes (song, showMode);
    showScrollSettings (song);
    // In Show Mode the notes cannot be edited and no caret shows; in edit mode both are restored,
    // because the same editor serves both modes.
    songNotesEditor.setReadOnly (showMode);
    songNotesEditor.setCaretVisible (! showMode);
    notesPicture.update();
    applyNotesFont (song->lyricsTextSizePercent, showMode);

    for (auto* c : controls)
        c->setVisible (panelShown);
    // Find Lyrics is offered only while editing, never in Show Mode.
    findLyricsButton.setVisible (panelShown && ! showMode);
}

void SongNotesPanel::loadNotes (const PlaylistItem* song, bool showMode)
{
    if (song == nullptr)
    {
        // Emptying the editor without a notification keeps notesEdited from firing with an empty
        // text.
        songNotesEditor.setText ({}, false);
        notesPicture.textChanged();
        return;
    }
    songNotesEditor.setText (song->notes, false);
    applyNotesFont (song->lyricsTextSizePercent, showMode);
}

void SongNotesPanel::showScrollSettings (const PlaylistItem* song)
{
    const bool on = song != nullptr;
    // The labels are not in this list and stay enabled.
    for (auto* c : std::initializer_list<juce::Component*> { &autoScrollToggle, &scrollSpeedSlider, &scrollDelaySlider,
                                                             &notesTextSizeSlider, &notesTopButton, &findLyricsButton })
        c->setEnabled (on);

    // The on && test short-circuits, so song is never dereferenced when it is null.
    autoScrollToggle.setToggleState (on && song->lyricsScrollEnabled, juce::dontSendNotification);
    // Without a song, the defaults are 100% speed, a delay of 0 s and 100% text size.
    // dontSendNotification keeps these writes from reaching the actions.
    scrollSpeedSlider.setValue (on ? clampLyricsScrollSpeed (song->lyricsScrollSpeedPercent) : 100, juce::dontSendNotification);
    scrollDelaySlider.setValue (on ? clampLyricsScrollDelay (song->lyricsScrollDelaySeconds) : 0, juce::dontSendNotification);
    notesTextSizeSlider.setValue (on ? clampLyricsTextSize (song->lyricsTextSizePercent) : 100, juce::dontSendNotification);
}

void SongNotesPanel::applyNotesFont (int textSizePercent, bool showMode)
{
    const auto height = songNotesFontHeight (textSizePercent, showMode);
    // Show Mode uses a bold font.
    const auto font = juce::Font (height, showMode ? juce::Font::bold : juce::Font::plain);
    songNotesEditor.setFont (font);
    // setFont only affects text typed afterwards, so the font is also applied to the text already
    // loaded.
    songNotesEditor.applyFontToAllText (font, true);
    notesPicture.textChanged();
}

void SongNotesPanel::resetScroll()
{
    resetLyricsScroll (songNotesEditor);
}

void SongNotesPanel::bindTo (PresentationController& p)
{
    // The lambdas hold p by reference, so the controller must outlive every control callback that
    // can fire.
    actions.notesEdited = [&p] (const juce::String& text) { p.songNotesEdited (text); };
    actions.autoScrollToggled = [&p] (bool on) { p.panelAutoScrollToggled (on); };
    actions.scrollSpeedChanged = [&p] (int percent) { p.panelScrollSpeedChanged (percent); };
    actions.scrollDelayChanged = [&p] (int seconds) { p.panelScrollDelayChanged (seconds); };
    actions.textSizeChanged = [&p] (int percent) { p.panelTextSizeChanged (percent); };
    actions.backToTop = [&p] { p.resetSongNotesScroll(); };
    actions.findLyrics = [&p] { p.openLyricsSearch(); };
}
