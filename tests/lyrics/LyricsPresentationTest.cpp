/*
 * Drives PresentationController through a LyricsRig that feeds it the show state, the songs and an
 * edit hook as std::function callbacks, with a SongNotesPanel wired the way the application root
 * wires it. Each test sets rig.state and the songs, then calls updateSongNotesPanel,
 * updateLyricsAutoScroll or updateLyricsPresentation and checks the editors' text, fonts and
 * scroll position, the floating window's bounds and visibility, and the drawer's controls. Saved
 * edits are counted in rig.edited and transport presses in three counters. The last test checks a
 * half-minute of millisecond ticks against computeLyricsScroll.
 */
#include <gtest/gtest.h>

#include "lyrics/LyricsScroll.h"
#include "lyrics/PresentationController.h"
#include "support/MessagePump.h"
#include "support/ScreenDriving.h"

// The song notes panel, the performer's lyrics window and its drawer, driven through the
// presentation owner with the show's state and the songs supplied by the test.

namespace
{
// Eighty lines, enough to overflow the editors so there is a scroll range to move through.
juce::String longNotes()
{
    juce::String text;
    for (int i = 1; i <= 80; ++i)
        text << "Line " << i << " of the song\n";
    return text;
}

struct LyricsRig
{
    // readShowState returns a copy of state on each call, so tests change the show by writing
    // rig.state before the next update.
    explicit LyricsRig (juce::Array<DisplayInfo> displays)
    {
        p.setDisplayList (std::make_unique<FixedDisplayList> (std::move (displays)));
        p.readShowState = [this] { return state; };
        // Rows outside the songs give nullptr, which the controller sees as no song.
        p.songAt = [this] (int row) -> const PlaylistItem* { return juce::isPositiveAndBelow (row, songs.size()) ? &songs.getReference (row) : nullptr; };
        // As the setlist stores an edit; only a saved one is told.
        p.editSongAt = [this] (int row, bool save, const std::function<void (PlaylistItem&)>& change)
        {
            // An edit to a missing row changes nothing and reports false; only saved edits are
            // recorded in edited, once per call.
            if (! juce::isPositiveAndBelow (row, songs.size()))
                return false;
            change (songs.getReference (row));
            if (save)
                edited.add (row);
            return true;
        };
        p.pressStop = [this] { ++stops; };
        p.pressPause = [this] { ++pauses; };
        p.pressLiveExtend = [this] { ++liveExtends; };
        screen.setSize (1000, 700);
        screen.addAndMakeVisible (panel);
        // The notes editor is 400 pixels tall, so the eighty lines of the first song leave more
        // than 100 pixels of range.
        panel.setBounds (0, 0, 900, 500);
        panel.songNotesEditor.setBounds (10, 10, 880, 400);
        p.attachSongNotesPanel (&panel);
        // As the root wires the panel.
        auto& a = panel.actions;
        a.notesEdited = [this] (const juce::String& text) { p.songNotesEdited (text); };
        a.autoScrollToggled = [this] (bool on) { p.panelAutoScrollToggled (on); };
        a.scrollSpeedChanged = [this] (int v) { p.panelScrollSpeedChanged (v); };
        a.scrollDelayChanged = [this] (int v) { p.panelScrollDelayChanged (v); };
        a.textSizeChanged = [this] (int v) { p.panelTextSizeChanged (v); };
        a.backToTop = [this] { p.resetSongNotesScroll(); };

        // Three songs of 190 s; the third keeps its default notes.
        for (auto* name : { "One", "Two", "Three" })
        {
            PlaylistItem item;
            item.displayName = name;
            item.durationSeconds = 190.0;
            songs.add (item);
        }
        songs.getReference (0).notes = longNotes();
        songs.getReference (1).notes = "Second song\nshort";
    }

    // The floating windows are destroyed before the rig's members go.
    ~LyricsRig() { p.destroyFloatingWindows(); }

    // Starts the row playing in Show Mode at the given position; selectedRow is left as it was.
    // Notes that are only white space count as none.
    void play (int row, double position = 0.0)
    {
        state.showMode = true;
        state.songActive = true;
        state.paused = false;
        state.playingRow = row;
        // Set only here, so a test that later changes a song's notes leaves this flag as it was.
        state.playingSongHasNotes = songs[row].notes.trim().isNotEmpty();
        state.positionSeconds = position;
        state.lengthSeconds = 190.0;
        state.endSeconds = 190.0;
    }

    FloatingLyricsWindow* window() const { return p.getFloatingLyricsWindow(); }

    PresentationController p;
    PresentationController::ShowState state;
    juce::Array<PlaylistItem> songs;
    juce::Component screen;
    SongNotesPanel panel;
    juce::Array<int> edited;
    int stops = 0, pauses = 0, liveExtends = 0;
};

juce::Array<DisplayInfo> twoDisplays()
{
    // The second display's sixth argument, 1040, is its work-area height, which the half-mode
    // window below takes.
    return { testDisplay (0, 0, 1920, 1080, true), testDisplay (1920, 0, 1920, 1080, false, 1040) };
}
} // namespace

TEST (SongNotesPresentation, ThePanelFollowsTheSelectedSongAndItsEditsSaveThatSong)
{
    LyricsRig rig (twoDisplays());
    auto& panel = rig.panel;
    rig.songs.getReference (1).lyricsTextSizePercent = 200;   // read as 180
    rig.songs.getReference (1).lyricsScrollSpeedPercent = 150;
    rig.songs.getReference (1).lyricsScrollEnabled = true;

    // No selection: the controls are hidden and off.
    rig.p.setSongNotesShown (true);
    rig.p.updateSongNotesPanel();
    EXPECT_FALSE (panel.songNotesEditor.isVisible());
    EXPECT_FALSE (panel.autoScrollToggle.isEnabled());
    EXPECT_EQ (panel.songNotesEditor.getText(), "");

    // Edit Mode: editable, plain font, Find Lyrics shown.
    rig.state.selectedRow = 1;
    rig.p.updateSongNotesPanel();
    EXPECT_TRUE (panel.songNotesEditor.isVisible());
    EXPECT_TRUE (panel.findLyricsButton.isVisible());
    EXPECT_FALSE (panel.songNotesEditor.isReadOnly());
    EXPECT_EQ (panel.songNotesEditor.getText(), rig.songs[1].notes);
    // Edit Mode font is 17 pixels scaled by the text-size percent: 180% gives 30.6.
    EXPECT_FLOAT_EQ (panel.songNotesEditor.getFont().getHeight(), 17.0f * 1.8f);
    EXPECT_TRUE (panel.autoScrollToggle.getToggleState());
    EXPECT_EQ (panel.scrollSpeedSlider.getValue(), 150.0);
    EXPECT_EQ (panel.notesTextSizeSlider.getValue(), 180.0);
    EXPECT_TRUE (rig.edited.isEmpty()) << "showing a song saves nothing";

    // Show Mode: read-only, bold and larger, no Find Lyrics.
    rig.state.showMode = true;
    rig.p.updateSongNotesPanel();
    EXPECT_TRUE (panel.songNotesEditor.isReadOnly());
    EXPECT_FALSE (panel.findLyricsButton.isVisible());
    EXPECT_FLOAT_EQ (panel.songNotesEditor.getFont().getHeight(), 45.0f);
    EXPECT_TRUE (panel.songNotesEditor.getFont().isBold());

    // Every control writes the selected song and saves it.
    rig.state.showMode = false;
    rig.p.updateSongNotesPanel();
    panel.songNotesEditor.setText ("New words", false);
    // setText with false sends no change, so onTextChange is called directly, as a typing user
    // would trigger it.
    panel.songNotesEditor.onTextChange();
    // A delay of 70 is stored as 60.
    panel.scrollDelaySlider.setValue (70.0, juce::sendNotificationSync);
    panel.notesTextSizeSlider.setValue (80.0, juce::sendNotificationSync);
    panel.autoScrollToggle.setToggleState (false, juce::sendNotificationSync);
    const auto& s = rig.songs.getReference (1);
    EXPECT_EQ (s.notes, "New words");
    EXPECT_EQ (s.lyricsScrollDelaySeconds, 60);
    EXPECT_EQ (s.lyricsTextSizePercent, 80);
    EXPECT_FALSE (s.lyricsScrollEnabled);
    EXPECT_FLOAT_EQ (panel.songNotesEditor.getFont().getHeight(), 17.0f * 0.8f);
    // Each of the four controls saves row 1 once.
    EXPECT_EQ (rig.edited, juce::Array<int> ({ 1, 1, 1, 1 }));

    // While another song plays, the panel still edits the selected one.
    rig.play (0);
    rig.state.selectedRow = 1;
    panel.scrollSpeedSlider.setValue (90.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.songs[1].lyricsScrollSpeedPercent, 90);
    EXPECT_EQ (rig.songs[0].lyricsScrollSpeedPercent, 100);
}

TEST (SongNotesPresentation, ThePanelScrollsOnlyThePlayingSelectedSongInShowModeWithAutoScrollOn)
{
    LyricsRig rig (twoDisplays());
    auto& song = rig.songs.getReference (0);
    song.lyricsScrollEnabled = true;
    song.lyricsScrollDelaySeconds = 10;
    rig.state.selectedRow = 0;
    rig.p.setSongNotesShown (true);
    // Halfway, traced: delay 10 s of a 190 s song at speed 100 leaves 180 s to scroll, and at 100
    // s the 90 s past the delay is half of that, so the view sits at range / 2.
    rig.play (0, 100.0);
    rig.p.updateSongNotesPanel();

    auto* viewport = findTextViewport (rig.panel.songNotesEditor);
    ASSERT_NE (viewport, nullptr);
    rig.p.updateLyricsAutoScroll();
    rig.p.updateLyricsAutoScroll();   // the editor lays its text out lazily
    const int range = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    ASSERT_GT (range, 100);
    EXPECT_EQ (lyricsViewY (rig.panel.songNotesEditor), range / 2) << "halfway through the time after the delay";

    // Each precondition that fails leaves the view where it is.
    struct Case { const char* what; std::function<void()> change; };
    // Each case restarts at 100 s, breaks one condition, then moves to 150 s; the view must stay
    // at range / 2, where the last allowed step left it.
    const Case cases[] {
        { "paused", [&] { rig.state.paused = true; } },
        { "Edit Mode", [&] { rig.state.showMode = false; } },
        { "another row selected", [&] { rig.state.selectedRow = 1; } },
        { "auto scroll off", [&] { song.lyricsScrollEnabled = false; } },
        { "no length", [&] { rig.state.lengthSeconds = 0.0; } },
        { "panel closed", [&] { rig.p.setSongNotesShown (false); } },
    };
    for (const auto& c : cases)
    {
        rig.play (0, 100.0);
        rig.state.selectedRow = 0;
        song.lyricsScrollEnabled = true;
        rig.p.setSongNotesShown (true);
        c.change();
        rig.state.positionSeconds = 150.0;
        rig.p.updateLyricsAutoScroll();
        EXPECT_EQ (lyricsViewY (rig.panel.songNotesEditor), range / 2) << c.what;
    }

    // At 10 s the delay of 10 s has not yet passed, so the view returns to the top.
    rig.play (0, 10.0);
    rig.p.setSongNotesShown (true);
    rig.p.updateLyricsAutoScroll();
    EXPECT_EQ (lyricsViewY (rig.panel.songNotesEditor), 0) << "within the delay: at the top";
}

TEST (SongNotesPresentation, PerformerSettingsChangeThePlayingSongAndSaveOncePerGesture)
{
    LyricsRig rig (twoDisplays());
    rig.state.selectedRow = 1;
    rig.p.updateSongNotesPanel();
    rig.play (0);
    rig.state.selectedRow = 1;

    // Limits as the test expects them: speed 400 is stored as 300 and text size 20 as 60. These go
    // to the playing song 0, not selected row 1, and with save false nothing is recorded.
    rig.p.setLyricsScrollSpeed (400, false);
    rig.p.setLyricsScrollDelay (12, false);
    rig.p.setLyricsTextSize (20, false);
    EXPECT_EQ (rig.songs[0].lyricsScrollSpeedPercent, 300);
    EXPECT_EQ (rig.songs[0].lyricsScrollDelaySeconds, 12);
    EXPECT_EQ (rig.songs[0].lyricsTextSizePercent, 60);
    EXPECT_TRUE (rig.edited.isEmpty()) << "a moving slider saves nothing";
    // The panel follows the selected song 1, so it keeps showing 100.
    EXPECT_EQ (rig.panel.scrollSpeedSlider.getValue(), 100.0) << "the main panel shows another song";
    // save true marks the end of a gesture: one saved edit of row 0.
    rig.p.setLyricsTextSize (70, true);
    EXPECT_EQ (rig.edited, juce::Array<int> ({ 0 }));

    // With nothing playing they change the selected song and its panel follows.
    rig.state.songActive = false;
    rig.state.playingRow = -1;
    rig.p.setLyricsScrollSpeed (130, true);
    EXPECT_EQ (rig.songs[1].lyricsScrollSpeedPercent, 130);
    EXPECT_EQ (rig.panel.scrollSpeedSlider.getValue(), 130.0);

    // With neither, nothing changes.
    rig.state.selectedRow = -1;
    rig.edited.clear();
    rig.p.setLyricsScrollDelay (5, true);
    rig.p.setLyricsAutoScroll (true);
    EXPECT_TRUE (rig.edited.isEmpty());
}

TEST (LyricsPresentation, TheWindowShowsThePlayingSongsNotesHalfOrFullOnTheChosenDisplay)
{
    LyricsRig rig (twoDisplays());
    rig.p.setLyricsOutputDisplayIndex (1);
    rig.p.setLyricsPresentationMode (PresentationMode::full);
    rig.play (0);
    rig.p.updateLyricsPresentation();

    auto* w = rig.window();
    ASSERT_NE (w, nullptr);
    EXPECT_TRUE (w->isVisible());
    EXPECT_TRUE (w->isFullScreen());
    // Display index 1 starts at x 1920, so full mode covers that whole display.
    EXPECT_EQ (w->getScreenBounds(), juce::Rectangle<int> (1920, 0, 1920, 1080));
    EXPECT_EQ (w->getEditor().getText(), rig.songs[0].notes);
    EXPECT_FLOAT_EQ (w->getEditor().getFont().getHeight(), 42.0f);
    EXPECT_TRUE (w->getEditor().getFont().isBold());
    EXPECT_EQ (w->getName(), "Dazod Lyrics");

    // Half: the right half of the display's work area.
    rig.p.setLyricsPresentationMode (PresentationMode::half);
    rig.p.updateLyricsPresentation();
    EXPECT_FALSE (w->isFullScreen());
    // Half mode, traced: the right half of the second display starts at 1920 + 960 = 2880, is 960
    // wide, and is 1040 tall from the work area.
    EXPECT_EQ (w->getScreenBounds(), juce::Rectangle<int> (2880, 0, 960, 1040));

    // The text size from the drawer applies at once, also while paused.
    rig.state.paused = true;
    rig.p.setLyricsTextSize (180, true);
    // Show Mode's 42-pixel font at 180% gives 75.6, applied although paused.
    EXPECT_FLOAT_EQ (w->getEditor().getFont().getHeight(), 75.6f);

    // The window scrolls the playing song whichever row is selected.
    rig.state.paused = false;
    rig.songs.getReference (0).lyricsScrollEnabled = true;
    rig.state.selectedRow = 2;
    // With the song's delay unset, 95 s of the 190 s length is halfway, so the view sits at range
    // / 2 though row 2 is selected.
    rig.state.positionSeconds = 95.0;
    rig.p.updateLyricsPresentation();
    rig.p.updateLyricsPresentation();   // the editor lays its text out lazily
    auto* viewport = findTextViewport (w->getEditor());
    ASSERT_NE (viewport, nullptr);
    const int range = viewport->getViewedComponent()->getHeight() - viewport->getViewHeight();
    ASSERT_GT (range, 0);
    EXPECT_EQ (lyricsViewY (w->getEditor()), range / 2);

    // Another song shows its own notes from the top; notes of white space are none.
    rig.play (1);
    rig.p.updateLyricsPresentation();
    EXPECT_EQ (w->getEditor().getText(), rig.songs[1].notes);
    EXPECT_EQ (lyricsViewY (w->getEditor()), 0);
    // playingSongHasNotes still says true here, since play is not called again, yet the window
    // hides once the notes are only white space.
    rig.songs.getReference (1).notes = " \n\t ";
    rig.p.updateLyricsPresentation();
    EXPECT_FALSE (w->isVisible());

    // Leaving Show Mode or stopping hides it.
    rig.play (0);
    rig.p.updateLyricsPresentation();
    EXPECT_TRUE (w->isVisible());
    rig.state.showMode = false;
    rig.p.updateLyricsPresentation();
    EXPECT_FALSE (w->isVisible());
    rig.play (0);
    rig.p.updateLyricsPresentation();
    // Closing the presentation hides the window even though the state still has a song playing.
    rig.p.closeVideoAndLyricsPresentation();
    EXPECT_FALSE (w->isVisible());

    // A display change after the stop does not bring the last song's words back.
    rig.state.songActive = false;
    rig.state.playingRow = -1;
    rig.p.setLyricsPresentationMode (PresentationMode::full);
    // With no song playing, placing the window again after a display change keeps it hidden.
    rig.p.placeFloatingLyricsWindow();
    EXPECT_FALSE (w->isVisible());
    rig.play (0);

    // Its close command only hides it; the next step shows it again.
    rig.p.updateLyricsPresentation();
    // The close button only hides; the next update shows it again, and window() still returns the
    // same object.
    w->closeButtonPressed();
    EXPECT_FALSE (w->isVisible());
    rig.p.updateLyricsPresentation();
    EXPECT_TRUE (w->isVisible());
    EXPECT_EQ (rig.window(), w) << "made once, then kept";
}

TEST (LyricsPresentation, OnASingleDisplayTheDrawerHidesThePresentationAndTwoDisplaysIgnoreIt)
{
    for (const int numDisplays : { 1, 2 })
    {
        juce::Array<DisplayInfo> displays;
        for (int i = 0; i < numDisplays; ++i)
            displays.add (testDisplay (i * 1366, 0, 1366, 768, i == 0));
        LyricsRig rig (displays);
        rig.p.setLyricsOutputDisplayIndex (numDisplays - 1);
        rig.play (0);
        rig.p.updateLyricsPresentation();
        auto* w = rig.window();
        ASSERT_NE (w, nullptr);
        auto& drawer = w->getDrawer();
        drawer.updateButtonStates();
        // Hiding the presentation is offered only when there is one display; with two the click is
        // ignored and the window stays visible.
        EXPECT_EQ (drawer.hidePresentationButton.isEnabled(), numDisplays == 1);

        drawer.hidePresentationButton.onClick();
        EXPECT_EQ (rig.p.isHidden(), numDisplays == 1);
        rig.p.updateLyricsPresentation();
        EXPECT_EQ (w->isVisible(), numDisplays == 2) << numDisplays;

        // A new playing song shows its presentation again.
        rig.play (1);
        rig.p.updateLyricsPresentation();
        EXPECT_TRUE (w->isVisible());
        EXPECT_FALSE (rig.p.isHidden());
    }
}

TEST (PerformanceDrawer, ItOpensWithAnEaseOutAndLaysItsButtonsOutByWidth)
{
    float reveal = 0.0f;
    std::vector<float> steps;
    for (int i = 0; i < 11; ++i)
    {
        reveal = PerformanceControlDrawer::nextReveal (reveal, true);
        steps.push_back (reveal);
    }
    // Each opening tick covers 0.32 of what is left: 0.32, then 0.32 + 0.68 × 0.32 = 0.5376, then
    // 0.5376 + 0.4624 × 0.32 = 0.685568; the 11th tick lands on exactly 1.
    EXPECT_NEAR (steps[0], 0.32f, 1e-6);
    EXPECT_NEAR (steps[1], 0.5376f, 1e-5);
    EXPECT_NEAR (steps[2], 0.685568f, 1e-5);
    EXPECT_LT (steps[9], 1.0f);
    EXPECT_EQ (steps[10], 1.0f) << "snaps at the 11th tick";
    // Closing from 0.01 reaches 0 in a single step.
    EXPECT_EQ (PerformanceControlDrawer::nextReveal (0.01f, false), 0.0f);

    for (auto [inner, bw] : { std::pair { 980, 189 }, std::pair { 480, 89 }, std::pair { 280, 62 } })
        EXPECT_EQ (PerformanceControlDrawer::buttonWidth (inner, 5), bw) << inner;

    // Open heights: 182 for the lyrics drawer fully open, 63 for the video drawer half open.
    EXPECT_EQ (PerformanceControlDrawer::heightFor (PerformanceControlDrawer::Kind::lyrics, 1.0f), 182);
    EXPECT_EQ (PerformanceControlDrawer::heightFor (PerformanceControlDrawer::Kind::video, 0.5f), 63);
}

TEST (PerformanceDrawer, ItsControlsActOnTheShowAndThePlayingSong)
{
    LyricsRig rig (juce::Array<DisplayInfo> { testDisplay (0, 0, 1000, 700, true) });
    rig.p.setLyricsOutputDisplayIndex (0);
    rig.p.setLyricsPresentationMode (PresentationMode::half);
    rig.play (0, 30.0);
    rig.state.selectedRow = 2;
    rig.state.liveExtendText = "Extend: Chorus";
    rig.p.updateLyricsPresentation();
    auto* w = rig.window();
    ASSERT_NE (w, nullptr);
    auto& drawer = w->getDrawer();

    // Closed: only the strip and Controls.
    drawer.updateButtonStates();
    // Closed, the drawer is a 32-pixel strip and the play button has empty bounds.
    EXPECT_EQ (drawer.getHeight(), 32);
    EXPECT_TRUE (drawer.playButton.getBounds().isEmpty());

    drawer.controlsButton.onClick();
    for (int i = 0; i < 11; ++i)
        drawer.tick();
    // After 11 ticks the reveal is complete and the window has given the drawer the 182 pixels
    // heightFor gives a lyrics drawer at 1.0.
    EXPECT_EQ (drawer.getRevealProgress(), 1.0f);
    EXPECT_EQ (drawer.getHeight(), 182) << "the window gave it its open height";
    EXPECT_EQ (drawer.controlsButton.getButtonText(), "Hide Controls");
    EXPECT_TRUE (drawer.playButton.isVisible());
    // Play is disabled because a song is playing; stop stays enabled.
    EXPECT_FALSE (drawer.playButton.isEnabled()) << "a song plays";
    EXPECT_TRUE (drawer.stopButton.isEnabled());
    EXPECT_EQ (drawer.liveExtendButton.getButtonText(), "Extend: Chorus");
    EXPECT_TRUE (drawer.hidePresentationButton.isVisible());
    EXPECT_FALSE (drawer.sizeSlider.getBounds().isEmpty());

    // Stop, pause and live extend each reach the matching hook once.
    drawer.stopButton.onClick();
    drawer.pauseButton.onClick();
    drawer.liveExtendButton.onClick();
    EXPECT_EQ (rig.stops, 1);
    EXPECT_EQ (rig.pauses, 1);
    EXPECT_EQ (rig.liveExtends, 1);

    // The scroll controls show and change the playing song, not the selected one.
    EXPECT_EQ (drawer.speedSlider.getValue(), 100.0);
    drawer.speedSlider.setValue (150.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.songs[0].lyricsScrollSpeedPercent, 150);
    EXPECT_EQ (rig.songs[2].lyricsScrollSpeedPercent, 100);
    drawer.autoScrollToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (rig.songs[0].lyricsScrollEnabled);
    EXPECT_TRUE (rig.edited.contains (0));
    // Changed behind the drawer's back; one tick brings the delay slider into line.
    rig.songs.getReference (0).lyricsScrollDelaySeconds = 7;   // changed elsewhere: the drawer follows
    drawer.tick();
    EXPECT_EQ (drawer.delaySlider.getValue(), 7.0);

    // Paused: Resume; nothing playing or selected: the scroll controls are off.
    rig.state.paused = true;
    drawer.tick();
    EXPECT_EQ (drawer.pauseButton.getButtonText(), "Resume");
    // Resetting the whole state leaves nothing playing or selected, so the scroll controls turn
    // off and play is enabled.
    rig.state = {};
    drawer.tick();
    EXPECT_FALSE (drawer.speedSlider.isEnabled());
    EXPECT_TRUE (drawer.playButton.isEnabled());
}

namespace
{
// The step the scroll rule gives for this editor at this position, checked against where the
// editor's view and text actually stand.
::testing::AssertionResult standsWhereTheRuleSays (juce::TextEditor& editor, double position, double length, int delay, int speed)
{
    // The range is worked out as the controller works it: content height less view height.
    auto* viewport = findTextViewport (editor);
    auto* content = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (content == nullptr)
        return ::testing::AssertionFailure() << "no text view";
    const int range = content->getHeight() - viewport->getViewHeight();
    const auto step = computeLyricsScroll (position, length, delay, speed, range);
    // The rule's step is whole pixels in viewY, 0 while it holds at the top, and the sub-pixel
    // rest in shift, which must show as an upward translation of the content; both are compared.
    const int y = step.holdAtTop ? 0 : step.viewY;
    const auto transform = step.shift > 0.0f ? juce::AffineTransform::translation (0.0f, -step.shift) : juce::AffineTransform();
    if (lyricsViewY (editor) != y || content->getTransform() != transform)
        return ::testing::AssertionFailure() << "at " << position << " s: view " << lyricsViewY (editor) << " shift "
                                             << -content->getTransform().getTranslationY() << ", the rule says " << y << " and "
                                             << step.shift;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (LyricsPresentation, EveryTickOfHalfAMinuteLeavesBothTextsWhereTheRuleSays)
{
    LyricsRig rig (twoDisplays());
    rig.p.setLyricsOutputDisplayIndex (1);
    rig.p.setLyricsPresentationMode (PresentationMode::full);
    auto& song = rig.songs.getReference (0);
    song.lyricsScrollEnabled = true;
    song.lyricsScrollDelaySeconds = 2;
    song.lyricsScrollSpeedPercent = 130;
    rig.state.selectedRow = 0;
    rig.p.setSongNotesShown (true);
    // On the desktop the screen has a peer, so its pending repaints can be forced below.
    rig.screen.addToDesktop (0);
    rig.screen.setVisible (true);
    rig.play (0, 0.0);
    rig.state.showMode = true;
    rig.p.updateSongNotesPanel();
    rig.p.updateLyricsPresentation();
    auto* window = rig.window();
    ASSERT_NE (window, nullptr);

    // One main-timer tick a millisecond, as the show runs it; the screens are painted between
    // frames, so drawing them must not move anything either.
    constexpr double length = 40.0;
    int ticksChecked = 0;
    // Ticks are milliseconds from 0 to 30 s of a 40 s length with a 2 s delay and 130% speed.
    for (int tick = 0; tick <= 30000; ++tick)
    {
        rig.state.positionSeconds = tick / 1000.0;
        rig.state.lengthSeconds = length;
        rig.p.updateLyricsAutoScroll();
        rig.p.updateLyricsPresentation();
        // Tick 0 only lets the editors lay out, so ticks 1 to 30000 are checked, 30000 in all.
        if (tick == 0)
            continue;   // the editors lay their text out at the first step
        ASSERT_TRUE (standsWhereTheRuleSays (rig.panel.songNotesEditor, rig.state.positionSeconds, length, 2, 130)) << "notes";
        ASSERT_TRUE (standsWhereTheRuleSays (window->getEditor(), rig.state.positionSeconds, length, 2, 130)) << "window";
        ++ticksChecked;
        // Every 16 ticks, about one frame, both windows paint their pending repaints, and the next
        // tick's check shows painting moved nothing.
        if (tick % 16 == 0)
            for (auto* c : { (juce::Component*) window, &rig.screen })
                if (auto* peer = c->getPeer())
                    peer->performAnyPendingRepaintsNow();
    }
    EXPECT_EQ (ticksChecked, 30000);

    // Both really moved, by whole pixels and a shift.
    EXPECT_GT (lyricsViewY (window->getEditor()), 500);
    EXPECT_GT (lyricsViewY (rig.panel.songNotesEditor), 300);
    rig.screen.removeFromDesktop();
}
