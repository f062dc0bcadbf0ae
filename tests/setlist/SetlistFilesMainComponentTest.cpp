#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "setlist/MediaImport.h"
#include "setlist/PlaylistFiles.h"
#include "setlist/PlaylistText.h"
#include "setlist/TextFiles.h"
#include "setlist/SetlistTestFiles.h"
#include "support/BareXServer.h"
#include "support/ManualClock.h"

#include <cstdlib>
#include <sys/stat.h>

// The setlist files as the main component keeps them: the autosave after a quiet period, its
// retry, the merge into a loaded saved setlist, Save and Load Setlist, drops and shut-down.
// The main timer is driven by hand with an injected clock that wraps during the tests.

namespace
{
juce::String fileText (const juce::File& file)
{
    return readTextFileLines (file).joinIntoString ("\n");
}

class SetlistFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hasDisplay = prepareBareXServer();
        ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
        autosaveFile.getParentDirectory().deleteRecursively();
        clock = std::make_shared<ManualClock> (0xffffff00u);   // the counter wraps 256 ms in
        mc = std::make_unique<MainComponent> (clock);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        mc.reset();
        autosaveFile.getParentDirectory().deleteRecursively();
    }

    juce::File song (const juce::String& name) { return folder.makeFile (name); }

    void addSongs (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            mc->getPlaylist().add (makeMediaFileItem (song (name)));
        mc->getPlaylistBox().updateContent();
    }

    void advance (juce::uint32 ms)
    {
        clock->advance (ms);
        mc->timerCallback();
    }

    // Lets the write job report back; bounded.
    void waitForWrites()
    {
        for (int i = 0; i < 1000 && (mc->isPlaylistFilesWriteInProgress() || mc->isSaveSetlistInProgress()); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        ASSERT_FALSE (mc->isPlaylistFilesWriteInProgress());
        ASSERT_FALSE (mc->isSaveSetlistInProgress());
    }

    juce::String currentText() { return buildPlaylistText (mc->getPlaylist()); }

    bool hasDisplay = false;
    ScopedTestFolder folder;
    const juce::File autosaveFile = getPlaylistAutosaveFile();
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<MainComponent> mc;
};
} // namespace

TEST_F (SetlistFiles, AutosaveFileIsInTheDocumentsFolder)
{
    const auto documents = juce::File (juce::String (std::getenv ("XDG_DOCUMENTS_DIR")));
    EXPECT_EQ (autosaveFile, documents.getChildFile ("DivarozeruRizude/AutoSavePlaylist.txt"));
}

TEST_F (SetlistFiles, ABurstOfEditsGivesOneAutosave650msAfterTheLast)
{
    addSongs ({ "One.mp3", "Two.mp3" });
    for (int i = 0; i < 10; ++i)
    {
        mc->getPlaylist().getReference (i % 2).keyShift = i % 3;
        mc->commitPlaylistItemEdit (i % 2);
        advance (50);
        EXPECT_FALSE (mc->isPlaylistFilesWriteInProgress()) << "edit " << i;
    }

    advance (649 - 50);
    EXPECT_FALSE (mc->isPlaylistFilesWriteInProgress());
    EXPECT_FALSE (autosaveFile.exists());

    advance (1);
    EXPECT_TRUE (mc->isPlaylistFilesWriteInProgress());
    EXPECT_FALSE (mc->isPlaylistAutosavePending());
    waitForWrites();
    EXPECT_EQ (fileText (autosaveFile), currentText());

    advance (5000);
    EXPECT_FALSE (mc->isPlaylistFilesWriteInProgress()) << "nothing more to write";
}

TEST_F (SetlistFiles, AnEditDuringAWriteIsWrittenByTheNextJob)
{
    addSongs ({ "One.mp3" });
    mc->markPlaylistChanged (false);
    advance (650);
    ASSERT_TRUE (mc->isPlaylistFilesWriteInProgress());

    mc->getPlaylist().getReference (0).tempoPercent = 90;
    mc->markPlaylistChanged (false);
    advance (650);   // due, but the first job has not reported back: no second job beside it
    EXPECT_TRUE (mc->isPlaylistAutosavePending());

    // Once the first job reports back, the next tick starts the next one.
    waitForWrites();
    advance (0);
    waitForWrites();
    EXPECT_FALSE (mc->isPlaylistAutosavePending());
    EXPECT_EQ (fileText (autosaveFile), currentText());
    EXPECT_TRUE (currentText().contains ("TEMPO=90"));
}

TEST_F (SetlistFiles, AFailedAutosaveIsRetriedEverySecondUntilANewerTextIsWritten)
{
    addSongs ({ "One.mp3" });
    ASSERT_TRUE (autosaveFile.getParentDirectory().replaceWithText ("a file where the folder should be"));

    mc->markPlaylistChanged (false);
    advance (650);
    waitForWrites();
    EXPECT_TRUE (mc->isPlaylistAutosavePending()) << "the failed text waits for a retry";

    advance (999);
    EXPECT_FALSE (mc->isPlaylistFilesWriteInProgress());
    advance (1);
    EXPECT_TRUE (mc->isPlaylistFilesWriteInProgress()) << "retried 1000 ms after the failure";
    waitForWrites();
    EXPECT_TRUE (mc->isPlaylistAutosavePending());

    // The folder can be made again, and a newer edit replaces the retried text.
    ASSERT_TRUE (autosaveFile.getParentDirectory().deleteFile());
    mc->getPlaylist().getReference (0).keyShift = 2;
    mc->markPlaylistChanged (false);
    advance (650);
    waitForWrites();
    EXPECT_FALSE (mc->isPlaylistAutosavePending());
    EXPECT_EQ (fileText (autosaveFile), currentText());
    EXPECT_TRUE (currentText().contains ("KEYSHIFT=2"));
}

TEST_F (SetlistFiles, EditsMergeIntoTheLoadedSetlistAndKeepLinesOfSongsNotLoaded)
{
    PlaylistItem a = makeMediaFileItem (song ("A.mp3")), c = makeMediaFileItem (song ("C.mp3"));
    PlaylistItem offline = makeMediaFileItem (juce::File ("/media/unmounted-drive/B.mp3"));
    const auto setlist = folder.get().getChildFile ("Friday Show.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ a, offline, c })).wasOk());
    const auto offlineLine = buildPlaylistLine (offline);

    mc->loadPlaylistFile (setlist);
    ASSERT_EQ (mc->getPlaylist().size(), 2);
    EXPECT_EQ (mc->getCurrentSetCaption(), "Current Set: Friday Show");
    EXPECT_EQ (mc->getLoadedSetlistFile(), setlist);
    EXPECT_FALSE (mc->isPlaylistAutosavePending()) << "a load schedules no autosave";
    // The load selects A, which moves its legacy program into its route events.
    const auto aLine = buildPlaylistLine (mc->getPlaylist()[0]);

    // An edit of C rewrites C's line (and A's, as it is now in memory).
    mc->getPlaylist().getReference (1).keyShift = -2;
    mc->commitPlaylistItemEdit (1);
    advance (650);
    waitForWrites();
    auto lines = readTextFileLines (setlist);
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], aLine);
    EXPECT_EQ (lines[1], offlineLine);
    EXPECT_EQ (lines[2], buildPlaylistLine (mc->getPlaylist()[1]));
    EXPECT_EQ (fileText (autosaveFile), currentText()) << "the autosave holds the set without the offline song";

    // Removing A from the set keeps its line; a dropped song is appended.
    mc->getPlaylist().remove (0);
    mc->markPlaylistChanged (true);
    mc->filesDropped ({ song ("D.wav").getFullPathName() }, 10, 10);
    advance (650);
    waitForWrites();
    lines = readTextFileLines (setlist);
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], aLine);
    EXPECT_EQ (lines[1], offlineLine);
    EXPECT_EQ (lines[3], buildPlaylistLine (mc->getPlaylist()[1]));
}

TEST_F (SetlistFiles, LoadedAndDroppedSongsTakeTheirMidiEventsOnTheCurrentRoutes)
{
    const auto routes = mc->getSongMidiRoutes();
    ASSERT_FALSE (routes.outputIds.isEmpty()) << "a first start seeds an output route";

    // A setlist from before the assignments document: programs and CC sidecars. The second
    // song is not selected by the load, so only the reader can have made its events.
    const auto first = song ("First.mp3"), second = song ("Second.mp3");
    folder.makeFile ("Second.cc.txt", "1.5|7|100\r\n2.5|7|90");
    const auto setlist = folder.get().getChildFile ("Old Show.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, first.getFullPathName() + "||3|0|0\n"
                                                     + second.getFullPathName() + "||5|0|0").wasOk());

    const auto dropped = song ("Dropped.wav");
    folder.makeFile ("Dropped.cc.txt", "3|11|64");

    mc->loadPlaylistFile (setlist);
    mc->filesDropped ({ dropped.getFullPathName() }, 10, 10);
    ASSERT_EQ (mc->getPlaylist().size(), 3);

    struct Expected { int program; int ccEvents; };
    const Expected expected[] = { { 3, 0 }, { 5, 2 }, { 0, 1 } };
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        const auto& item = mc->getPlaylist().getReference (row);
        const auto* group = findRouteEvents (item, midiRouteKindOutput, routes.firstOutputId());
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->pc, expected[row].program);
        EXPECT_EQ (group->ccEvents.size(), expected[row].ccEvents);
        EXPECT_EQ (group->ccEvents, item.legacyCcEvents);
    }
}

TEST_F (SetlistFiles, SaveSetlistWritesTheSetAndMakesItTheCurrentSet)
{
    addSongs ({ "One.mp3", "Two.wav" });
    mc->saveSetlistTo (folder.get().getChildFile ("Saturday"));
    EXPECT_TRUE (mc->isSaveSetlistInProgress());
    waitForWrites();

    const auto saved = folder.get().getChildFile ("Saturday.txt");
    EXPECT_EQ (fileText (saved), currentText());
    EXPECT_EQ (mc->getCurrentSetCaption(), "Current Set: Saturday");
    EXPECT_EQ (mc->getLoadedSetlistFile(), saved);

    // Loading it back gives the same set.
    mc->getPlaylist().clear();
    mc->loadPlaylistFile (saved);
    EXPECT_EQ (mc->getPlaylist().size(), 2);
    EXPECT_EQ (mc->getPlaylistBox().getSelectedRow(), 0);
}

TEST_F (SetlistFiles, AppendingLinesMakesACombinedSetOfNoSavedSetlist)
{
    const auto setlist = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ makeMediaFileItem (song ("A.mp3")) })).wasOk());
    mc->loadPlaylistFile (setlist);
    ASSERT_EQ (mc->getLoadedSetlistFile(), setlist);

    const juce::StringArray lines { buildPlaylistLine (makeMediaFileItem (song ("B.mp3"))),
                                    "/media/unmounted-drive/C.mp3||0|0|0", "" };
    mc->parsePlaylistText (lines, "Library", true, {});
    EXPECT_EQ (mc->getPlaylist().size(), 2);
    EXPECT_EQ (mc->getPlaylistBox().getSelectedRow(), 1) << "the first appended row";
    EXPECT_EQ (mc->getCurrentSetCaption(), "Current Set: Combined Set (Unsaved)");
    EXPECT_EQ (mc->getLoadedSetlistFile(), juce::File());

    // Replace mode without a name or file.
    mc->parsePlaylistText ({}, {}, false, {});
    EXPECT_TRUE (mc->getPlaylist().isEmpty());
    EXPECT_EQ (mc->getPlaylistBox().getSelectedRow(), -1);
    EXPECT_EQ (mc->getCurrentSetCaption(), "Current Set: Loaded Playlist");
}

TEST_F (SetlistFiles, ALibraryOnlyImportLeavesTheSetAndARefusedArchiveSaysWhy)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the message box needs an X display";
    addSongs ({ "A.mp3" });

    mc->importKaraokeZipsToLibrary ({ song ("B.mp3") }, false);
    ASSERT_EQ (mc->getPlaylist().size(), 1);
    EXPECT_EQ (mc->getPlaylist()[0].path, song ("A.mp3"));
    EXPECT_TRUE (mc->isPlaylistAutosavePending());

    mc->importKaraokeZipsToLibrary ({ song ("C.mp3") }, true);
    ASSERT_EQ (mc->getPlaylist().size(), 2);
    EXPECT_EQ (mc->getPlaylist()[1].path, song ("C.mp3"));

    juce::ZipFile::Builder builder;
    const juce::String bytes ("data");
    builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 0, "../Escaped.mp3",
                      juce::Time::getCurrentTime());
    const auto zip = folder.get().getChildFile ("Hostile.zip");
    {
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    mc->importKaraokeZipsToLibrary ({ zip }, true);
    EXPECT_EQ (mc->getPlaylist().size(), 2);
    EXPECT_FALSE (getKaraokeImportFolder().getChildFile ("Escaped.mp3").exists());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Import Refused");
}

TEST_F (SetlistFiles, AFailedSaveSaysSoAndChangesNothing)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the message box needs an X display";
    addSongs ({ "One.mp3" });
    folder.makeFile ("NotAFolder");
    mc->saveSetlistTo (folder.get().getChildFile ("NotAFolder/Set.txt"));
    waitForWrites();

    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save Failed");
    EXPECT_EQ (mc->getCurrentSetCaption(), "Current Set: Unsaved");
    EXPECT_EQ (mc->getLoadedSetlistFile(), juce::File());
    EXPECT_FALSE (mc->isSaveSetlistInProgress()) << "the button is usable again";
}

TEST_F (SetlistFiles, ASetlistThatIsNotARegularFileSaysSoAndKeepsTheSet)
{
    addSongs ({ "A.mp3", "B.mp3" });
    const auto before = currentText();
    const auto caption = mc->getCurrentSetCaption();
    const auto fifo = folder.get().getChildFile ("Pipe.txt");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // A FIFO blocks a read until a writer comes; /dev/zero never ends; /dev/null reads empty.
    for (const auto& file : { fifo, juce::File ("/dev/zero"), juce::File ("/dev/null"), folder.get() })
    {
        SCOPED_TRACE (file.getFullPathName());
        mc->loadPlaylistFile (file);
        EXPECT_EQ (currentText(), before);
        EXPECT_EQ (mc->getCurrentSetCaption(), caption);
        EXPECT_EQ (mc->getLoadedSetlistFile(), juce::File());
        if (hasDisplay)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            if (file == folder.get())
                EXPECT_EQ (alert, nullptr) << "a folder is no file: nothing happens";
            else if (alert == nullptr)
                ADD_FAILURE() << "no message";
            else
                EXPECT_EQ (alert->getName(), "Load Failed");
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    }
}

// Damaged setlists load the songs they can; an edit merged into such a file keeps every line
// the reader could not use.
TEST_F (SetlistFiles, DamagedSetlistsLoadWhatTheyCanAndAnEditKeepsTheirOtherLines)
{
    const auto good = buildPlaylistLine (makeMediaFileItem (song ("A.mp3")));
    const auto fifo = folder.get().getChildFile ("pipe.mp3");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto bytes = [] (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); };
    const auto withGoodLine = [&] (const std::string& before) { return bytes (before + "\n" + good.toStdString()); };

    std::string noiseText;
    juce::Random random (17);
    for (int i = 0; i < 65536; ++i)
        noiseText += (char) random.nextInt (256);

    std::string utf16 { '\xff', '\xfe' };
    for (auto c : good.toStdString())
        utf16 += std::string { c, '\0' };
    utf16 += '\x41';   // an odd byte count

    std::string withNul = good.toStdString();
    withNul.insert (3, std::string ("\0\0", 2));

    struct Case { const char* name; juce::MemoryBlock bytes; int songs; };
    const Case cases[] = {
        { "binary garbage", withGoodLine (noiseText), 1 },
        { "empty file", {}, 0 },
        { "a line of 2 MB", withGoodLine (std::string (2 * 1024 * 1024, 'x') + "|1|2|3"), 1 },
        { "NUL bytes", bytes (withNul), 1 },
        { "not UTF-8", withGoodLine ("\xc3\x28\xa0\xa1|\xff\xfe\xfd"), 1 },
        { "UTF-16 of an odd length", bytes (utf16), 1 },
        { "a folder, a FIFO and a device as media",
          withGoodLine ((folder.get().getFullPathName() + "||0|0|0\n" + fifo.getFullPathName() + "||0|0|0\n/dev/zero||0|0|0").toStdString()), 1 },
        { "malformed MIDI routes",
          bytes (good.upToFirstOccurrenceOf ("|MIDIROUTES=", false, false).toStdString() + "|MIDIROUTES=<SongMidi><Route a=\"\n"), 1 },
        { "enormous MIDI routes",
          bytes (good.upToFirstOccurrenceOf ("|MIDIROUTES=", false, false).toStdString() + "|MIDIROUTES="
                 + juce::String::repeatedString ("<SongMidi>", 200000).toStdString()), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto setlist = folder.get().getChildFile ("Damaged.txt");
        {
            juce::FileOutputStream out (setlist);   // replaceWithData would delete the file for no bytes
            ASSERT_TRUE (out.openedOk());
            out.setPosition (0);
            out.truncate();
            out.write (c.bytes.getData(), c.bytes.getSize());
        }
        const auto originalLines = splitTextLines (decodeTextBytes (c.bytes.getData(), c.bytes.getSize()));

        mc->loadPlaylistFile (setlist);
        ASSERT_EQ (mc->getPlaylist().size(), c.songs);
        EXPECT_EQ (mc->getCurrentSetCaption(), "Current Set: Damaged");
        if (c.songs == 0)
            continue;

        EXPECT_EQ (mc->getPlaylist()[0].path, song ("A.mp3"));
        mc->getPlaylist().getReference (0).keyShift = -3;
        mc->commitPlaylistItemEdit (0);
        advance (650);
        waitForWrites();
        const auto lines = readTextFileLines (setlist);
        ASSERT_EQ (lines.size(), originalLines.size());
        EXPECT_TRUE (lines.contains (buildPlaylistLine (mc->getPlaylist()[0])));
        for (int i = 0; i < lines.size(); ++i)
            if (! lines[i].startsWith (song ("A.mp3").getFullPathName()))
                EXPECT_EQ (lines[i], originalLines[i]) << "line " << i;
    }
}

TEST_F (SetlistFiles, ShutDownWritesWhatIsStillPending)
{
    PlaylistItem a = makeMediaFileItem (song ("A.mp3"));
    const auto setlist = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ a })).wasOk());
    mc->loadPlaylistFile (setlist);

    mc->getPlaylist().getReference (0).tempoPercent = 110;
    mc->commitPlaylistItemEdit (0);
    const auto expected = currentText();
    mc.reset();   // no tick ran: everything is still pending

    EXPECT_EQ (fileText (autosaveFile), expected);
    EXPECT_EQ (fileText (setlist), expected);
}

TEST_F (SetlistFiles, RemoteNextAndPreviousStopAtTheEnds)
{
    addSongs ({ "One.mp3", "Two.mp3", "Three.mp3" });
    auto& list = mc->getPlaylistBox();

    mc->stepSelectedRow (1);
    EXPECT_EQ (list.getSelectedRow(), -1) << "nothing happens without a selection";

    list.selectRow (1);
    mc->stepSelectedRow (1);
    EXPECT_EQ (list.getSelectedRow(), 2);
    mc->stepSelectedRow (1);
    EXPECT_EQ (list.getSelectedRow(), 2);
    list.selectRow (0);
    mc->stepSelectedRow (-1);
    EXPECT_EQ (list.getSelectedRow(), 0);
}

// Under Xvfb: the main screen is on the desktop and the drop reaches the drop target that
// JUCE's window would find under the mouse. A real drag needs a second X client, so the
// drag is synthesised: the target is looked up from the point like the window does, then
// asked isInterestedInFileDrag and given filesDropped.
TEST_F (SetlistFiles, DroppingFilesOnTheMainScreenAddsTheSongs)
{
    if (! hasDisplay)
        GTEST_SKIP() << "needs an X display (the test script runs the suite under xvfb-run)";
    mc->setSize (1280, 800);
    mc->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    mc->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    juce::ZipFile::Builder builder;
    const juce::String bytes ("data");
    builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 6, "Disc/Duet.MP3", juce::Time::getCurrentTime());
    builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 6, "duet.cdg", juce::Time::getCurrentTime());
    const auto zip = folder.get().getChildFile ("Karaoke.zip");
    {
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    const auto mp3 = song ("Ballad.mp3");
    const juce::StringArray dropped { folder.get().getFullPathName(), song ("readme.txt").getFullPathName(),
                                      mp3.getFullPathName(), zip.getFullPathName() };

    auto* under = mc->getComponentAt (mc->getPlaylistBox().getBoundsInParent().getCentre());
    juce::FileDragAndDropTarget* target = nullptr;
    for (auto* c = under; c != nullptr && target == nullptr; c = c->getParentComponent())
        if (auto* t = dynamic_cast<juce::FileDragAndDropTarget*> (c); t != nullptr && t->isInterestedInFileDrag (dropped))
            target = t;
    ASSERT_EQ (target, static_cast<juce::FileDragAndDropTarget*> (mc.get()));
    EXPECT_FALSE (target->isInterestedInFileDrag ({ song ("notes.txt").getFullPathName() }));

    target->filesDropped (dropped, 200, 200);

    const auto& playlist = mc->getPlaylist();
    ASSERT_EQ (playlist.size(), 2);
    EXPECT_EQ (playlist[0].path, mp3);
    EXPECT_EQ (playlist[1].path.getFileName(), "Duet.MP3");
    EXPECT_EQ (playlist[1].cdgPath.getFileName(), "duet.cdg");
    EXPECT_TRUE (playlist[1].path.isAChildOf (getKaraokeImportFolder()));
    EXPECT_TRUE (mc->isPlaylistAutosavePending());

    getKaraokeImportFolder().deleteRecursively();
    mc->removeFromDesktop();
}
