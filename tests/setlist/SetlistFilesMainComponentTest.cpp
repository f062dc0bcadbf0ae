/*
 * Exercises the setlist files through a whole MainComponent, checking the playlist, the list's
 * selection, the caption, the alert windows, the MIDI routes and the files on disk after loads,
 * drops, imports, saves and shut-down. Each test builds the component in SetUp with a shared
 * ManualClock and optionally a bare X server; tests that need message boxes or a desktop window
 * skip without it. Asynchronous work is awaited by pumping the message loop, either in bounded
 * waits here or in the shared setlist-load wait. TearDown closes any modal windows before
 * destroying the component, then removes the autosave folder again.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "setlist/MediaImport.h"
#include "setlist/PlaylistFiles.h"
#include "song/PlaylistText.h"
#include "common/TextFiles.h"
#include "setlist/SetlistTestFiles.h"
#include "support/BareXServer.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"

#include <cstdlib>
#include <sys/stat.h>
#include "setlist/SetlistLoadWait.h"
#include "support/SongEdits.h"

// The setlist files as the main screen shows them: the caption, the list's selection after a
// load, the messages, the MIDI routes songs are read against, drops and shut-down. The main
// timer is driven by hand with an injected clock that wraps during the tests.

namespace
{
class SetlistFilesOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // hasDisplay records whether an X server is available; tests needing alerts or a desktop
        // peer check it.
        hasDisplay = prepareBareXServer();
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        // Each test starts with no autosave folder on disk, so nothing an earlier test wrote is
        // present when the component is built.
        autosaveFile.getParentDirectory().deleteRecursively();
        // 0xffffff00 is 2^32 - 256, so advancing 256 ms brings the 32-bit counter back to 0, and
        // any later delay is measured across the wrap.
        clock = std::make_shared<ManualClock> (0xffffff00u);   // the counter wraps 256 ms in
        mc = std::make_unique<MainComponent> (clock);
    }

    void TearDown() override
    {
        // Alerts a test opened are closed while the component still exists, before reset destroys
        // it.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        mc.reset();
        autosaveFile.getParentDirectory().deleteRecursively();
    }

    juce::File song (const juce::String& name) { return folder.makeFile (name); }

    void addSongs (std::initializer_list<const char*> names)
    {
        // Songs go straight into the model, so the list box is told to refresh its rows
        // afterwards.
        for (auto* name : names)
            mc->getServices().setlistModel.addSong (makeMediaFileItem (song (name)));
        mc->getPlaylistBox().updateContent();
    }

    // Moves the injected clock, then runs the main timer by hand; nothing else drives it in these
    // tests.
    void advance (juce::uint32 ms)
    {
        clock->advance (ms);
        mc->timerCallback();
    }

    // Lets the write job report back; bounded.
    void waitForWrites()
    {
        // At most 1000 rounds of 5 ms, about 5 s, for both the playlist write and any Save to
        // report back.
        for (int i = 0; i < 1000 && (mc->getServices().setlistFiles.isPlaylistFilesWriteInProgress() || mc->getServices().setlistFiles.isSaveInProgress()); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        // A failed ASSERT here only returns from this helper; the calling test goes on with the
        // failure recorded.
        ASSERT_FALSE (mc->getServices().setlistFiles.isPlaylistFilesWriteInProgress());
        ASSERT_FALSE (mc->getServices().setlistFiles.isSaveInProgress());
    }

    juce::String currentText() { return buildPlaylistText (mc->getPlaylist()); }

    bool hasDisplay = false;
    ScopedTestFolder folder;
    // Initialised before SetUp runs, so SetUp can delete its parent folder.
    const juce::File autosaveFile = getPlaylistAutosaveFile();
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

TEST_F (SetlistFilesOnScreen, LoadedAndDroppedSongsTakeTheirMidiEventsOnTheCurrentRoutes)
{
    // The routes are read before any load; every row is then checked against the first output
    // route.
    const auto routes = mc->getServices().midi.getSongMidiRoutes();
    ASSERT_FALSE (routes.outputIds.isEmpty()) << "a first start seeds an output route";

    // A setlist from before the assignments document: programs and CC sidecars. The second
    // song is not selected by the load, so only the reader can have made its events.
    const auto first = song ("First.mp3"), second = song ("Second.mp3");
    // The sidecar holds two lines separated by CRLF, which gives the second song its 2 CC events.
    folder.makeFile ("Second.cc.txt", "1.5|7|100\r\n2.5|7|90");
    const auto setlist = folder.get().getChildFile ("Old Show.txt");
    // The third field of each line, 3 and 5, is the program rows 0 and 1 are expected to carry.
    ASSERT_TRUE (replaceTextFileAtomically (setlist, first.getFullPathName() + "||3|0|0\n"
                                                     + second.getFullPathName() + "||5|0|0").wasOk());

    const auto dropped = song ("Dropped.wav");
    // A one-line sidecar, so the dropped song gets 1 CC event and program 0.
    folder.makeFile ("Dropped.cc.txt", "3|11|64");

    mc->getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (mc->getServices().setlistFiles);
    mc->filesDropped ({ dropped.getFullPathName() }, 10, 10);
    ASSERT_EQ (mc->getPlaylist().size(), 3);

    struct Expected { int program; int ccEvents; };
    // One entry per row in load order: First, Second, then the dropped song appended after them.
    const Expected expected[] = { { 3, 0 }, { 5, 2 }, { 0, 1 } };
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        const auto& item = mc->getPlaylist().getReference (row);
        const auto* group = findRouteEvents (item, NamedMidiRouteKind::Output, routes.firstOutputId());
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->pc, expected[row].program);
        EXPECT_EQ (group->ccEvents.size(), expected[row].ccEvents);
        // The route group's events must equal the item's legacy CC list, so both hold the same
        // sidecar events.
        EXPECT_EQ (group->ccEvents, item.legacyCcEvents);
    }
}

// The files name the row a load or an append selects (their own tests check which); the list
// on screen selects it.
TEST_F (SetlistFilesOnScreen, TheListSelectsTheRowALoadOrAnAppendNames)
{
    const auto setlist = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ makeMediaFileItem (song ("A.mp3")) })).wasOk());
    mc->getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (mc->getServices().setlistFiles);
    ASSERT_EQ (mc->getPlaylist().size(), 1);
    EXPECT_EQ (mc->getPlaylistBox().getSelectedRow(), 0);

    // Append mode with the name "Library": the new row lands at index 1 and the list selects it.
    mc->getServices().setlistFiles.parsePlaylistText ({ buildPlaylistLine (makeMediaFileItem (song ("B.mp3"))) }, "Library", true, {});
    ASSERT_EQ (mc->getPlaylist().size(), 2);
    EXPECT_EQ (mc->getPlaylistBox().getSelectedRow(), 1) << "the first appended row";

    // Replace mode with no lines empties the set, and the selection becomes -1.
    mc->getServices().setlistFiles.parsePlaylistText ({}, {}, false, {});
    EXPECT_TRUE (mc->getPlaylist().isEmpty());
    EXPECT_EQ (mc->getPlaylistBox().getSelectedRow(), -1);
}

TEST_F (SetlistFilesOnScreen, ALibraryOnlyImportKeepsItsSongsInTheLibraryAndARefusedArchiveSaysWhy)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the message box needs an X display";
    // The library starts without a file, so the first import leaves exactly one entry in it.
    getSongLibraryFile().deleteFile();
    addSongs ({ "A.mp3" });

    // The library keeps them; the set stays as it was.
    mc->getServices().setlistFiles.importKaraokeZipsToLibrary ({ song ("B.mp3") }, false);
    ASSERT_EQ (mc->getPlaylist().size(), 1);
    EXPECT_EQ (mc->getPlaylist()[0].path, song ("A.mp3"));
    // The library loads asynchronously, so its contents are read only once isLoaded holds.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return mc->getServices().songLibrary.isLoaded(); }));
    ASSERT_EQ (mc->getServices().songLibrary.loadSongLibraryFile().size(), 1);
    EXPECT_EQ (mc->getServices().songLibrary.loadSongLibraryFile()[0].title, "B");

    // With the choice on, C is appended to the set as well as added to the library.
    mc->getServices().setlistFiles.importKaraokeZipsToLibrary ({ song ("C.mp3") }, true);
    ASSERT_EQ (mc->getPlaylist().size(), 2);
    EXPECT_EQ (mc->getPlaylist()[1].path, song ("C.mp3"));
    EXPECT_EQ (mc->getServices().songLibrary.loadSongLibraryFile().size(), 2);

    juce::ZipFile::Builder builder;
    const juce::String bytes ("data");
    // The entry name climbs out of the folder the archive unpacks into; the import must refuse it.
    builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 0, "../Escaped.mp3",
                      juce::Time::getCurrentTime());
    const auto zip = folder.get().getChildFile ("Hostile.zip");
    {
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    mc->getServices().setlistFiles.importKaraokeZipsToLibrary ({ zip }, true);
    EXPECT_EQ (mc->getPlaylist().size(), 2);
    // Nothing is unpacked beside the import folder, and the set still has its two rows.
    EXPECT_FALSE (getKaraokeImportFolder().getChildFile ("Escaped.mp3").exists());
    // The refusal's alert appears only after the message loop has run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Import Refused");
}

TEST_F (SetlistFilesOnScreen, AFailedSaveSaysSoAndChangesNothing)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the message box needs an X display";
    addSongs ({ "One.mp3" });
    // "NotAFolder" is a plain file, so the folder the save needs under it cannot exist.
    folder.makeFile ("NotAFolder");
    mc->getServices().setlistFiles.saveSetlistTo (folder.get().getChildFile ("NotAFolder/Set.txt"));
    waitForWrites();

    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save Failed");
    // A failed save leaves the set unsaved and attached to no file.
    EXPECT_EQ (mc->getServices().setlistFiles.getCurrentSetCaption(), "Current Set: Unsaved");
    EXPECT_EQ (mc->getServices().setlistFiles.getLoadedSetlistFile(), juce::File());
    EXPECT_FALSE (mc->getServices().setlistFiles.isSaveInProgress()) << "the button is usable again";
}

TEST_F (SetlistFilesOnScreen, ASetlistThatIsNotARegularFileSaysSoAndKeepsTheSet)
{
    addSongs ({ "A.mp3", "B.mp3" });
    const auto before = currentText();
    const auto caption = mc->getServices().setlistFiles.getCurrentSetCaption();
    const auto fifo = folder.get().getChildFile ("Pipe.txt");
    // mkfifo returns 0 on success; the FIFO is the first of the four non-regular paths tried
    // below.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A FIFO blocks a read until a writer comes; /dev/zero never ends; /dev/null reads empty.
    for (const auto& file : { fifo, juce::File ("/dev/zero"), juce::File ("/dev/null"), folder.get() })
    {
        SCOPED_TRACE (file.getFullPathName());
        mc->getServices().setlistFiles.loadPlaylistFile (file);
        waitForSetlistLoad (mc->getServices().setlistFiles);
        // For every case, the text, caption and loaded file stay as they were before the attempt.
        EXPECT_EQ (currentText(), before);
        EXPECT_EQ (mc->getServices().setlistFiles.getCurrentSetCaption(), caption);
        EXPECT_EQ (mc->getServices().setlistFiles.getLoadedSetlistFile(), juce::File());
        if (hasDisplay)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            // A folder is ignored silently; the FIFO and both devices must each raise "Load
            // Failed".
            if (file == folder.get())
                EXPECT_EQ (alert, nullptr) << "a folder is no file: nothing happens";
            else if (alert == nullptr)
                ADD_FAILURE() << "no message";
            else
                EXPECT_EQ (alert->getName(), "Load Failed");
            // Each case's alert is closed, with the loop pumped, so the next case sees only its
            // own.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    }
}

TEST_F (SetlistFilesOnScreen, ShutDownWritesWhatIsStillPending)
{
    PlaylistItem a = makeMediaFileItem (song ("A.mp3"));
    const auto setlist = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ a })).wasOk());
    mc->getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (mc->getServices().setlistFiles);

    // The edit goes through the model, which schedules both the autosave and the saved setlist
    // write.
    mc->getServices().setlistModel.editSongAt (0, SongField::keyTempo, [&] (PlaylistItem& s) { s.tempoPercent = 110; });
    const auto expected = currentText();
    mc.reset();   // no tick ran: everything is still pending

    // Destroying the component wrote the edited text to the autosave and to the loaded setlist
    // alike.
    EXPECT_EQ (fileText (autosaveFile), expected);
    EXPECT_EQ (fileText (setlist), expected);
}

TEST_F (SetlistFilesOnScreen, RemoteNextAndPreviousStopAtTheEnds)
{
    addSongs ({ "One.mp3", "Two.mp3", "Three.mp3" });
    auto& list = mc->getPlaylistBox();

    // stepSelectedRow moves by the given offset; with no row selected it does nothing.
    mc->getServices().setlistModel.stepSelectedRow (1);
    EXPECT_EQ (list.getSelectedRow(), -1) << "nothing happens without a selection";

    list.selectRow (1);
    mc->getServices().setlistModel.stepSelectedRow (1);
    EXPECT_EQ (list.getSelectedRow(), 2);
    // Stepping past the last row keeps row 2 selected, and stepping back from row 0 keeps row 0.
    mc->getServices().setlistModel.stepSelectedRow (1);
    EXPECT_EQ (list.getSelectedRow(), 2);
    list.selectRow (0);
    mc->getServices().setlistModel.stepSelectedRow (-1);
    EXPECT_EQ (list.getSelectedRow(), 0);
}

// Under Xvfb: the main screen is on the desktop and the drop reaches the drop target that
// JUCE's window would find under the mouse. A real drag needs a second X client, so the
// drag is synthesised: the target is looked up from the point like the window does, then
// asked isInterestedInFileDrag and given filesDropped.
TEST_F (SetlistFilesOnScreen, DroppingFilesOnTheMainScreenAddsTheSongs)
{
    if (! hasDisplay)
        GTEST_SKIP() << "needs an X display (the test script runs the suite under xvfb-run)";
    mc->setSize (1280, 800);
    mc->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    mc->setVisible (true);
    // The loop runs 50 ms so the window's peer exists before components are looked up by position.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    juce::ZipFile::Builder builder;
    const juce::String bytes ("data");
    // The MP3 sits in a subfolder and the CDG, in different case, at the top; the import must pair
    // them into one row.
    builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 6, "Disc/Duet.MP3", juce::Time::getCurrentTime());
    builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 6, "duet.cdg", juce::Time::getCurrentTime());
    const auto zip = folder.get().getChildFile ("Karaoke.zip");
    {
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    const auto mp3 = song ("Ballad.mp3");
    // A folder, a text file, an MP3 and a zip: only the MP3 and the zip's pair become rows.
    const juce::StringArray dropped { folder.get().getFullPathName(), song ("readme.txt").getFullPathName(),
                                      mp3.getFullPathName(), zip.getFullPathName() };

    auto* under = mc->getComponentAt (mc->getPlaylistBox().getBoundsInParent().getCentre());
    juce::FileDragAndDropTarget* target = nullptr;
    // Walks up from the component under the point until a drop target that accepts these files is
    // found, as the window's drop lookup would.
    for (auto* c = under; c != nullptr && target == nullptr; c = c->getParentComponent())
        if (auto* t = dynamic_cast<juce::FileDragAndDropTarget*> (c); t != nullptr && t->isInterestedInFileDrag (dropped))
            target = t;
    ASSERT_EQ (target, static_cast<juce::FileDragAndDropTarget*> (mc.get()));
    // A lone text file is of no interest, so such a drag is not accepted at all.
    EXPECT_FALSE (target->isInterestedInFileDrag ({ song ("notes.txt").getFullPathName() }));

    target->filesDropped (dropped, 200, 200);

    const auto& playlist = mc->getPlaylist();
    ASSERT_EQ (playlist.size(), 2);
    EXPECT_EQ (playlist[0].path, mp3);
    EXPECT_EQ (playlist[1].path.getFileName(), "Duet.MP3");
    EXPECT_EQ (playlist[1].cdgPath.getFileName(), "duet.cdg");
    // The unpacked song is in the karaoke import folder, not beside the zip.
    EXPECT_TRUE (playlist[1].path.isAChildOf (getKaraokeImportFolder()));
    EXPECT_TRUE (mc->getServices().setlistFiles.isPlaylistAutosavePending());

    // The unpacked files are removed so later tests do not see them.
    getKaraokeImportFolder().deleteRecursively();
    mc->removeFromDesktop();
}
