#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

#include <functional>

// Portable Show packages: one ZIP file that carries a setlist, every media file its songs play
// and a readable copy of each song's data to another computer. Packing, unpacking and the
// safe replacement of a package are plain functions with no window; they may run on a
// worker thread when they are handed copies of the songs.
namespace PortableShow
{
inline const juce::String mediaMarker { "__DAZOD_MEDIA__/" };
inline const juce::String packageExtension { ".korvushow" };

// "%03d_%03d_<kind><.extension>"; the extension as the source has it, without characters
// that a playlist field cannot hold.
juce::String makeMediaName (int songNumber, int mediaNumber, const juce::String& kind, const juce::File& source);

// Rewrites the media path fields of one playlist line, and nothing else of it (a NOTES text
// that quotes a path stays as written). replace gets each non-empty path field as written
// and returns the field to write.
juce::String rewritePathFields (const juce::String& line, const std::function<juce::String (const juce::String& field)>& replace);

// Writes a package of the songs to target. playlistText is the songs' playlist text, one line
// per song. The package is built in a private work folder and replaces target in one rename,
// so a failure leaves an existing package whole. progress (may be empty) hears 0..1.
juce::Result exportPortableShow (const juce::File& target, const juce::Array<PlaylistItem>& songs,
                                 const juce::String& playlistText,
                                 const std::function<void (double)>& progress = {});

// Caps on what unpacking a package may write, against archives that would fill the disk.
struct UnpackLimits
{
    int maxEntries = 100000;
    juce::int64 maxTotalBytes = (juce::int64) 256 * 1024 * 1024 * 1024;
    // Past the floor, a package may declare at most this many times its own size.
    double maxPackingRatio = 100.0;
    juce::int64 ratioFloorBytes = (juce::int64) 16 * 1024 * 1024;
    // The destination's disk keeps this much free after unpacking.
    juce::int64 spareBytes = (juce::int64) 256 * 1024 * 1024;
};

struct Unpacked
{
    juce::Result result { juce::Result::ok() };
    juce::StringArray lines;   // the playlist lines, media paths resolved inside the destination
    juce::File keptPlaylist;   // where a playlist.txt the destination held before was kept, if any
};

// Unpacks a package into destination (files of the same names are replaced) and reads its
// playlist. Entries that would land outside the destination, absolute entries and symbolic
// links are refused before anything is written, and so is a media path that does not resolve
// to a file inside it. Every entry is unpacked and checked (size and CRC) in a private folder
// inside the destination first, so a damaged package, one that would not fit the limits, or
// one whose paths clash with each other or with what the destination holds, changes nothing
// there.
Unpacked unpackPortableShow (const juce::File& package, const juce::File& destination, const UnpackLimits& limits = {},
                             const std::function<void (double)>& progress = {});

// Gives playlist lines without a display name the one their song folder carries ("001 - Name").
void applySongFolderNames (juce::StringArray& lines, const juce::File& songDataFolder);

// Save Updates: writes a new package of the songs and puts it in place of package. The old
// package stays as "<name>.dazod-save-backup" until the new one is complete, and the new one
// replaces it in one rename, so the package's path never holds a half-written file.
juce::Result saveUpdatesToPackage (const juce::File& package, const juce::Array<PlaylistItem>& songs,
                                   const juce::String& playlistText, const std::function<void (double)>& progress = {});
} // namespace PortableShow
