#pragma once

#include "common/JuceHeaders.h"
#include "setlist/CheckedZip.h"

#include <vector>

// Unpacks a karaoke ZIP archive into a folder of its own below "ImportedKaraoke" and pairs
// its MP3 files with the CDG graphics of the same name. Archives come from anywhere, so
// every entry is checked before anything is written: an entry that would land outside the
// import folder, a symbolic link, or an archive of absurd size or entry count, that declares
// far more than it holds or that the disk has no room for refuses the whole archive. An entry
// whose bytes do not match its declared size and CRC skips the archive as damaged. Plain
// code; no window.
class KaraokeZipImport
{
public:
    static constexpr int maxEntries = 20000;
    static constexpr juce::int64 maxUnpackedBytes = (juce::int64) 8 << 30;
    // An archive that declares more than this many times its own size (once past the floor)
    // holds no real songs; the disk keeps the spare room after an import.
    static constexpr juce::int64 maxPackingRatio = 100;
    static constexpr juce::int64 ratioFloorBytes = (juce::int64) 16 << 20;
    static constexpr juce::int64 spareBytes = (juce::int64) 256 << 20;

    struct Song
    {
        juce::File mp3, cdg;   // cdg is none when the archive has no graphics of that name
    };

    struct Result
    {
        std::vector<Song> songs;
        juce::File folder;      // the import folder; none when the archive was skipped
        juce::String refusal;   // a message for the user when the archive was refused
    };

    // Unpacks into importRoot/"zip_" + nowMs + "_" + the hash of the archive's path. An
    // archive that cannot be read or unpacked leaves no folder and no message behind.
    static Result importArchive (const juce::File& archive, const juce::File& importRoot, juce::int64 nowMs);

    // The entry's path below the import folder with "/" between parts ("a/b.mp3"; "a" for
    // the folder entry "a/"), "." for the folder itself, or empty when the entry would land
    // outside it: an absolute name, a drive letter or a ".." part. "\" counts as a separator.
    static juce::String safeRelativePath (const juce::String& entryName);

    // Why the archive must be refused, or empty when every entry may be unpacked. freeBytes is
    // the free space where it would be unpacked (-1: unknown).
    static juce::String checkEntries (const CheckedZip& zip, const juce::String& archiveName, juce::int64 freeBytes);

    // Every MP3 below the folder becomes a song, in natural order of the paths. Its CDG is
    // the one of the same name (ignoring case) in its own folder, else the first of that
    // name anywhere in the archive.
    static std::vector<Song> pairSongs (const juce::File& folder);

private:
    static juce::File createImportFolder (const juce::File& importRoot, const juce::File& archive, juce::int64 nowMs);
    static bool unpack (const CheckedZip& zip, const juce::File& folder);
};
