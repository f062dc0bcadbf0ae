/*
 * Drives the running main screen through its services, menu choices and windows, then waits for
 * the effects on the message loop. pumpMessagesUntil polls a condition while events are
 * dispatched, and runDispatchLoopUntil gives clicks and text changes a short time to land. The
 * LibraryScreen fixture deletes the library file before each test, so every test starts with an
 * empty library. Each test also gets a temporary folder for its generated WAV songs and saved
 * setlists. The tests check the library window, the saved setlists manager and the Save Setlist
 * button during a portable show export, and saveScreenshotIfAsked stores their snapshots.
 */
#include "setlist/SavedSetlistsManager.h"
#include "setlist/SongLibraryWindow.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "support/SetlistScreenTest.h"
#include "support/ShowSongs.h"
#include "setlist/SetlistLoadWait.h"
#include "support/SongEdits.h"

#include <regex>

// The song library and the saved setlists on the running main screen: imports and edits reach
// the library, its window adds songs back and closes from the message loop, saved setlists
// reach the Setlists menu and the manager. With DAZOD_SCREENSHOT_DIR set the windows are saved
// as pictures.

namespace
{
class LibraryScreen : public SetlistScreenTest
{
protected:
    // The library is read on first use: each test starts from none.
    void SetUp() override
    {
        SetlistScreenTest::SetUp();
        getSongLibraryFile().deleteFile();
    }

    // Null when no library window is open or the open window is not a SongLibraryWindow, so
    // callers check against nullptr before using it.
    SongLibraryWindow* libraryWindow() { return dynamic_cast<SongLibraryWindow*> (main.getWindows().getSongLibraryWindow()); }

    // Waits until the library has finished loading and holds exactly n entries. The loaded check
    // comes first, so loadSongLibraryFile is only asked for entries once loading is done. Returns
    // false if pumpMessagesUntil gives up.
    bool libraryHas (int n)
    {
        return pumpMessagesUntil ([this, n] { return main.getServices().songLibrary.isLoaded()
                                                     && main.getServices().songLibrary.loadSongLibraryFile().size() == n; });
    }

    // Renders the component's whole local area at scale 1 with its children included (the true
    // argument), so pixel positions are in the component's own coordinates.
    static juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // Holds the generated songs and the saved setlist files for one test.
    ScopedTempFolder folder;
};
} // namespace

TEST_F (LibraryScreen, ImportsAndEditsReachTheLibraryAndItsWindowAddsSongsBack)
{
    // The titles differ, so the search for ROCK below matches only the second song.
    const auto a = makeWavSong (folder.getFolder(), "Velvet Morning", 3, 440);
    const auto b = makeWavSong (folder.getFolder(), "Rocky Road", 2, 330);

    // Into the library only: the set stays empty.
    main.getServices().setlistFiles.importKaraokeZipsToLibrary ({ a, b }, false);
    EXPECT_TRUE (main.getPlaylist().isEmpty());
    // The import reaches the library asynchronously, so the count is waited for rather than read
    // at once.
    ASSERT_TRUE (libraryHas (2));

    main.handleSetlistsMenuChoice (20, {});   // "Open Song Library..."
    auto* window = libraryWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Dazod Song Library");
    auto& content = window->getContent();
    // With an empty search, both imported songs are listed.
    ASSERT_EQ (content.getVisibleRows().size(), 2);

    // Every tooltip is a sentence for the user, with no placeholder tokens in it.
    EXPECT_EQ (content.importButton.getTooltip(),
               "Import one or more supported tracks into Song Library: audio, video, karaoke CDG or karaoke ZIP files. "
               "With \"Add imported / created songs to current setlist\" ticked they are added to the setlist too.");
    // Matches a run of three or more capitals, an underscore, then capitals or digits and another
    // underscore, a token shaped like ABC_X1_. Any tooltip containing one fails the test.
    const std::regex placeholder ("[A-Z]{3,}_[A-Z0-9]+_");
    // Only children that can carry a settable tooltip pass the dynamic_cast; the others are
    // skipped.
    for (auto* child : content.getChildren())
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (child))
            EXPECT_FALSE (std::regex_search (tip->getTooltip().toStdString(), placeholder)) << tip->getTooltip();

    // The true argument sends the change notification, so the filter runs. The search is in a
    // different case from the title and still keeps Rocky Road as the only row.
    content.searchBox.setText ("ROCK", true);
    // Gives the list time to refresh before its rows are counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (content.getVisibleRows().size(), 1);
    // Adds the single visible row, which is song b, to the set.
    content.addToSetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (main.getPlaylist().size(), 1);
    EXPECT_EQ (main.getPlaylist()[0].path, b);

    // An edit in the set rewrites the song's entry; the open window follows at once.
    main.getServices().setlistModel.editSongAt (0, SongField::appearance, [&] (PlaylistItem& s) { s.colour = 0xffef4444; });
    // The edit reaches the open window through the message loop, so its selected entry is polled
    // until the new colour shows.
    ASSERT_TRUE (pumpMessagesUntil ([&content] { return content.getSelectedEntry() != nullptr
                                                        && content.getSelectedEntry()->colour == 0xffef4444u; }));

    // A second press raises the same window; X closes it from the message loop.
    main.handleSetlistsMenuChoice (20, {});
    // The same pointer shows that the menu choice reuses the open window instead of making a
    // second one.
    EXPECT_EQ (libraryWindow(), window);
    content.closeButton.triggerClick();
    // The close happens later from the message loop, so the window is still registered right after
    // the click; the poll waits until it is gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getSongLibraryWindow() == nullptr; }));

    // The window's own close button does the same.
    main.getWindows().openSongLibraryWindow();
    ASSERT_NE (libraryWindow(), nullptr);
    libraryWindow()->closeButtonPressed();
    EXPECT_NE (libraryWindow(), nullptr);   // never inside its own callback
    ASSERT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getSongLibraryWindow() == nullptr; }));
}

TEST_F (LibraryScreen, SavedSetlistsReachTheMenuAndTheManagerOpensThem)
{
    const auto a = makeWavSong (folder.getFolder(), "Song A", 2, 440);
    // True here also puts the imported song into the current set, so the saved setlist has one
    // song.
    main.getServices().setlistFiles.importKaraokeZipsToLibrary ({ a }, true);
    const auto setlist = folder.getFile ("Saturday Gig.txt");
    main.getServices().setlistFiles.saveSetlistTo (setlist);
    // Saving runs in the background; the index is read only once no save is in progress.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! main.getServices().setlistFiles.isSaveInProgress(); }));
    // The index holds one entry per saved setlist, here F| followed by the full path.
    ASSERT_EQ (main.getServices().savedSetlists.readSetlistIndex(), juce::StringArray ("F|" + setlist.getFullPathName()));

    // Replaces the set with an empty one, so the load that follows can be seen bringing the song
    // back.
    main.getServices().setlistFiles.parsePlaylistText ({}, "Empty", false, {});
    ASSERT_TRUE (main.getPlaylist().isEmpty());
    // Choice 1000, with the index passed in, loads the saved setlist; waitForSetlistLoad then
    // waits for that load to finish.
    main.handleSetlistsMenuChoice (1000, main.getServices().savedSetlists.readSetlistIndex());
    waitForSetlistLoad (main.getServices().setlistFiles);
    EXPECT_EQ (main.getPlaylist().size(), 1);
    // The caption is built from the file name without its extension.
    EXPECT_EQ (main.getServices().setlistFiles.getCurrentSetCaption(), "Current Set: Saturday Gig");

    main.handleSetlistsMenuChoice (21, {});   // "Manage Saved Setlists..."
    auto* dialog = main.getWindows().getSavedSetlistsManager();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Saved Setlists");
    auto* manager = dynamic_cast<SavedSetlistsManagerContent*> (dialog->getContentComponent());
    ASSERT_NE (manager, nullptr);
    // The manager opens with the only saved setlist selected.
    EXPECT_EQ (manager->getSelectedEntry(), "F|" + setlist.getFullPathName());

    manager->closeButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Like the library window, the manager is gone only after the message loop has run.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return main.getWindows().getSavedSetlistsManager() == nullptr; }));
}

// Pictures of both windows as a performer sees them after a few imports and saves.
TEST_F (LibraryScreen, LibraryScreenshotOfTheLibraryAndTheManager)
{
    // Length and colour for each song. Colours are applied to playlist row i, so the rows are
    // taken to follow the order of this array.
    struct Song { const char* name; int seconds; juce::uint32 colour; };
    const Song songs[] { { "Opening Number", 4, 0xff49b6ff }, { "Ballad in G", 3, 0 }, { "Crowd Favourite", 5, 0xffffb020 },
                         { "Slow Dance", 3, 0 }, { "Summer Anthem", 6, 0xff34d399 }, { "Last Dance", 2, 0xffef4444 } };
    juce::Array<juce::File> files;
    for (const auto& s : songs)
        files.add (makeWavSong (folder.getFolder(), s.name, s.seconds, 440));
    main.getServices().setlistFiles.importKaraokeZipsToLibrary (files, true);
    // Waits for the duration scan to finish, so the library entries carry lengths.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! main.getServices().setlistModel.hasItemsNeedingDurationScan(); }));
    for (int i = 0; i < main.getPlaylist().size(); ++i)
    {
        // Each edit also rewrites the song's library entry, which carries the colour into the
        // library.
        main.getServices().setlistModel.editSongAt (i, SongField::appearance, [&] (PlaylistItem& s) { s.colour = songs[i].colour; });
    }
    ASSERT_TRUE (libraryHas (6));
    // Waits until the first entry has a non-zero duration, so the picture shows lengths.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return main.getServices().songLibrary.loadSongLibraryFile().getFirst().durationSeconds > 0; }));

    // Each save under a new file name adds its own index entry, which gives three.
    for (const auto* name : { "Friday Club.txt", "Wedding Reception.txt", "Sunday Brunch.txt" })
    {
        main.getServices().setlistFiles.saveSetlistTo (folder.getFile (name));
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! main.getServices().setlistFiles.isSaveInProgress(); }));
    }
    const auto index = main.getServices().savedSetlists.readSetlistIndex();
    ASSERT_EQ (index.size(), 3);
    // Pins the third entry and renames the second, so the manager picture shows both states.
    main.getServices().savedSetlists.setSetlistPinned (index[2], true);
    main.getServices().savedSetlists.setSetlistAlias (index[1], "Wedding - Main Set");

    main.getWindows().openSongLibraryWindow();
    auto* window = libraryWindow();
    ASSERT_NE (window, nullptr);
    // Selects a row so the picture shows a selection.
    window->getContent().listBox.selectRow (2);
    const auto library = snapshot (window->getContent());
    saveScreenshotIfAsked (library, "song-library");
    // The pixel near the corner must match the window background; this check runs whether or not
    // pictures are saved.
    EXPECT_EQ (library.getPixelAt (4, 4), juce::Colour (0xff0d131a));

    main.openSavedSetlistsManager();
    auto* dialog = main.getWindows().getSavedSetlistsManager();
    ASSERT_NE (dialog, nullptr);
    const auto manager = snapshot (*dialog->getContentComponent());
    saveScreenshotIfAsked (manager, "saved-setlists");
    EXPECT_EQ (manager.getPixelAt (4, 4), juce::Colour (0xff0d131a));
}

// A large show being exported: the Save Setlist button shows how far it has come while the
// screen goes on.
TEST_F (LibraryScreen, LibraryScreenshotOfAPortableShowExportInProgress)
{
    // A large main window for the picture.
    main.setSize (1920, 1080);
    juce::Array<juce::File> files;
    for (const auto* name : { "Opening Number", "Ballad in G", "Crowd Favourite", "Last Dance" })
        files.add (makeWavSong (folder.getFolder(), name, 240, 440));
    main.getServices().setlistFiles.importKaraokeZipsToLibrary (files, true);
    ASSERT_EQ (main.getPlaylist().size(), 4);

    main.getServices().setlistFiles.exportPortableShowTo (folder.getFile ("Big Show.korvushow"));
    auto& button = main.getSetlistPanel().saveSetlistButton;
    // Waits until the button shows progress past 0%, so the picture catches an export that is
    // still running.
    ASSERT_TRUE (pumpMessagesUntil ([&button] { return button.getButtonText().startsWith ("Exporting...") && ! button.getButtonText().endsWith (" 0%"); }));
    // The button cannot be pressed while the export runs.
    EXPECT_FALSE (button.isEnabled());
    saveScreenshotIfAsked (snapshot (main), "portable-show-export-progress");

    // Waits up to 120000 ms for the export task to end; after that the button's text and enabled
    // state are back.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return main.getServices().setlistFiles.getPortableShowTask() == SetlistFiles::PortableShowTask::none; }, 120000));
    EXPECT_EQ (button.getButtonText(), "Save Setlist");
    EXPECT_TRUE (button.isEnabled());
    EXPECT_TRUE (folder.getFile ("Big Show.korvushow").existsAsFile());
}
