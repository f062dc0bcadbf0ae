/*
 * Keys, merging and writing of playlist text. getPlaylistLineKey names a song line by its media
 * path (plus its companion on longer lines, or every member path on MULTI lines).
 * mergePlaylistIntoSavedText and keepNotLoadedLines use those keys to match current lines against
 * saved text. PlaylistFileWriter writes through a temporary file and a rename, and a per-path
 * generation checked under a mutex stops an older write from landing after a newer one.
 * writePlaylistFilesJob drives the writer for the autosave file and the setlist file.
 */
#include "setlist/PlaylistFiles.h"
#include "common/DazodFolders.h"
#include "common/TextFiles.h"

#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
// Hashes the UTF-8 bytes so std::unordered_map can key on juce::String; equal strings give equal
// bytes and so equal hashes.
struct TextHash
{
    size_t operator() (const juce::String& s) const noexcept
    {
        return std::hash<std::string_view>() (std::string_view (s.toRawUTF8(), s.getNumBytesAsUTF8()));
    }
};
} // namespace

juce::File getPlaylistAutosaveFile()
{
    return DazodFolders::getUserDocumentsFolder().getChildFile ("DivarozeruRizude").getChildFile ("AutoSavePlaylist.txt");
}

juce::File withSetlistExtension (const juce::File& chosen)
{
    // "song" becomes "song.txt"; "a.TXT" stays as it is, since the extension test ignores case.
    return chosen.hasFileExtension ("txt") ? chosen : juce::File (chosen.getFullPathName() + ".txt");
}

juce::String getPlaylistLineKey (const juce::String& line)
{
    // A plain scan over the fields the key needs: a line is mostly its long MIDI document,
    // which splitting the whole line into fields would copy for nothing.
    const auto trimmed = line.trim();
    if (trimmed.isEmpty())
        return {};

    using Pointer = juce::String::CharPointerType;
    const auto endOfField = [] (Pointer p)
    {
        // Fields are separated by '|'.
        while (! p.isEmpty() && *p != '|')
            ++p;
        return p;
    };
    // Steps past a separator, or stays at the end when the field ran to it, so a scan never goes
    // past the terminator.
    const auto next = [] (Pointer fieldEnd) { return fieldEnd.isEmpty() ? fieldEnd : fieldEnd + 1; };

    const auto firstStart = trimmed.getCharPointer();
    const auto firstEnd = endOfField (firstStart);
    const juce::String first (firstStart, firstEnd);

    // Each following field adds its name before "::", one per line, until a field has no "::" or
    // starts with it: "MULTI|a.mp3::x|b.wav::y" gives "M:a.mp3\nb.wav\n". With no such field the
    // key is empty.
    if (first == "MULTI")
    {
        juce::String key;
        for (auto end = firstEnd; ! end.isEmpty();)
        {
            const auto start = end + 1;
            end = endOfField (start);
            const juce::String field (start, end);
            const auto separator = field.indexOf ("::");
            if (separator <= 0)
                break;
            key << field.substring (0, separator) << "\n";
        }
        return key.isEmpty() ? juce::String() : "M:" + key;
    }

    const auto path = first.trim();
    if (path.isEmpty())
        return {};

    // More than four fields: the second one (the companion) is part of the key.
    const auto secondStart = next (firstEnd);
    const auto secondEnd = endOfField (secondStart);
    auto p = secondEnd;
    // Counting stops at five. "p|c|x|y|z" has five fields and gives "A:p|C:c"; "p|c|x|y" has four
    // and gives "A:p".
    int fields = firstEnd.isEmpty() ? 1 : 2;
    while (! p.isEmpty() && fields <= 4)
    {
        p = endOfField (p + 1);
        ++fields;
    }
    return "A:" + path + (fields > 4 ? "|C:" + juce::String (secondStart, secondEnd).trim() : juce::String());
}

bool mergePlaylistIntoSavedText (juce::String& savedText, const juce::String& currentText, bool appendMissing)
{
    auto saved = splitTextLines (savedText);
    const auto current = splitTextLines (currentText);

    // The first saved line of each key.
    std::unordered_map<juce::String, int, TextHash> firstSavedRow;
    firstSavedRow.reserve ((size_t) saved.size());
    for (int i = 0; i < saved.size(); ++i)
        firstSavedRow.emplace (getPlaylistLineKey (saved[i]), i);

    bool changed = false;
    for (const auto& line : current)
    {
        const auto key = getPlaylistLineKey (line);
        if (key.isEmpty())
            continue;

        const auto found = firstSavedRow.find (key);
        const int match = found != firstSavedRow.end() ? found->second : -1;
        // A matched saved line is replaced where it stands. An appended line registers its key, so
        // a later current line with the same key overwrites it instead of appending again.
        if (match >= 0)
        {
            if (saved[match] != line)
            {
                saved.set (match, line);
                changed = true;
            }
        }
        else if (appendMissing)
        {
            firstSavedRow.emplace (key, saved.size());
            saved.add (line);
            changed = true;
        }
    }

    // The text is rebuilt, joined with "\n", only when a line changed.
    if (changed)
        savedText = saved.joinIntoString ("\n");
    return changed;
}

juce::String keepNotLoadedLines (const juce::String& currentText, const juce::String& savedText,
                                 const juce::StringArray& notLoaded)
{
    const auto saved = splitTextLines (savedText);
    const auto current = splitTextLines (currentText);

    // Each not-loaded line claims at most one saved line, so duplicates pair up one to one.
    juce::StringArray waiting;
    for (const auto& line : notLoaded)
        waiting.add (line.trim());

    // Which saved lines are the songs that were not loaded, and which current line each other
    // saved line is now.
    std::vector<bool> away ((size_t) saved.size(), false);
    for (int i = 0; i < saved.size(); ++i)
    {
        const int w = waiting.indexOf (saved[i].trim());
        // Blank saved lines never count as not loaded.
        if (w >= 0 && saved[i].trim().isNotEmpty())
        {
            away[(size_t) i] = true;
            waiting.remove (w);
        }
    }

    // The nth saved line of a key anchors to the nth current line with that key, counted through
    // claimed.
    std::map<juce::String, std::vector<int>> currentRowsByKey;
    for (int c = 0; c < current.size(); ++c)
        if (const auto key = getPlaylistLineKey (current[c]); key.isNotEmpty())
            currentRowsByKey[key].push_back (c);

    std::map<juce::String, size_t> claimed;
    std::vector<juce::StringArray> after ((size_t) current.size());
    juce::StringArray first;
    int anchor = -1;   // the current line of the nearest saved line before, still in the set
    for (int i = 0; i < saved.size(); ++i)
    {
        if (away[(size_t) i])
        {
            (anchor >= 0 ? after[(size_t) anchor] : first).add (saved[i]);
            continue;
        }

        const auto key = getPlaylistLineKey (saved[i]);
        const auto rows = currentRowsByKey.find (key);
        // A saved line that is not in the current list leaves the anchor where it was.
        if (key.isEmpty() || rows == currentRowsByKey.end())
            continue;
        auto& used = claimed[key];
        if (used < rows->second.size())
            anchor = rows->second[used++];
    }

    juce::StringArray lines (first);
    for (int c = 0; c < current.size(); ++c)
    {
        lines.add (current[c]);
        lines.addArray (after[(size_t) c]);
    }
    return lines.joinIntoString ("\n");
}

//==============================================================================
bool PlaylistFileWriter::isSuperseded (const juce::String& path, juce::uint64 generation) const
{
    // Superseded only when a strictly newer generation was already written; the same generation
    // may write again.
    const auto it = lastWritten.find (path);
    return it != lastWritten.end() && it->second > generation;
}

PlaylistFileWriter::Outcome PlaylistFileWriter::replace (const juce::File& file, const juce::String& text, juce::uint64 generation)
{
    return replaceBytes (file, encodeWithCrLf (text), generation);
}

PlaylistFileWriter::Outcome PlaylistFileWriter::replaceBytes (const juce::File& file, const std::string& bytes, juce::uint64 generation)
{
    const auto path = file.getFullPathName();
    {
        // Checked before the disk work, so an outdated request writes nothing, and again below
        // because another write may finish in the meantime.
        const std::lock_guard<std::mutex> sl (lock);
        if (isSuperseded (path, generation))
            return Outcome::superseded;
    }

    if (file == juce::File() || file.getParentDirectory().createDirectory().failed())
        return Outcome::failed;

    // The bytes go to a temporary file first; the target is replaced only by the rename below.
    auto temp = writeBytesBesideTarget (file, bytes);
    if (temp == nullptr)
        return Outcome::failed;

    // The lock is held through the check, the rename and the record, so two writers cannot
    // interleave them.
    const std::lock_guard<std::mutex> sl (lock);
    if (isSuperseded (path, generation))
        return Outcome::superseded;   // the temporary file goes with temp
    if (! renameTemporaryOverTarget (*temp))
        return Outcome::failed;
    lastWritten[path] = generation;
    return Outcome::written;
}

//==============================================================================
PlaylistAutosaveResult writePlaylistFilesJob (const PlaylistFilesWriteRequest& request, PlaylistFileWriter& writer)
{
    PlaylistAutosaveResult result;
    result.autosaveRequested = request.autosaveRequested;
    result.autosaveText = request.autosaveText;
    result.setlistRequested = request.setlistRequested;
    result.setlistText = request.setlistText;
    result.setlistFile = request.setlistFile;

    // Only a failure counts against a write; a superseded one means newer text is already on disk.
    const auto write = [&] (const juce::File& file, const juce::String& text)
    {
        return writer.replace (file, text, request.generation) != PlaylistFileWriter::Outcome::failed;
    };

    result.autosaveWritten = ! request.autosaveRequested || write (request.autosaveFile, request.autosaveText);
    // A setlist write that was not requested, or has no file, counts as written.
    result.setlistWritten = ! request.setlistRequested || request.setlistFile == juce::File()
                            || write (request.setlistFile, request.setlistText);
    return result;
}
