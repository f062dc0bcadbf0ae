#pragma once

#include "common/JuceHeaders.h"
#include "song/SongMidiEvents.h"
#include "song/PlaylistItem.h"
#include "song/SongMedia.h"

// Media files becoming songs: the drop and chooser filters, single-file songs, karaoke
// archives, and the questions asked about a song's media. Plain code; no window.

// "mp3;wav;m4a;mp4;cdg;zip", compared ignoring case.
bool hasAcceptedMediaExtension (const juce::String& path);

// "*.mp3;*.wav;*.m4a;*.mp4;*.cdg;*.zip"
juce::String getMediaChooserPatterns();

// True when at least one path has an accepted extension (whether it exists is not asked).
bool isInterestingMediaDrag (const juce::StringArray& paths);

// The paths that are regular files with an accepted extension, in their order.
juce::Array<juce::File> keepImportableMediaFiles (const juce::StringArray& paths);

// A single-file song; a lone CDG file is its own companion.
PlaylistItem makeMediaFileItem (const juce::File& file);

// Reads the ".cc.txt" and ".notes.txt" files beside a new song's media and makes its route
// events from them, so events recorded for the file before come back with it.
void readImportedSongMidiEvents (PlaylistItem& item, const SongMidiRoutes& routes);

struct MediaImportResult
{
    juce::Array<PlaylistItem> items;
    juce::StringArray refusals;   // messages for archives that were refused
};

// Every ZIP file is unpacked below importRoot and gives one song per MP3 in it; every other
// file gives one single-file song. nowMs names the import folders. Each song's MIDI events
// come from its sidecar files against the given routes.
MediaImportResult importMediaFiles (const juce::Array<juce::File>& files, const juce::File& importRoot, juce::int64 nowMs,
                                    const SongMidiRoutes& routes = {});

// "ImportedKaraoke" in the Dazod folder.
juce::File getKaraokeImportFolder();

