#include "setlist/PlaylistFiles.h"
#include "common/DazodFolders.h"
#include "common/TextFiles.h"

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
