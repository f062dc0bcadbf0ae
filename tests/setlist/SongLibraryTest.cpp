/*
 * Tests the song library at three levels. The first is the pure functions that build keys and
 * parse, write, sort and filter library lines. The second is the SongLibrary owner, which loads
 * its file on a JobPool, applies updates and removals in memory at once and writes the file back
 * through the pool. The third is the SongLibraryContent window that lists the entries. Pool work
 * is waited on with settle, which queues one last job on the single-thread pool and then pumps
 * messages, so results sent back to the message thread are applied. Checks compare what is on disk
 * with what the library holds, including unread lines, which must survive every write.
 */
#include <gtest/gtest.h>

#include "common/TextFiles.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistTestFiles.h"
#include "setlist/SongLibrary.h"
#include "setlist/SongLibraryWindow.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"

#include <optional>
#include <sys/stat.h>

// The song library: its file, its keys, the cache owner that reads and writes on the pool.

namespace
{
// Builds an entry for the tests; the data goes in through setData rather than by direct
// assignment.
SongLibraryEntry entry (const juce::String& key, const juce::String& title, const juce::String& data)
{
    SongLibraryEntry e;
    e.key = key;
    e.title = title;
    e.setData (data);
    return e;
}

// The titles in entry order, for comparing lists in one assertion.
juce::StringArray titles (const SongLibraryEntries& entries)
{
    juce::StringArray t;
    for (const auto& e : entries)
        t.add (e.title);
    return t;
}
} // namespace

TEST (SongLibraryFile, KeysNameTheMediaOfASong)
{
    PlaylistItem single;
    single.path = juce::File ("/music/a.mp3");
    // A single-file song's key is A: plus the media path, then |C: plus the CDG path, which is
    // empty when there is none.
    EXPECT_EQ (songLibraryKey (single), "A:/music/a.mp3|C:");

    single.cdgPath = juce::File ("/music/a.cdg");
    EXPECT_EQ (songLibraryKey (single), "A:/music/a.mp3|C:/music/a.cdg");

    PlaylistItem multi;
    multi.path = juce::File ("/stems/drums.wav");
    multi.stemFiles = { juce::File ("/stems/x.wav"), juce::File ("/stems/y.wav") };
    EXPECT_EQ (songLibraryKey (multi), "M:/stems/x.wav\n/stems/y.wav\n");   // stem files when there are no stems

    multi.stems.add ({ juce::File ("/stems/drums.wav"), "Drums" });
    multi.stems.add ({ juce::File ("/stems/bass.wav"), "Bass" });
    // Once stems exist, their files in stem order make up the key, each followed by a newline, and
    // stemFiles no longer counts.
    EXPECT_EQ (songLibraryKey (multi), "M:/stems/drums.wav\n/stems/bass.wav\n");

    // Reordering the stems makes another song.
    multi.stems.swap (0, 1);
    EXPECT_EQ (songLibraryKey (multi), "M:/stems/bass.wav\n/stems/drums.wav\n");
}

TEST (SongLibraryFile, ReadsEntriesAndKeepsEveryLineItCannotRead)
{
    // Each line is LIB1 followed by NAME=value fields. Inside a value, \p stands for | and \n for
    // a newline, as the expected key and title below show.
    const juce::StringArray lines {
        "LIB1|KEY=A:/b.mp3\\pC:|TITLE=beta|DATA=/b.mp3\\p0\\px\\pDURATION=125.9\\pCOLOR=ff00aa00",
        "  LIB1|DATA=/a.mp3\\p0|KEY=A:/a.mp3\\pC:|TITLE=Alpha\\nLine  ",   // any order; escaped fields
        "LIB1|KEY=A:/n.mp3\\pC:|DATA=/n.mp3",                                // no title
        "LIB1|KEY=A:/e.mp3|C:|TITLE=Empty data|DATA=",
        "LIB2|KEY=A:/future.mp3|DATA=x",
        "",
        "   ",
        "LIB1|KEY=A:/t.mp3\\pC:|TITLE=first|TITLE=Second|DATA=/t.mp3\\pDURATION=abc\\pCOLOR=zz",
    };
    const auto content = parseSongLibraryLines (lines);

    // Entries come back sorted by title whatever their order in the file. The line without a title
    // gets Library Song, a repeated TITLE keeps its last value, spaces around a line are trimmed
    // and blank lines are dropped.
    EXPECT_EQ (titles (content.entries), juce::StringArray ({ "Alpha\nLine", "beta", "Library Song", "Second" }));
    const auto& alpha = content.entries.getReference (0);
    EXPECT_EQ (alpha.key, "A:/a.mp3|C:");
    EXPECT_EQ (alpha.data, "/a.mp3|0");
    const auto& beta = content.entries.getReference (1);
    EXPECT_DOUBLE_EQ (beta.durationSeconds, 125.9);
    EXPECT_EQ (beta.colour, 0xff00aa00u);
    EXPECT_EQ (formatLibraryDuration (beta.durationSeconds), "2:05");
    // DURATION and COLOR values that cannot be parsed give 0 instead of rejecting the line.
    EXPECT_EQ (content.entries.getReference (3).durationSeconds, 0.0);
    EXPECT_EQ (content.entries.getReference (3).colour, 0u);

    // Lines this version cannot use are kept, so the next write gives them back.
    EXPECT_EQ (content.unreadLines, std::vector<std::string> ({ "LIB1|KEY=A:/e.mp3|C:|TITLE=Empty data|DATA=",
                                                                "LIB2|KEY=A:/future.mp3|DATA=x" }));
    // Writing the entries and unread lines, then parsing the result again, gives the same content,
    // so nothing is lost in a round trip.
    const auto bytes = buildSongLibraryFileBytes (content.entries, content.unreadLines);
    // The bytes are decoded and split into lines the same way the library reads its file.
    const auto again = parseSongLibraryLines (splitTextLines (decodeTextBytes (bytes.data(), bytes.size())));
    EXPECT_EQ (again.entries, content.entries);
    EXPECT_EQ (again.unreadLines, content.unreadLines);
}

// A file with the bytes given, read back as the library reads it.
namespace
{
// Writes the bytes to a scratch file and parses it together with its raw bytes, which lets
// unchanged lines be written back byte for byte. An unreadable file gives empty content.
SongLibraryFileContent readLibraryBytes (const ScopedTestFolder& folder, const std::string& bytes)
{
    const auto f = folder.get().getChildFile ("bytes.txt");
    f.replaceWithData (bytes.data(), bytes.size());
    const auto lines = readTextFileLinesAndBytesIfReadable (f);
    return lines.has_value() ? parseSongLibraryLines (lines->lines, &lines->bytes) : SongLibraryFileContent();
}

// One written line for an entry whose data is the key without its two-character prefix, followed
// by |0|0. It is built with buildSongLibraryText, so expected lines match the writer exactly.
std::string entryLine (const juce::String& key, const juce::String& title)
{
    return buildSongLibraryText ({ [&]
    {
        SongLibraryEntry e;
        e.key = key;
        e.title = title;
        e.setData (key.substring (2) + "|0|0");
        return e;
    }() }).toStdString();
}
} // namespace

// Lines are read and written back one by one: a line the library cannot use comes back byte
// for byte, a line with a stray byte spoils no other, and entries it did not change keep their
// bytes.
TEST (SongLibraryFile, EveryLineItDidNotChangeIsWrittenBackByteForByte)
{
    ScopedTestFolder folder;
    const auto accented = entryLine ("A:/m/Caf\xc3\xa9 \xe2\x82\xac.mp3|C:", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x82\xac"));
    const auto plain = entryLine ("A:/m/b.mp3|C:", "b");
    // sizeof counts the terminating NUL, so one byte is dropped; the inner NUL and the trailing
    // spaces stay in the line.
    const char nulLine[] = "LIB9|from a later version\0with a NUL  ";
    const std::string withNul (nulLine, sizeof (nulLine) - 1);
    const std::string latin1 ("  LIB1|KEY=A:/m/\xe9\xff.mp3|TITLE=x|DATA=  ");   // no usable entry, not UTF-8
    // The title bytes are not valid UTF-8, yet the entry is still read. In the expected output it
    // comes back as a fresh line built from the entry, not byte for byte.
    const std::string invalidTitle ("LIB1|KEY=A:/m/c.mp3\\pC:|TITLE=\xe9t\xe9|DATA=/m/c.mp3\\pC:\\p0\\p0");

    struct Case
    {
        const char* what;
        std::string file;
        std::vector<std::string> expected;   // the lines written back, in order
        int entries;
    };
    // Each case gives the file bytes, the lines expected back in order and the number of entries.
    // In the first case the unread lines follow the entries. In the last case both leading
    // byte-order marks are dropped.
    const std::vector<Case> cases {
        { "unread lines kept whole", accented + "\r\n" + withNul + "\r\n" + latin1,
          { accented, withNul, latin1 }, 1 },
        { "a stray byte in one entry", invalidTitle + "\r\n" + accented + "\r\n" + plain,
          { plain, accented, entryLine ("A:/m/c.mp3|C:", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9")) }, 3 },
        { "two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbf" + plain + "\n" + accented,
          { plain, accented }, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto content = readLibraryBytes (folder, c.file);
        EXPECT_EQ (content.entries.size(), c.entries);
        const auto written = buildSongLibraryFileBytes (content.entries, content.unreadLines);
        // Splits the written bytes on CRLF, which the writer puts between lines; the last piece
        // runs to the end of the text.
        std::vector<std::string> lines;
        for (size_t start = 0;;)
        {
            const auto end = written.find ("\r\n", start);
            lines.push_back (written.substr (start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        EXPECT_EQ (lines, c.expected);
    }
}

TEST (SongLibraryFile, WritesOneLinePerEntryWithEscapedFields)
{
    // Entries without a key or without data are left out of the written text. A | in a title or
    // data is written as \p, and a newline in the key as \n.
    SongLibraryEntries entries { entry ("M:/s/a.wav\n/s/b.wav\n", "Pipe | Title", "MULTI|x"), entry ("", "No key", "d"),
                                 entry ("A:/x|C:", "No data", "") };
    EXPECT_EQ (buildSongLibraryText (entries), "LIB1|KEY=M:/s/a.wav\\n/s/b.wav\\n|TITLE=Pipe \\p Title|DATA=MULTI\\px");
}

TEST (SongLibraryFile, OrderIgnoresCaseAndSearchLooksOnlyAtTitles)
{
    // The first entry's key and data contain rock but its title does not, which shows that search
    // ignores them.
    SongLibraryEntries entries { entry ("A:rock|C:", "zebra", "rock"), entry ("k2", "ROCKY Road", "d"),
                                 entry ("k3", "apple", "d"), entry ("k4", "Banana", "d") };
    // The sort ignores case: apple comes before Banana.
    sortIntoLibraryOrder (entries);
    EXPECT_EQ (titles (entries), juce::StringArray ({ "apple", "Banana", "ROCKY Road", "zebra" }));

    struct Case { const char* search; juce::Array<int> rows; };
    // Search trims spaces, ignores case and matches anywhere in a title, and a blank search keeps
    // every row. Results are row indexes into the sorted list: " an " finds only Banana at row 1,
    // and k2, which is only a key, finds nothing.
    for (const auto& c : { Case { "rock", { 2 } }, Case { "   ", { 0, 1, 2, 3 } }, Case { "", { 0, 1, 2, 3 } },
                           Case { " an ", { 1 } }, Case { "k2", {} } })
        EXPECT_EQ (filterSongLibrary (entries, c.search), c.rows) << c.search;
}

//==============================================================================
namespace
{
class SongLibraryOwner : public ::testing::Test
{
protected:
    // Removes queued jobs and interrupts a running one, waiting up to 10 s, so no pool work is
    // left when the test ends.
    void TearDown() override { pool.removeAllJobs (true, 10000); }

    PlaylistItem song (const juce::String& name)
    {
        auto item = makeMediaFileItem (folder.makeFile (name));
        return item;
    }

    // Polls isLoaded while messages are dispatched, failing the test if the load never completes.
    void waitForLoad() { ASSERT_TRUE (pumpMessagesUntil ([this] { return library.isLoaded(); })); }

    // Every queued job has run and reported back.
    void settle()
    {
        // The pool has one thread, so this job runs only after every job queued before it. The
        // short dispatch afterwards delivers what those jobs posted back to the message thread.
        juce::WaitableEvent done;
        pool.addJob ([&done] { done.signal(); });
        ASSERT_TRUE (done.wait (10000));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::StringArray fileLines() { return readTextFileLines (libraryFile); }

    ScopedTestFolder folder;
    // The library file sits in a subfolder that is created up front, so writes find their
    // directory.
    juce::File libraryFile = [this]
    {
        auto f = folder.get().getChildFile ("Dazod/SongLibraryV1.txt");
        f.getParentDirectory().createDirectory();
        return f;
    }();
    // A single worker keeps the jobs in order, which settle relies on.
    JobPool pool { 1 };
    SongLibrary library { pool, libraryFile };
    juce::Array<PlaylistItem> songs;
};
} // namespace

TEST_F (SongLibraryOwner, OnlyImportsAddSongsAndEditsRewriteTheirEntries)
{
    songs.add (song ("First.mp3"));
    songs.add (song ("Second.mp3"));
    library.updateSongLibraryEntry (songs, 0, 2, false);   // an edit: nothing is created
    waitForLoad();
    settle();
    EXPECT_TRUE (library.loadSongLibraryFile().isEmpty());
    // An edit to songs the library does not hold writes nothing, not even an empty file.
    EXPECT_FALSE (libraryFile.exists());

    library.updateSongLibraryEntry (songs, 0, 2, true);   // an import
    settle();
    ASSERT_EQ (library.loadSongLibraryFile().size(), 2);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (libraryFile.loadFileAsData (bytes));
    const auto written = decodeTextBytes (bytes.getData(), bytes.getSize());
    // The file holds the library's text with CRLF line ends.
    EXPECT_EQ (written, buildSongLibraryText (library.loadSongLibraryFile()).replace ("\n", "\r\n"));

    // The second song is edited: its entry follows, the file is written again.
    songs.getReference (1).keyShift = 3;
    songs.getReference (1).colour = 0xff112233;
    library.updateSongLibraryEntry (songs, 1, 1, false);
    settle();
    const auto& e = library.loadSongLibraryFile().getReference (1);
    // The entry's data is the song's playlist line, so later edits to the song show up in it.
    EXPECT_EQ (e.data, buildPlaylistLine (songs[1]));
    EXPECT_EQ (e.colour, 0xff112233u);
    EXPECT_EQ (parseSongLibraryLines (fileLines()).entries, library.loadSongLibraryFile());

    // The same song twice in the set shares one entry; the later edit wins.
    songs.add (songs[0]);
    songs.getReference (2).keyShift = -2;
    library.updateSongLibraryEntry (songs, 2, 1, true);
    settle();
    ASSERT_EQ (library.loadSongLibraryFile().size(), 2);
    EXPECT_EQ (library.loadSongLibraryFile().getReference (0).data, buildPlaylistLine (songs[2]));

    // Out-of-range requests do nothing.
    for (auto [first, count] : { std::pair { -1, 1 }, { 3, 1 }, { 0, 0 } })
        library.updateSongLibraryEntry (songs, first, count, true);
    EXPECT_EQ (library.loadSongLibraryFile().size(), 2);
}

// The file is read on the pool; what was asked for before it came back is applied to it,
// with the songs as they were when asked (rows may have moved since).
TEST_F (SongLibraryOwner, ChangesAskedBeforeTheLoadCameBackApplyToTheLoadedLibrary)
{
    auto kept = song ("Kept.mp3");
    SongLibraryEntries stored { entry (songLibraryKey (kept), "Kept", buildPlaylistLine (kept)) };
    // The stored file has one entry plus a line in a later format, which must still be there after
    // the loaded library is written.
    ASSERT_TRUE (replaceTextFileAtomically (libraryFile, buildSongLibraryText (stored) + "\nLIB9|from a later version").wasOk());

    songs.add (song ("New.mp3"));
    songs.add (kept);
    songs.getReference (1).gainDb = -4.0f;
    // Captured now, including the gain change; the stored entry must end up with exactly this
    // line.
    const auto keptLine = buildPlaylistLine (songs[1]);
    ASSERT_NE (keptLine, buildPlaylistLine (kept));
    // Sent while the load is still running. The request must keep the song values as they are now,
    // because the set is reordered and emptied next.
    library.updateSongLibraryEntry (songs, 0, 2, true);
    songs.swap (0, 1);   // the set changes before the load is back
    songs.clear();
    EXPECT_FALSE (library.isLoaded());

    waitForLoad();
    settle();
    const auto& entries = library.loadSongLibraryFile();
    // New is added and Kept's entry is updated, not duplicated.
    ASSERT_EQ (titles (entries), juce::StringArray ({ "Kept", "New" }));
    EXPECT_EQ (entries.getReference (0).data, keptLine);
    // Two entries plus the later-format line that was kept.
    EXPECT_EQ (fileLines().size(), 3);
    EXPECT_EQ (fileLines()[2], "LIB9|from a later version");
}

TEST_F (SongLibraryOwner, AnUnreadableLineSurvivesEveryWrite)
{
    // The first line has empty data and the second is not a library line, so both end up as unread
    // lines.
    ASSERT_TRUE (replaceTextFileAtomically (libraryFile, "LIB1|KEY=A:/x.mp3|C:|TITLE=Lost data|DATA=\nnot a library line").wasOk());
    songs.add (song ("A.mp3"));
    library.updateSongLibraryEntry (songs, 0, 1, true);
    waitForLoad();
    settle();

    const auto lines = fileLines();
    // The new entry comes first, and the unread lines follow it in their original order.
    ASSERT_EQ (lines.size(), 3);
    EXPECT_TRUE (lines[0].startsWith ("LIB1|KEY=A:"));
    EXPECT_EQ (lines[1], "LIB1|KEY=A:/x.mp3|C:|TITLE=Lost data|DATA=");
    EXPECT_EQ (lines[2], "not a library line");

    // Removing the only entry still rewrites the file, now holding the unread lines alone.
    library.removeFromLibrary (library.loadSongLibraryFile().getReference (0).key);
    settle();
    EXPECT_EQ (fileLines(), juce::StringArray ({ "LIB1|KEY=A:/x.mp3|C:|TITLE=Lost data|DATA=", "not a library line" }));
}

TEST_F (SongLibraryOwner, RemovingTakesEveryEntryOfTheKeyAndAFailedWriteKeepsThem)
{
    const auto a = song ("A.mp3");
    // Two entries share one key under different titles, so one removal must take both.
    SongLibraryEntries stored { entry (songLibraryKey (a), "One title", buildPlaylistLine (a)),
                                entry (songLibraryKey (a), "Other title", buildPlaylistLine (a)),
                                entry ("A:/b.mp3|C:", "B", "/b.mp3") };
    ASSERT_TRUE (replaceTextFileAtomically (libraryFile, buildSongLibraryText (stored)).wasOk());
    // This call starts the load; waitForLoad then waits for it to finish.
    library.loadSongLibraryFile();
    waitForLoad();
    ASSERT_EQ (library.loadSongLibraryFile().size(), 3);

    int changes = 0;
    library.onChanged = [&changes] { ++changes; };
    // The removal is applied in memory at once, before the pool writes the file.
    library.removeFromLibrary (songLibraryKey (a));
    EXPECT_EQ (titles (library.loadSongLibraryFile()), juce::StringArray ({ "B" }));
    settle();
    EXPECT_EQ (titles (parseSongLibraryLines (fileLines()).entries), juce::StringArray ({ "B" }));

    // The file cannot be replaced: the library shows the entry again.
    libraryFile.deleteFile();
    // With a directory at the file's path, replacing the file fails.
    ASSERT_TRUE (libraryFile.createDirectory());   // a folder where the file should be
    changes = 0;
    library.removeFromLibrary ("A:/b.mp3|C:");
    EXPECT_TRUE (library.loadSongLibraryFile().isEmpty());
    settle();
    // After the failed write, the removed entry is put back in memory.
    EXPECT_EQ (titles (library.loadSongLibraryFile()), juce::StringArray ({ "B" }));
    // onChanged fires twice: once for the removal and once when the entry is restored.
    EXPECT_EQ (changes, 2);
}

TEST_F (SongLibraryOwner, TheShutDownFlushWritesWhatThePoolDidNotReach)
{
    library.loadSongLibraryFile();
    waitForLoad();

    // The pool is held up so the write is still queued at shut-down.
    juce::WaitableEvent release;
    // This job blocks the only worker, so the write queued after it cannot run until release is
    // signalled.
    pool.addJob ([&release] { release.wait (10000); });
    songs.add (song ("A.mp3"));
    library.updateSongLibraryEntry (songs, 0, 1, true);
    // Writes the current entries straight away, without waiting for the blocked pool.
    library.flushOnShutdown();
    EXPECT_EQ (parseSongLibraryLines (fileLines()).entries, library.loadSongLibraryFile());
    release.signal();
    settle();
    // When the delayed pool write finally runs, it leaves the same content on disk.
    EXPECT_EQ (parseSongLibraryLines (fileLines()).entries, library.loadSongLibraryFile());
}

// The window keeps the selected song, not the selected row, when an update re-sorts the list;
// its buttons act on that song.
TEST_F (SongLibraryOwner, TheWindowKeepsTheSelectedSongWhenTheListIsResorted)
{
    for (auto* name : { "Alpha.mp3", "Bravo.mp3", "Charlie.mp3" })
        songs.add (song (name));
    library.updateSongLibraryEntry (songs, 0, 3, true);
    waitForLoad();

    juce::StringArray added;
    SongLibraryContent::Actions actions;
    actions.addToSet = [&added] (const SongLibraryEntry& e) { added.add (e.title); };
    SongLibraryContent content (library, actions);
    // Refreshing on each change is what re-sorts the list in this test.
    library.onChanged = [&content] { content.refreshList(); };
    ASSERT_EQ (content.getVisibleRows().size(), 3);
    content.listBox.selectRow (2);
    ASSERT_EQ (content.getSelectedEntry()->title, "Charlie");

    // Alpha's title becomes Zulu, so the sorted list is Bravo, Charlie, Zulu, and Charlie moves
    // from row 2 to row 1.
    songs.getReference (0).displayName = "Zulu";   // Alpha moves to the end
    library.updateSongLibraryEntry (songs, 0, 1, false);
    ASSERT_NE (content.getSelectedEntry(), nullptr);
    EXPECT_EQ (content.getSelectedEntry()->title, "Charlie");
    EXPECT_EQ (content.listBox.getSelectedRow(), 1);

    content.addToSetButton.triggerClick();
    // Remove acts on the same selected song, Charlie, after it has been added to the set.
    content.removeButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (added, juce::StringArray ("Charlie"));
    EXPECT_EQ (titles (content.getShownEntries()), juce::StringArray ({ "Bravo", "Zulu" }));
    // Lets the removal's write finish before the fixture is torn down.
    settle();
}

// Typing in a song's notes updates its entry at every key. The file is not rewritten at every
// key but once the keys pause, and it ends up with the same text an immediate write gives; a
// write still waiting is done at shut-down.
TEST_F (SongLibraryOwner, EditsInABurstAreWrittenOnceTheyPauseWithTheSameTextOnDisk)
{
    songs.add (song ("A.mp3"));
    songs.add (song ("B.mp3"));
    library.updateSongLibraryEntry (songs, 0, 2, true);
    waitForLoad();
    settle();
    const auto before = fileLines();
    ASSERT_EQ (before.size(), 2);

    // A manual clock starting at 5000 ms. With setWriteDelay, a write waits until 650 ms on this
    // clock have passed without a change.
    auto clock = std::make_shared<ManualClock> (5000);
    library.setWriteDelay (clock, 650);

    // The same edits on a library that writes at once, for the text it leaves on disk.
    const auto otherFile = libraryFile.getSiblingFile ("Immediate.txt");
    ASSERT_TRUE (libraryFile.copyFileTo (otherFile));
    // A second library on a copy of the file, with no write delay, sharing the same pool.
    SongLibrary immediate { pool, otherFile };
    immediate.loadSongLibraryFile();
    ASSERT_TRUE (pumpMessagesUntil ([&immediate] { return immediate.isLoaded(); }));

    const juce::String typed = "Verse one, line two";
    // One update per typed character, with the clock moved 120 ms each time, so no tick ever sees
    // a 650 ms pause.
    for (int i = 1; i <= typed.length(); ++i)
    {
        songs.getReference (1).notes = typed.substring (0, i);
        library.updateSongLibraryEntry (songs, 1, 1, false);
        immediate.updateSongLibraryEntry (songs, 1, 1, false);
        clock->advance (120);
        library.tick (clock->now());
        settle();
        // Keys 120 ms apart: nothing is written yet.
        EXPECT_EQ (fileLines(), before) << "key " << i;
    }
    EXPECT_TRUE (library.isWriteWaiting());

    // 650 ms after the last key, the next tick sends the waiting write.
    clock->advance (650);
    library.tick (clock->now());
    settle();
    EXPECT_FALSE (library.isWriteWaiting());
    // The delayed file matches the one written after every key.
    EXPECT_EQ (fileLines(), readTextFileLines (otherFile));
    EXPECT_TRUE (fileLines().joinIntoString ("\n").contains ("Verse one, line two"));

    // A write still waiting at shut-down reaches the file.
    songs.getReference (0).gainDb = -6.0f;
    library.updateSongLibraryEntry (songs, 0, 1, false);
    // Updating both rows on the immediate library gives the same result, because row 1 is
    // unchanged.
    immediate.updateSongLibraryEntry (songs, 0, 2, false);
    ASSERT_TRUE (library.isWriteWaiting());
    settle();
    // Writes the change that is still waiting on the delay, so nothing is lost at shut-down.
    library.flushOnShutdown();
    EXPECT_FALSE (library.isWriteWaiting());
    EXPECT_EQ (parseSongLibraryLines (fileLines()).entries, library.loadSongLibraryFile());
    EXPECT_EQ (fileLines(), readTextFileLines (otherFile));
}

// A library file that is there but cannot be read (left owned by another user, a folder or a
// FIFO in its place) is never written over: the library works on in memory and says so once.
TEST (SongLibraryUnreadable, AFileThatCannotBeReadIsNeverReplaced)
{
    struct Case
    {
        const char* what;
        // Builds whatever stands at the library path before the library is created.
        std::function<void (const juce::File&)> make;
        // When set, the library gets a reader that always returns an empty optional, so a regular
        // file with content reads as unreadable.
        bool readerRefuses;
    };
    const std::vector<Case> cases {
        { "no permission to read it", [] (const juce::File& f) { f.replaceWithText ("LIB1|KEY=A:/m/old.mp3|C:|TITLE=Old|DATA=/m/old.mp3"); }, true },
        { "a folder in its place", [] (const juce::File& f) { f.createDirectory(); f.getChildFile ("inside").replaceWithText ("x"); }, false },
        { "a FIFO in its place", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedTestFolder folder;
        const auto libraryFile = folder.get().getChildFile ("SongLibraryV1.txt");
        c.make (libraryFile);
        // lstat records the inode and file type, so the test can tell whether the path was
        // replaced and not only rewritten.
        struct stat before {};
        ASSERT_EQ (::lstat (libraryFile.getFullPathName().toRawUTF8(), &before), 0);
        // Contents are compared only when a regular file is there.
        const auto bytesBefore = isRegularFile (libraryFile) ? libraryFile.loadFileAsString() : juce::String();

        JobPool pool { 1 };
        SongLibrary::FileReader reader = readTextFileLinesAndBytesIfReadable;
        if (c.readerRefuses)
            reader = [] (const juce::File&) { return std::optional<TextFileLines>(); };
        juce::StringArray said;
        {
            // The library is scoped so that its destruction, and anything it writes then, happens
            // before the checks below.
            SongLibrary library { pool, libraryFile, reader };
            library.onProblem = [&said] (const juce::String& title, const juce::String& message) { said.add (title + ": " + message); };

            juce::Array<PlaylistItem> songs;
            songs.add (makeMediaFileItem (folder.makeFile ("A.mp3")));
            songs.add (makeMediaFileItem (folder.makeFile ("B.mp3")));
            // One import before the load completes and one after, then a removal, so writes are
            // tried both when the load result arrives and afterwards.
            library.updateSongLibraryEntry (songs, 0, 1, true);
            ASSERT_TRUE (pumpMessagesUntil ([&library] { return library.isLoaded(); }));
            library.updateSongLibraryEntry (songs, 1, 1, true);
            library.removeFromLibrary (songLibraryKey (songs[1]));
            EXPECT_TRUE (pumpMessagesUntil ([&] { return library.loadSongLibraryFile().size() == 2; }))
                << "the removal that could not be written is put back";
            library.flushOnShutdown();
            // Waits for the remaining jobs without interrupting them, then dispatches what they
            // posted back.
            pool.removeAllJobs (false, 10000);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            EXPECT_TRUE (library.isFileUnreadable());
        }

        // Exactly one problem report, however many writes were refused.
        ASSERT_EQ (said.size(), 1) << said.joinIntoString ("\n");
        EXPECT_EQ (said[0], "Song Library Not Read: Dazod could not read the song library file:\n\n" + libraryFile.getFullPathName()
                                + "\n\nThe file is left as it is. Songs added or changed in the library now are kept only until "
                                  "Dazod closes; check the file's owner and permissions, then restart Dazod.");
        struct stat after {};
        ASSERT_EQ (::lstat (libraryFile.getFullPathName().toRawUTF8(), &after), 0);
        // The same inode and file type show the path was never replaced.
        EXPECT_EQ (after.st_ino, before.st_ino);
        EXPECT_EQ ((after.st_mode & S_IFMT), (before.st_mode & S_IFMT));
        if (isRegularFile (libraryFile))
            EXPECT_EQ (libraryFile.loadFileAsString(), bytesBefore);
        // No file matching *_temp* is left in the folder.
        EXPECT_TRUE (folder.get().findChildFiles (juce::File::findFiles, false, "*_temp*").isEmpty());
    }
}
