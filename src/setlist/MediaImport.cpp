/*
 * Filters dropped or chosen paths down to importable media and turns them into playlist items.
 * Plain media files become single-file songs. ZIP archives are unpacked by KaraokeZipImport into
 * one song per MP3 with its matching CDG, and refusal messages are collected. Each new item then
 * reads its MIDI automation sidecar files and migrates legacy events against the given routes.
 */
#include "setlist/MediaImport.h"
#include "common/DazodFolders.h"
#include "song/MidiAutomationFiles.h"
#include "setlist/KaraokeZipImport.h"
#include "song/PlaylistText.h"

bool hasAcceptedMediaExtension (const juce::String& path)
{
    // Built without the path check, so relative or odd dragged paths can be tested by extension
    // alone.
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("mp3;wav;m4a;mp4;cdg;zip");
}

juce::String getMediaChooserPatterns()
{
    return "*.mp3;*.wav;*.m4a;*.mp4;*.cdg;*.zip";
}

bool isInterestingMediaDrag (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (hasAcceptedMediaExtension (path))
            return true;
    return false;
}

juce::Array<juce::File> keepImportableMediaFiles (const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    // The absolute check comes first, so a juce::File is built only from an absolute path.
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path) && hasAcceptedMediaExtension (path))
            if (const juce::File file (path); isRegularFile (file))
                files.add (file);
    return files;
}

PlaylistItem makeMediaFileItem (const juce::File& file)
{
    PlaylistItem item;
    item.path = file;
    if (file.hasFileExtension ("cdg"))
        item.cdgPath = file;
    return item;
}

void readImportedSongMidiEvents (PlaylistItem& item, const SongMidiRoutes& routes)
{
    readCcAutomationFile (item);
    readNoteAutomationFile (item);
    // Migration runs after both sidecar files are read, so it sees all their events.
    migrateLegacyMidiEvents (item, routes);
}

MediaImportResult importMediaFiles (const juce::Array<juce::File>& files, const juce::File& importRoot, juce::int64 nowMs,
                                    const SongMidiRoutes& routes)
{
    MediaImportResult result;
    for (const auto& file : files)
    {
        // Only regular files: opening a FIFO chosen in the file chooser would block for good.
        if (! isRegularFile (file))
            continue;
        if (! file.hasFileExtension ("zip"))
        {
            auto item = makeMediaFileItem (file);
            readImportedSongMidiEvents (item, routes);
            result.items.add (std::move (item));
            continue;
        }

        const auto archive = KaraokeZipImport::importArchive (file, importRoot, nowMs);
        // The refusal is collected, and any songs the archive still gave become items below.
        if (archive.refusal.isNotEmpty())
            result.refusals.add (archive.refusal);
        for (const auto& song : archive.songs)
        {
            PlaylistItem item;
            item.path = song.mp3;
            // cdg is an empty File when the archive had no graphics of that name.
            item.cdgPath = song.cdg;
            readImportedSongMidiEvents (item, routes);
            result.items.add (std::move (item));
        }
    }
    return result;
}

juce::File getKaraokeImportFolder()
{
    return DazodFolders::getDazodFolder().getChildFile ("ImportedKaraoke");
}

