/*
 * Defines the library file's line format and the helpers around it: each entry is one LIB1 line of
 * escaped KEY, TITLE and DATA fields, parsed from the file's lines and built back into CRLF-joined
 * bytes. Lines that do not parse are kept as they were and written after the entries, so they
 * survive a rewrite. Entries stay sorted by a case-folding title comparison, and the search filter
 * and duration text serve the library view.
 */
#include "setlist/SongLibraryFile.h"

#include "common/DazodFolders.h"
#include "common/TextFiles.h"
#include "song/PlaylistText.h"

void SongLibraryEntry::setData (const juce::String& newData)
{
    data = newData;
    // Derived fields are reset first, so data with no DURATION or COLOR gives 0 for both; when a
    // field repeats, the last one wins. For "DURATION=185.5|COLOR=FF3366" this gives 185.5 seconds
    // and colour 0xFF3366.
    durationSeconds = 0.0;
    colour = 0;
    for (const auto& piece : splitAtEvery (data, '|'))
    {
        if (piece.startsWith ("DURATION="))
        {
            const auto value = piece.substring (9).getDoubleValue();
            // Zero, negative, NaN and infinite durations all become 0.
            durationSeconds = value > 0.0 && std::isfinite (value) ? value : 0.0;
        }
        else if (piece.startsWith ("COLOR="))
        {
            // The 64-bit hex value is cut to 32 bits.
            colour = (juce::uint32) piece.substring (6).getHexValue64();
        }
    }
}

juce::String songLibraryKey (const PlaylistItem& item)
{
    if (item.isMultitrack())
    {
        juce::String key ("M:");
        // Stems are preferred over stem files; each path ends with a newline, so the same files in
        // another order give another key.
        if (! item.stems.isEmpty())
            for (const auto& stem : item.stems)
                key << stem.path.getFullPathName() << "\n";
        else
            for (const auto& file : item.stemFiles)
                key << file.getFullPathName() << "\n";
        return key;
    }

    // The graphics path is part of the key, so the same audio with another graphics file is a
    // separate entry.
    return "A:" + item.path.getFullPathName() + "|C:" + item.cdgPath.getFullPathName();
}

juce::File getSongLibraryFile()
{
    return DazodFolders::getDazodFolder().getChildFile ("SongLibraryV1.txt");
}

SongLibraryFileContent parseSongLibraryLines (const juce::StringArray& lines, const std::vector<std::string>* lineBytes)
{
    SongLibraryFileContent content;
    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        // Blank lines are dropped, not kept among the unread lines.
        if (line.isEmpty())
            continue;

        SongLibraryEntry entry;
        juce::String data;
        if (line.startsWith ("LIB1|"))
        {
            for (const auto& piece : splitAtEvery (line, '|'))
            {
                if (piece.startsWith ("KEY="))
                    entry.key = unescapePlaylistField (piece.substring (4));
                else if (piece.startsWith ("TITLE="))
                    entry.title = unescapePlaylistField (piece.substring (6));
                else if (piece.startsWith ("DATA="))
                    data = unescapePlaylistField (piece.substring (5));
            }
        }

        if (entry.key.isEmpty() || data.isEmpty())
        {
            // Original bytes are kept when the caller passed them per line; otherwise the line's
            // text is re-encoded.
            const bool haveBytes = lineBytes != nullptr && (size_t) i < lineBytes->size();
            content.unreadLines.push_back (haveBytes ? (*lineBytes)[(size_t) i] : lines[i].toStdString());
            continue;
        }

        // A line with key and data but no title still loads, under a placeholder title.
        if (entry.title.isEmpty())
            entry.title = "Library Song";
        entry.setData (data);
        content.entries.add (std::move (entry));
    }

    sortIntoLibraryOrder (content.entries);
    return content;
}

juce::String buildSongLibraryText (const SongLibraryEntries& entries)
{
    juce::StringArray lines;
    lines.ensureStorageAllocated (entries.size());
    // Entries without key or data are skipped, matching what writeSongLibrary drops.
    for (const auto& entry : entries)
        if (entry.key.isNotEmpty() && entry.data.isNotEmpty())
            lines.add ("LIB1|KEY=" + escapePlaylistField (entry.key) + "|TITLE=" + escapePlaylistField (entry.title)
                       + "|DATA=" + escapePlaylistField (entry.data));
    return lines.joinIntoString ("\n");
}

std::string buildSongLibraryFileBytes (const SongLibraryEntries& entries, const std::vector<std::string>& unreadLines)
{
    auto bytes = encodeWithCrLf (buildSongLibraryText (entries));
    for (const auto& line : unreadLines)
    {
        // The separator goes only between lines; with no entries, the bytes begin with the first
        // unread line.
        if (! bytes.empty())
            bytes += "\r\n";
        bytes += line;
    }
    return bytes;
}

bool comesBeforeInLibrary (const SongLibraryEntry& a, const SongLibraryEntry& b)
{
    // Characters are compared after upper-casing, so "abc" comes before "ABD"; the terminating 0
    // is smallest, so "Ab" comes before "abc". Equal titles compare false, and the stable sort
    // keeps their earlier order.
    auto p = a.title.getCharPointer();
    auto q = b.title.getCharPointer();
    for (;;)
    {
        const auto c1 = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto c2 = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());
        if (c1 != c2)
            return c1 < c2;
        if (c1 == 0)
            return false;
    }
}

void sortIntoLibraryOrder (SongLibraryEntries& entries)
{
    std::stable_sort (entries.begin(), entries.end(), comesBeforeInLibrary);
}

juce::Array<int> filterSongLibrary (const SongLibraryEntries& entries, const juce::String& search)
{
    // A search that is empty after trimming returns every index.
    const auto text = search.trim();
    juce::Array<int> rows;
    rows.ensureStorageAllocated (entries.size());
    for (int i = 0; i < entries.size(); ++i)
        if (text.isEmpty() || entries.getReference (i).title.containsIgnoreCase (text))
            rows.add (i);
    return rows;
}

juce::String formatLibraryDuration (double seconds)
{
    // The negated comparison also turns NaN into empty text; 185.9 seconds truncates to 185 and
    // shows as "3:05".
    if (! (seconds > 0.0))
        return {};
    const auto whole = (juce::int64) seconds;
    return juce::String::formatted ("%d:%02d", (int) (whole / 60), (int) (whole % 60));
}
