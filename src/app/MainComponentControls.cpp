#include "app/MainComponent.h"
#include "app/ControlSetup.h"
#include "app/Icons.h"

namespace
{
using namespace ControlSetup;

// Text of a numeric field as an integer: non-digits give 0.
int digitsValue (const juce::TextEditor& field)
{
    return field.getText().getIntValue();
}
} // namespace

void MainComponent::configureControls()
{
    const auto white = juce::Colours::white;

    // Header
    setUpIconButton (settingsButton, "settings.svg", "Settings", white, defaultButtonBackground,
                     [this] { openSettingsWindow(); });
    setUpIconButton (helpButton, "circle.svg", "Open the offline Dazod user guide",
                     juce::Colour (0xff8fd3ff), defaultButtonBackground, [this] { openHelpWindow(); });
    setUpIconButton (showModeButton, "theater.svg", "Show Mode", white, selectedTabBackground,
                     [this] { setShowMode (! showMode); });
    setUpIconButton (preShowCheckButton, "circle.svg", "Run the complete performance system without removing played tracks",
                     juce::Colour (0xffffb020), juce::Colour (0xff30230c), [this] { setPreShowCheck (! show.isPreShowCheckActive()); });
    setUpIconButton (intermissionButton, "music.svg", "Open the separate Intermission Music playlist and playback controls",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { openIntermissionWindow(); });

    wireSetlistPanel();
    wireTransportBar();
    wireBottomPanel();

    // Song notes, created hidden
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
    songNotesEditor.onTextChange = [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
        {
            playlist.getReference (row).notes = songNotesEditor.getText();
            commitPlaylistItemEdit (row);
        }
    };

    autoScrollToggle.setTooltip ("Automatically scroll Song Notes while the selected song is playing");
    autoScrollToggle.onClick = [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
        {
            playlist.getReference (row).lyricsScrollEnabled = autoScrollToggle.getToggleState();
            resetSongNotesScroll();
            commitPlaylistItemEdit (row);
        }
    };

    setUpLabel (scrollSpeedLabel, "Speed", juce::Justification::centredLeft, 0.72f);
    setUpSlider (scrollSpeedSlider, 25.0, 300.0, 1.0, 100.0, 58, 22, "%");
    scrollSpeedSlider.setTooltip ("100% reaches the end of the lyrics at the end of the song; lower is slower, higher is faster");
    scrollSpeedSlider.onValueChange = [this] { setLyricsScrollSpeed ((int) scrollSpeedSlider.getValue(), true); };

    setUpLabel (scrollDelayLabel, "Delay", juce::Justification::centredLeft, 0.72f);
    setUpSlider (scrollDelaySlider, 0.0, 60.0, 1.0, 0.0, 50, 22, " s");
    scrollDelaySlider.setTooltip ("Hold the lyrics at the top for this many seconds before scrolling begins");
    scrollDelaySlider.onValueChange = [this] { setLyricsScrollDelay ((int) scrollDelaySlider.getValue(), true); };

    setUpLabel (notesTextSizeLabel, "Text Size", juce::Justification::centredLeft, 0.72f);
    setUpSlider (notesTextSizeSlider, 60.0, 180.0, 1.0, 100.0, 58, 22, "%");
    notesTextSizeSlider.setTooltip ("Per-song Song Notes text size. 100% uses the normal size for this view.");
    notesTextSizeSlider.onValueChange = [this] { setLyricsTextSize ((int) notesTextSizeSlider.getValue(), true); };

    notesTopButton.setTooltip ("Return Song Notes to the top");
    notesTopButton.onClick = [this] { resetSongNotesScroll(); };
    findLyricsButton.setTooltip ("Search LRCLIB, preview matches, then choose whether to use the lyrics");
    findLyricsButton.onClick = [this] { openLyricsSearch(); };

    // Fixed labels
    setUpLabel (audioStatusLabel, {}, juce::Justification::centredRight, 0.58f, juce::Font (12.5f));
    setUpLabel (playStateLabel, {}, juce::Justification::centredRight, 0.58f, juce::Font (12.5f));
    midiStatusLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    // Legacy MIDI and lighting settings
    // The choices hold what the selectors show; each selection reaches them before its handler runs.
    midi.refreshLegacyDevices();
    for (auto which : { LegacyMidiSelector::output, LegacyMidiSelector::lightingOutput,
                        LegacyMidiSelector::notesOutput, LegacyMidiSelector::input })
        fillLegacyMidiDeviceSelector (which);
    const auto selectors = getLegacyMidiSelectors();
    const auto chosen = [this, selectors] (LegacyMidiSelector which)
    { midi.setLegacySelectedItem (which, selectors[(size_t) which]->getSelectedId()); };
    dazodMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::output);
        mainMidiOutputChanged();
    };
    lightingMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::lightingOutput);
        lightingMidiOutputChanged();
    };
    notesMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::notesOutput);
        notesMidiOutputChanged();
    };
    midiInputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::input);
        midiInputSelectionChanged();
        saveApplicationSettings();
    };

    setUpLabel (lightingTypeLabel, "Lighting Type:", juce::Justification::centredLeft);
    lightingTypeSelector.addItem ("MIDI Note", 1);
    lightingTypeSelector.addItem ("Program Change", 2);
    lightingTypeSelector.addItem ("Control Change", 3);
    lightingTypeSelector.setSelectedId (1, juce::dontSendNotification);
    lightingTypeSelector.onChange = [this]
    {
        lighting.setMessageType (lightingTypeSelector.getSelectedId() - 1);
        updateLightingTypeFields();
        saveApplicationSettings();
    };

    // The owners hold the values; a field shows one and sets it, clamped to its range.
    struct NumberSetting { juce::Label& label; const char* title; juce::TextEditor& field; int digits; int value; std::function<void (int)> store; int low, high; };
    const NumberSetting numberSettings[] {
        { lightingChannelLabel, "Lighting Channel:", lightingChannelField, 2, lighting.getMidiChannel(), [this] (int v) { lighting.setMidiChannel (v); }, 1, 16 },
        { dazodMidiChannelLabel, "Dazod MIDI Channel:", dazodMidiChannelField, 2, midi.getProgramChannel(), [this] (int v) { midi.setProgramChannel (v); }, 1, 16 },
        { noteVelocityLabel, "Note Velocity:", noteVelocityField, 3, lighting.getNoteVelocity(), [this] (int v) { lighting.setNoteVelocity (v); }, 1, 127 },
        { ccNumberLabel, "CC Number:", ccNumberField, 3, lighting.getCcNumber(), [this] (int v) { lighting.setCcNumber (v); }, 0, 127 },
        { blackoutValueLabel, "Blackout Value:", blackoutValueField, 3, lighting.getBlackoutValue(), [this] (int v) { lighting.setBlackoutValue (v); }, 0, 127 },
        { remoteListenChannelLabel, "Remote Listen Channel:", remoteListenChannelField, 2, midi.getRemoteListenChannel(), [this] (int v) { midi.setRemoteListenChannel (v); }, 1, 16 },
    };

    for (const auto& setting : numberSettings)
    {
        setUpLabel (setting.label, setting.title, juce::Justification::centredLeft);
        setUpNumberField (setting.field, setting.digits, juce::String (setting.value));
        auto* field = &setting.field;
        const auto store = setting.store;
        const int low = setting.low, high = setting.high;
        setting.field.onTextChange = [this, field, store, low, high]
        {
            store (juce::jlimit (low, high, digitsValue (*field)));
            saveApplicationSettings();
        };
    }

    // What the main screen shows. The lent controls stay off it; the settings pages take them.
    for (auto* c : std::initializer_list<juce::Component*> {
             &audioStatusLabel, &midiStatusLabel, &playStateLabel, &setlistPanel, &transportBar,
             &settingsButton, &helpButton, &showModeButton, &preShowCheckButton, &bottomPanel,
             &positionStrip, &trackInfoPanel, &intermissionButton })
        addAndMakeVisible (c);

    for (auto* c : std::initializer_list<juce::Component*> {
             &songNotesEditor, &autoScrollToggle, &scrollSpeedLabel, &scrollSpeedSlider, &scrollDelayLabel,
             &scrollDelaySlider, &notesTextSizeLabel, &notesTextSizeSlider, &notesTopButton, &findLyricsButton })
        addChildComponent (c);

    updatePauseButton();
    updateStartEndEditButtons();
    updateSongColourButton();
    updateAfterSongButton();
}

void MainComponent::resetSelectedSongKey()
{
    const int row = getSelectedRow();
    if (row < 0)
        return;

    playlist.getReference (row).keyShift = 0;
    if ((showPlayer.isPlaying() || showPlayer.isPaused()) && row == show.getPlayingIndex())
        audioEngine.getShifter().setKeySemitones (0);
    updateStartEndEditButtons();
    commitPlaylistItemEdit (row);
    getPlaylistBox().repaint();
}

void MainComponent::fillLegacyMidiDeviceSelector (LegacyMidiSelector which)
{
    const auto& devices = midi.getLegacyChoice (which).devices;
    auto& selector = *getLegacyMidiSelectors()[(size_t) which];
    selector.clear (juce::dontSendNotification);
    selector.addItem ("None / Disabled", 1);
    for (int i = 0; i < devices.size(); ++i)
        selector.addItem (devices.getReference (i).name, i + 2);
}

void MainComponent::updateLightingTypeFields()
{
    noteVelocityField.setEnabled (lighting.usesNoteVelocity());
    ccNumberField.setEnabled (lighting.usesCcNumber());
}

void MainComponent::confirmClearPlaylist()
{
    windows.askToClearSetlist (this, [this] { clearPlaylist(); });
}
