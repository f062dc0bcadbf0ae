#include "setlist/KaraokeZipImport.h"
#include "setlist/PlaylistItem.h"

#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace
{
juce::String refusalText (const juce::String& archiveName, const juce::String& reason)
{
    return "The karaoke archive \"" + archiveName + "\" was not imported: " + reason
           + " Nothing from it was unpacked.";
}

// An entry name as it may be quoted in a message: printable and short.
juce::String quotedEntryName (const juce::String& name)
{
    auto shown = name.removeCharacters ("\r\n\t");
    if (shown.length() > 80)
        shown = shown.substring (0, 77) + "...";
    return "\"" + shown + "\"";
}
} // namespace

juce::String KaraokeZipImport::safeRelativePath (const juce::String& entryName)
{
    if (entryName.isEmpty() || entryName.startsWithChar ('/') || entryName.startsWithChar ('\\'))
        return {};
    if (entryName.length() >= 2 && entryName[1] == ':')
        return {};   // "C:..." names a drive

    juce::StringArray parts;
    parts.addTokens (entryName.replaceCharacter ('\\', '/'), "/", "");
    juce::StringArray kept;
    for (const auto& part : parts)
    {
        if (part == "..")
            return {};
        if (part.isNotEmpty() && part != ".")
            kept.add (part);
    }
    return kept.isEmpty() ? juce::String (".") : kept.joinIntoString ("/");
}

juce::String KaraokeZipImport::checkEntries (const juce::ZipFile& zip, const juce::String& archiveName)
{
    if (zip.getNumEntries() > maxEntries)
        return refusalText (archiveName, "it holds more than " + juce::String (maxEntries) + " entries.");

    juce::int64 total = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry->isSymbolicLink)
            return refusalText (archiveName, "its entry " + quotedEntryName (entry->filename) + " is a symbolic link.");
        if (safeRelativePath (entry->filename).isEmpty())
            return refusalText (archiveName, "its entry " + quotedEntryName (entry->filename)
                                                 + " would be written outside the import folder.");
        total += entry->uncompressedSize;
        if (total > maxUnpackedBytes)
            return refusalText (archiveName, "it would unpack to more than 8 GiB.");
    }
    return {};
}

juce::File KaraokeZipImport::createImportFolder (const juce::File& importRoot, const juce::File& archive, juce::int64 nowMs)
{
    const auto hash = juce::String (mediaPathHash (archive.getFullPathName()));

    // The name is made exclusively: an import in the same millisecond takes the next one.
    for (juce::int64 ms = nowMs; ms < nowMs + 1000; ++ms)
    {
        const auto folder = importRoot.getChildFile ("zip_" + juce::String (ms) + "_" + hash);
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
            return folder;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool KaraokeZipImport::unpack (juce::ZipFile& zip, const juce::File& folder)
{
    juce::HeapBlock<char> buffer (65536);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto relative = safeRelativePath (entry->filename);
        // Joined by hand: getChildFile would read a name starting with "~" as the home folder.
        const auto target = relative == "." ? folder : juce::File (folder.getFullPathName() + "/" + relative);
        if (target != folder && ! target.isAChildOf (folder))
            return false;

        if (entry->filename.endsWithChar ('/') || entry->filename.endsWithChar ('\\'))
        {
            if (target.createDirectory().failed())
                return false;
            continue;
        }

        if (target.getParentDirectory().createDirectory().failed())
            return false;
        if (target.existsAsFile() && ! target.deleteFile())
            return false;   // a later entry of the same name overwrites

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::FileOutputStream out (target);
        if (in == nullptr || ! out.openedOk())
            return false;

        // Counted here rather than trusted from the stream: an entry that unpacks to more
        // than it declared is damaged or hostile.
        juce::int64 written = 0;
        for (;;)
        {
            const auto toRead = (int) std::min<juce::int64> (65536, entry->uncompressedSize - written + 1);
            const int got = in->read (buffer.getData(), toRead);
            if (got <= 0)
                break;
            written += got;
            if (written > entry->uncompressedSize || ! out.write (buffer.getData(), (size_t) got))
                return false;
        }
        out.flush();
        if (written != entry->uncompressedSize || out.getStatus().failed())
            return false;
    }
    return true;
}

std::vector<KaraokeZipImport::Song> KaraokeZipImport::pairSongs (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files.add (entry.getFile());

    std::sort (files.begin(), files.end(), [&folder] (const juce::File& a, const juce::File& b)
    {
        return a.getRelativePathFrom (folder).compareNatural (b.getRelativePathFrom (folder)) < 0;
    });

    std::vector<juce::File> mp3s;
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
            song.cdg = it->second.getFirst();
            for (const auto& cdg : it->second)
                if (cdg.getParentDirectory() == mp3.getParentDirectory())
                {
                    song.cdg = cdg;
                    break;
                }
        }
        songs.push_back (song);
    }
    return songs;
}

KaraokeZipImport::Result KaraokeZipImport::importArchive (const juce::File& archive, const juce::File& importRoot, juce::int64 nowMs)
{
    Result result;
    juce::ZipFile zip (archive);
    if (zip.getNumEntries() == 0)
        return result;   // not an archive, or an empty one

    result.refusal = checkEntries (zip, archive.getFileName());
    if (result.refusal.isNotEmpty())
        return result;

    if (importRoot.createDirectory().failed())
        return result;
    const auto folder = createImportFolder (importRoot, archive, nowMs);
    if (folder == juce::File())
        return result;

    if (! unpack (zip, folder))
    {
        folder.deleteRecursively();
        return result;
    }

    result.folder = folder;
    result.songs = pairSongs (folder);
    return result;
}
