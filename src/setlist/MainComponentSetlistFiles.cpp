#include "app/MainComponent.h"
#include "setlist/PlaylistText.h"
#include "setlist/SetlistEditing.h"
#include "setlist/TextFiles.h"

namespace
{
// Edits come in bursts (sliders, typing); the files are written once this long after the last.
constexpr juce::uint32 autosaveDelayMs = 650;
constexpr juce::uint32 failedWriteRetryMs = 1000;
constexpr int shutdownFlushTimeoutMs = 15000;
} // namespace

void MainComponent::markPlaylistChanged (bool mergeIntoSavedSetlist)
{
    pendingAutosaveText = buildPlaylistText (playlist);
    playlistAutosaveDirty = true;
    playlistFilesDeadlineMs = clock->now() + autosaveDelayMs;

    if (mergeIntoSavedSetlist && loadedSetlistFile != juce::File())
        syncSavedSetlistText (false);
}

void MainComponent::commitPlaylistItemEdit (int row)
{
    markPlaylistChanged (true);
    if (juce::isPositiveAndBelow (row, playlist.size()))
        updateSongLibraryEntry (row, 1, false);
}

bool MainComponent::holdLoadedSetlistText()
{
    if (loadedSetlistFile == juce::File())
        return false;

    if (loadedSetlistText.isEmpty() && loadedSetlistFile.existsAsFile())
    {
        // A setlist that can no longer be read is left alone, not replaced by the set alone.
        const auto lines = readTextFileLinesIfReadable (loadedSetlistFile);
        if (! lines)
            return false;
        loadedSetlistText = lines->joinIntoString ("\n");
    }
    return true;
}

void MainComponent::syncSavedSetlistText (bool appendMissing)
{
    if (! holdLoadedSetlistText())
        return;

    if (! mergePlaylistIntoSavedText (loadedSetlistText, buildPlaylistText (playlist), appendMissing))
        return;

    queueSavedSetlistWrite();
}

void MainComponent::queueSavedSetlistWrite()
{
    pendingSetlistText = latestSetlistText = loadedSetlistText;
    pendingSetlistFile = latestSetlistFile = loadedSetlistFile;
    pendingSetlistWrite = true;
    playlistFilesDeadlineMs = clock->now() + autosaveDelayMs;
}

void MainComponent::startPlaylistFilesWrite()
{
    PlaylistFilesWriteRequest request;
    request.autosaveRequested = playlistAutosaveDirty;
    request.autosaveText = pendingAutosaveText;
    if (playlistAutosaveDirty)
    {
        pendingAutosaveText = {};
        playlistAutosaveDirty = false;
    }

    request.setlistRequested = pendingSetlistWrite;
    request.setlistFile = pendingSetlistFile;
    request.setlistText = pendingSetlistText;
    if (pendingSetlistWrite)
    {
        pendingSetlistFile = juce::File();
        pendingSetlistText = {};
        pendingSetlistWrite = false;
    }

    playlistFilesWriteInProgress = true;
    request.autosaveFile = getPlaylistAutosaveFile();
    request.generation = playlistFileWriter->takeGeneration();

    juce::WeakReference<MainComponent> owner (this);
    fileWritePool.addJob ([owner, request, writer = playlistFileWriter]
    {
        auto result = writePlaylistFilesJob (request, *writer);
        juce::MessageManager::callAsync ([owner, result]
        {
            if (auto* self = owner.get())
                self->onPlaylistFilesWritten (result);
        });
    });
}

void MainComponent::onPlaylistFilesWritten (const PlaylistAutosaveResult& result)
{
    playlistFilesWriteInProgress = false;

    // A newer pending text always wins over a failed older one.
    bool putBack = false;
    if (result.autosaveRequested && ! result.autosaveWritten && ! playlistAutosaveDirty)
    {
        pendingAutosaveText = result.autosaveText;
        playlistAutosaveDirty = true;
        putBack = true;
    }
    if (result.setlistRequested && ! result.setlistWritten && ! pendingSetlistWrite)
    {
        pendingSetlistText = result.setlistText;
        pendingSetlistFile = result.setlistFile;
        pendingSetlistWrite = true;
        putBack = true;
    }
    if (putBack)
        playlistFilesDeadlineMs = clock->now() + failedWriteRetryMs;
}

void MainComponent::flushPlaylistFilesOnShutdown()
{
    // The pool's one thread finishes every earlier write before it reaches the marker.
    auto reached = std::make_shared<juce::WaitableEvent>();
    fileWritePool.addJob ([reached] { reached->signal(); });
    reached->wait (shutdownFlushTimeoutMs);

    // A job still running past the wait holds an older generation, so it cannot replace
    // what is written here.
    playlistFileWriter->replace (getPlaylistAutosaveFile(), buildPlaylistText (playlist),
                                 playlistFileWriter->takeGeneration());
    if (latestSetlistFile != juce::File() && latestSetlistText.isNotEmpty())
        playlistFileWriter->replace (latestSetlistFile, latestSetlistText, playlistFileWriter->takeGeneration());
}

//==============================================================================
void MainComponent::showSaveMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Save Setlist...");

    juce::WeakReference<MainComponent> owner (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&saveSetlistButton), [owner] (int result)
    {
        if (auto* self = owner.get())
            if (result == 1)
                self->showSaveSetlistChooser();
    });
}

void MainComponent::showSetlistsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Locate Existing Setlist...");

    juce::WeakReference<MainComponent> owner (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&songsSetlistsButton), [owner] (int result)
    {
        if (auto* self = owner.get())
            if (result == 1)
                self->showLoadPlaylistChooser();
    });
}

void MainComponent::showSaveSetlistChooser()
{
    setlistFileChooser = std::make_unique<juce::FileChooser> ("Save Setlist", juce::File(), "*.txt", true);
    juce::WeakReference<MainComponent> owner (this);
    setlistFileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting,
                                     [owner] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            if (const auto file = chooser.getResult(); file != juce::File())
                self->saveSetlistTo (file);
    });
}

void MainComponent::saveSetlistTo (const juce::File& chosen)
{
    const auto file = withSetlistExtension (chosen);
    const auto text = buildPlaylistText (playlist);

    saveSetlistButton.setEnabled (false);
    saveSetlistButton.setText ("Saving...");

    // This save supersedes a merge still waiting for the same file.
    if (pendingSetlistWrite && pendingSetlistFile == file)
    {
        pendingSetlistWrite = false;
        pendingSetlistFile = juce::File();
        pendingSetlistText = {};
    }

    const auto generation = playlistFileWriter->takeGeneration();
    juce::WeakReference<MainComponent> owner (this);
    fileWritePool.addJob ([owner, file, text, generation, writer = playlistFileWriter]
    {
        const bool saved = writer->replace (file, text, generation) != PlaylistFileWriter::Outcome::failed;
        juce::MessageManager::callAsync ([owner, file, text, saved]
        {
            auto* self = owner.get();
            if (self == nullptr)
                return;

            self->saveSetlistButton.setEnabled (true);
            self->saveSetlistButton.setText ("Save Setlist");
            if (! saved)
            {
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Failed",
                                                        "Dazod could not save the playlist file.");
                return;
            }

            const auto name = file.getFileNameWithoutExtension();
            self->saveUpdatesTarget = juce::File();
            self->loadedSetlistFile = file;
            self->loadedSetlistText = text;
            self->latestSetlistText = {};
            self->latestSetlistFile = juce::File();
            self->currentSetCaption = "Current Set: " + (name.isNotEmpty() ? name : juce::String ("Saved Setlist"));
            self->addSetlistToIndex ("F|" + file.getFullPathName());
            self->repaint (self->headerCaptionArea);
        });
    });
}

void MainComponent::showLoadPlaylistChooser()
{
    setlistFileChooser = std::make_unique<juce::FileChooser> ("Load Playlist", juce::File(), "*.txt", true);
    juce::WeakReference<MainComponent> owner (this);
    setlistFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                     [owner] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            self->loadPlaylistFile (chooser.getResult());
    });
}

void MainComponent::loadPlaylistFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;

    // A FIFO or a device would block or never end; the current set stays as it is.
    const auto lines = readTextFileLinesIfReadable (file);
    if (! lines)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Load Failed",
                                                "Dazod could not read the playlist file.");
        return;
    }

    addSetlistToIndex ("F|" + file.getFullPathName());
    parsePlaylistText (*lines, file.getFileNameWithoutExtension(), false, file);
}

void MainComponent::parsePlaylistText (const juce::StringArray& lines, const juce::String& captionName, bool append,
                                       const juce::File& setlistFile)
{
    const auto setlistText = (! append && setlistFile != juce::File()) ? lines.joinIntoString ("\n") : juce::String();
    saveUpdatesTarget = juce::File();
    const int firstNewRow = playlist.size();

    if (! append)
    {
        if (songPlaying || songPaused)
            stopPlayback();
        playlist.clear();
        playingIndex = -1;
    }

    // Per-song MIDI assignments resolve against the routes as they are now.
    PlaylistReadOptions options;
    options.routes = getSongMidiRoutes();
    playlist.addArray (::parsePlaylistText (lines, options));

    if (append)
    {
        currentSetCaption = "Current Set: Combined Set (Unsaved)";
        loadedSetlistFile = juce::File();
        loadedSetlistText = {};
    }
    else
    {
        currentSetCaption = "Current Set: " + (captionName.isNotEmpty() ? captionName : juce::String ("Loaded Playlist"));
        loadedSetlistFile = setlistFile;
        loadedSetlistText = setlistText;
    }
    latestSetlistText = {};
    latestSetlistFile = juce::File();

    repaint (headerCaptionArea);
    playlistBox.updateContent();
    if (playlist.isEmpty())
        playlistBox.deselectAllRows();
    else
        selectRowAndRefresh (playlistBox, append ? juce::jmin (firstNewRow, playlist.size() - 1) : 0);
    scanMissingDurations();
    repaint (0, 0, getWidth(), 64);
    updateTrackInfoPanel();
    updateSongNotesPanel();
}
