#include "app/MainComponent.h"

// Operations that belong to features not built yet and that no single owner will hold: the
// root wires them across the owners when they are built.

// At song start, after the song's route outputs and program changes: the lighting show name
// and the song's lighting cue. The external mixer recall is still to come.
void MainComponent::sendSongStartToOutsideEquipment (const PlaylistItem& item) { services.lighting.songStarted (item); }

void MainComponent::sendSongStopToOutsideEquipment (const PlaylistItem& item) { services.lighting.songStopped (item); }
