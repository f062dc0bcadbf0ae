#pragma once

#include "common/JuceHeaders.h"

#include <functional>
#include <limits>
#include <vector>

/*  A ZIP archive read with every length checked, for archives that come from anywhere
    (karaoke ZIPs, Portable Show packages).

    The central directory is walked by its own size, not by the 16-bit entry count of its end
    record, so an archive of more than 65,535 entries is read whole (and an entry cap can
    refuse it) instead of losing the rest silently. Each entry's packed bytes must lie inside
    the archive, before the directory and apart from every other entry's: entries that share
    one stream (a way to make a small archive unpack to terabytes) are damaged. Unpacking an
    entry stops at its declared size, and the bytes must match that size and its CRC.
    Plain code; no window.
*/
struct CheckedZipEntry
{
    juce::String name;
    int method = 0;                    // 0 stored, 8 deflated; anything else cannot be read
    bool encrypted = false;
    bool isSymbolicLink = false;
    juce::uint32 crc = 0;
    juce::int64 packedSize = 0, size = 0;   // as the directory declares them
    juce::int64 dataStart = -1;        // where the packed bytes start; -1 when the entry is damaged

    bool nameHasNul = false;

    bool isFolder() const { return name.endsWithChar ('/') || name.endsWithChar ('\\'); }
    // The entry's path below the destination (ZipEntryNames::safeRelativePath), empty when it
    // would land outside.
    juce::String relativePath() const;
    bool isReadable() const { return dataStart >= 0 && ! encrypted && (method == 0 || method == 8); }
};

class CheckedZip
{
public:
    // maxEntries: a directory of more entries is not read past the one beyond it; the archive
    // then has no entries and hasTooManyEntries() says why.
    explicit CheckedZip (const juce::File& archive, juce::int64 maxEntries = std::numeric_limits<juce::int64>::max());

    // False when the file is no ZIP archive, or its directory is cut or does not add up.
    bool isArchive() const noexcept { return archiveOk; }
    const std::vector<CheckedZipEntry>& getEntries() const noexcept { return entries; }
    bool hasTooManyEntries() const noexcept { return tooManyEntries; }
    juce::int64 getArchiveSize() const noexcept { return archiveSize; }

    // The sum of the declared sizes.
    juce::int64 getDeclaredTotal() const noexcept;

    enum class Copy { ok, damaged, writeFailed, stopped };

    // Unpacks one entry into out. Damaged: the entry cannot be read, or its bytes end before
    // its declared size, run past it (reading stops there) or do not match its CRC.
    // keepGoing (may be empty) hears the bytes unpacked so far and stops the copy with false.
    Copy copyEntry (size_t index, juce::OutputStream& out,
                    const std::function<bool (juce::int64 bytesSoFar)>& keepGoing = {}) const;

private:
    bool readDirectory();

    juce::File file;
    juce::int64 archiveSize = 0;
    juce::int64 maxEntries;
    bool archiveOk = false, tooManyEntries = false;
    std::vector<CheckedZipEntry> entries;
};

namespace ZipEntryNames
{
// The entry's path below a destination with "/" between parts ("a/b.mp3"; "a" for the folder
// entry "a/"), "." for the destination itself, or empty when the entry would land outside it:
// an absolute name, a drive letter, a NUL or a ".." part. "\" counts as a separator. A name
// starting with "~" is a plain folder name here, never a home folder.
juce::String safeRelativePath (const juce::String& entryName);

// The file at a relative path of safeRelativePath below root, joined by hand (getChildFile
// would read a leading "~" as a home folder).
juce::File below (const juce::File& root, const juce::String& relativePath);

// The folder part of such a relative path ("a/b" of "a/b/c.mp3"), "." for a name without one.
juce::String folderOf (const juce::String& relativePath);

// An entry name as a message may show it: without line breaks or tabs, at most 80 characters.
juce::String shortened (const juce::String& entryName);

// Creates the folders of a relative path below root, one part at a time, and refuses (false)
// when a part that already exists is not a real folder (a symbolic link could lead outside).
bool createFoldersInside (const juce::File& root, const juce::String& relativeFolder);
} // namespace ZipEntryNames
