#include "app/MainComponent.h"
#include "setlist/SetlistEditing.h"

// The owner of the setlist files reports back here; the screen updates its controls.
void MainComponent::wireSetlistFiles()
{
    services.setlistFiles.onReplacingSet = [this]
    {
        if (services.showPlayer.isPlaying() || services.showPlayer.isPaused())
            stopPlayback();
        services.show.setPlayingIndex (-1);
    };
    services.setlistFiles.onSetLoaded = [this] (int rowToSelect)
    {
        refreshHeaderBar();
        getPlaylistBox().updateContent();
        if (rowToSelect < 0)
            getPlaylistBox().deselectAllRows();
        else
            selectRowAndRefresh (getPlaylistBox(), rowToSelect);
        scanMissingDurations();
        refreshHeaderBar();
        updateTrackInfoPanel();
        updateSongNotesPanel();
    };
    services.setlistFiles.onImportChangedRows = [this]
    {
        getPlaylistBox().updateContent();
        scanMissingDurations();
        refreshHeaderBar();
    };
    services.setlistFiles.onCaptionChanged = [this] { refreshHeaderBar(); };
    services.setlistFiles.onSaveStateChanged = [this]
    {
        setlistPanel.showSaving (services.setlistFiles.isSaveInProgress());
    };
    services.setlistFiles.onSongLibraryEntries = [this] (int firstRow, int count, bool addMissing)
    {
        updateSongLibraryEntry (firstRow, count, addMissing);
    };
    services.setlistFiles.onProblem = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };
}

//==============================================================================
void MainComponent::showSaveMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Save Setlist...");

    juce::WeakReference<MainComponent> owner (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&setlistPanel.saveSetlistButton), [owner] (int result)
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
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&setlistPanel.songsSetlistsButton), [owner] (int result)
    {
        if (auto* self = owner.get())
            if (result == 1)
                self->showLoadPlaylistChooser();
    });
}

void MainComponent::showSaveSetlistChooser()
{
    juce::WeakReference<MainComponent> owner (this);
    windows.launchFileChooser (WindowManager::Chooser::setlist,
                               std::make_unique<juce::FileChooser> ("Save Setlist", juce::File(), "*.txt", true),
                               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               [owner] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            if (const auto file = chooser.getResult(); file != juce::File())
                self->saveSetlistTo (file);
    });
}

void MainComponent::showLoadPlaylistChooser()
{
    juce::WeakReference<MainComponent> owner (this);
    windows.launchFileChooser (WindowManager::Chooser::setlist,
                               std::make_unique<juce::FileChooser> ("Load Playlist", juce::File(), "*.txt", true),
                               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                               [owner] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            self->loadPlaylistFile (chooser.getResult());
    });
}
