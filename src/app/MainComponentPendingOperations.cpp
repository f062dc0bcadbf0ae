#include "app/MainComponent.h"

// Operations that belong to subsystems not built yet. Each does the least that keeps the
// program correct (usually nothing) and moves to its own subsystem's folder when that
// subsystem is built. Keep them alphabetical.

void MainComponent::analysePlaylistLoudness() {}

void MainComponent::analyseSelectedTrackLoudness() {}

void MainComponent::audioDriverTypeChanged() {}

void MainComponent::audioOutputDeviceChanged() {}

void MainComponent::clearPlaylist() {}

void MainComponent::clearSongLightingAutomation() {}

double MainComponent::computeSetTimeSeconds() const
{
    double total = 0.0;
    for (const auto& item : playlist)
        total += juce::jmax (item.durationSeconds, 0.0);
    return total;
}

void MainComponent::editMaestroShowName() {}

void MainComponent::flipSelectedSongAutoContinue() {}

double MainComponent::getPlaybackEndSeconds() const { return songLengthSeconds; }

double MainComponent::getPlaybackStartSeconds() const { return 0.0; }

bool MainComponent::hasItemsNeedingDurationScan() const { return false; }

void MainComponent::lightingMidiOutputChanged() {}

void MainComponent::lightingModeChanged() {}

void MainComponent::lightingRouteChanged() {}

void MainComponent::mainMidiOutputChanged() {}

void MainComponent::midiInputSelectionChanged() {}

void MainComponent::movePlaylistItem (int, int) {}

void MainComponent::notesMidiOutputChanged() {}

void MainComponent::openHelpWindow() {}

void MainComponent::openIntermissionWindow() {}

void MainComponent::openLyricsSearch() {}

void MainComponent::openMultitrackBuilder() {}

void MainComponent::openSettingsWindow() {}

void MainComponent::openSongTimeline (bool) {}

void MainComponent::recordCcAutomation() {}

void MainComponent::recordLightingAutomation() {}

void MainComponent::removeSelectedPlaylistItem() {}

void MainComponent::resetSelectedSongKey() {}

void MainComponent::resetSelectedSongKeyTempoOrTrims() {}

void MainComponent::resetSongNotesScroll() {}

void MainComponent::setLightingCueFromField() {}

void MainComponent::setLyricsScrollDelay (int, bool) {}

void MainComponent::setLyricsScrollSpeed (int, bool) {}

void MainComponent::setLyricsTextSize (int, bool) {}

void MainComponent::setPreShowCheck (bool) {}

void MainComponent::setProgramChangeFromField() {}

void MainComponent::setSelectedSongAutoScroll (bool) {}

void MainComponent::setSelectedSongGainDb (double) {}

void MainComponent::setSelectedSongNotes (const juce::String&) {}

void MainComponent::setSelectedSongTargetLufs (float) {}

void MainComponent::setSelectedSongTempo (int) {}

void MainComponent::setSetlistExpanded (bool) {}

void MainComponent::setShowMode (bool) {}

void MainComponent::showMultitrackRoutingWindow() {}

void MainComponent::showNoteRecordingMenu() {}

void MainComponent::showSaveMenu() {}

void MainComponent::showSetlistsMenu() {}

void MainComponent::showSmartMixerMenu() {}

void MainComponent::showSongColourMenu() {}

void MainComponent::stepSelectedSongKey (int) {}

void MainComponent::stepSelectedSongTempo (int) {}

void MainComponent::stopPlayback() {}

void MainComponent::toggleIntermissionPause() {}

void MainComponent::toggleLiveExtend() {}

void MainComponent::togglePauseResume() {}

void MainComponent::toggleVideoDocking() {}

void MainComponent::updateAfterSongButton() {}

// Shows the tab buttons and the selected bottom panel's controls in Edit Mode; hides them
// all in Show Mode.
void MainComponent::updateLightingControlStates()
{
    const std::initializer_list<juce::Component*> trackPanel {
        &volumeLabel, &songGainSlider, &targetLufsLabel, &targetLufsField, &analyseTrackButton,
        &analysePlaylistButton, &measuredLufsLabel, &peakSafeLimiterToggle, &multitrackRoutingButton,
        &editMultitrackButton, &smartMixerButton, &songColourButton, &afterSongButton, &keyLabel, &tempoLabel,
        &keyDownButton, &keyResetButton, &keyUpButton, &tempoDownButton, &tempoResetButton, &tempoUpButton,
        &resetKeyTempoButton, &startEndButton, &sectionsButton };
    const std::initializer_list<juce::Component*> midiPanel {
        &midiDestinationLabel, &midiDestinationSelector, &programChangeField, &setProgramChangeButton,
        &recordCcButton, &recordNotesButton, &lightingModeSelector, &playbackToLabel, &lightingRouteSelector,
        &recordFromLabel, &recordFromSelector, &lightingStatusLabel, &recordLightingButton,
        &clearLightingButton, &lightingCueField, &setLightingButton };

    trackTabButton.setVisible (! showMode);
    midiLightingTabButton.setVisible (! showMode);
    trackTabButton.backgroundColour = juce::Colour (bottomPanelTab == 0 ? 0xff0b6fa4 : 0xff19232e);
    midiLightingTabButton.backgroundColour = juce::Colour (bottomPanelTab == 1 ? 0xff0b6fa4 : 0xff19232e);
    trackTabButton.repaint();
    midiLightingTabButton.repaint();

    for (auto* c : trackPanel)
        c->setVisible (! showMode && bottomPanelTab == 0);
    for (auto* c : midiPanel)
        c->setVisible (! showMode && bottomPanelTab == 1);

    // Only an OSC lighting route uses a MaestroDMX show name; none exists yet.
    maestroShowButton.setVisible (false);
}

void MainComponent::updateMidiEventHints() {}

void MainComponent::updatePauseButton() {}

void MainComponent::updateSongColourButton() {}

void MainComponent::updateSongNotesPanel() {}

void MainComponent::updateStartEndEditButtons() {}

void MainComponent::updateStopButton() {}
