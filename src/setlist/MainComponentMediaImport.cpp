/*
 * Turns dropped or chosen media files into setlist rows. Drops and chooser picks both go through
 * importKaraokeZip, which appends every imported song to the playlist, refreshes the list and
 * warns about refused archives. Each caller notes the playlist size first, so the rows from
 * firstNewRow on are exactly this import's songs. Those rows are entered in the song library; a
 * drop or an "add to set" pick also merges them into the saved setlist, while a library-only pick
 * removes them from the playlist again.
 */
#include "app/MainComponent.h"
#include "setlist/MediaImport.h"

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isInterestingMediaDrag (files);
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Only absolute paths to regular files with an accepted extension survive; when none do there
    // is nothing to import.
    const auto kept = keepImportableMediaFiles (files);
    if (kept.isEmpty())
        return;

    const int firstNewRow = playlist.size();
    importKaraokeZip (kept);
    // An unchanged size means no song came in, for example when every archive was refused, so
    // there is nothing to record.
    if (playlist.size() == firstNewRow)
        return;

    updateSongLibraryEntry (firstNewRow, playlist.size() - firstNewRow, true);
    syncSavedSetlistText (true);
}

void MainComponent::importKaraokeZip (const juce::Array<juce::File>& files)
{
    // The current time names each archive's import folder.
    const auto imported = importMediaFiles (files, getKaraokeImportFolder(), juce::Time::currentTimeMillis(),
                                            getSongMidiRoutes());
    playlist.addArray (imported.items);

    playlistBox.updateContent();
    scanMissingDurations();
    repaint (0, 0, getWidth(), 64);
    markPlaylistChanged (false);   // the callers merge into the saved setlist

    // All refusals go into one warning, separated by blank lines, shown without waiting.
    if (! imported.refusals.isEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Import Refused",
                                                imported.refusals.joinIntoString ("\n\n"));
}

void MainComponent::showImportMediaChooser (bool addToSet)
{
    // The chooser is kept in a member so it stays alive while the asynchronous dialog runs.
    mediaFileChooser = std::make_unique<juce::FileChooser> ("Select media files", juce::File(), getMediaChooserPatterns(), true);
    // The callback can arrive after this component is gone; the weak reference then yields null
    // and nothing happens.
    juce::WeakReference<MainComponent> owner (this);
    mediaFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                       | juce::FileBrowserComponent::canSelectMultipleItems,
                                   [owner, addToSet] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            self->importKaraokeZipsToLibrary (chooser.getResults(), addToSet);
    });
}

void MainComponent::importKaraokeZipsToLibrary (const juce::Array<juce::File>& files, bool addToSet)
{
    // A cancelled chooser gives no results.
    if (files.isEmpty())
        return;

    const int firstNewRow = playlist.size();
    importKaraokeZip (files);
    const int added = playlist.size() - firstNewRow;
    if (added <= 0)
        return;

    updateSongLibraryEntry (firstNewRow, added, true);

    if (addToSet)
    {
        syncSavedSetlistText (true);
        return;
    }

    // Library only: the rows this import appended go again.
    playlist.removeRange (firstNewRow, added);
    // The removed rows were already shown, so the list, durations and header strip are refreshed
    // again.
    playlistBox.updateContent();
    scanMissingDurations();
    repaint (0, 0, getWidth(), 64);
    markPlaylistChanged (false);
}
