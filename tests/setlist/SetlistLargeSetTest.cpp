#include <gtest/gtest.h>

#include "song/PlaylistText.h"
#include "setlist/SetlistFiles.h"
#include "common/TextFiles.h"
#include "setlist/SetlistTestFiles.h"
#include "support/ManualClock.h"
#include "support/SongEdits.h"

// A set of 20,000 songs: a moved or removed row lands where it should, and the autosave that
// follows (built on the write thread from the set as it is then) holds the set line for line.

namespace
{
constexpr int largeSet = 20000;

class LargeSetlist : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::Array<PlaylistItem> items;
        items.ensureStorageAllocated (largeSet);
        for (int i = 0; i < largeSet; ++i)
        {
            PlaylistItem item;
            item.path = folder.get().getChildFile ("Song " + juce::String (i) + ".mp3");
            item.durationSeconds = 100.0 + i;
            items.add (std::move (item));
        }
        setlist.addSongs (std::move (items));
    }

    juce::String pathAt (int row) const { return songs.getReference (row).path.getFileName(); }

    // Building 20,000 lines takes a while on a loaded machine under a sanitizer: bounded generously.
    void waitForTheWrite()
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 180000;
        while (files.isPlaylistFilesWriteInProgress() && juce::Time::getMillisecondCounter() < giveUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // The autosave after the quiet period; the write reports back through the message queue.
    juce::StringArray autosavedLines()
    {
        clock.advance (650);
        files.tick (clock.now());
        EXPECT_TRUE (files.isPlaylistFilesWriteInProgress());
        waitForTheWrite();
        EXPECT_FALSE (files.isPlaylistFilesWriteInProgress());
        EXPECT_FALSE (files.isPlaylistAutosavePending());
        return readTextFileLines (autosaveFile);
    }

    ScopedTestFolder folder;
    const juce::File autosaveFile = folder.get().getChildFile ("Autosave/AutoSavePlaylist.txt");
    ManualClock clock { 1000 };
    SetlistModel setlist;
    const juce::Array<PlaylistItem>& songs = setlist.getItems();
    SetlistFiles files { setlist, clock, {}, autosaveFile };
};
} // namespace

TEST_F (LargeSetlist, AMovedAndARemovedRowLandRightAndReachTheAutosave)
{
    int cued = 17000;
    setlist.trackRow (cued);

    // Down the set to near its top, then a removal after it.
    ASSERT_TRUE (setlist.moveRow (15000, 2));
    EXPECT_EQ (pathAt (2), "Song 15000.mp3");
    EXPECT_EQ (pathAt (3), "Song 2.mp3");
    EXPECT_EQ (pathAt (15000), "Song 14999.mp3");
    EXPECT_EQ (pathAt (15001), "Song 15001.mp3");
    EXPECT_EQ (cued, 17000);
    files.markPlaylistChanged (false);

    ASSERT_TRUE (setlist.removeRow (9000));
    EXPECT_EQ (pathAt (9000), "Song 9000.mp3");   // was one further down before the removal
    EXPECT_EQ (cued, 16999);
    EXPECT_EQ (pathAt (cued), "Song 17000.mp3");
    files.markPlaylistChanged (false);

    const auto lines = autosavedLines();
    ASSERT_EQ (lines.size(), largeSet - 1);
    EXPECT_EQ (lines.joinIntoString ("\n"), buildPlaylistText (songs));
    EXPECT_TRUE (lines[2].startsWith (songs.getReference (2).path.getFullPathName() + "|"));
    EXPECT_TRUE (lines[9000].startsWith (songs.getReference (9000).path.getFullPathName() + "|"));

    // The last row moved to the top, and an edit of one song: the next autosave has both.
    ASSERT_TRUE (setlist.moveRow (largeSet - 2, 0));
    setlist.editSongAt (12345, SongField::keyTempo, [] (PlaylistItem& s) { s.keyShift = 2; });

    const auto next = autosavedLines();
    ASSERT_EQ (next.size(), largeSet - 1);
    EXPECT_TRUE (next[0].startsWith (folder.get().getChildFile ("Song 19999.mp3").getFullPathName() + "|"));
    EXPECT_TRUE (next[12345].contains ("|KEYSHIFT=2|"));
    EXPECT_EQ (next.joinIntoString ("\n"), buildPlaylistText (songs));
    setlist.stopTrackingRow (cued);
}

// Edits made after a write started reach the next write, not the one already under way.
TEST_F (LargeSetlist, AnEditWhileTheAutosaveIsWrittenGoesIntoTheNextOne)
{
    files.markPlaylistChanged (false);
    clock.advance (650);
    files.tick (clock.now());
    ASSERT_TRUE (files.isPlaylistFilesWriteInProgress());

    ASSERT_TRUE (setlist.moveRow (0, largeSet - 1));
    files.markPlaylistChanged (false);
    EXPECT_TRUE (files.isPlaylistAutosavePending());
    waitForTheWrite();
    ASSERT_FALSE (files.isPlaylistFilesWriteInProgress());
    EXPECT_TRUE (files.isPlaylistAutosavePending());

    const auto lines = autosavedLines();
    ASSERT_EQ (lines.size(), largeSet);
    EXPECT_TRUE (lines[largeSet - 1].startsWith (folder.get().getChildFile ("Song 0.mp3").getFullPathName() + "|"));
    EXPECT_EQ (lines.joinIntoString ("\n"), buildPlaylistText (songs));
}
