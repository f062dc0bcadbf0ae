/*
 * Connects the setlist file service, the saved-setlists manager and the song library to the main
 * screen through callbacks, and opens the menus and choosers for saving, loading and managing
 * setlists. wireSetlistFiles and wireSongLibrary install lambdas that capture this. Menu, chooser
 * and window actions capture a WeakReference instead, so they do nothing once the component is
 * gone. Setlists-menu results go to handleSetlistsMenuChoice, which maps fixed ids to actions and
 * higher ids to the setlist entries the menu offered.
 */
#include "app/MainComponent.h"
#include "setlist/SavedSetlistsManager.h"
#include "setlist/SetlistEditing.h"
#include "setlist/SetlistMenus.h"
#include "setlist/SongLibraryWindow.h"

// The owner of the setlist files reports back here; the screen updates its controls.
void MainComponent::wireSetlistFiles()
{
    // Before another set replaces the current one, playback stops and the playing index is
    // cleared, so no row of the new list shows as playing.
    services.setlistFiles.onReplacingSet = [this]
    {
        if (services.showPlayer.isPlaying() || services.showPlayer.isPaused())
            stopPlayback();
        services.show.setPlayingIndex (-1);
    };
    // A negative rowToSelect clears the selection; otherwise that row is selected and the panels
    // follow it.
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
    // The saving indicator shows while a save is in progress.
    services.setlistFiles.onSaveStateChanged = [this]
    {
        setlistPanel.showSaving (services.setlistFiles.isSaveInProgress());
    };
    services.setlistFiles.onSongLibraryEntries = [this] (int firstRow, int count, bool addMissing)
    {
        updateSongLibraryEntry (firstRow, count, addMissing);
    };
    // Captures nothing, so wireSongLibrary can hand the same handler to the saved-setlists
    // manager.
    services.setlistFiles.onProblem = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };
}

//==============================================================================
void MainComponent::wireSongLibrary()
{
    services.setlistFiles.onSetlistIndexed = [this] (const juce::String& entry) { addSetlistToIndex (entry); };
    services.savedSetlists.onProblem = services.setlistFiles.onProblem;
    // A save-mode chooser for "*.txt" that asks before overwriting; whatever it returns, an empty
    // File when cancelled, goes to chosen.
    services.savedSetlists.chooseSaveFile = [this] (const juce::String& title, const juce::File& proposed,
                                                    std::function<void (const juce::File&)> chosen)
    {
        windows.launchFileChooser (WindowManager::Chooser::duplicateSetlist,
                                   std::make_unique<juce::FileChooser> (title, proposed, "*.txt", true),
                                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                       | juce::FileBrowserComponent::warnAboutOverwriting,
                                   [chosen] (const juce::FileChooser& chooser) { chosen (chooser.getResult()); });
    };

    // Only an open song library window is refreshed.
    services.songLibrary.onChanged = [this]
    {
        if (auto* window = dynamic_cast<SongLibraryWindow*> (windows.getSongLibraryWindow()))
            window->getContent().refreshList();
    };

    // The window manager calls this factory each time it makes the library window; every action
    // reaches MainComponent only while it still exists.
    windows.makeSongLibraryWindow = [this]
    {
        juce::WeakReference<MainComponent> owner (this);
        SongLibraryContent::Actions actions;
        actions.addToSet = [owner] (const SongLibraryEntry& entry)
        {
            if (auto* self = owner.get())
                self->addLibrarySongToSet (entry);
        };
        // addToSet chooses whether imported tracks also stay in the set or only enter the library.
        actions.importTracks = [owner] (bool addToSet)
        {
            if (auto* self = owner.get())
                self->showImportMediaChooser (addToSet);
        };
        actions.close = [owner]
        {
            if (auto* self = owner.get())
                self->windows.closeSongLibraryWindowLater();
        };
        return std::make_unique<SongLibraryWindow> (services.songLibrary, std::move (actions));
    };
}

void MainComponent::openSongLibrary() { windows.openSongLibraryWindow(); }

void MainComponent::openSavedSetlistsManager()
{
    juce::WeakReference<MainComponent> owner (this);
    // The window manager calls this to build the manager; opening a saved entry passes false to
    // openSavedSetlist.
    windows.openSavedSetlistsManager ([this, owner]
    {
        return launchSavedSetlistsManager (services.savedSetlists, [owner] (const juce::String& entry)
        {
            if (auto* self = owner.get())
                self->openSavedSetlist (entry, false);
        });
    });
}

// Only saveUpdates is filled in; every other availability flag keeps its default.
static SetlistMenus::Availability setlistMenuAvailability (const SetlistFiles& files)
{
    SetlistMenus::Availability availability;
    availability.saveUpdates = files.hasSaveUpdatesTarget();
    return availability;
}

void MainComponent::showSaveMenu()
{
    auto menu = SetlistMenus::buildSaveMenu (setlistMenuAvailability (services.setlistFiles));

    juce::WeakReference<MainComponent> owner (this);
    // Only the saveSetlist item acts; a dismissed menu returns 0 and does nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&setlistPanel.saveSetlistButton), [owner] (int result)
    {
        if (auto* self = owner.get())
            if (result == SetlistMenus::saveSetlist)
                self->showSaveSetlistChooser();
    });
}

void MainComponent::showSetlistsMenu()
{
    auto built = SetlistMenus::buildSetlistsMenu (readSetlistIndex(), readPinnedSetlists(),
                                                  [this] (const juce::String& e) { return getSetlistDisplayName (e); },
                                                  setlistMenuAvailability (services.setlistFiles));

    juce::WeakReference<MainComponent> owner (this);
    // offered is captured by value, so each id still maps to the entry the menu showed even if the
    // index changes before the choice.
    built.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&setlistPanel.songsSetlistsButton),
                              [owner, offered = built.offered] (int result)
    {
        if (auto* self = owner.get())
            self->handleSetlistsMenuChoice (result, offered);
    });
}

void MainComponent::handleSetlistsMenuChoice (int itemId, const juce::StringArray& offered)
{
    switch (itemId)
    {
        case SetlistMenus::locateExisting:      showLoadPlaylistChooser(); return;
        case SetlistMenus::openSongLibrary:     openSongLibrary(); return;
        case SetlistMenus::manageSavedSetlists: openSavedSetlistsManager(); return;
        default: break;
    }

    // Portable Show items stay disabled until packages can be made and opened.
    if (itemId >= SetlistMenus::firstOffered && juce::isPositiveAndBelow (itemId - SetlistMenus::firstOffered, offered.size()))
        openSavedSetlist (offered[itemId - SetlistMenus::firstOffered], false);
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
        // A cancelled chooser returns an empty File, and nothing is saved.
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
