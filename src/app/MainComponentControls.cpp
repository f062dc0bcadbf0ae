#include "app/MainComponent.h"
#include "app/Icons.h"

namespace
{
const juce::Colour defaultButtonBackground { 0xff20242c };
const juce::Colour darkBlueBackground { 0xff1f2937 };
const juce::Colour stepperBackground { 0xff19232e };
const juce::Colour valueBackground { 0xff0e1720 };
const juce::Colour selectedTabBackground { 0xff0b6fa4 };

void setUpIconButton (IconTextButton& button, const char* iconName, const juce::String& tooltip,
                      juce::Colour iconColour, juce::Colour background, std::function<void()> onClick)
{
    if (iconName != nullptr)
        button.setIcon (createIconDrawable (iconName));
    button.iconColour = iconColour;
    button.backgroundColour = background;
    button.setTooltip (tooltip);
    button.onClick = std::move (onClick);
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification,
                 float alpha = 1.0f, juce::Font font = juce::Font (14.0f))
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (alpha));
}

// Text of a numeric field as an integer: non-digits give 0.
int digitsValue (const juce::TextEditor& field)
{
    return field.getText().getIntValue();
}

void setUpNumberField (juce::TextEditor& field, int maxDigits, const juce::String& text)
{
    field.setJustification (juce::Justification::centredLeft);
    field.setInputRestrictions (maxDigits, "0123456789");
    field.setText (text, false);
}

void setUpSlider (juce::Slider& slider, double low, double high, double step, double value,
                  int textBoxWidth, int textBoxHeight, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (low, high, step);
    slider.setValue (value, juce::dontSendNotification);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, textBoxHeight);
    slider.setTextValueSuffix (suffix);
}
} // namespace

void MainComponent::configureControls()
{
    const auto white = juce::Colours::white;

    // Header and transport
    setUpIconButton (undockVideoButton, "external-link.svg", "Undock Video", white, darkBlueBackground,
                     [this] { toggleVideoDocking(); });
    setUpIconButton (settingsButton, "settings.svg", "Settings", white, defaultButtonBackground,
                     [this] { openSettingsWindow(); });
    setUpIconButton (helpButton, "circle.svg", "Open the offline Dazod user guide",
                     juce::Colour (0xff8fd3ff), defaultButtonBackground, [this] { openHelpWindow(); });
    setUpIconButton (playButton, "play.svg", "Play Selected / Resume paused playback",
                     juce::Colour (0xffe1ffeb), juce::Colour (0xff187a3c), [this]
    {
        if (showPlayer.isPaused())
            togglePauseResume();
        else
            startPlaylistItem(); // the selected row, also while another song plays
    });
    setUpIconButton (pauseButton, nullptr, "Pause / Resume without resetting playback, MIDI, lighting or video",
                     juce::Colour (0xffffe18c), juce::Colour (0xff735a14), [this]
    {
        if (intermission.isActive())
            toggleIntermissionPause();
        else
            togglePauseResume();
    });
    setUpIconButton (stopButton, "square.svg", "Stop", juce::Colour (0xffe66e5a), defaultButtonBackground, [this]
    {
        if (! intermission.isActive())
            stopPlayback();
    });
    setUpIconButton (saveSetlistButton, "save.svg", "Save Setlist or export a transferable Dazod show",
                     white, defaultButtonBackground, [this] { showSaveMenu(); });
    setUpIconButton (songsSetlistsButton, "music.svg", "Open Songs & Setlists",
                     white, defaultButtonBackground, [this] { showSetlistsMenu(); });
    setUpIconButton (clearSetlistButton, "trash-2.svg", "Clear Playlist",
                     juce::Colour (0xffdc645a), defaultButtonBackground, [this] { confirmClearPlaylist(); });
    setUpIconButton (removeTrackButton, "trash-2.svg", "Remove the selected track from this playlist",
                     juce::Colour (0xffeba55a), defaultButtonBackground, [this] { removeSelectedPlaylistItem(); });
    setUpIconButton (moveUpButton, "chevron-up.svg", "Move Up", white, darkBlueBackground, [this]
    {
        if (const int row = getSelectedRow(); row > 0)
            movePlaylistItem (row, row - 1);
    });
    setUpIconButton (moveDownButton, "chevron-down.svg", "Move Down", white, darkBlueBackground, [this]
    {
        if (const int row = getSelectedRow(); row >= 0 && row + 1 < playlist.size())
            movePlaylistItem (row, row + 1);
    });
    setUpIconButton (showModeButton, "theater.svg", "Show Mode", white, selectedTabBackground,
                     [this] { setShowMode (! showMode); });
    setUpIconButton (expandSetlistButton, "external-link.svg", "Undock the playlist into its own resizable editor window",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { setSetlistExpanded (! setlistExpanded); });
    setUpIconButton (preShowCheckButton, "circle.svg", "Run the complete performance system without removing played tracks",
                     juce::Colour (0xffffb020), juce::Colour (0xff30230c), [this] { setPreShowCheck (! show.isPreShowCheckActive()); });
    setUpIconButton (intermissionButton, "music.svg", "Open the separate Intermission Music playlist and playback controls",
                     juce::Colour (0xff8fd3ff), juce::Colour (0xff183b55), [this] { openIntermissionWindow(); });
    setUpIconButton (songNotesButton, nullptr, "Show Song Notes for the selected song", white, darkBlueBackground, [this]
    {
        presentation.setSongNotesShown (! presentation.isSongNotesShown());
        updateSongNotesPanel();
        if (presentation.isSongNotesShown() && ! showPlayer.isPlaying() && ! showPlayer.isPaused())
            resetSongNotesScroll();
    });
    songNotesButton.setIcon (createSongNotesIconDrawable());

    // Track panel
    setUpIconButton (multitrackRoutingButton, "route.svg", "Routing", white, defaultButtonBackground,
                     [this] { showMultitrackRoutingWindow(); });
    setUpIconButton (editMultitrackButton, "sliders-horizontal.svg", "Edit selected multitrack", white, defaultButtonBackground,
                     [this] { openMultitrackBuilder(); });
    setUpIconButton (smartMixerButton, "sliders-horizontal.svg",
                     "Open Dazod Smart Mixer setup, batch Smart FX processing, or edit the selected song. "
                     "Dazod internal levels and LUFS remain independent.",
                     juce::Colour (0xff72c7ff), defaultButtonBackground, [this] { showSmartMixerMenu(); });

    const auto keyTempoLabelFont = juce::Font (11.5f, juce::Font::bold);
    setUpLabel (keyLabel, "Key", juce::Justification::centredLeft, 0.62f, keyTempoLabelFont);
    setUpLabel (tempoLabel, "Tempo", juce::Justification::centredLeft, 0.62f, keyTempoLabelFont);

    setUpIconButton (keyDownButton, nullptr, "Lower this song by one semitone (live range: -3 to +3)",
                     white, stepperBackground, [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
            setSelectedSongKey (playlist.getReference (row).keyShift - 1);
    });
    setUpIconButton (keyResetButton, nullptr, "Click to return this song to its original key",
                     white, valueBackground, [this] { resetSelectedSongKey(); });
    setUpIconButton (keyUpButton, nullptr, "Raise this song by one semitone (live range: -3 to +3)",
                     white, stepperBackground, [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
            setSelectedSongKey (playlist.getReference (row).keyShift + 1);
    });
    setUpIconButton (tempoDownButton, nullptr, "Slow this song by one percent (live range: 80% to 120%)",
                     white, stepperBackground, [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
            setSelectedSongTempo (playlist.getReference (row).tempoPercent - 1);
    });
    setUpIconButton (tempoResetButton, nullptr, "Click to return this song to its original tempo",
                     white, valueBackground, [this] { setSelectedSongTempo (100); });
    setUpIconButton (tempoUpButton, nullptr, "Speed this song up by one percent (live range: 80% to 120%)",
                     white, stepperBackground, [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
            setSelectedSongTempo (playlist.getReference (row).tempoPercent + 1);
    });
    setUpIconButton (resetKeyTempoButton, nullptr, "Return the selected song to its original key and tempo",
                     white, stepperBackground, [this]
    {
        if (startEndEditor.isEditing())
        {
            clearSelectedSongStartEnd();
            return;
        }
        resetSelectedSongKey();
        setSelectedSongTempo (100);
    });
    setUpIconButton (startEndButton, nullptr,
                     "Edit this song's Start and End points without playing it. Drag the green and amber timeline "
                     "markers; press Done when finished.",
                     white, stepperBackground, [this] { openSongTimeline (false); });
    setUpIconButton (sectionsButton, nullptr,
                     "Open the large Song Timeline waveform editor for musical sections, Live Extend and MIDI / OSC "
                     "lighting cues.",
                     white, defaultButtonBackground, [this] { openSongTimeline (true); });
    setUpIconButton (liveExtendButton, nullptr,
                     "Arm one extra repeat of the current live-extend section. The jump occurs at the section boundary.",
                     white, defaultButtonBackground, [this] { toggleLiveExtend(); });
    setUpIconButton (songColourButton, "circle.svg",
                     "Choose the colour marker shown for this song in the setlist. Choose None to remove the marker.",
                     white.withAlpha (0.45f), darkBlueBackground, [this] { showSongColourMenu(); });
    setUpIconButton (afterSongButton, "play.svg",
                     "Choose what Dazod does when this song reaches its natural end. STOP waits; PLAY NEXT hands "
                     "directly to the next playlist item. The Stop button always stops immediately.",
                     white, juce::Colour (0xff3a2227), [this] { flipSelectedSongAutoContinue(); });

    // Level and loudness
    setUpLabel (volumeLabel, "Volume:", juce::Justification::centredLeft);
    setUpSlider (songGainSlider, -24.0, 12.0, 0.1, 0.0, 70, 20, " dB");
    songGainSlider.onValueChange = [this] { setSelectedSongGainDb (songGainSlider.getValue()); };

    setUpLabel (targetLufsLabel, "Target LUFS:", juce::Justification::centredLeft);
    targetLufsField.setJustification (juce::Justification::centredLeft);
    targetLufsField.setInputRestrictions (6, "-0123456789.");
    targetLufsField.setText ("-15.0", false);
    targetLufsField.onTextChange = [this]
    {
        if (const int row = getSelectedRow(); row >= 0)
        {
            playlist.getReference (row).targetLufs = targetLufsField.getText().getFloatValue();
            commitPlaylistItemEdit (row);
        }
    };

    analyseTrackButton.setTooltip ("Analyse and auto-level the selected audio track or complete multitrack mix.");
    analyseTrackButton.onClick = [this] { analyseSelectedTrackLoudness(); };
    analysePlaylistButton.setTooltip ("Analyse and auto-level every audio and multitrack item in the current show playlist.");
    analysePlaylistButton.onClick = [this] { analysePlaylistLoudness(); };

    setUpLabel (measuredLufsLabel, "Measured: -- LUFS", juce::Justification::centredLeft);

    peakSafeLimiterToggle.setToggleState (true, juce::dontSendNotification);
    peakSafeLimiterToggle.setTooltip ("Post-gain safety limiter with a -1.0 dBFS sample-peak ceiling.");
    peakSafeLimiterToggle.onClick = [this]
    {
        audioEngine.getLimiter().enabled = peakSafeLimiterToggle.getToggleState();
        saveApplicationSettings();
    };

    // MIDI / OSC Lighting panel
    setUpIconButton (recordCcButton, "circle.svg", "Record MIDI CC", juce::Colour (0xffdc645a), defaultButtonBackground,
                     [this] { recordCcAutomation(); });
    setUpIconButton (setProgramChangeButton, "save.svg", "Set Program Change", white, defaultButtonBackground,
                     [this] { setProgramChangeFromField(); });
    setUpIconButton (setLightingButton, "spotlight.svg", "Set Lighting", white, defaultButtonBackground,
                     [this] { setLightingCueFromField(); });
    setUpIconButton (recordNotesButton, "circle.svg", "Record MIDI note automation for this song",
                     juce::Colour (0xff78b4ff), defaultButtonBackground, [this] { showNoteRecordingMenu(); });
    setUpIconButton (recordLightingButton, "circle.svg", "Record PC, CC and Note lighting messages while the song plays",
                     juce::Colour (0xffdc645a), defaultButtonBackground, [this] { recordLightingAutomation(); });
    setUpIconButton (clearLightingButton, nullptr, {}, white, defaultButtonBackground,
                     [this] { clearSongLightingAutomation(); });
    maestroShowButton.setTooltip ("Set the MaestroDMX show name for this song when the selected Lighting route uses OSC.");
    maestroShowButton.onClick = [this] { editMaestroShowName(); };

    setUpLabel (midiDestinationLabel, "MIDI Destination:", juce::Justification::centredRight, 0.68f);
    midiDestinationSelector.setTextWhenNothingSelected ("Select MIDI destination");
    midiDestinationSelector.setTextWhenNoChoicesAvailable ("No MIDI output routes");
    midiDestinationSelector.onChange = [this]
    {
        if (! audioDevices.isRefreshingDeviceLists())
            updateMidiEventHints();
    };
    setUpNumberField (programChangeField, 3, {});

    setUpLabel (playbackToLabel, "Playback To:", juce::Justification::centredLeft, 0.68f);
    lightingRouteSelector.setTextWhenNothingSelected ("Choose lighting route");
    lightingRouteSelector.setTextWhenNoChoicesAvailable ("No lighting routes");
    lightingRouteSelector.onChange = [this] { lightingRouteChanged(); };

    setUpLabel (recordFromLabel, "Record From:", juce::Justification::centredLeft, 0.68f);
    recordFromSelector.setTextWhenNothingSelected ("Choose MIDI input");
    recordFromSelector.setTextWhenNoChoicesAvailable ("No MIDI input routes");
    recordFromSelector.onChange = [this]
    {
        // Item ids are 1-based positions in the input route list.
        const int index = recordFromSelector.getSelectedId() - 1;
        const auto& inputs = midi.getRoutes().inputs;
        if (juce::isPositiveAndBelow (index, (int) inputs.size()))
        {
            lighting.setRecordingInputRouteId (inputs[(size_t) index].id);
            saveApplicationSettings();
        }
    };
    setUpLabel (lightingStatusLabel, {}, juce::Justification::centredLeft, 0.68f);

    lightingModeSelector.addItem ("Single Cue", 1);
    lightingModeSelector.addItem ("Recorded Automation", 2);
    lightingModeSelector.setTextWhenNothingSelected ("Select a track");
    lightingModeSelector.setTooltip ("Select a song, then choose Single Cue or Recorded Automation.");
    lightingModeSelector.onChange = [this] { lightingModeChanged(); };
    setUpNumberField (lightingCueField, 6, "0");

    setUpIconButton (trackTabButton, "music.svg", "Track level and multitrack controls", white, selectedTabBackground, [this]
    {
        bottomPanelTab = 0;
        updateLightingControlStates();
        resized();
        repaint();
    });
    setUpIconButton (midiLightingTabButton, "sliders-horizontal.svg", "MIDI program change, automation and lighting controls",
                     white, stepperBackground, [this]
    {
        if (getSelectedRow() < 0 && ! playlist.isEmpty())
            playlistBox.selectRow (0);
        bottomPanelTab = 1;
        updateLightingControlStates();
        resized();
        repaint();
    });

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

    // Setlist list and fixed labels
    playlistBox.setRowHeight (36);   // Edit Mode rows; the mode switch changes it
    setUpLabel (dropHintLabel, "Drop media files here\nMP3  |  WAV  |  M4A  |  MP4  |  CDG  |  ZIP",
                juce::Justification::centred, 0.35f, juce::Font (16.0f));
    dropHintLabel.setInterceptsMouseClicks (false, false);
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
             &audioStatusLabel, &midiStatusLabel, &playStateLabel, &playlistBox, &dropHintLabel,
             &undockVideoButton, &settingsButton, &helpButton, &playButton, &pauseButton, &stopButton,
             &saveSetlistButton, &songsSetlistsButton, &clearSetlistButton, &removeTrackButton, &moveUpButton,
             &moveDownButton, &recordCcButton, &setProgramChangeButton, &setLightingButton, &showModeButton,
             &expandSetlistButton, &preShowCheckButton, &multitrackRoutingButton, &editMultitrackButton,
             &smartMixerButton, &songNotesButton, &recordNotesButton, &recordLightingButton, &clearLightingButton,
             &maestroShowButton, &trackTabButton, &midiLightingTabButton,
             &keyLabel, &tempoLabel, &keyDownButton, &keyResetButton, &keyUpButton, &tempoDownButton,
             &tempoResetButton, &tempoUpButton, &resetKeyTempoButton, &startEndButton, &sectionsButton,
             &liveExtendButton, &songColourButton, &afterSongButton,
             &midiDestinationLabel, &midiDestinationSelector, &programChangeField, &playbackToLabel,
             &lightingRouteSelector, &recordFromLabel, &recordFromSelector, &lightingStatusLabel,
             &lightingModeSelector, &lightingCueField,
             &positionStrip, &trackInfoPanel,
             &volumeLabel, &songGainSlider, &targetLufsLabel, &targetLufsField, &analyseTrackButton,
             &analysePlaylistButton, &peakSafeLimiterToggle, &measuredLufsLabel, &intermissionButton })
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
    playlistBox.repaint();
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
