#pragma once

#include "app/MainComponent.h"

#include <vector>

// Reaches into the main component to put it in a known state for screenshots, painting
// checks and the painting benchmark.
class MainScreenTestAccess
{
public:
    explicit MainScreenTestAccess (MainComponent& c) : main (c) {}

    bool isVideoEngineActive() const { return main.services.showPlayer.isVideoEngineActive(); }
    bool isCdgFollowMode() const { return main.services.showPlayer.isCdgFollowMode(); }
    // The media time the video or CDG picture was last asked to show.
    double pictureTimeSeconds() const
    {
        auto* video = main.services.presentation.getVideo();
        return video != nullptr ? video->getPictureTimeSeconds() : -1.0;
    }

    void loadSetlist (const juce::Array<juce::File>& files)
    {
        for (auto& file : files)
        {
            MainComponent::PlaylistItem item;
            item.path = file;
            item.displayName = file.getFileNameWithoutExtension();
            item.durationSeconds = 200.0 + 17.0 * main.playlist.size();
            main.playlist.add (item);
        }
        main.getPlaylistBox().updateContent();
        main.getSetlistPanel().dropHintLabel.setVisible (main.playlist.isEmpty());
        main.refreshHeaderBar();
    }

    void showPlaying (int row)
    {
        auto& item = main.playlist.getReference (row);
        item.trimStart = 6.0;
        item.trimEnd = item.durationSeconds - 12.0;
        for (auto [name, time, extend] : { std::tuple { "Verse", 30.0, false }, std::tuple { "Chorus", 75.0, true },
                                           std::tuple { "Bridge", 140.0, false } })
        {
            PlaylistSection section;
            section.name = name;
            section.timeSeconds = time;
            section.liveExtend = extend;
            item.sections.add (section);
        }

        main.getPlaylistBox().selectRow (row);
        main.services.show.setPlayingIndex (row);
        main.services.showPlayer.setPlayingFlag (true);
        main.services.showPlayer.setSongLengthSeconds (main.playlist[row].durationSeconds);
        main.services.showPlayer.setPlayedSeconds (main.services.showPlayer.getSongLengthSeconds() * 0.37);
        main.services.audioEngine.setOutputPeaks (0.5f, 0.9f);
        main.services.trackInfo.texts = { main.playlist[row].displayName, "Audio (WAV)", "44100 Hz", "2",
                                "-14.2 LUFS", "Keys\tPC 12\nLights\tPC 4", "Single Cue 7" };
        main.getSetlistFiles().setCurrentSetName ("Friday Show");
        main.services.audioDevices.audioStatus = 1;
        main.refreshHeaderBar();
        main.updateTimeDisplay();
    }

    void setPeaks (float left, float right)
    {
        main.services.audioEngine.setOutputPeaks (left, right);
    }

    void setPosition (double seconds) { main.services.showPlayer.setPlayedSeconds (seconds); }
    void setShowMode (bool on) { main.showMode = on; main.middlePanel.setShowMode (on); main.resized(); }

    // The regions the main timer repaints every frame while a song plays.
    juce::Rectangle<int> positionBarArea() const { return main.getPositionBarArea(); }
    juce::Rectangle<int> trackInfoPanelArea() const { return main.trackInfoPanelArea; }


    // The track tooltips, and a bounded wait until every format probe has reported back.
    juce::String trackInfoTooltip() const { return main.trackInfoPanel.getTooltipLabel().getTooltip(); }
    juce::String selectedSongTooltip() const { return main.middlePanel.selectedSongLabel.getTooltip(); }
    std::vector<NamedMidiRoute>& namedRoutes (int kind) { return main.services.midi.getRoutes().forKind (kind); }
    bool waitForTrackInfoProbes()
    {
        for (int i = 0; i < 2000 && main.services.trackInfo.getNumProbesQueued() > 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return main.services.trackInfo.getNumProbesQueued() == 0;
    }

    void selectTab (int tab) { (tab == 0 ? main.bottomPanel.trackTabButton : main.bottomPanel.midiLightingTabButton).onClick(); }

    // Settings as the controls show them, and typing into one of their fields.
    juce::String midiChannelFieldText() const { return main.legacyMidiPage.dazodMidiChannelField.getText(); }
    juce::String listenChannelFieldText() const { return main.legacyMidiPage.remoteListenChannelField.getText(); }
    int lightingTypeItem() const { return main.legacyMidiPage.lightingTypeSelector.getSelectedId(); }
    bool limiterToggleOn() const { return main.bottomPanel.track.peakSafeLimiterToggle.getToggleState(); }
    bool limiterEnabled() const { return main.services.audioEngine.getLimiter().enabled.load(); }
    int midiInputItem() const { return main.legacyMidiPage.midiInputSelector.getSelectedId(); }
    void typeMidiChannel (const juce::String& text) { main.legacyMidiPage.dazodMidiChannelField.setText (text, true); }
    // Controls and the values they set
    juce::TextEditor& lightingChannelField() { return main.legacyMidiPage.lightingChannelField; }
    juce::TextEditor& ccNumberField() { return main.legacyMidiPage.ccNumberField; }
    int lightingMidiChannel() const { return main.services.lighting.getMidiChannel(); }
    int lightingCCNumber() const { return main.services.lighting.getCcNumber(); }
    juce::Button& midiLightingTabButton() { return main.bottomPanel.midiLightingTabButton; }
    juce::Button& afterSongButton() { return main.bottomPanel.track.afterSongButton; }
    juce::Button& keyResetButton() { return main.bottomPanel.track.keyResetButton; }
    juce::Component& songGainSlider() { return main.bottomPanel.track.songGainSlider; }
    juce::Component& setLightingButton() { return main.bottomPanel.midiLighting.setLightingButton; }
    bool testToneActive() const { return main.services.audioDevices.isTestToneRequested(); }
    juce::Array<PlaylistItem>& playlist() { return main.playlist; }
    int selectedRow() const { return main.getSelectedRow(); }

    // Setlist editing and the screen modes
    IconTextButton& songColourButton() { return main.bottomPanel.track.songColourButton; }
    IconTextButton& showModeButton() { return main.headerBar.showModeButton; }
    juce::AlertWindow* clearConfirmation() { return main.windows.getClearSetlistQuestion(); }
    juce::Label& selectedSongLabel() { return main.middlePanel.selectedSongLabel; }
    juce::TextEditor& lightingCueField() { return main.bottomPanel.midiLighting.lightingCueField; }
    void setPlayingIndex (int row) { main.services.show.setPlayingIndex (row); }

    // Start / End editing: the per-song adjustment buttons and the marker moves on the position bar
    IconTextButton& keyDownButton() { return main.bottomPanel.track.keyDownButton; }
    IconTextButton& keyUpButton() { return main.bottomPanel.track.keyUpButton; }
    IconTextButton& keyDisplayButton() { return main.bottomPanel.track.keyResetButton; }
    IconTextButton& tempoDownButton() { return main.bottomPanel.track.tempoDownButton; }
    IconTextButton& tempoUpButton() { return main.bottomPanel.track.tempoUpButton; }
    IconTextButton& tempoDisplayButton() { return main.bottomPanel.track.tempoResetButton; }
    IconTextButton& resetKeyTempoButton() { return main.bottomPanel.track.resetKeyTempoButton; }
    IconTextButton& startEndButton() { return main.bottomPanel.track.startEndButton; }
    void openStartEndPoints() { main.openStartEndPoints(); }
    bool startEndEditing() const { return main.services.startEndEditor.isEditing(); }
    int startEndEditingRow() const { return main.services.startEndEditor.getEditingRow(); }
    void selectSection (int row, int index) { main.services.startEndEditor.selectSection (row, index); }
    int selectedSectionRow() const { return main.services.startEndEditor.getSelectedSectionRow(); }
    int selectedSection() const { return main.services.startEndEditor.getSelectedSection(); }
    void dragTrimMarker (int which, int x, bool commit) { main.services.startEndEditor.grabTrimMarker (which); main.dragStartEndMarker (x, commit); }
    void dragSection (int index, int x, bool commit) { main.services.startEndEditor.grabSection (index); main.dragSectionMarker (x, commit); }
    void armLiveExtend (int row, int section) { main.services.show.armLiveExtend (row, section); }
    bool liveExtendArmed() const { return main.services.show.isLiveExtendArmed(); }
    bool autosavePending() const { return main.isPlaylistAutosavePending(); }

    // Playback state the start, pause and seeks hand over
    bool performanceEqActive() const { return main.services.audioEngine.isPerformanceEqActive(); }
    double pendingTransportSeek() const { return main.services.showPlayer.getPendingTransportSeek(); }
    void handSeekToAudioThread (double playedSeconds) { main.services.showPlayer.handSeekToAudioThread (playedSeconds); }

    // The controls whose visibility the mode switch sets, by name.
    std::vector<std::pair<juce::String, juce::Component*>> modeControls()
    {
        auto& setlist = main.getSetlistPanel();
        auto& transport = main.getTransportBar();
        return { { "Save Setlist", &setlist.saveSetlistButton }, { "Settings", &main.headerBar.settingsButton },
                 { "Help", &main.headerBar.helpButton }, { "Track tab", &main.bottomPanel.trackTabButton },
                 { "MIDI tab", &main.bottomPanel.midiLightingTabButton }, { "Volume", &main.bottomPanel.track.songGainSlider },
                 { "Song Colour", &main.bottomPanel.track.songColourButton }, { "Set PC", &main.bottomPanel.midiLighting.setProgramChangeButton },
                 { "Play", &transport.playButton }, { "Pause", &transport.pauseButton }, { "Stop", &transport.stopButton },
                 { "Live Extend", &transport.liveExtendButton }, { "Move Up", &transport.moveUpButton },
                 { "Move Down", &transport.moveDownButton }, { "Undock Video", &transport.undockVideoButton },
                 { "Setlist", &setlist.playlistBox }, { "Position", &main.positionStrip.getPositionLabel() }, { "Length", &main.positionStrip.getLengthLabel() },
                 { "Songs & Setlists", &setlist.songsSetlistsButton }, { "Clear Setlist", &setlist.clearSetlistButton },
                 { "Remove Track", &setlist.removeTrackButton }, { "Show Mode", &main.headerBar.showModeButton },
                 { "Expand Setlist", &setlist.expandSetlistButton }, { "Pre-Show Check", &main.headerBar.preShowCheckButton },
                 { "Intermission", &main.headerBar.intermissionButton } };
    }

    void setIntermissionWindow (std::unique_ptr<juce::DocumentWindow> window) { main.windows.setIntermissionWindow (std::move (window)); }
    juce::DocumentWindow* intermissionWindow() { return main.windows.getIntermissionWindow(); }

    // The child panels whose own children are the screen's controls.
    std::vector<juce::Component*> panels()
    {
        return { &main.headerBar, &main.middlePanel, &main.middlePanel.songNotes,
                 &main.bottomPanel, &main.bottomPanel.track, &main.bottomPanel.midiLighting,
                 &main.setlistPanel, &main.transportBar };
    }

    juce::DocumentWindow* settingsWindow() { return main.windows.getSettingsWindow(); }

    // The loudness controls and what the analyses change behind them
    juce::TextEditor& targetLufsField() { return main.bottomPanel.track.targetLufsField; }
    juce::Button& analyseTrackButton() { return main.bottomPanel.track.analyseTrackButton; }
    juce::Button& analysePlaylistButton() { return main.bottomPanel.track.analysePlaylistButton; }
    juce::Label& measuredLufsLabel() { return main.bottomPanel.track.measuredLufsLabel; }
    juce::Slider& volumeSlider() { return main.bottomPanel.track.songGainSlider; }
    float songGainLinear() const { return main.services.audioEngine.getSongGainLinear(); }

private:
    MainComponent& main;
};

