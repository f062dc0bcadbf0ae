/*
 * Finds which of a song's media files exist as regular files, and derives from that list a
 * "|"-joined media key and a test for whether a duration scan is needed. A multitrack song
 * contributes its stems. A single-file song contributes its media path, or else its cdgPath, so at
 * most one file.
 */
#include "song/SongMedia.h"
#include "common/TextFiles.h"

juce::Array<juce::File> getExistingMediaFileList (const PlaylistItem& item)
{
    juce::Array<juce::File> existing;
    if (item.isMultitrack())
    {
        juce::Array<juce::File> stems;
        // Stem records take precedence, and the plain stemFiles list is used only when the song
        // has no stem records.
        if (! item.stems.isEmpty())
            for (const auto& stem : item.stems)
                stems.add (stem.path);
        else
            stems = item.stemFiles;

        for (const auto& stem : stems)
            if (isRegularFile (stem))
                existing.addIfNotAlreadyThere (stem);
    }
    else if (isRegularFile (item.path))
    {
        existing.add (item.path);
    }
    else if (isRegularFile (item.cdgPath))
    {
        existing.add (item.cdgPath);
    }
    return existing;
}

juce::String getExistingMediaFiles (const PlaylistItem& item)
{
    juce::StringArray paths;
    for (const auto& file : getExistingMediaFileList (item))
        paths.add (file.getFullPathName());
    return paths.joinIntoString ("|");
}

bool needsDurationScan (const PlaylistItem& item)
{
    // Only an exact 0.0 counts as an unknown duration. A song none of whose media exists is never
    // scanned.
    return item.durationSeconds == 0.0 && getExistingMediaFiles (item).isNotEmpty();
}
