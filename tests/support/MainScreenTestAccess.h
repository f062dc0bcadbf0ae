#pragma once

#include "app/MainComponent.h"

#include <vector>

// Reaches into the main component to put it in a known state for screenshots, painting
// checks and the painting benchmark.
class MainScreenTestAccess
{
public:
    explicit MainScreenTestAccess (MainComponent& c) : main (c) {}

    bool isVideoEngineActive() const { return main.videoEngineActive; }
    bool isCdgFollowMode() const { return main.cdgFollowMode; }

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
        main.playlistBox.updateContent();
        main.dropHintLabel.setVisible (main.playlist.isEmpty());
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

        main.playlistBox.selectRow (row);
        main.playingIndex = row;
        main.songPlaying = true;
        main.songLengthSeconds = main.playlist[row].durationSeconds;
        main.songPositionSeconds.store (main.songLengthSeconds * 0.37);
        main.outputPeakLeft.store (0.5f);
        main.outputPeakRight.store (0.9f);
        main.trackInfo.texts = { main.playlist[row].displayName, "Audio (WAV)", "44100 Hz", "2",
                                "-14.2 LUFS", "Keys\tPC 12\nLights\tPC 4", "Single Cue 7" };
        main.currentSetCaption = "Current Set: Friday Show";
        main.audioStatus = 1;
        main.updateTimeDisplay();
    }

    void setPeaks (float left, float right)
    {
        main.outputPeakLeft.store (left);
        main.outputPeakRight.store (right);
    }

    void setPosition (double seconds) { main.songPositionSeconds.store (seconds); }
    void setShowMode (bool on) { main.showMode = on; main.resized(); }

    // The regions the main timer repaints every frame while a song plays.
    juce::Rectangle<int> positionBarArea() const { return main.positionBarArea; }
    juce::Rectangle<int> trackInfoPanelArea() const { return main.trackInfoPanelArea; }

    void drawLevelMeter (juce::Graphics& g, juce::Rectangle<int> r, float level) { main.drawLevelMeter (g, r, level); }

    // The track tooltips, and a bounded wait until every format probe has reported back.
    juce::String trackInfoTooltip() const { return main.trackInfoTooltipLabel.getTooltip(); }
    juce::String selectedSongTooltip() const { return main.playStateLabel.getTooltip(); }
    std::vector<NamedMidiRoute>& namedRoutes (int kind)
    {
        return kind == 0 ? main.namedInputRoutes : kind == 2 ? main.namedNoteRoutes
             : kind == 3 ? main.namedLightingRoutes : main.namedOutputRoutes;
    }
    bool waitForTrackInfoProbes()
    {
        for (int i = 0; i < 2000 && main.trackInfo.getNumProbesQueued() > 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return main.trackInfo.getNumProbesQueued() == 0;
    }

    void selectTab (int tab) { (tab == 0 ? main.bottomPanel.trackTabButton : main.bottomPanel.midiLightingTabButton).onClick(); }

    // Settings as the controls show them, and typing into one of their fields.
    juce::String midiChannelFieldText() const { return main.dazodMidiChannelField.getText(); }
    juce::String listenChannelFieldText() const { return main.remoteListenChannelField.getText(); }
    int lightingTypeItem() const { return main.lightingTypeSelector.getSelectedId(); }
    bool limiterToggleOn() const { return main.bottomPanel.track.peakSafeLimiterToggle.getToggleState(); }
    bool limiterEnabled() const { return main.limiter.enabled.load(); }
    int midiInputItem() const { return main.midiInputSelector.selector.getSelectedId(); }
    void typeMidiChannel (const juce::String& text) { main.dazodMidiChannelField.setText (text, true); }
    // Controls and the values they set
    juce::TextEditor& lightingChannelField() { return main.lightingChannelField; }
    juce::TextEditor& ccNumberField() { return main.ccNumberField; }
    int lightingMidiChannel() const { return main.lightingMidiChannel; }
    int lightingCCNumber() const { return main.lightingCCNumber; }
    juce::Button& midiLightingTabButton() { return main.bottomPanel.midiLightingTabButton; }
    juce::Button& outputTestButton() { return main.outputTestButton; }
    juce::Button& afterSongButton() { return main.bottomPanel.track.afterSongButton; }
    juce::Button& keyResetButton() { return main.bottomPanel.track.keyResetButton; }
    juce::Component& songGainSlider() { return main.bottomPanel.track.songGainSlider; }
    juce::Component& setLightingButton() { return main.bottomPanel.midiLighting.setLightingButton; }
    bool testToneActive() const { return main.testToneActive.load(); }
    juce::Array<PlaylistItem>& playlist() { return main.playlist; }
    int selectedRow() const { return main.getSelectedRow(); }

    // Setlist editing and the screen modes
    IconTextButton& moveUpButton() { return main.moveUpButton; }
    IconTextButton& moveDownButton() { return main.moveDownButton; }
    IconTextButton& removeTrackButton() { return main.removeTrackButton; }
    IconTextButton& clearSetlistButton() { return main.clearSetlistButton; }
    IconTextButton& songColourButton() { return main.bottomPanel.track.songColourButton; }
    IconTextButton& showModeButton() { return main.showModeButton; }
    juce::AlertWindow* clearConfirmation() { return main.clearPlaylistConfirmation.get(); }
    juce::Label& selectedSongLabel() { return main.playStateLabel; }
    juce::TextEditor& lightingCueField() { return main.bottomPanel.midiLighting.lightingCueField; }
    juce::String loadedSetlistText() const { return main.loadedSetlistText; }
    bool savedSetlistWritePending() const { return main.pendingSetlistWrite; }
    void setPlayingIndex (int row) { main.playingIndex = row; }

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
    bool startEndEditing() const { return main.startEndEditing; }
    int startEndEditingRow() const { return main.startEndEditingRow; }
    void selectSection (int row, int index) { main.selectedSectionMarkerRow = row; main.selectedSectionMarker = index; }
    int selectedSectionRow() const { return main.selectedSectionMarkerRow; }
    int selectedSection() const { return main.selectedSectionMarker; }
    void dragTrimMarker (int which, int x, bool commit) { main.draggedTrimMarker = which; main.dragStartEndMarker (x, commit); }
    void dragSection (int index, int x, bool commit) { main.draggedSectionMarker = index; main.dragSectionMarker (x, commit); }
    void armLiveExtend (int row, int section) { main.playingIndex = row; main.liveExtendArmed = true; main.liveExtendSectionIndex = section; }
    bool liveExtendArmed() const { return main.liveExtendArmed; }
    bool autosavePending() const { return main.isPlaylistAutosavePending(); }

    // Playback state the start, pause and seeks hand over
    IconTextButton& pauseButton() { return main.pauseButton; }
    bool performanceEqActive() const { return main.performanceEqFilter.isActive(); }
    double pendingTransportSeek() const { return main.pendingTransportSeekSeconds.load(); }
    void handSeekToAudioThread (double playedSeconds) { main.pendingTransportSeekSeconds.store (playedSeconds); }

    // The controls whose visibility the mode switch sets, by name.
    std::vector<std::pair<juce::String, juce::Component*>> modeControls()
    {
        return { { "Save Setlist", &main.saveSetlistButton }, { "Settings", &main.settingsButton },
                 { "Help", &main.helpButton }, { "Track tab", &main.bottomPanel.trackTabButton },
                 { "MIDI tab", &main.bottomPanel.midiLightingTabButton }, { "Volume", &main.bottomPanel.track.songGainSlider },
                 { "Song Colour", &main.bottomPanel.track.songColourButton }, { "Set PC", &main.bottomPanel.midiLighting.setProgramChangeButton },
                 { "Play", &main.playButton }, { "Pause", &main.pauseButton }, { "Stop", &main.stopButton },
                 { "Live Extend", &main.liveExtendButton }, { "Move Up", &main.moveUpButton },
                 { "Move Down", &main.moveDownButton }, { "Undock Video", &main.undockVideoButton },
                 { "Setlist", &main.playlistBox }, { "Position", &main.positionLabel }, { "Length", &main.lengthLabel },
                 { "Songs & Setlists", &main.songsSetlistsButton }, { "Clear Setlist", &main.clearSetlistButton },
                 { "Remove Track", &main.removeTrackButton }, { "Show Mode", &main.showModeButton },
                 { "Expand Setlist", &main.expandSetlistButton }, { "Pre-Show Check", &main.preShowCheckButton },
                 { "Intermission", &main.intermissionButton } };
    }

    void setIntermissionWindow (std::unique_ptr<juce::DocumentWindow> window) { main.intermissionWindow = std::move (window); }
    juce::DocumentWindow* intermissionWindow() { return main.intermissionWindow.get(); }

    juce::Component* dropHint() { return &main.dropHintLabel; }
    // The child panels whose own children are the screen's controls.
    std::vector<juce::Component*> panels() { return { &main.bottomPanel, &main.bottomPanel.track, &main.bottomPanel.midiLighting }; }
    juce::Component* list() { return &main.playlistBox; }

    // The audio device controls of the Audio settings page
    juce::ComboBox& audioDriverTypeSelector() { return main.audioDriverTypeSelector; }
    juce::ComboBox& audioOutputDeviceSelector() { return main.audioOutputDeviceSelector; }
    juce::String deviceStatusText() const { return main.deviceStatusLabel.getText(); }
    juce::Button& controlPanelButton() { return main.asioControlPanelButton; }
    juce::DocumentWindow* settingsWindow() { return main.settingsWindow.get(); }

private:
    MainComponent& main;
};

