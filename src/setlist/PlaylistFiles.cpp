#include "setlist/PlaylistFiles.h"
#include "common/DazodFolders.h"
#include "common/TextFiles.h"

#include <map>
#include <vector>

juce::File getPlaylistAutosaveFile()
{
    return DazodFolders::getUserDocumentsFolder().getChildFile ("DivarozeruRizude").getChildFile ("AutoSavePlaylist.txt");
}

juce::File withSetlistExtension (const juce::File& chosen)
{
    return chosen.hasFileExtension ("txt") ? chosen : juce::File (chosen.getFullPathName() + ".txt");
}

juce::String getPlaylistLineKey (const juce::String& line)
{
    juce::StringArray fields;
    fields.addTokens (line.trim(), "|", "");
    if (fields.isEmpty())
        return {};

    if (fields[0] == "MULTI")
    {
        juce::String key;
        for (int i = 1; i < fields.size(); ++i)
        {
            const auto separator = fields[i].indexOf ("::");
            if (separator <= 0)
                break;
            key << fields[i].substring (0, separator) << "\n";
        }
        return key.isEmpty() ? juce::String() : "M:" + key;
    }

    const auto path = fields[0].trim();
    if (path.isEmpty())
        return {};
    return "A:" + path + (fields.size() > 4 ? "|C:" + fields[1].trim() : juce::String());
}

bool mergePlaylistIntoSavedText (juce::String& savedText, const juce::String& currentText, bool appendMissing)
{
    auto saved = splitTextLines (savedText);
    const auto current = splitTextLines (currentText);

    juce::StringArray savedKeys;
    savedKeys.ensureStorageAllocated (saved.size());
    for (const auto& line : saved)
        savedKeys.add (getPlaylistLineKey (line));

    bool changed = false;
    for (const auto& line : current)
    {
        const auto key = getPlaylistLineKey (line);
        if (key.isEmpty())
            continue;

        const int match = savedKeys.indexOf (key);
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
            saved.add (line);
            savedKeys.add (key);
            changed = true;
        }
    }

    if (changed)
        savedText = saved.joinIntoString ("\n");
    return changed;
}

juce::String keepNotLoadedLines (const juce::String& currentText, const juce::String& savedText,
                                 const juce::StringArray& notLoaded)
{
    const auto saved = splitTextLines (savedText);
    const auto current = splitTextLines (currentText);

    juce::StringArray waiting;
    for (const auto& line : notLoaded)
        waiting.add (line.trim());

    // Which saved lines are the songs that were not loaded, and which current line each other
    // saved line is now.
    std::vector<bool> away ((size_t) saved.size(), false);
    for (int i = 0; i < saved.size(); ++i)
    {
        const int w = waiting.indexOf (saved[i].trim());
        if (w >= 0 && saved[i].trim().isNotEmpty())
        {
            away[(size_t) i] = true;
            waiting.remove (w);
        }
    }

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
    const auto it = lastWritten.find (path);
    return it != lastWritten.end() && it->second > generation;
}

PlaylistFileWriter::Outcome PlaylistFileWriter::replace (const juce::File& file, const juce::String& text, juce::uint64 generation)
{
    const auto path = file.getFullPathName();
    {
        const std::lock_guard<std::mutex> sl (lock);
        if (isSuperseded (path, generation))
            return Outcome::superseded;
    }

    if (file == juce::File() || file.getParentDirectory().createDirectory().failed())
        return Outcome::failed;

    auto temp = writeTextBesideTarget (file, text);
    if (temp == nullptr)
        return Outcome::failed;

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

    const auto write = [&] (const juce::File& file, const juce::String& text)
    {
        return writer.replace (file, text, request.generation) != PlaylistFileWriter::Outcome::failed;
    };

    result.autosaveWritten = ! request.autosaveRequested || write (request.autosaveFile, request.autosaveText);
    result.setlistWritten = ! request.setlistRequested || request.setlistFile == juce::File()
                            || write (request.setlistFile, request.setlistText);
    return result;
}
