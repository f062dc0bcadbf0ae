#pragma once

#include "song/PlaylistItem.h"
#include "song/SmartVocalSongState.h"

// A song state from the mixer fields of a song record: every default first, then the
// record's fields, then the stems' recalls in stem order. Pure read.
DazodExternalMixerSongState buildExternalMixerSongState (const PlaylistItem& item);

// Writes the state into the mixer fields of the record. Stems beyond the state's stem
// recalls get a default recall; extra recalls are dropped. Nothing else changes, and the
// two selections are copied unclamped.
void copySongStateIntoPlaylistItem (PlaylistItem& item, const DazodExternalMixerSongState& state);
