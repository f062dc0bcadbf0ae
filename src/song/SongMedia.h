#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

// The song's media files that exist as regular files: its stems (repeats removed; paths
// compared as the file system does), else its media file, else its companion.
juce::Array<juce::File> getExistingMediaFileList (const PlaylistItem& item);
// The same paths joined by "|": the song's media key.
juce::String getExistingMediaFiles (const PlaylistItem& item);

// True when the song has no duration yet and some of its media exists.
bool needsDurationScan (const PlaylistItem& item);
