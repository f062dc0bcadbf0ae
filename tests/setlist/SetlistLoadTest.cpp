#include <gtest/gtest.h>

#include "song/PlaylistText.h"
#include "setlist/SetlistFiles.h"
#include "common/TextFiles.h"
#include "setlist/SetlistLoadWait.h"
#include "setlist/SetlistTestFiles.h"
#include "support/ManualClock.h"

#include <sys/stat.h>

// Loading a setlist file: read and parsed off the message thread, handed over whole, and
// never landing once something newer took its place.

namespace
{
class SetlistLoad : public ::testing::Test
{
public:   // the cases below reach the fixture through a reference
    void SetUp() override
    {
        files.onSetLoaded = [this] (int) { events.add ("loaded " + files.getCurrentSetCaption()); };
        files.onProblem = [this] (const juce::String& title, const juce::String&) { events.add ("problem " + title); };
    }

    juce::File setlistOf (const juce::String& fileName, const juce::StringArray& songNames)
    {
        juce::Array<PlaylistItem> items;
        for (const auto& songName : songNames)
        {
            PlaylistItem item;
            item.path = folder.makeFile (songName + ".mp3");
            items.add (std::move (item));
        }
        auto file = folder.get().getChildFile (fileName);
        EXPECT_TRUE (replaceTextFileAtomically (file, buildPlaylistText (items)).wasOk());
        return file;
    }

    juce::String names() const
    {
        juce::StringArray all;
        for (const auto& song : setlist.getItems())
            all.add (song.getDisplayName());
        return all.joinIntoString (" ");
    }

    // Every job queued on the pools before now has run, and what it posted has been delivered.
    void drainTheLoads()
    {
        for (auto* pool : { &files.getFileWritePool(), &files.getLoadPool() })
        {
            auto delivered = std::make_shared<std::atomic<bool>> (false);
            pool->addJob ([delivered]
            {
                juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
            });
            EXPECT_TRUE (pumpMessagesUntil ([delivered] { return delivered->load(); }, 120000));
        }
    }

    ScopedTestFolder folder;
    ManualClock clock { 1000 };
    SetlistModel setlist;
    SetlistFiles files { setlist, clock, {}, folder.get().getChildFile ("Autosave.txt") };
    juce::StringArray events;
};
} // namespace

TEST_F (SetlistLoad, ALoadThatSomethingNewerReplacedNeverLands)
{
    struct Case
    {
        const char* name;
        std::function<void (SetlistLoad&)> newer;
        juce::String names, caption;
        juce::StringArray events;
    };
    const Case cases[] = {
        { "a newer load",
          [] (SetlistLoad& t) { t.files.loadPlaylistFile (t.setlistOf ("Second.txt", { "C" })); },
          "C", "Current Set: Second", { "loaded Current Set: Second" } },
        { "lines that replace the set",
          [] (SetlistLoad& t) { t.files.parsePlaylistText ({ buildPlaylistLine ([&] { PlaylistItem i; i.path = t.folder.makeFile ("D.mp3"); return i; }()) },
                                                        "Library", false, {}); },
          "D", "Current Set: Library", { "loaded Current Set: Library" } },
        { "a clear",
          [] (SetlistLoad& t) { t.setlist.clear(); t.files.forgetLoadedSetlist(); },
          "", "Current Set: Unsaved", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setlist.clear();
        files.forgetLoadedSetlist();
        events.clear();

        files.loadPlaylistFile (setlistOf ("First.txt", { "A", "B" }));
        c.newer (*this);
        waitForSetlistLoad (files);
        drainTheLoads();

        EXPECT_EQ (events, c.events);
        EXPECT_EQ (names(), c.names);
        if (juce::String (c.name) != "a clear")
            EXPECT_EQ (files.getCurrentSetCaption(), c.caption);
        EXPECT_NE (files.getLoadedSetlistFile(), folder.get().getChildFile ("First.txt"));
    }
}

TEST_F (SetlistLoad, AFileThatCannotBeReadGivesItsMessageAndLeavesTheSetAsItWas)
{
    const auto good = setlistOf ("Friday.txt", { "A", "B" });
    files.loadPlaylistFile (good);
    waitForSetlistLoad (files);
    ASSERT_EQ (names(), "A B");

    const auto fifo = folder.get().getChildFile ("Pipe.txt");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    events.clear();
    files.loadPlaylistFile (fifo);
    waitForSetlistLoad (files);

    EXPECT_EQ (events, juce::StringArray ("problem Load Failed"));
    EXPECT_EQ (names(), "A B");
    EXPECT_EQ (files.getLoadedSetlistFile(), good);
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Friday");
}

// A load lands after its file was read; a song started in between is not cut off by it, while
// a load asked for during a song replaces the set as it always did.
TEST_F (SetlistLoad, ASongStartedWhileTheFileIsReadKeepsPlaying)
{
    bool running = false;
    int replacements = 0;
    files.isShowRunning = [&running] { return running; };
    files.onReplacingSet = [&replacements, &running] { ++replacements; running = false; };

    files.loadPlaylistFile (setlistOf ("Friday.txt", { "A", "B" }));
    waitForSetlistLoad (files);
    ASSERT_EQ (names(), "A B");

    events.clear();
    files.loadPlaylistFile (setlistOf ("Saturday.txt", { "C" }));
    running = true;   // the performer starts a song before the file has been read
    waitForSetlistLoad (files);
    drainTheLoads();
    EXPECT_EQ (events, juce::StringArray ("problem Load Failed"));
    EXPECT_EQ (names(), "A B");
    EXPECT_EQ (files.getCurrentSetCaption(), "Current Set: Friday");
    EXPECT_EQ (replacements, 1);

    events.clear();
    files.loadPlaylistFile (setlistOf ("Sunday.txt", { "D" }));   // asked for while the song plays
    waitForSetlistLoad (files);
    drainTheLoads();
    EXPECT_EQ (events, juce::StringArray ("loaded Current Set: Sunday"));
    EXPECT_EQ (names(), "D");
    EXPECT_EQ (replacements, 2);
    EXPECT_FALSE (running);
}

// A load runs on a thread of its own: a save asked for while a long file is still being read
// is written at once. A save asked for before a load of the same file lands before the read.
TEST_F (SetlistLoad, ALongLoadNeverHoldsUpASave)
{
    files.loadPlaylistFile (setlistOf ("Friday.txt", { "A", "B" }));
    waitForSetlistLoad (files);

    // The load pool is held as a file that takes long to read would hold it.
    auto release = std::make_shared<juce::WaitableEvent> (true);
    files.getLoadPool().addJob ([release] { release->wait (60000); });
    files.loadPlaylistFile (setlistOf ("Long.txt", { "C" }));

    const auto saved = folder.get().getChildFile ("Saved.txt");
    files.saveSetlistTo (saved);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! files.isSaveInProgress(); }, 120000));
    EXPECT_TRUE (files.isLoadInProgress());
    release->signal();
    waitForSetlistLoad (files);
    EXPECT_EQ (names(), "C");

    juce::StringArray savedNames;
    for (const auto& song : parsePlaylistText (readTextFileLines (saved)))
        savedNames.add (song.getDisplayName());
    EXPECT_EQ (savedNames.joinIntoString (" "), "A B");

    // Saved over a file, then loaded from it at once: the load reads what the save wrote.
    files.saveSetlistTo (setlistOf ("Old.txt", { "X" }));
    files.loadPlaylistFile (folder.get().getChildFile ("Old.txt"));
    waitForSetlistLoad (files);
    drainTheLoads();
    EXPECT_EQ (names(), "C");
}
