#include "app/MainComponent.h"

// Operations that no single owner holds: the root calls each owner they reach in turn.

// At song start, after the song's route outputs and program changes: the mixer recall (queued:
// it never delays the song), the lighting show name and the song's lighting cue.
void MainComponent::sendSongStartToOutsideEquipment (const PlaylistItem& item)
{
    services.mixerController.startSongRecall (item);
    services.lighting.songStarted (item);
}

// At song stop: a FLOW 8 song's effects are muted again.
void MainComponent::sendSongStopToOutsideEquipment (const PlaylistItem& item)
{
    services.lighting.songStopped (item);
    services.mixerController.muteEffectsForSong (item);
}
