#include "app/MainComponent.h"

// Operations that belong to subsystems not built yet. Each does the least that keeps the
// program correct (usually nothing) and moves to its own subsystem's folder when that
// subsystem is built. Keep them alphabetical.

void MainComponent::loadSongNotesEditor() {}

void MainComponent::openLyricsSearch() {}

void MainComponent::openMultitrackBuilder() {}

void MainComponent::openSongTimeline (bool) {}

void MainComponent::resetSongNotesScroll() {}

// At song start: the external mixer recall, the song's route outputs and program changes, the
// lighting show name and the song's lighting cue.
void MainComponent::sendSongStartToOutsideEquipment (const PlaylistItem&) {}

void MainComponent::sendSongStopToOutsideEquipment (const PlaylistItem&) {}

void MainComponent::showMultitrackRoutingWindow() {}

void MainComponent::showSmartMixerMenu() {}


void MainComponent::updateSongLibraryEntry (int, int, bool) {}

void MainComponent::updateSongNotesPanel() {}

void MainComponent::updateVideoButtons() {}
