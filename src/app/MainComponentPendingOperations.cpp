#include "app/MainComponent.h"

// Operations that belong to features not built yet and that no single owner will hold: the
// root wires them across the owners when they are built.

// At song start: the external mixer recall, the song's route outputs and program changes, the
// lighting show name and the song's lighting cue.
void MainComponent::sendSongStartToOutsideEquipment (const PlaylistItem&) {}

void MainComponent::sendSongStopToOutsideEquipment (const PlaylistItem&) {}
