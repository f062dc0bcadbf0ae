#include <gtest/gtest.h>

#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistFiles.h"
#include "common/TextFiles.h"
#include "setlist/SetlistTestFiles.h"
#include "support/ManualClock.h"

#include <sys/stat.h>
#include <vector>
#include "setlist/SetlistLoadWait.h"
#include "support/SongEdits.h"

// The setlist files' owner on its own, on a set of its own: the autosave after a quiet period
// and its retry, the merge into a loaded saved setlist, Save and Load Setlist, imports and the
// flush at shut-down. The autosave goes to a private folder; the clock wraps during the tests.

namespace
{
class SetlistFilesOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files.onReplacingSet = [this] { events.push_back ("replacing " + juce::String (songs.size())); };
        files.onSetLoaded = [this] (int row) { events.push_back ("loaded " + juce::String (row)); };
        files.onImportChangedRows = [this] { events.push_back ("rows " + juce::String (songs.size())); };
        files.onCaptionChanged = [this] { events.push_back ("caption"); };
        files.onSaveStateChanged = [this] { events.push_back (files.isSaveInProgress() ? "saving" : "saved"); };
        files.onSongLibraryEntries = [this] (int first, int count, bool addMissing)
        {
            events.push_back ("library " + juce::String (first) + " " + juce::String (count) + (addMissing ? " add" : ""));
        };
        files.onProblem = [this] (const juce::String& title, const juce::String&) { events.push_back ("problem " + title); };
    }

    juce::File song (const juce::String& name) { return folder.makeFile (name); }

    void addSongs (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            setlist.addSong (makeMediaFileItem (song (name)));
    }

    void advance (juce::uint32 ms)
    {
        clock.advance (ms);
        files.tick (clock.now());
    }

    // Lets the write job report back; bounded.
    void waitForWrites()
    {
        for (int i = 0; i < 1000 && (files.isPlaylistFilesWriteInProgress() || files.isSaveInProgress()); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        ASSERT_FALSE (files.isPlaylistFilesWriteInProgress());
        ASSERT_FALSE (files.isSaveInProgress());
    }

    juce::String currentText() { return buildPlaylistText (songs); }

    // A per-song edit as the screen makes it: through the setlist.
    void editKey (int row, int key)
    {
        setlist.editSongAt (row, SongField::keyTempo, [key] (PlaylistItem& s) { s.keyShift = key; });
    }

    // Writes "Set.txt" with these songs and loads it as the saved setlist; the set then holds them.
    juce::File loadSavedSetlist (std::initializer_list<const char*> names)
    {
        const auto setlist = folder.get().getChildFile ("Set.txt");
        juce::Array<PlaylistItem> items;
        for (auto* name : names)
            items.add (makeMediaFileItem (song (name)));
        EXPECT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText (items)).wasOk());
        files.loadPlaylistFile (setlist);
        waitForSetlistLoad (files);
        return setlist;
    }

    ScopedTestFolder folder;
    const juce::File autosaveFile = folder.get().getChildFile ("Autosave/AutoSavePlaylist.txt");
    ManualClock clock { 0xffffff00u };   // the counter wraps 256 ms in
    SetlistModel setlist;
    const juce::Array<PlaylistItem>& songs = setlist.getItems();
    std::vector<juce::String> events;
    SetlistFiles files { setlist, clock, {}, autosaveFile };
};
} // namespace

TEST_F (SetlistFilesOwner, ABurstOfEditsGivesOneAutosave650msAfterTheLast)
{
    addSongs ({ "One.mp3", "Two.mp3" });
    for (int i = 0; i < 10; ++i)
    {
        editKey (i % 2, i % 3);
        advance (50);
        EXPECT_FALSE (files.isPlaylistFilesWriteInProgress()) << "edit " << i;
    }

    advance (649 - 50);
    EXPECT_FALSE (files.isPlaylistFilesWriteInProgress());
    EXPECT_FALSE (autosaveFile.exists());

    advance (1);
    EXPECT_TRUE (files.isPlaylistFilesWriteInProgress());
    EXPECT_FALSE (files.isPlaylistAutosavePending());
    waitForWrites();
    EXPECT_EQ (fileText (autosaveFile), currentText());

    advance (5000);
    EXPECT_FALSE (files.isPlaylistFilesWriteInProgress()) << "nothing more to write";
}


TEST_F (SetlistFilesOwner, AnEditDuringAWriteIsWrittenByTheNextJob)
{
    addSongs ({ "One.mp3" });
    files.markPlaylistChanged (false);
    advance (650);
    ASSERT_TRUE (files.isPlaylistFilesWriteInProgress());

    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.tempoPercent = 90; });
    files.markPlaylistChanged (false);
    advance (650);   // due, but the first job has not reported back: no second job beside it
    EXPECT_TRUE (files.isPlaylistAutosavePending());

    // Once the first job reports back, the next tick starts the next one.
    waitForWrites();
    advance (0);
    waitForWrites();
    EXPECT_FALSE (files.isPlaylistAutosavePending());
    EXPECT_EQ (fileText (autosaveFile), currentText());
    EXPECT_TRUE (currentText().contains ("TEMPO=90"));
}


TEST_F (SetlistFilesOwner, AFailedAutosaveIsRetriedEverySecondUntilANewerTextIsWritten)
{
    addSongs ({ "One.mp3" });
    ASSERT_TRUE (autosaveFile.getParentDirectory().replaceWithText ("a file where the folder should be"));

    files.markPlaylistChanged (false);
    advance (650);
    waitForWrites();
    EXPECT_TRUE (files.isPlaylistAutosavePending()) << "the failed text waits for a retry";

    advance (999);
    EXPECT_FALSE (files.isPlaylistFilesWriteInProgress());
    advance (1);
    EXPECT_TRUE (files.isPlaylistFilesWriteInProgress()) << "retried 1000 ms after the failure";
    waitForWrites();
    EXPECT_TRUE (files.isPlaylistAutosavePending());

    // The folder can be made again, and a newer edit replaces the retried text.
    ASSERT_TRUE (autosaveFile.getParentDirectory().deleteFile());
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.keyShift = 2; });
    files.markPlaylistChanged (false);
    advance (650);
    waitForWrites();
    EXPECT_FALSE (files.isPlaylistAutosavePending());
    EXPECT_EQ (fileText (autosaveFile), currentText());
    EXPECT_TRUE (currentText().contains ("KEYSHIFT=2"));
}


TEST_F (SetlistFilesOwner, EditsMergeIntoTheLoadedSetlistAndKeepLinesOfSongsNotLoaded)
{
    PlaylistItem a = makeMediaFileItem (song ("A.mp3")), c = makeMediaFileItem (song ("C.mp3"));
    PlaylistItem offline = makeMediaFileItem (juce::File ("/media/unmounted-drive/B.mp3"));
    const auto setlist = folder.get().getChildFile ("Friday Show.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ a, offline, c })).wasOk());
    const auto offlineLine = buildPlaylistLine (offline);

    files.loadPlaylistFile (setlist);
    waitForSetlistLoad (files);
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Friday Show");
    EXPECT_EQ (files.getLoadedSetlistFile(), setlist);
    EXPECT_FALSE (files.isPlaylistAutosavePending()) << "a load schedules no autosave";
    // A's line as the set holds it after the load.
    const auto aLine = buildPlaylistLine (songs[0]);

    // An edit of C rewrites C's line (and A's, as it is now in memory).
    editKey (1, -2);
    advance (650);
    waitForWrites();
    auto lines = readTextFileLines (setlist);
    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], aLine);
    EXPECT_EQ (lines[1], offlineLine);
    EXPECT_EQ (lines[2], buildPlaylistLine (songs[1]));
    EXPECT_EQ (fileText (autosaveFile), currentText()) << "the autosave holds the set without the offline song";

    // Removing A from the set keeps its line; a dropped song is appended.
    this->setlist.removeRow (0);
    files.markPlaylistChanged (true);
    files.importDroppedFiles ({ song ("D.wav").getFullPathName() });
    advance (650);
    waitForWrites();
    lines = readTextFileLines (setlist);
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], aLine);
    EXPECT_EQ (lines[1], offlineLine);
    EXPECT_EQ (lines[3], buildPlaylistLine (songs[1]));
}


// Damaged setlists load the songs they can; an edit merged into such a file keeps every line
// the reader could not use.
TEST_F (SetlistFilesOwner, DamagedSetlistsLoadWhatTheyCanAndAnEditKeepsTheirOtherLines)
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

        files.loadPlaylistFile (setlist);
        waitForSetlistLoad (files);
        ASSERT_EQ (songs.size(), c.songs);
        EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Damaged");
        if (c.songs == 0)
            continue;

        EXPECT_EQ (songs[0].path, song ("A.mp3"));
        editKey (0, -3);
        advance (650);
        waitForWrites();
        const auto lines = readTextFileLines (setlist);
        ASSERT_EQ (lines.size(), originalLines.size());
        EXPECT_TRUE (lines.contains (buildPlaylistLine (songs[0])));
        for (int i = 0; i < lines.size(); ++i)
        {
            if (! lines[i].startsWith (song ("A.mp3").getFullPathName()))
                EXPECT_EQ (lines[i], originalLines[i]) << "line " << i;
        }
    }
}


TEST_F (SetlistFilesOwner, SaveAndLoadMakeTheFileTheCurrentSetAndTellTheScreen)
{
    using Events = std::vector<juce::String>;
    addSongs ({ "One.mp3", "Two.wav" });
    const auto atSave = currentText();
    files.saveSetlistTo (folder.get().getChildFile ("Saturday"));
    EXPECT_TRUE (files.isSaveInProgress());
    // The file holds the set as it was at Save, whatever is edited while it is written.
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.keyShift = 3; });
    waitForWrites();

    const auto saved = folder.get().getChildFile ("Saturday.txt");
    EXPECT_EQ (fileText (saved), atSave);
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.keyShift = 0; });
    EXPECT_EQ (fileText (saved), currentText());
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Saturday");
    EXPECT_EQ (files.getLoadedSetlistFile(), saved);
    EXPECT_EQ (events, (Events { "saving", "saved", "caption" }));

    // The set is let go of before a load replaces it; the first row is selected. The autosave
    // the added songs asked for is written first, so that only the load's own is seen.
    files.startPlaylistFilesWrite();
    waitForWrites();
    events.clear();
    files.loadPlaylistFile (saved);
    waitForSetlistLoad (files);
    EXPECT_EQ (songs.size(), 2);
    EXPECT_EQ (events, (Events { "replacing 2", "loaded 0" }));
    EXPECT_FALSE (files.isPlaylistAutosavePending()) << "a load schedules no autosave";

    // Appended lines select the first new row and make a combined set of no file.
    events.clear();
    files.parsePlaylistText ({ buildPlaylistLine (makeMediaFileItem (song ("Three.mp3"))) }, "Library", true, {});
    EXPECT_EQ (songs.size(), 3);
    EXPECT_EQ (events, (Events { "loaded 2" }));
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Combined Set (Unsaved)");
    EXPECT_EQ (files.getLoadedSetlistFile(), juce::File());

    events.clear();
    files.parsePlaylistText ({}, {}, false, {});
    EXPECT_TRUE (songs.isEmpty());
    EXPECT_EQ (events, (Events { "replacing 3", "loaded -1" }));
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Loaded Playlist");
}

TEST_F (SetlistFilesOwner, SavingOverTheLoadedSetlistKeepsTheSongsWhoseMediaWasAwayAtTheirPlaces)
{
    // B and E live on a drive that is not there when the setlist is loaded.
    const auto drive = folder.get().getChildFile ("Drive");
    std::vector<PlaylistItem> written;
    for (const auto* name : { "Drive/B.mp3", "A.mp3", "Drive/E.mp3", "C.mp3" })
        written.push_back (makeMediaFileItem (song (name)));
    juce::Array<PlaylistItem> inFile;
    for (int i : { 1, 0, 3, 2 })   // A B C E
        inFile.add (written[(size_t) i]);
    const auto setlist = folder.get().getChildFile ("Friday Show.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText (inFile)).wasOk());
    const auto unmounted = folder.get().getChildFile ("Drive-unmounted");
    ASSERT_TRUE (drive.moveFileTo (unmounted));

    files.loadPlaylistFile (setlist);
    waitForSetlistLoad (files);
    ASSERT_EQ (songs.size(), 2);

    // Edits before the save: C changed, D added at the end.
    editKey (1, -2);
    addSongs ({ "D.mp3" });
    files.markPlaylistChanged (false);
    files.saveSetlistTo (setlist);
    waitForWrites();

    // The drive comes back; the setlist loads whole, the away songs between their old neighbours.
    ASSERT_TRUE (unmounted.moveFileTo (drive));
    files.loadPlaylistFile (setlist);
    waitForSetlistLoad (files);
    juce::StringArray names;
    for (const auto& item : songs)
        names.add (item.getDisplayName());
    EXPECT_EQ (names.joinIntoString (" "), "A B C E D");
    ASSERT_EQ (songs.size(), 5);
    EXPECT_EQ (songs[2].keyShift, -2) << "C's edit was saved";
    EXPECT_EQ (readTextFileLines (setlist)[1], buildPlaylistLine (inFile[1])) << "B's line as it was";

    // Saved to another file, the set holds what it has: the away songs stay in their own file.
    ASSERT_TRUE (drive.moveFileTo (unmounted));
    files.loadPlaylistFile (setlist);
    waitForSetlistLoad (files);
    ASSERT_EQ (songs.size(), 3);
    const auto other = folder.get().getChildFile ("Other.txt");
    files.saveSetlistTo (other);
    waitForWrites();
    EXPECT_EQ (fileText (other), currentText());
    EXPECT_EQ (readTextFileLines (setlist).size(), 5);
}

TEST_F (SetlistFilesOwner, FailuresAreReportedAndLeaveTheSetAsItWas)
{
    addSongs ({ "A.mp3" });
    const auto before = currentText();
    folder.makeFile ("NotAFolder");
    const auto fifo = folder.get().getChildFile ("Pipe.txt");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    juce::ZipFile::Builder builder;
    const juce::String bytes ("data");
    builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 0, "../Escaped.mp3",
                      juce::Time::getCurrentTime());
    const auto zip = folder.get().getChildFile ("Hostile.zip");
    {
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    struct Case { const char* name; std::function<void()> act; std::vector<juce::String> expected; };
    const Case cases[] = {
        { "save below a file", [&] { files.saveSetlistTo (folder.get().getChildFile ("NotAFolder/Set.txt")); waitForWrites(); },
          { "saving", "saved", "problem Save Failed" } },
        { "load a FIFO", [&] { files.loadPlaylistFile (fifo); waitForSetlistLoad (files); }, { "problem Load Failed" } },
        { "load a device", [&] { files.loadPlaylistFile (juce::File ("/dev/zero")); waitForSetlistLoad (files); }, { "problem Load Failed" } },
        { "load a folder", [&] { files.loadPlaylistFile (folder.get()); waitForSetlistLoad (files); }, {} },
        { "import an archive escaping its folder", [&] { files.importKaraokeZipsToLibrary ({ zip }, true); },
          { "rows 1", "problem Import Refused" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        events.clear();
        c.act();
        EXPECT_EQ (events, c.expected);
        EXPECT_EQ (currentText(), before);
        EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Unsaved");
        EXPECT_EQ (files.getLoadedSetlistFile(), juce::File());
    }
    EXPECT_FALSE (getKaraokeImportFolder().getChildFile ("Escaped.mp3").exists());
}

// A library-only import gives the library the new songs while they are rows, then takes
// them out of the set again; with the choice on they stay.
TEST_F (SetlistFilesOwner, ALibraryOnlyImportGivesTheLibraryTheSongsAndLeavesTheSetAsItWas)
{
    using Events = std::vector<juce::String>;
    addSongs ({ "A.mp3" });
    juce::StringArray seenByLibrary;
    files.onSongLibraryEntries = [this, &seenByLibrary] (int first, int count, bool addMissing)
    {
        events.push_back ("library " + juce::String (first) + " " + juce::String (count) + (addMissing ? " add" : ""));
        for (int i = first; i < first + count; ++i)
            seenByLibrary.add (songs[i].path.getFileName());
    };

    files.importKaraokeZipsToLibrary ({ song ("B.mp3") }, false);
    ASSERT_EQ (songs.size(), 1);
    EXPECT_EQ (songs[0].path, song ("A.mp3"));
    EXPECT_EQ (events, (Events { "rows 2", "library 1 1 add", "rows 1" }));
    EXPECT_EQ (seenByLibrary, juce::StringArray ({ "B.mp3" }));

    events.clear();
    files.importKaraokeZipsToLibrary ({ song ("C.mp3") }, true);
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (songs[1].path, song ("C.mp3"));
    EXPECT_EQ (events, (Events { "rows 2", "library 1 1 add" }));

    // A karaoke archive: its unpacked songs stay on disk for the library, out of the set.
    juce::ZipFile::Builder builder;
    const juce::String bytes ("data");
    for (auto* entry : { "Karaoke.mp3", "karaoke.cdg" })
        builder.addEntry (new juce::MemoryInputStream (bytes.toRawUTF8(), bytes.length(), true), 0, entry,
                          juce::Time::getCurrentTime());
    const auto zip = folder.get().getChildFile ("Karaoke.zip");
    {
        juce::FileOutputStream out (zip);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    events.clear();
    seenByLibrary.clear();
    files.importKaraokeZipsToLibrary ({ zip }, false);
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (events, (Events { "rows 3", "library 2 1 add", "rows 2" }));
    EXPECT_EQ (seenByLibrary, juce::StringArray ({ "Karaoke.mp3" }));
}

TEST_F (SetlistFilesOwner, AMovedSetReordersALoadedSetlistOfTheSameLengthUntilItIsForgotten)
{
    const auto setlist = loadSavedSetlist ({ "A.mp3", "B.mp3" });
    ASSERT_EQ (songs.size(), 2);

    this->setlist.moveRow (0, 1);
    files.followReorderedSet();
    EXPECT_TRUE (files.isSavedSetlistWritePending());
    advance (650);
    waitForWrites();
    EXPECT_EQ (fileText (setlist), currentText());

    // Once forgotten, edits reach the autosave only.
    const auto savedText = fileText (setlist);
    files.forgetLoadedSetlist();
    EXPECT_EQ (files.getLoadedSetlistFile(), juce::File());
    editKey (0, 4);
    EXPECT_FALSE (files.isSavedSetlistWritePending());
    advance (650);
    waitForWrites();
    EXPECT_EQ (fileText (setlist), savedText);
    EXPECT_EQ (fileText (autosaveFile), currentText());
}

TEST_F (SetlistFilesOwner, TheShutDownFlushWritesWhatIsStillPendingAndNothingElse)
{
    struct Case { const char* name; bool edited; };
    for (const auto& c : { Case { "edited", true }, Case { "loaded only", false } })
    {
        SCOPED_TRACE (c.name);
        const auto setlist = folder.get().getChildFile (juce::String (c.name) + ".txt");
        ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ makeMediaFileItem (song ("A.mp3")) })).wasOk());
        files.loadPlaylistFile (setlist);
        waitForSetlistLoad (files);

        if (c.edited)
        {
            this->setlist.editSongAt (0, SongField::keyTempo, [] (PlaylistItem& s) { s.tempoPercent = 110; });
        }
        else
        {
            // Changed by someone else after the load: a setlist this session did not change stays theirs.
            ASSERT_TRUE (replaceTextFileAtomically (setlist, "elsewhere").wasOk());
        }

        files.flushPlaylistFilesOnShutdown();   // no tick ran: everything is still pending
        EXPECT_EQ (fileText (autosaveFile), currentText());
        EXPECT_EQ (fileText (setlist), c.edited ? currentText() : juce::String ("elsewhere"));
    }
}

// A song added from the library keeps the loaded set's caption and file, and goes into that
// saved setlist too; one whose media has gone is refused with a message and changes nothing.
TEST_F (SetlistFilesOwner, ALibrarySongJoinsTheLoadedSetlistAndKeepsItsIdentity)
{
    using Events = std::vector<juce::String>;
    const auto setlistFile = folder.get().getChildFile ("Friday.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlistFile, buildPlaylistLine (makeMediaFileItem (song ("A.mp3")))).wasOk());
    files.loadPlaylistFile (setlistFile);
    waitForSetlistLoad (files);
    ASSERT_EQ (songs.size(), 1);

    auto libraryItem = makeMediaFileItem (song ("Library.mp3"));
    libraryItem.keyShift = 2;
    const auto line = buildPlaylistLine (libraryItem);
    events.clear();
    files.addLibrarySongToSet (line);
    ASSERT_EQ (songs.size(), 2);
    EXPECT_EQ (songs[1].keyShift, 2);
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Friday");
    EXPECT_EQ (files.getLoadedSetlistFile(), setlistFile);
    EXPECT_TRUE (files.isPlaylistAutosavePending());
    EXPECT_TRUE (files.isSavedSetlistWritePending());
    EXPECT_TRUE (files.getPendingSetlistText().endsWith (line));

    // Its media was moved away.
    song ("Library.mp3").deleteFile();
    events.clear();
    files.addLibrarySongToSet (line);
    EXPECT_EQ (songs.size(), 2);
    EXPECT_EQ (events.back(), "problem Song Not Available");
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Friday");

    events.clear();
    files.addLibrarySongToSet ({});
    EXPECT_EQ (events, Events());
}

//==============================================================================
// The merge a burst of edits owes the loaded saved setlist runs on the pool, from a copy of
// the songs taken when the quiet period ended; its result lands through the message queue.
namespace
{
juce::String sameLines (const juce::String& text) { return splitTextLines (text).joinIntoString ("\n"); }
} // namespace

TEST_F (SetlistFilesOwner, EditsMadeWhileAMergeRunsOnThePoolAllReachTheSavedSetlist)
{
    const auto setlist = loadSavedSetlist ({ "A.mp3", "B.mp3", "C.mp3" });
    ASSERT_EQ (songs.size(), 3);

    editKey (0, 1);
    advance (650);
    ASSERT_TRUE (files.isSavedSetlistMergeOnPool());

    // While it runs: an edit of another song and a move.
    editKey (1, 2);
    this->setlist.moveRow (2, 0);
    files.followReorderedSet();

    waitForWrites();
    EXPECT_FALSE (files.isSavedSetlistMergeOnPool());
    advance (650);
    waitForWrites();
    EXPECT_FALSE (files.isSavedSetlistWritePending());
    EXPECT_EQ (fileText (setlist), currentText());
    EXPECT_EQ (fileText (autosaveFile), currentText());
    EXPECT_TRUE (currentText().contains ("KEYSHIFT=1") && currentText().contains ("KEYSHIFT=2"));
}

// A save that started before the merge's copy was taken lands while the merge runs: the merge
// is made again on the saved text from its copy, so an edited song removed meanwhile keeps its edit.
TEST_F (SetlistFilesOwner, ASaveLandingWhileAMergeRunsKeepsTheEditOfASongRemovedMeanwhile)
{
    const auto setlist = loadSavedSetlist ({ "A.mp3", "B.mp3" });
    ASSERT_EQ (songs.size(), 2);

    files.saveSetlistTo (setlist);   // reports back only when the message loop runs
    editKey (1, 2);
    const auto editedB = buildPlaylistLine (songs[1]);

    // B's removal, as the main screen makes it: the merge goes to the pool with B still in its copy.
    files.settleSavedSetlistOnPool();
    this->setlist.removeRow (1);
    files.markPlaylistChanged (false);

    waitForWrites();
    advance (650);
    waitForWrites();
    advance (650);
    waitForWrites();
    EXPECT_FALSE (files.isSavedSetlistMergeOnPool());
    EXPECT_TRUE (sameLines (fileText (setlist)).contains (editedB)) << fileText (setlist);
}

// A Save over the loaded setlist is what the file holds after a quit that comes before the
// save reported back: the text an earlier merge made is not written over it.
TEST_F (SetlistFilesOwner, AQuitBeforeTheSaveReportedBackKeepsTheSavedSet)
{
    const auto setlist = loadSavedSetlist ({ "A.mp3", "B.mp3", "C.mp3" });
    ASSERT_EQ (songs.size(), 3);
    editKey (0, 2);
    advance (650);
    waitForWrites();
    advance (650);
    waitForWrites();
    ASSERT_TRUE (fileText (setlist).contains ("KEYSHIFT=2"));

    // B goes from the set only (the saved setlist keeps it), then the set is saved over its file.
    this->setlist.removeRow (1);
    files.markPlaylistChanged (false);
    files.saveSetlistTo (setlist);
    files.flushPlaylistFilesOnShutdown();   // no message ran: the save has not reported back

    EXPECT_EQ (fileText (setlist), currentText());
    EXPECT_FALSE (fileText (setlist).contains ("B.mp3"));
}

// A settle while the merge runs (something reads the saved setlist's text) makes that merge
// from the same copy of the songs, so an edited song removed meanwhile still reaches the
// setlist; the merge's own result, older than what the settle made, never lands.
TEST_F (SetlistFilesOwner, ASettleWhileAMergeRunsOnThePoolMakesItFromTheSameCopyAndItsResultNeverLands)
{
    const auto setlist = loadSavedSetlist ({ "A.mp3", "B.mp3" });
    ASSERT_EQ (songs.size(), 2);

    editKey (0, 1);
    const auto aLine = buildPlaylistLine (songs[0]);
    advance (650);
    ASSERT_TRUE (files.isSavedSetlistMergeOnPool());

    // A's removal, as the main screen makes it, then an edit of B.
    files.settleSavedSetlistOnPool();
    this->setlist.removeRow (0);
    files.markPlaylistChanged (false);
    editKey (0, 3);
    const auto bLine = buildPlaylistLine (songs[0]);

    const auto expected = aLine + "\n" + bLine;
    EXPECT_EQ (sameLines (files.getLoadedSetlistText()), expected);
    EXPECT_FALSE (files.isSavedSetlistMergeOnPool());

    waitForWrites();
    advance (650);
    waitForWrites();
    EXPECT_EQ (sameLines (files.getLoadedSetlistText()), expected);
    EXPECT_EQ (fileText (setlist), expected);
    EXPECT_EQ (fileText (autosaveFile), currentText());
}

TEST_F (SetlistFilesOwner, AShutDownWhileAMergeRunsOnThePoolLosesNothing)
{
    const auto setlist = loadSavedSetlist ({ "A.mp3", "B.mp3" });
    ASSERT_EQ (songs.size(), 2);

    this->setlist.editSongAt (0, SongField::keyTempo, [] (PlaylistItem& s) { s.tempoPercent = 110; });
    advance (650);
    ASSERT_TRUE (files.isSavedSetlistMergeOnPool());
    editKey (1, -1);

    files.flushPlaylistFilesOnShutdown();
    EXPECT_EQ (fileText (setlist), currentText());
    EXPECT_EQ (fileText (autosaveFile), currentText());

    // What the job reports afterwards puts nothing older over either file.
    waitForWrites();
    advance (650);
    waitForWrites();
    EXPECT_EQ (fileText (setlist), currentText());
    EXPECT_EQ (fileText (autosaveFile), currentText());
}

// The loaded setlist opened again right after an edit, before its write was due (held here) or
// while the merge for it still ran on the pool: the file is read with the edit in it, so the
// reopened set holds it, and a later edit keeps both.
TEST_F (SetlistFilesOwner, ReopeningTheLoadedSetlistRightAfterAnEditKeepsTheEdit)
{
    for (const bool mergeOnPool : { false, true })
    {
        SCOPED_TRACE (mergeOnPool ? "merge on the pool" : "write held");
        const auto setlist = loadSavedSetlist ({ "A.mp3", "B.mp3" });
        ASSERT_EQ (songs.size(), 2);

        editKey (0, 2);
        if (mergeOnPool)
        {
            advance (650);
            ASSERT_TRUE (files.isSavedSetlistMergeOnPool());
        }
        files.loadPlaylistFile (setlist);
        waitForSetlistLoad (files);
        waitForWrites();
        ASSERT_EQ (songs.size(), 2);
        EXPECT_EQ (songs[0].keyShift, 2);
        EXPECT_TRUE (fileText (setlist).contains ("KEYSHIFT=2"));

        editKey (1, 3);
        advance (650);
        waitForWrites();
        advance (650);
        waitForWrites();
        const auto text = fileText (setlist);
        EXPECT_TRUE (text.contains ("KEYSHIFT=2") && text.contains ("KEYSHIFT=3"));
        EXPECT_EQ (text, currentText());
    }
}

// The files hear every edit from the setlist and follow it by the kind of field: an edit of the
// song reaches the loaded saved setlist too, what an analysis measured only the autosave, and a
// played mark nothing at all.
TEST_F (SetlistFilesOwner, EditsThroughTheSetlistReachTheFilesTheirFieldGoesTo)
{
    const auto saved = loadSavedSetlist ({ "A.mp3" });
    const auto savedBefore = fileText (saved);

    setlist.editSongAt (0, SongField::played, [] (PlaylistItem& s) { s.played = true; });
    EXPECT_FALSE (files.isPlaylistAutosavePending()) << "a played mark lives for this run only";

    setlist.editSongAt (0, SongField::analysis, [] (PlaylistItem& s) { s.gainDb = -3.0f; });
    EXPECT_TRUE (files.isPlaylistAutosavePending());
    advance (650);
    waitForWrites();
    EXPECT_EQ (fileText (autosaveFile), currentText());
    EXPECT_EQ (fileText (saved), savedBefore) << "a measured level is no edit of the saved setlist";

    editKey (0, 2);
    advance (650);
    waitForWrites();
    advance (0);
    waitForWrites();
    EXPECT_EQ (fileText (saved), currentText()) << "the key edit carries the song's line as it is now";
    EXPECT_TRUE (currentText().contains ("KEYSHIFT=2"));
}

TEST_F (SetlistFilesOwner, SaveSetlistWritesTheSetAndMakesItTheCurrentSet)
{
    addSongs ({ "One.mp3", "Two.wav" });
    files.saveSetlistTo (folder.get().getChildFile ("Saturday"));
    EXPECT_TRUE (files.isSaveInProgress());
    waitForWrites();

    const auto saved = folder.get().getChildFile ("Saturday.txt");
    EXPECT_EQ (fileText (saved), currentText());
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Saturday");
    EXPECT_EQ (files.getLoadedSetlistFile(), saved);

    // Loading it back gives the same set, its first row to be selected.
    setlist.clear();
    events.clear();
    files.loadPlaylistFile (saved);
    waitForSetlistLoad (files);
    EXPECT_EQ (songs.size(), 2);
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.back(), "loaded 0");
}

TEST_F (SetlistFilesOwner, AppendingLinesMakesACombinedSetOfNoSavedSetlist)
{
    using Events = std::vector<juce::String>;
    const auto setlist = folder.get().getChildFile ("Set.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ makeMediaFileItem (song ("A.mp3")) })).wasOk());
    files.loadPlaylistFile (setlist);
    waitForSetlistLoad (files);
    ASSERT_EQ (files.getLoadedSetlistFile(), setlist);

    const juce::StringArray lines { buildPlaylistLine (makeMediaFileItem (song ("B.mp3"))),
                                    "/media/unmounted-drive/C.mp3||0|0|0", "" };
    events.clear();
    files.parsePlaylistText (lines, "Library", true, {});
    EXPECT_EQ (songs.size(), 2);
    EXPECT_EQ (events, (Events { "loaded 1" })) << "the first appended row";
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Combined Set (Unsaved)");
    EXPECT_EQ (files.getLoadedSetlistFile(), juce::File());

    // Replace mode without a name or file.
    events.clear();
    files.parsePlaylistText ({}, {}, false, {});
    EXPECT_TRUE (songs.isEmpty());
    EXPECT_EQ (events, (Events { "replacing 2", "loaded -1" }));
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Loaded Playlist");
}
