#include "app/MainComponent.h"

// Operations that belong to subsystems not built yet. Each does the least that keeps the
// program correct (usually nothing) and moves to its own subsystem's folder when that
// subsystem is built. Keep them alphabetical.

void MainComponent::addSetlistToIndex (const juce::String&) {}


// The venue layer comes from the Live Space settings; until they exist the design is used as stored.
DazodPerformanceEqState MainComponent::applyLiveSpaceVenueLayer (const DazodPerformanceEqState& state) const { return state; }

void MainComponent::autosaveIntermissionPlaylist() { intermissionAutosaveDirty = false; }

void MainComponent::chaseMidiStateAtPosition (int, double) {}

void MainComponent::clearSongLightingAutomation() {}

void MainComponent::closeVideoAndLyricsPresentation()
{
    if (floatingLyricsWindow != nullptr)
        floatingLyricsWindow->setVisible (false);
    if (floatingVideoWindow != nullptr)
        floatingVideoWindow->setVisible (false);
}

void MainComponent::editMaestroShowName() {}

void MainComponent::finishNoteRecordingAtCheckEnd() { noteRecordingActive = false; }

void MainComponent::finishRecordingsAtStop()
{
    ccRecordingActive = false;
    noteRecordingActive = false;
}

int MainComponent::getMidiRouteStatus (const NamedMidiRoute&, int) const { return 1; }

void MainComponent::lightingMidiOutputChanged() {}

void MainComponent::lightingModeChanged() {}

void MainComponent::lightingRouteChanged() {}

void MainComponent::loadSongNotesEditor() {}

void MainComponent::mainMidiOutputChanged() {}

void MainComponent::midiInputSelectionChanged() {}

void MainComponent::muteFlow8EffectsForSong (const PlaylistItem&) {}

void MainComponent::notesMidiOutputChanged() {}

void MainComponent::openHelpWindow() {}

void MainComponent::openIntermissionWindow() {}

void MainComponent::openLyricsSearch() {}

void MainComponent::openMultitrackBuilder() {}

void MainComponent::openSongTimeline (bool) {}

void MainComponent::pollIntermissionPlayer() {}

void MainComponent::recordCcAutomation() {}

void MainComponent::recordLightingAutomation() {}

void MainComponent::releaseRouteMidiOutputs (bool) {}

void MainComponent::resetSongNotesScroll() {}

void MainComponent::sendLightingCue (const PlaylistItem&, int, bool) {}

void MainComponent::sendLightingPlayPause (const PlaylistItem&) {}

// At song start: the external mixer recall, the song's route outputs and program changes, the
// lighting show name and the song's lighting cue.
void MainComponent::sendSongStartToOutsideEquipment (const PlaylistItem&) {}

void MainComponent::sendSongStopToOutsideEquipment (const PlaylistItem&) {}

void MainComponent::setHeldRouteNotes (bool) {}

void MainComponent::setLightingCueFromField() {}

void MainComponent::setLyricsScrollDelay (int, bool) {}

void MainComponent::setLyricsScrollSpeed (int, bool) {}

void MainComponent::setLyricsTextSize (int, bool) {}

void MainComponent::setProgramChangeFromField() {}

void MainComponent::setSetlistExpanded (bool) {}

void MainComponent::showMultitrackRoutingWindow() {}

void MainComponent::showNoteRecordingMenu() {}

void MainComponent::showSmartMixerMenu() {}

void MainComponent::stopLightingRecording() { lightingRecordingActive = false; }

void MainComponent::toggleIntermissionPause() {}

void MainComponent::toggleLightingBlackout() {}

void MainComponent::toggleVideoDocking() {}

void MainComponent::updateLightingControlStates() { bottomPanel.updateControlStates (showMode); }

void MainComponent::updateLyricsAutoScroll() {}

void MainComponent::updateLyricsPresentation() {}

void MainComponent::updateMidiEventHints() {}

void MainComponent::updateSongLibraryEntry (int, int, bool) {}

void MainComponent::updateSongNotesPanel() {}

void MainComponent::updateVideoButtons() {}
