/*
 * Packs the current setlist into a zip "Portable Show" and unpacks one into a chosen folder.
 * Export copies each distinct media file once into a private work folder under numbered names,
 * rewrites the playlist's path fields to mediaMarker references, adds per-song data files and an
 * info file, then zips the folder into a hidden file beside the target and renames it over the
 * target. Unpacking checks the entries against the limits and the destination before writing
 * anything. It unpacks into a staging folder, moves each file in by rename, and records every
 * change in DestinationChanges so that any later failure undoes it. Last, it turns the references
 * back into absolute paths. Export reports progress 0 to 0.5 while copying media and 0.5 to 1
 * while zipping.
 */
#include "setlist/PortableShow.h"

#include "common/DazodFolders.h"
#include "common/TextFiles.h"
#include "song/SongMidiEvents.h"
#include "setlist/CheckedZip.h"
#include "song/PlaylistText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace PortableShow
{
namespace
{
// Every time field in the automation files is written with six decimal places, so 1.5 seconds
// becomes "1.500000".
juce::String sixDecimals (double seconds) { return juce::String (seconds, 6); }

// Text entries are UTF-8 without a byte-order mark, every line feed as CR LF.
bool writePackageText (const juce::File& file, const juce::String& text)
{
    // The returned bytes are written as they are; replaceWithData's false on failure is the
    // result, and the per-song callers ignore it.
    const auto bytes = encodeWithCrLf (text);
    return file.replaceWithData (bytes.data(), bytes.size());
}

// One "seconds|controller|value" line per legacy CC event, in the item's order, joined by LF with
// no trailing line feed and no header.
juce::String ccAutomationText (const PlaylistItem& item)
{
    juce::StringArray lines;
    for (const auto& e : item.legacyCcEvents)
        lines.add (sixDecimals (e.timeSeconds) + "|" + juce::String (e.controller) + "|" + juce::String (e.value));
    return lines.joinIntoString ("\n");
}

// One "seconds|on|channel|number|velocity" line per legacy note event ("off" for a note-off), in
// the item's order.
juce::String noteAutomationText (const PlaylistItem& item)
{
    juce::StringArray lines;
    for (const auto& e : item.legacyNoteEvents)
        lines.add (sixDecimals (e.timeSeconds) + "|" + (e.on ? "on" : "off") + "|" + juce::String (e.channel) + "|"
                   + juce::String (e.number) + "|" + juce::String (e.velocity));
    return lines.joinIntoString ("\n");
}

// Only the first Lighting route whose id equals item.lightingRoute contributes. Its program
// changes, controllers and notes are merged into one list ordered by time. The two header lines
// are always written, so a song whose route is missing or empty still gets a file holding only
// them.
juce::String lightingAutomationText (const PlaylistItem& item)
{
    std::vector<std::pair<double, juce::String>> rows;
    for (const auto& route : item.routeEvents)
    {
        if (route.type != NamedMidiRouteKind::Lighting || route.routeId != item.lightingRoute)
            continue;
        for (const auto& e : route.pcEvents)
            rows.emplace_back (e.timeSeconds, sixDecimals (e.timeSeconds) + "|PC|" + juce::String (e.number));
        for (const auto& e : route.ccEvents)
            rows.emplace_back (e.timeSeconds, sixDecimals (e.timeSeconds) + "|CC|" + juce::String (e.controller) + "|"
                                                  + juce::String (e.value));
        for (const auto& e : route.noteEvents)
            rows.emplace_back (e.timeSeconds, sixDecimals (e.timeSeconds) + (e.on ? "|NOTEON|" : "|NOTEOFF|")
                                                  + juce::String (e.channel) + "|" + juce::String (e.number) + "|"
                                                  + juce::String (e.velocity));
        // Stops at the matching route; a second route with the same id and kind is never read.
        break;
    }
    // A stable sort keeps the insertion order for equal times: at 2.0 s a PC row stays before a CC
    // row, which stays before a note row.
    std::stable_sort (rows.begin(), rows.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray lines { "# Dazod Lighting Automation V1", "# seconds|type|data..." };
    for (const auto& row : rows)
        lines.add (row.second);
    return lines.joinIntoString ("\n");
}

// Every file below folder, with its path relative to it ("/" separated).
juce::Array<juce::File> filesBelow (const juce::File& folder)
{
    // The search is recursive and does not descend through symbolic links; the files come back as
    // absolute paths.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    // Sorting fixes the archive's entry order whatever order the directory listing gives.
    files.sort();
    return files;
}

// The folders and the file itself, resolved through symbolic links, must stay inside root.
bool staysInside (const juce::File& file, const juce::File& root)
{
    // realpath resolves every link in root and in the file's parent and returns nullptr when a
    // path does not exist; then inside stays false.
    char* realRoot = ::realpath (root.getFullPathName().toRawUTF8(), nullptr);
    char* realParent = ::realpath (file.getParentDirectory().getFullPathName().toRawUTF8(), nullptr);
    bool inside = false;
    if (realRoot != nullptr && realParent != nullptr)
    {
        // A parent that resolves to a folder outside the destination, such as a "Media" link
        // pointing to /tmp, fails the isAChildOf test.
        const juce::File r (juce::String::fromUTF8 (realRoot)), p (juce::String::fromUTF8 (realParent));
        inside = p == r || p.isAChildOf (r);
    }
    // realpath allocates its result with malloc, so each one is released with free; free on
    // nullptr does nothing.
    std::free (realRoot);
    std::free (realParent);
    // Only the parent was resolved, so the file itself is also refused when it is a link.
    return inside && ! file.isSymbolicLink();
}

// Forwards to the package file and reports how far the archive has come, by the bytes written
// against the bytes of the files going in (media hardly shrink).
class ProgressOutputStream : public juce::OutputStream
{
public:
    // The expected byte count is clamped to at least 1, so an empty input cannot make the ratio
    // divide by zero.
    ProgressOutputStream (juce::OutputStream& target, juce::int64 expected, std::function<void (double)> report)
        : out (target), expectedBytes (juce::jmax ((juce::int64) 1, expected)), progress (std::move (report)) {}

    void flush() override { out.flush(); }
    bool setPosition (juce::int64 p) override { return out.setPosition (p); }
    juce::int64 getPosition() override { return out.getPosition(); }
    bool write (const void* data, size_t n) override
    {
        // Bytes are counted before the forward, so a write that then fails still advances the
        // progress.
        written += (juce::int64) n;
        // Maps onto 0.5 to 1.0: with 200 expected bytes and 50 written it reports 0.5 + 0.5 * 0.25
        // = 0.625. Zip headers can push the count past the input, and jmin caps the report at 1.0.
        if (progress)
            progress (0.5 + 0.5 * juce::jmin (1.0, (double) written / (double) expectedBytes));
        return out.write (data, n);
    }

private:
    juce::OutputStream& out;
    juce::int64 expectedBytes, written = 0;
    std::function<void (double)> progress;
};
} // namespace

//==============================================================================
juce::String makeMediaName (int songNumber, int mediaNumber, const juce::String& kind, const juce::File& source)
{
    // Characters that could split a playlist field, a path or a line are stripped from the
    // extension. With song 2, media 5, kind "stem1" and "a.wav" the name is "002_005_stem1.wav". A
    // bare "." is dropped, and a file without an extension gets none.
    const auto extension = source.getFileExtension().removeCharacters ("|:\\/\r\n");
    return juce::String::formatted ("%03d_%03d_", songNumber, mediaNumber) + kind + (extension == "." ? juce::String() : extension);
}

juce::String rewritePathFields (const juce::String& line, const std::function<juce::String (const juce::String&)>& replace)
{
    // The text is split at every '|' into fields. Blank fields are passed through untouched, while
    // the others reach replace trimmed, and its result replaces the whole field, surrounding
    // spaces included.
    auto fields = splitAtEvery (line, '|');
    if (fields.isEmpty())
        return line;

    auto rewrite = [&replace] (const juce::String& field) { return field.trim().isEmpty() ? field : replace (field.trim()); };

    // On a MULTI line each following field is read as "path::rest" and only the part before "::"
    // is rewritten. The walk stops at the first field without "::", or with "::" at its start, so
    // any fields after the stems stay as they are.
    if (fields[0].trim() == "MULTI")
    {
        for (int i = 1; i < fields.size(); ++i)
        {
            const auto separator = fields[i].indexOf ("::");
            if (separator <= 0)
                break;
            fields.set (i, rewrite (fields[i].substring (0, separator)) + fields[i].substring (separator));
        }
    }
    else
    {
        // On any other line field 0 is the main path, and field 1 is a second path only when the
        // line has more than four fields. "a.wav|b.cdg|x|y|z" has both rewritten, while
        // "a.wav|x|y|z" has only a.wav rewritten.
        fields.set (0, rewrite (fields[0]));
        if (fields.size() > 4)
            fields.set (1, rewrite (fields[1]));
    }
    return fields.joinIntoString ("|");
}

//==============================================================================
juce::Result exportPortableShow (const juce::File& target, const juce::Array<PlaylistItem>& songs,
                                 const juce::String& playlistText, const std::function<void (double)>& progress)
{
    // An empty setlist is refused before any folder is made.
    if (songs.isEmpty())
        return juce::Result::fail ("The current setlist is empty.");

    // A default File means the private temporary folder could not be made.
    const auto work = DazodFolders::createPrivateTemporaryFolder ("Dazod_Portable_Show_");
    if (work == juce::File())
        return juce::Result::fail ("Dazod could not create its temporary Portable Show folder.");

    // Its destructor deletes the work folder on every return, success included. The finished
    // archive is written beside the target and never lives in the work folder.
    struct RemoveWork
    {
        juce::File folder;
        ~RemoveWork() { folder.deleteRecursively(); }
    } removeWork { work };

    const auto media = work.getChildFile ("Media"), songData = work.getChildFile ("Song Data");
    if (media.createDirectory().failed() || songData.createDirectory().failed())
        return juce::Result::fail ("Dazod could not create the Portable Show structure.");

    // Media, song by song: each distinct file is copied once, under the name of its first use.
    std::map<juce::String, juce::String> references;   // source path -> reference
    // The media number runs across the whole set, not per song. Song 1 with two stems gives
    // 001_001_stem1 and 001_002_stem2; song 2's audio then gets 002_003_audio.
    int mediaCount = 0;
    auto copy = [&] (const juce::File& source, const juce::String& kind, int songIndex) -> juce::Result
    {
        // An empty File or path means the song has no such media, for example no cdg, and the song
        // is skipped without an error.
        const auto path = source.getFullPathName();
        if (source == juce::File() || path.isEmpty())
            return juce::Result::ok();
        // A missing media file stops the whole export, because the manifest would otherwise name a
        // file the package lacks.
        if (! isRegularFile (source))
            return juce::Result::fail ("Portable Show export stopped because this media file is missing:\n\n" + path);
        // A file shared by several songs is copied only once, and every song refers to it under
        // the first song's number.
        if (references.count (path) > 0)
            return juce::Result::ok();

        const auto name = makeMediaName (songIndex + 1, ++mediaCount, kind, source);
        if (! source.copyFileTo (media.getChildFile (name)))
            return juce::Result::fail ("Portable Show export could not copy:\n\n" + path);
        // The reference keeps the mediaMarker prefix, which unpacking requires on every path
        // field.
        references[path] = mediaMarker + "Media/" + name;
        return juce::Result::ok();
    };

    for (int i = 0; i < songs.size(); ++i)
    {
        const auto& song = songs.getReference (i);
        juce::Result r = juce::Result::ok();
        // Exactly one media set is copied per song: the stems, else the stem files, else the main
        // audio with its cdg. Each stem is numbered by its position, starting at 1.
        if (! song.stems.isEmpty())
            for (int s = 0; s < song.stems.size() && r.wasOk(); ++s)
                r = copy (song.stems.getReference (s).path, "stem" + juce::String (s + 1), i);
        else if (! song.stemFiles.isEmpty())
            for (int s = 0; s < song.stemFiles.size() && r.wasOk(); ++s)
                r = copy (song.stemFiles.getReference (s), "stem" + juce::String (s + 1), i);
        else
        {
            r = copy (song.path, "audio", i);
            if (r.wasOk())
                r = copy (song.cdgPath, "cdg", i);
        }
        if (r.failed())
            return r;
        // Copying fills the first half of the progress: with 4 songs, finishing song 2 reports 0.5
        // * 2 / 4 = 0.25.
        if (progress)
            progress (0.5 * (i + 1) / songs.size());
    }

    // Only the path fields take the references.
    auto lines = splitTextLines (playlistText);
    for (auto& line : lines)
        line = rewritePathFields (line, [&references] (const juce::String& field)
        {
            // The field is looked up by the full path it resolves to; a field whose path was not
            // copied keeps its text unchanged.
            const auto it = references.find (readPlaylistPathField (field).getFullPathName());
            return it != references.end() ? it->second : field;
        });
    // Only a failed manifest write aborts the export; the per-song files below are written without
    // checking their results.
    if (! writePackageText (work.getChildFile ("playlist.txt"), lines.joinIntoString ("\n")))
        return juce::Result::fail ("Dazod could not write the Portable Show manifest.");

    // Song i gets folder "001", "002" and so on, and its song.txt holds playlist line i only when
    // the text has that many lines. These folder names contain no " - ", so applySongFolderNames
    // takes no display name from them.
    for (int i = 0; i < songs.size(); ++i)
    {
        const auto& song = songs.getReference (i);
        const auto folder = songData.getChildFile (juce::String::formatted ("%03d", i + 1));
        folder.createDirectory();
        if (i < lines.size())
            writePackageText (folder.getChildFile ("song.txt"), lines[i]);
        writePackageText (folder.getChildFile ("midi-and-mixer.xml"), buildMidiAssignmentsXml (song));
        if (song.notes.isNotEmpty())
            writePackageText (folder.getChildFile ("lyrics-and-notes.txt"), song.notes);
        if (! song.legacyCcEvents.isEmpty())
            writePackageText (folder.getChildFile ("cc-automation.txt"), ccAutomationText (song));
        if (! song.legacyNoteEvents.isEmpty())
            writePackageText (folder.getChildFile ("midi-note-automation.txt"), noteAutomationText (song));
        if (song.lightingRoute.isNotEmpty())
            writePackageText (folder.getChildFile ("lighting-automation.txt"), lightingAutomationText (song));
    }

    // Unpacking checks only that this file's text starts with the first line,
    // "DAZOD_PORTABLE_SHOW_V1".
    writePackageText (work.getChildFile ("PortableShowInfo.txt"),
                      juce::StringArray { "DAZOD_PORTABLE_SHOW_V1", "Created by Dazod", "Songs=" + juce::String (songs.size()),
                                          "MediaFiles=" + juce::String (mediaCount), "Manifest=playlist.txt", "Media=Media/",
                                          "SongData=Song Data/" }.joinIntoString ("\n") + "\n");

    // Every file goes in at compression level 9 under its path relative to the work folder, with
    // '/' separators. inputBytes sums their sizes for the progress ratio.
    juce::ZipFile::Builder builder;
    juce::int64 inputBytes = 0;
    for (const auto& file : filesBelow (work))
    {
        builder.addFile (file, 9, file.getRelativePathFrom (work).replaceCharacter ('\\', '/'));
        inputBytes += file.getSize();
    }

    // Written beside the target and renamed over it: an old package stays whole until then.
    if (target.getParentDirectory().createDirectory().failed())
        return juce::Result::fail ("Dazod could not create the Portable Show archive.");
    // A hidden temporary file beside the target, with a number in brackets when the name is taken.
    // It is renamed over the target only at the end, and the TemporaryFile destructor deletes it
    // if it is still there.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile | juce::TemporaryFile::putNumbersInBrackets);
    bool written = false;
    {
        // The inner block closes the output stream before the rename, so every byte has reached
        // the file by then.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return juce::Result::fail ("Dazod could not create the Portable Show archive.");
        ProgressOutputStream counted (out, inputBytes, progress);
        written = builder.writeToStream (counted, nullptr);
        out.flush();
        // The stream's status catches write errors that writeToStream's own result missed,
        // including those from the flush.
        written = written && out.getStatus().wasOk();
    }
    if (progress)
        progress (1.0);
    // A zero-size archive also counts as a failure, as does a failed rename over the target.
    if (! written || temp.getFile().getSize() <= 0 || ! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Dazod could not finish the Portable Show archive.");
    return juce::Result::ok();
}

//==============================================================================
void applySongFolderNames (juce::StringArray& lines, const juce::File& songDataFolder)
{
    // A Song Data folder named like "003 - Title" gives the third line a display name, but only
    // when that line has none yet. Folders are sorted, and the first one with the matching prefix
    // decides the name.
    auto folders = songDataFolder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no);
    folders.sort();
    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].contains ("|DISPLAYNAME="))
            continue;
        const auto prefix = juce::String::formatted ("%03d - ", i + 1);
        for (const auto& folder : folders)
        {
            if (! folder.getFileName().startsWith (prefix))
                continue;
            // Folder "001 - Intro" gives the first line the field "|DISPLAYNAME=Intro". A title
            // that is empty after trimming adds nothing, but still ends the search for that line.
            const auto name = folder.getFileName().substring (prefix.length()).trim();
            if (name.isNotEmpty())
            {
                const auto field = "|DISPLAYNAME=" + escapePlaylistField (name);
                const auto notes = lines[i].indexOf ("|NOTES=");
                // The name goes before "|NOTES=" when the line has notes, so the notes stay at the
                // end; otherwise it is appended.
                lines.set (i, notes >= 0 ? lines[i].substring (0, notes) + field + lines[i].substring (notes) : lines[i] + field);
            }
            break;
        }
    }
}

namespace
{
// A private folder inside the destination (so that each file moves into place in one rename),
// removed with whatever it still holds when the unpacking ends.
struct StagingFolder
{
    explicit StagingFolder (const juce::File& destination)
    {
        // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder. On failure
        // folder stays a default File, which the caller treats as failure.
        auto pattern = (destination.getFullPathName() + "/.dazod-unpacking-XXXXXX").toStdString();
        if (::mkdtemp (pattern.data()) != nullptr)
            folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    }
    ~StagingFolder()
    {
        // deleteRecursively(false) does not follow links inside. Replaced destination files still
        // held here go with the folder.
        if (folder != juce::File())
            folder.deleteRecursively (false);
    }
    juce::File folder;
};
} // namespace

namespace
{
// What the moves into the destination changed, undone unless the open completes: files moved in
// are taken out, files they replaced come back from the staging folder, folders made go again.
struct DestinationChanges
{
    // It is declared after the staging folder in unpackPortableShow, so it is destroyed first, and
    // replaced files are back in place before the staging folder is deleted. Moves are undone last
    // first. Folders are removed deepest first, and rmdir leaves any folder that is not empty.
    ~DestinationChanges()
    {
        if (completed)
            return;
        for (auto it = moves.rbegin(); it != moves.rend(); ++it)
        {
            ::unlink (it->target.getFullPathName().toRawUTF8());
            if (it->replaced != juce::File())
                ::rename (it->replaced.getFullPathName().toRawUTF8(), it->target.getFullPathName().toRawUTF8());
        }
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            ::rmdir (it->getFullPathName().toRawUTF8());
    }

    struct Move
    {
        juce::File target, replaced;
    };
    std::vector<Move> moves;
    // The set the folders come from orders "A" before "A/B", because a prefix sorts first.
    std::vector<juce::File> folders;   // made by the open, shallow ones first
    bool completed = false;
};

// Whether every part of a path below the destination fits the file system's limits on a name and
// a path; a longer one fails with ENAMETOOLONG, and not before some files would have moved in.
bool fitsNameLimits (const juce::File& destination, const juce::String& relativePath)
{
    // pathconf gives this file system's longest name in bytes. When it returns -1 or 0, the
    // compile-time NAME_MAX is used instead.
    const auto nameMax = ::pathconf (destination.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    const auto limit = nameMax > 0 ? (size_t) nameMax : (size_t) NAME_MAX;
    for (const auto& part : juce::StringArray::fromTokens (relativePath, "/", ""))
        if (part.getNumBytesAsUTF8() > limit)
            return false;
    // The full path must stay strictly under PATH_MAX bytes, which leaves room for the terminating
    // NUL.
    return ZipEntryNames::below (destination, relativePath).getFullPathName().getNumBytesAsUTF8() < (size_t) PATH_MAX;
}

enum class PathKind { missing, folder, other };

// What stands at a path, without following a symbolic link there.
PathKind portableShowPathKind (const juce::File& file)
{
    // lstat reports a link as a link rather than as its target. Any error other than ENOENT, such
    // as a permission error, counts as "other", so a folder is refused there.
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? PathKind::missing : PathKind::other;
    return S_ISDIR (info.st_mode) ? PathKind::folder : PathKind::other;
}
} // namespace

Unpacked unpackPortableShow (const juce::File& package, const juce::File& destination, const UnpackLimits& limits,
                             const std::function<void (double)>& progress)
{
    Unpacked out;
    // Every failure returns a copy of out with its result set; lines added before the failure are
    // cleared where they matter.
    auto fail = [&out] (const juce::String& message) { out.result = juce::Result::fail (message); return out; };
    auto refusedEntry = [&fail] (const CheckedZipEntry& entry)
    {
        return fail ("The Portable Show contains an entry that Dazod will not unpack:\n\n" + ZipEntryNames::shortened (entry.name));
    };
    auto damagedEntry = [&fail] (const CheckedZipEntry& entry)
    {
        return fail ("The Portable Show is damaged: its file \"" + ZipEntryNames::shortened (entry.name)
                     + "\" does not unpack whole. Dazod did not open it.");
    };
    auto unwritable = [&fail] (const CheckedZipEntry& entry)
    {
        return fail ("Dazod could not unpack " + ZipEntryNames::shortened (entry.name) + " from the Portable Show.");
    };

    // The package must be a regular file before the destination folder is created.
    if (! isRegularFile (package))
        return fail ("The selected Portable Show file is not available.");
    if (destination.createDirectory().failed())
        return fail ("Dazod could not create the Portable Show destination folder.");

    // The directory is read whole, whatever count its end record gives, up to the one entry
    // past the cap.
    const CheckedZip zip (package, limits.maxEntries);
    const auto& entries = zip.getEntries();
    // Both checks are needed: hasTooManyEntries marks the entry read past the cap, and the size
    // test guards against a list that holds more.
    if (zip.hasTooManyEntries() || (juce::int64) entries.size() > limits.maxEntries)
        return fail ("The Portable Show holds more than " + juce::String (limits.maxEntries) + " files; Dazod will not unpack it.");
    // No entries at all means the file is not a zip the reader could parse, or is an empty one.
    if (entries.empty())
        return fail ("The selected file is not a valid Dazod Portable Show.");

    // Every name is resolved below the destination before anything is written.
    for (const auto& entry : entries)
        if (entry.isSymbolicLink || entry.relativePath().isEmpty())
            return refusedEntry (entry);
    // Name limits are checked for every entry before anything is written, so a long name cannot
    // fail halfway through the moves.
    for (const auto& entry : entries)
        if (! fitsNameLimits (destination, entry.relativePath()))
            return fail ("The Portable Show holds a file or folder whose name is longer than the destination's file system allows:\n\n"
                         + ZipEntryNames::shortened (entry.name) + "\n\nDazod did not unpack it.");

    const auto declared = zip.getDeclaredTotal();
    // The declared total is the sum the archive claims its entries unpack to; the limit is tested
    // on that before any byte is read.
    if (declared > limits.maxTotalBytes)
        return fail ("The Portable Show would unpack to more than " + juce::File::descriptionOfSizeInBytes (limits.maxTotalBytes)
                     + "; Dazod will not unpack it.");
    // Media hardly shrink in a package: one that declares a hundred times its size holds no show.
    if (declared > limits.ratioFloorBytes && (double) declared > limits.maxPackingRatio * (double) zip.getArchiveSize())
        return fail ("The Portable Show declares far more data than it holds; Dazod will not unpack it.");
    const auto freeBytes = destination.getBytesFreeOnVolume();
    // With 5 GB free and 1 GB spare, a package declaring 4.5 GB is refused. When the free space is
    // below the spare, the difference is negative and any package with content is refused.
    if (declared > freeBytes - limits.spareBytes)
        return fail ("The Portable Show needs " + juce::File::descriptionOfSizeInBytes (declared)
                     + " of disk space and the destination has " + juce::File::descriptionOfSizeInBytes (freeBytes)
                     + " free; Dazod did not unpack it.");

    // Unpacked and checked in full first: a damaged package leaves the destination as it was.
    const StagingFolder staging (destination);
    // Without a staging folder nothing is unpacked.
    if (staging.folder == juce::File())
        return fail ("Dazod could not create the Portable Show destination folder.");

    // doneBefore sums the declared sizes of finished entries. Progress therefore climbs across the
    // whole package against the declared total, clamped to at least 1 byte and capped at 1.0.
    juce::int64 doneBefore = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (entry.isFolder())
            continue;
        if (! entry.isReadable())
            return damagedEntry (entry);

        // Staged files are named by entry index, not by the archive's names; the later moves find
        // them by the same index.
        juce::FileOutputStream stream (staging.folder.getChildFile (juce::String ((juce::int64) i)));
        if (! stream.openedOk())
            return unwritable (entry);
        // The callback always returns true, so the copy is never cancelled from here.
        const auto copied = zip.copyEntry (i, stream, [&] (juce::int64 bytes)
        {
            if (progress)
                progress (juce::jmin (1.0, (double) (doneBefore + bytes) / (double) juce::jmax ((juce::int64) 1, declared)));
            return true;
        });
        // A damaged entry is reported as damaged; any other result that is not ok, or a failed
        // stream, is reported as unwritable.
        if (copied == CheckedZip::Copy::damaged)
            return damagedEntry (entry);
        stream.flush();
        if (copied != CheckedZip::Copy::ok || stream.getStatus().failed())
            return unwritable (entry);
        doneBefore += entry.size;
    }

    // Every clash is found before the first file moves: a file whose path is also a folder of
    // the package, or a destination that holds a file or a link where a folder goes (or a
    // folder where a file goes), refuses the package while the destination is still as it was.
    std::set<juce::String> folderPaths;
    // Every ancestor folder of every entry, and each folder entry itself, is collected by walking
    // folderOf until ".". The set removes duplicates and keeps parents before their children.
    for (const auto& entry : entries)
    {
        auto part = entry.isFolder() ? entry.relativePath() : ZipEntryNames::folderOf (entry.relativePath());
        for (; part != "."; part = ZipEntryNames::folderOf (part))
            folderPaths.insert (part);
    }
    // A file entry named "." or named like a folder that another entry needs is refused.
    for (const auto& entry : entries)
        if (! entry.isFolder() && (entry.relativePath() == "." || folderPaths.count (entry.relativePath()) > 0))
            return refusedEntry (entry);

    // Each needed folder must be missing or already a folder; a file or a link there refuses the
    // package.
    for (const auto& folderPath : folderPaths)
        if (const auto kind = portableShowPathKind (ZipEntryNames::below (destination, folderPath));
            kind != PathKind::missing && kind != PathKind::folder)
            return fail ("The destination folder holds \"" + ZipEntryNames::shortened (folderPath)
                         + "\" as a file or a link where the Portable Show needs a folder of that name. Dazod did not unpack it there.");
    // Each file entry must not land where the destination holds a folder.
    for (const auto& entry : entries)
        if (! entry.isFolder() && portableShowPathKind (ZipEntryNames::below (destination, entry.relativePath())) == PathKind::folder)
            return fail ("The destination folder holds a folder \"" + ZipEntryNames::shortened (entry.relativePath())
                         + "\" where the Portable Show needs a file of that name. Dazod did not unpack it there.");

    // From here on a failure undoes every change before the staging folder goes.
    DestinationChanges changes;

    // Folders are made part by part (never through a symbolic link), shallow ones first.
    for (const auto& folderPath : folderPaths)
    {
        // existed is read before the folders are created, so only folders this open makes are
        // recorded for removal.
        const auto folder = ZipEntryNames::below (destination, folderPath);
        const bool existed = portableShowPathKind (folder) == PathKind::folder;
        if (! ZipEntryNames::createFoldersInside (destination, folderPath))
            return fail ("Dazod could not create the folder " + ZipEntryNames::shortened (folderPath)
                         + " for the Portable Show.");
        if (! existed)
            changes.folders.push_back (folder);
    }

    // Then every file moves into place in one rename, which never follows a link; a file (or a
    // link) of that name is first moved into the staging folder, to come back on a failure.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (entry.isFolder())
            continue;
        const auto file = ZipEntryNames::below (destination, entry.relativePath());
        const auto staged = staging.folder.getChildFile (juce::String ((juce::int64) i));
        DestinationChanges::Move move { file, {} };
        // An existing file or link at the target is first moved into staging as
        // "replaced-<index>". rename moves the link itself, not what it points to.
        if (portableShowPathKind (file) != PathKind::missing)
        {
            move.replaced = staging.folder.getChildFile ("replaced-" + juce::String ((juce::int64) i));
            if (::rename (file.getFullPathName().toRawUTF8(), move.replaced.getFullPathName().toRawUTF8()) != 0)
                return unwritable (entry);
        }
        // When moving the staged file in fails, the replaced file is put back at once. The move is
        // not recorded, so the undo does not touch this target.
        if (::rename (staged.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        {
            if (move.replaced != juce::File())
                ::rename (move.replaced.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8());
            return unwritable (entry);
        }
        // A move is recorded only after both renames succeeded.
        changes.moves.push_back (move);
    }

    // The manifest is checked after the moves, so an invalid one is answered by undoing every
    // change.
    const auto info = destination.getChildFile ("PortableShowInfo.txt"), playlist = destination.getChildFile ("playlist.txt");
    if (! isRegularFile (info) || ! isRegularFile (playlist) || ! info.loadFileAsString().startsWith ("DAZOD_PORTABLE_SHOW_V1"))
        return fail ("This archive does not contain a valid Dazod Portable Show manifest.");

    // Every media path must name a file of the package inside the destination.
    const auto lines = readTextFileLinesIfReadable (playlist);
    if (! lines)
        return fail ("This archive does not contain a valid Dazod Portable Show manifest.");
    bool unresolved = false;
    // Blank lines are skipped. Every other line has each path field checked, and one unresolved
    // field empties the result and fails the open.
    for (const auto& line : *lines)
    {
        if (line.trim().isEmpty())
            continue;
        out.lines.add (rewritePathFields (line, [&] (const juce::String& field)
        {
            // A path field without the marker, such as an absolute path, counts as unresolved.
            if (! field.startsWith (mediaMarker))
            {
                unresolved = true;
                return field;
            }
            const auto relative = ZipEntryNames::safeRelativePath (field.substring (mediaMarker.length()));
            const auto media = ZipEntryNames::below (destination, relative);
            // The media path must lie below the destination as written and after links are
            // resolved, and it must be a regular file.
            if (relative.isEmpty() || ! media.isAChildOf (destination) || ! staysInside (media, destination)
                || ! isRegularFile (media))
            {
                unresolved = true;
                return field;
            }
            // A resolved field becomes the absolute path of the unpacked file.
            return writePlaylistPathField (media);
        }));
    }
    if (unresolved)
    {
        out.lines.clear();
        return fail ("At least one Portable Show media reference could not be resolved.");
    }

    // A playlist the folder held (another show, the user's own setlist) is kept beside it under
    // a name of its own, never replaced without a word.
    for (const auto& move : changes.moves)
        if (move.replaced != juce::File() && move.target == playlist)
        {
            // link never overwrites: on EEXIST the next name is tried ("-2", "-3" and so on up to
            // 999), and any other error stops the search.
            for (int n = 1; n < 1000 && out.keptPlaylist == juce::File(); ++n)
            {
                const auto kept = destination.getChildFile ("playlist.txt.before-import" + (n == 1 ? juce::String() : "-" + juce::String (n)));
                if (::link (move.replaced.getFullPathName().toRawUTF8(), kept.getFullPathName().toRawUTF8()) == 0)
                    out.keptPlaylist = kept;
                else if (errno != EEXIST)
                    break;
            }
            // When no copy could be kept, the open fails, and the undo puts the old playlist.txt
            // back at its place.
            if (out.keptPlaylist == juce::File())
            {
                out.lines.clear();
                return fail ("Dazod could not keep the playlist.txt the destination folder already held, so it did not unpack the Portable Show there.");
            }
        }

    // Display names are taken from the unpacked Song Data folders only for lines that have none.
    applySongFolderNames (out.lines, destination.getChildFile ("Song Data"));
    // Marking completion keeps every change; the staging folder, with its replaced files, is then
    // deleted.
    changes.completed = true;
    return out;
}

//==============================================================================
juce::Result saveUpdatesToPackage (const juce::File& package, const juce::Array<PlaylistItem>& songs,
                                   const juce::String& playlistText, const std::function<void (double)>& progress)
{
    // The package must still be a regular file at the path it was opened from.
    if (! isRegularFile (package))
        return juce::Result::fail ("The original Portable Show is no longer available at its opened location.");

    // The backup is a copy: the package stays at its path until the new one replaces it.
    const auto backup = package.getSiblingFile (package.getFileName() + ".dazod-save-backup");
    // A backup left by an earlier save is removed first, before the package is copied.
    backup.deleteFile();
    if (! package.copyFileTo (backup))
        return juce::Result::fail ("Dazod could not prepare the original Portable Show for a safe update.");

    // On failure the package was not touched, so its copy goes as well.
    const auto result = exportPortableShow (package, songs, playlistText, progress);
    backup.deleteFile();
    return result;
}
} // namespace PortableShow
