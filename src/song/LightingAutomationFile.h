#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

// The ".lighting.txt" file beside a song's media file: the recorded lighting events of the
// song's lighting route, one "seconds|type|data..." row per event under a two-line header.

// Loads the file into the song's lighting route events (the group is made when missing).
// Nothing changes when the song has no lighting route, the file is missing or unreadable, or
// the media path or the file is not a regular file. Returns true when the file was read.
// mediaKnownRegular: the caller has just found the media path to be a regular file.
bool readLightingAutomationFile (PlaylistItem& item, bool mediaKnownRegular = false);

// Writes the song's lighting route events, sorted by time, through a temporary file that
// replaces the old one. Nothing is written without a lighting route or an existing media file.
juce::Result writeLightingAutomationFile (const PlaylistItem& item);
