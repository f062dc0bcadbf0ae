/*
 * Connects the setlist-file, saved-setlist and song-library services to the screen, and runs the
 * save, open, export and import flows started from the setlist panel's menus. The wiring stores
 * callbacks through which those services stop playback, reselect rows, refresh the header, show
 * alerts and ask for files. The menu and chooser methods open asynchronous menus, file choosers
 * and dialogs whose callbacks call back into the services. The callbacks this component opens hold
 * a WeakReference to it and do nothing once it is gone. wireSongLibrary copies the onProblem set
 * in wireSetlistFiles, so it must run after it.
 */
#include "app/MainComponent.h"
#include "common/DazodFolders.h"
#include "setlist/SavedSetlistsManager.h"
#include "setlist/SetlistEditing.h"
#include "setlist/SetlistMenus.h"
#include "setlist/SongLibraryWindow.h"

// The owner of the setlist files reports back here; the screen updates its controls.
void MainComponent::wireSetlistFiles()
{
    // Playback is stopped only if a song is playing or paused. The playing index is cleared in
    // every case, so the incoming set starts with no playing row.
    services.setlistFiles.onReplacingSet = [this]
    {
        if (services.showPlayer.isPlaying() || services.showPlayer.isPaused())
            stopPlayback();
        services.show.setPlayingIndex (-1);
    };
    services.setlistFiles.isShowRunning = [this] { return services.showPlayer.isPlaying() || services.showPlayer.isPaused(); };
    // The list, the files and the duration scan followed the set's change themselves; the
    // selection (made again also for the same row) brings the song's panels.
    services.setlistFiles.onSetLoaded = [this] (int rowToSelect)
    {
        // A negative row clears the selection. Either way, the header is refreshed afterwards.
        if (rowToSelect < 0)
            getPlaylistBox().deselectAllRows();
        else
            selectRowAndRefresh (getPlaylistBox(), rowToSelect);
        refreshHeaderBar();
    };
    services.setlistFiles.onImportChangedRows = [this]
    {
        // Imported rows may lack durations, so the scan looks for missing ones before the header's
        // set time is refreshed.
        services.songAnalysis.scanMissingDurations();
        refreshHeaderBar();
    };
    services.setlistFiles.onCaptionChanged = [this] { refreshHeaderBar(); };
    services.setlistFiles.onSaveStateChanged = [this]
    {
        setlistPanel.showSaving (services.setlistFiles.isSaveInProgress());
    };
    services.setlistFiles.onSongLibraryEntries = [this] (int firstRow, int count, bool addMissing)
    {
        // The current playlist and the reported row range go to the library, along with whether
        // missing entries are added.
        services.songLibrary.updateSongLibraryEntry (getPlaylist(), firstRow, count, addMissing);
    };
    // This handler captures nothing, so it can be copied onto other services, as wireSongLibrary
    // does.
    services.setlistFiles.onProblem = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };
}

//==============================================================================
void MainComponent::wireSongLibrary()
{
    // These are copies of the std::function. If wireSetlistFiles had not run yet, they would copy
    // an empty handler.
    services.savedSetlists.onProblem = services.setlistFiles.onProblem;
    services.songLibrary.onProblem = services.setlistFiles.onProblem;
    services.savedSetlists.chooseSaveFile = [this] (const juce::String& title, const juce::File& proposed,
                                                    std::function<void (const juce::File&)> chosen)
    {
        // The save chooser filters .txt and warns before overwriting. Its result goes to chosen as
        // is, including the empty File that a cancelled chooser returns.
        windows.launchFileChooser (WindowManager::Chooser::duplicateSetlist,
                                   std::make_unique<juce::FileChooser> (title, proposed, "*.txt", true),
                                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                       | juce::FileBrowserComponent::warnAboutOverwriting,
                                   [chosen] (const juce::FileChooser& chooser) { chosen (chooser.getResult()); });
    };

    services.setlistFiles.onInformation = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
    };
    services.setlistFiles.onPortableShowStateChanged = [this]
    {
        using Task = SetlistFiles::PortableShowTask;
        const auto task = services.setlistFiles.getPortableShowTask();
        // Progress is scaled to a whole percent: 0.374 becomes " 37%".
        const auto percent = " " + juce::String (juce::roundToInt (services.setlistFiles.getPortableShowProgress() * 100.0)) + "%";
        // Only exporting, opening and importing show a percentage. Saving updates shows plain
        // text, and any other task passes an empty string.
        setlistPanel.showBusy (task == Task::exporting       ? "Exporting..." + percent
                               : task == Task::opening       ? "Opening..." + percent
                               : task == Task::importing     ? "Importing..." + percent
                               : task == Task::savingUpdates ? juce::String ("Saving Updates...")
                                                             : juce::String());
    };
    services.setlistFiles.onOfferSongsToLibrary = [this] (bool imported) { offerPortableShowSongsToLibrary (imported); };

    services.songLibrary.onChanged = [this]
    {
        // The list is refreshed only when the library window exists and is a SongLibraryWindow.
        // Otherwise dynamic_cast yields null and nothing happens.
        if (auto* window = dynamic_cast<SongLibraryWindow*> (windows.getSongLibraryWindow()))
            window->getContent().refreshList();
    };

    windows.makeSongLibraryWindow = [this]
    {
        // Each action captures only this weak reference, so a press after this component is gone
        // does nothing.
        juce::WeakReference<MainComponent> owner (this);
        SongLibraryContent::Actions actions;
        actions.addToSet = [owner] (const SongLibraryEntry& entry)
        {
            if (auto* self = owner.get())
                self->services.setlistFiles.addLibrarySongToSet (entry.data);
        };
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
        actions.createMultitrackSong = [owner] (bool addToSet)
        {
            if (auto* self = owner.get())
                self->openMultitrackBuilder (addToSet);
        };
        // The window receives the library and the actions, which are moved in.
        return std::make_unique<SongLibraryWindow> (services.songLibrary, std::move (actions));
    };
}


void MainComponent::openSavedSetlistsManager()
{
    juce::WeakReference<MainComponent> owner (this);
    // The factory lambda uses this directly. The entry callback it passes on uses the weak
    // reference.
    windows.openSavedSetlistsManager ([this, owner]
    {
        return launchSavedSetlistsManager (services.savedSetlists, [owner] (const juce::String& entry)
        {
            if (auto* self = owner.get())
                self->services.savedSetlists.openSavedSetlist (entry, false);
        });
    });
}

static SetlistMenus::Availability setlistMenuAvailability (const SetlistFiles& files)
{
    SetlistMenus::Availability availability;
    // Only the save-updates entry depends on state. Every other availability field keeps its
    // default.
    availability.saveUpdates = files.hasSaveUpdatesTarget();
    return availability;
}

void MainComponent::showSaveMenu()
{
    auto menu = SetlistMenus::buildSaveMenu (setlistMenuAvailability (services.setlistFiles));

    juce::WeakReference<MainComponent> owner (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&setlistPanel.saveSetlistButton), [owner] (int result)
    {
        auto* self = owner.get();
        if (self == nullptr)
            return;
        // A result that matches none of the three ids, such as a dismissed menu, does nothing.
        if (result == SetlistMenus::saveSetlist)
            self->showSaveSetlistChooser();
        else if (result == SetlistMenus::saveUpdates)
            self->services.setlistFiles.saveUpdates();
        else if (result == SetlistMenus::exportPortableShow)
            self->showExportPortableShowChooser();
    });
}

void MainComponent::showSetlistsMenu()
{
    auto built = SetlistMenus::buildSetlistsMenu (services.savedSetlists.readSetlistIndex(), services.savedSetlists.readPinnedSetlists(),
                                                  [this] (const juce::String& e) { return services.savedSetlists.getSetlistDisplayName (e); },
                                                  setlistMenuAvailability (services.setlistFiles));

    juce::WeakReference<MainComponent> owner (this);
    // The offered entries are copied into the callback, so a choice maps to exactly the list the
    // menu showed, even if the saved index changes before the user picks.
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
        case SetlistMenus::openSongLibrary:     windows.openSongLibraryWindow(); return;
        case SetlistMenus::manageSavedSetlists: openSavedSetlistsManager(); return;
        case SetlistMenus::openPortableShow:    showPortableShowChooser (false); return;
        case SetlistMenus::importPortableShow:  showPortableShowChooser (true); return;
        case SetlistMenus::saveUpdatesFromSetlists: services.setlistFiles.saveUpdates(); return;
        default: break;
    }

    // Offered entries are numbered from firstOffered. With three entries, firstOffered + 2 opens
    // offered[2], while firstOffered + 3, or anything below firstOffered, is ignored.
    if (itemId >= SetlistMenus::firstOffered && juce::isPositiveAndBelow (itemId - SetlistMenus::firstOffered, offered.size()))
        services.savedSetlists.openSavedSetlist (offered[itemId - SetlistMenus::firstOffered], false);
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
                self->services.setlistFiles.saveSetlistTo (file);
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
        // The chosen file is passed on as is.
        if (auto* self = owner.get())
            self->services.setlistFiles.loadPlaylistFile (chooser.getResult());
    });
}

//==============================================================================
void MainComponent::showExportPortableShowChooser()
{
    // No chooser opens when the set cannot be exported.
    if (! services.setlistFiles.canExportPortableShow())
        return;

    // The proposed name comes from the loaded setlist file. A blank name, for example when no file
    // is loaded, falls back to a fixed default. The file is proposed in the user's documents
    // folder with the package extension.
    auto name = services.setlistFiles.getLoadedSetlistFile().getFileNameWithoutExtension().trim();
    if (name.isEmpty())
        name = "Dazod Show";

    juce::WeakReference<MainComponent> owner (this);
    windows.launchFileChooser (WindowManager::Chooser::portableShow,
                               std::make_unique<juce::FileChooser> ("Export Portable Show",
                                                                    DazodFolders::getUserDocumentsFolder().getChildFile (name + ".korvushow"),
                                                                    "*.korvushow", true),
                               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               [owner] (const juce::FileChooser& chooser)
    {
        if (auto* self = owner.get())
            self->services.setlistFiles.exportPortableShowTo (chooser.getResult());
    });
}

void MainComponent::showPortableShowChooser (bool import)
{
    juce::WeakReference<MainComponent> owner (this);
    windows.launchFileChooser (WindowManager::Chooser::portableShow,
                               std::make_unique<juce::FileChooser> (import ? "Import Portable Show" : "Open Portable Show",
                                                                    juce::File(), "*.korvushow", true),
                               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                               [owner, import] (const juce::FileChooser& chooser)
    {
        auto* self = owner.get();
        const auto package = chooser.getResult();
        // A cancelled chooser or a file that no longer exists ends the flow here.
        if (self == nullptr || ! package.existsAsFile())
            return;
        // Opening uses the package directly. Only an import goes on to ask for a destination
        // folder.
        if (! import)
            return self->services.setlistFiles.openPortableShow (package, false);

        // Posted: a chooser is never replaced from inside its own callback.
        juce::MessageManager::callAsync ([owner, package]
        {
            auto* me = owner.get();
            if (me == nullptr)
                return;
            // The package File is captured by value. The owner is checked again because time
            // passes before the folder chooser answers.
            me->windows.launchFileChooser (WindowManager::Chooser::portableShow,
                                           std::make_unique<juce::FileChooser> ("Choose or create the folder that should hold this imported show",
                                                                                DazodFolders::getUserDocumentsFolder(), "*", true),
                                           juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                           [owner, package] (const juce::FileChooser& folderChooser)
            {
                // Cancelling the folder chooser abandons the import. The package is then left
                // unopened.
                if (auto* again = owner.get(); again != nullptr && folderChooser.getResult() != juce::File())
                    again->services.setlistFiles.openPortableShow (package, true, folderChooser.getResult());
            });
        });
    });
}

void MainComponent::offerPortableShowSongsToLibrary (bool imported)
{
    // An empty set has no songs to offer, so no dialog is shown.
    if (getPlaylist().isEmpty())
        return;

    juce::WeakReference<MainComponent> owner (this);
    // The dialog's wording depends on whether the show was imported or only opened, and the same
    // add step follows either way.
    juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, imported ? "Portable Show Imported" : "Portable Show Opened",
        imported ? "The Portable Show has been imported and is ready.\n\nAdd its tracks to Song Library so they can be reused in other setlists?"
                 : "Portable Show opened - changes are temporary until you choose \"Save Updates\".\n\nAdd its tracks to Song Library so they "
                   "can be reused in other setlists?",
        "Add to Song Library", "Not Now", this, juce::ModalCallbackFunction::create ([owner] (int result)
    {
        // Only result 1, the "Add to Song Library" button, adds the songs. "Not Now" and closing
        // the box do nothing.
        if (auto* self = owner.get(); self != nullptr && result == 1)
            self->services.setlistFiles.addPortableShowSongsToLibrary();
    }));
}
