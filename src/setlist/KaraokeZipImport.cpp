/*
 * Imports a karaoke ZIP archive into a fresh folder and pairs its MP3 files with CDG files.
 * importArchive runs the steps in order: it reads the directory through CheckedZip under the entry
 * cap, lets checkEntries refuse with a message for the user, creates a uniquely named folder,
 * unpacks every entry, and deletes that folder again if any entry fails. A refusal fills only
 * result.refusal, any other failure leaves the result empty, and only success sets folder and
 * songs.
 */
#include "setlist/KaraokeZipImport.h"
#include "song/PlaylistItem.h"

#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace
{
juce::String refusalText (const juce::String& archiveName, const juce::String& reason)
{
    // The reason is a full sentence with its own full stop, placed between the fixed prefix and
    // suffix.
    return "The karaoke archive \"" + archiveName + "\" was not imported: " + reason
           + " Nothing from it was unpacked.";
}

// An entry name as it may be quoted in a message: printable and short.
juce::String quotedEntryName (const juce::String& name)
{
    return "\"" + ZipEntryNames::shortened (name) + "\"";
}
} // namespace

juce::String KaraokeZipImport::safeRelativePath (const juce::String& entryName)
{
    return ZipEntryNames::safeRelativePath (entryName);
}

// Checks run in a fixed order and return the first failure: entry count, then for each entry a
// symbolic link, an unsafe path or the running total, then the packing ratio and free space. An
// empty result means the archive may be unpacked.
juce::String KaraokeZipImport::checkEntries (const CheckedZip& zip, const juce::String& archiveName, juce::int64 freeBytes)
{
    const auto& entries = zip.getEntries();
    // hasTooManyEntries covers archives refused while the directory was read, whose entry list is
    // already empty.
    if (zip.hasTooManyEntries() || (int) entries.size() > maxEntries)
        return refusalText (archiveName, "it holds more than " + juce::String (maxEntries) + " entries.");

    juce::int64 total = 0;
    for (const auto& entry : entries)
    {
        if (entry.isSymbolicLink)
            return refusalText (archiveName, "its entry " + quotedEntryName (entry.name) + " is a symbolic link.");
        if (entry.relativePath().isEmpty())
            return refusalText (archiveName, "its entry " + quotedEntryName (entry.name)
                                                 + " would be written outside the import folder.");
        total += entry.size;
        // Tested after each entry, so the loop stops at the first entry that takes the total past
        // the limit.
        if (total > maxUnpackedBytes)
            return refusalText (archiveName, "it would unpack to more than 8 GiB.");
    }
    // Songs and graphics hardly shrink: an archive declaring a hundred times its size is a trap.
    if (total > ratioFloorBytes && total / maxPackingRatio > zip.getArchiveSize())
        return refusalText (archiveName, "it declares far more data than it holds.");
    // A negative freeBytes skips this check; otherwise spareBytes must still be free after
    // unpacking.
    if (freeBytes >= 0 && total > freeBytes - spareBytes)
        return refusalText (archiveName, "the disk does not have the room to unpack it.");
    return {};
}

juce::File KaraokeZipImport::createImportFolder (const juce::File& importRoot, const juce::File& archive, juce::int64 nowMs)
{
    // The path hash keeps folder names from different archives apart, and the millisecond part is
    // tried for up to 1000 consecutive values.
    const auto hash = juce::String (mediaPathHash (archive.getFullPathName()));

    // The name is made exclusively: an import in the same millisecond takes the next one.
    for (juce::int64 ms = nowMs; ms < nowMs + 1000; ++ms)
    {
        const auto folder = importRoot.getChildFile ("zip_" + juce::String (ms) + "_" + hash);
        // mkdir itself is the uniqueness test: EEXIST moves on to the next millisecond, and any
        // other error gives an empty File.
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
            return folder;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool KaraokeZipImport::unpack (const CheckedZip& zip, const juce::File& folder)
{
    // Entries are written in directory order, and the first failure returns false, leaving partial
    // files for the caller to delete.
    const auto& entries = zip.getEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto relative = entry.relativePath();
        if (relative.isEmpty())
            return false;
        const auto target = ZipEntryNames::below (folder, relative);

        if (entry.isFolder())
        {
            if (! ZipEntryNames::createFoldersInside (folder, relative))
                return false;
            continue;
        }

        // The parent folders are made or checked first, and a target that is a folder or a link is
        // refused, so writing never goes through a link.
        if (! ZipEntryNames::createFoldersInside (folder, ZipEntryNames::folderOf (relative))
            || target.isDirectory() || target.isSymbolicLink())
            return false;
        if (target.existsAsFile() && ! target.deleteFile())
            return false;   // a later entry of the same name overwrites

        // Stops at the declared size; a short, long or corrupted entry fails the archive.
        juce::FileOutputStream out (target);
        if (! out.openedOk() || zip.copyEntry (i, out) != CheckedZip::Copy::ok)
            return false;
        // Flushed before the status check, so that a write error still held in the buffer is seen.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return true;
}

std::vector<KaraokeZipImport::Song> KaraokeZipImport::pairSongs (const juce::File& folder)
{
    juce::Array<juce::File> files;
    // Every file below folder, found recursively, then sorted by the natural order of its relative
    // path so that pairing is deterministic.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files.add (entry.getFile());

    std::sort (files.begin(), files.end(), [&folder] (const juce::File& a, const juce::File& b)
    {
        return a.getRelativePathFrom (folder).compareNatural (b.getRelativePathFrom (folder)) < 0;
    });

    std::vector<juce::File> mp3s;
    // CDGs are grouped by lowercase base name across all folders.
    std::map<juce::String, juce::Array<juce::File>> cdgsByKey;
    for (const auto& file : files)
    {
        const auto extension = file.getFileExtension().toLowerCase();
        if (extension == ".mp3")
            mp3s.push_back (file);
        else if (extension == ".cdg")
            cdgsByKey[file.getFileNameWithoutExtension().toLowerCase()].add (file);
    }

    std::vector<Song> songs;
    for (const auto& mp3 : mp3s)
    {
        Song song { mp3, {} };
        const auto it = cdgsByKey.find (mp3.getFileNameWithoutExtension().toLowerCase());
        if (it != cdgsByKey.end())
        {
            // A CDG in the MP3's own folder wins; otherwise the first in sorted order is taken, so
            // a/song.mp3 alongside a/song.cdg and b/Song.cdg gets a/song.cdg.
            song.cdg = it->second.getFirst();
            for (const auto& cdg : it->second)
                if (cdg.getParentDirectory() == mp3.getParentDirectory())
                {
                    song.cdg = cdg;
                    break;
                }
        }
        // An MP3 without a matching CDG is still listed, with an empty cdg.
        songs.push_back (song);
    }
    return songs;
}

KaraokeZipImport::Result KaraokeZipImport::importArchive (const juce::File& archive, const juce::File& importRoot, juce::int64 nowMs)
{
    Result result;
    // Only a regular file is opened (a FIFO would block); the directory is read no further
    // than the entry past the cap.
    const CheckedZip zip (archive, maxEntries);
    // An empty list without the cap flag means no archive or no entries, so nothing happens and no
    // refusal is shown.
    if (zip.getEntries().empty() && ! zip.hasTooManyEntries())
        return result;   // not an archive, or an empty one

    // importRoot must exist before its volume's free space can be read.
    if (importRoot.createDirectory().failed())
        return result;
    result.refusal = checkEntries (zip, archive.getFileName(), importRoot.getBytesFreeOnVolume());
    if (result.refusal.isNotEmpty())
        return result;

    const auto folder = createImportFolder (importRoot, archive, nowMs);
    // createImportFolder returns a default File on failure.
    if (folder == juce::File())
        return result;

    if (! unpack (zip, folder))
    {
        // Removes everything unpacked so far.
        folder.deleteRecursively();
        return result;
    }

    result.folder = folder;
    result.songs = pairSongs (folder);
    return result;
}
