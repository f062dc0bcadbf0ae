#include <gtest/gtest.h>

#include "setlist/PlaylistFiles.h"
#include "song/PlaylistText.h"
#include "common/TextFiles.h"
#include "setlist/SetlistLoadWait.h"
#include "setlist/SetlistTestFiles.h"
#include "support/SetlistScreenTest.h"
#include "support/SongEdits.h"

// A set loaded from a saved setlist and edited through the main screen's commands: the rows
// land where they should, and the saved setlist, which the edits reach once per burst when
// the files are written, ends up as it would have after each edit on its own.

namespace
{
class SavedSetEdits : public SetlistScreenTest
{
protected:
    // Songs "Song 0" ... with empty media files (a load only needs them to be there).
    juce::File writeSetlist (int songs)
    {
        const auto media = harness.dir.getChildFile ("media");
        media.createDirectory();
        juce::Array<PlaylistItem> items;
        items.ensureStorageAllocated (songs);
        for (int i = 0; i < songs; ++i)
        {
            PlaylistItem item;
            item.path = media.getChildFile ("Song " + juce::String (i) + ".mp3");
            item.path.create();
            item.displayName = "Song " + juce::String (i);
            item.durationSeconds = 120.0 + i % 100;
            items.add (std::move (item));
        }
        auto setlist = harness.dir.getChildFile ("Set " + juce::String (songs) + ".txt");
        EXPECT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText (items)).wasOk());
        main.getServices().setlistFiles.loadPlaylistFile (setlist);
        waitForSetlistLoad (main.getServices().setlistFiles);
        EXPECT_EQ (main.getPlaylist().size(), songs);
        EXPECT_EQ (main.getServices().setlistFiles.getLoadedSetlistFile(), setlist);
        return setlist;
    }

    juce::String name (int row) { return main.getPlaylist()[row].displayName; }

    void removeRow (int row)
    {
        main.getPlaylistBox().selectRow (row);
        main.getSetlistPanel().removeTrackButton.onClick();
    }

    // The quiet period after the edits, then the write; bounded generously for a loaded machine.
    void letTheFilesBeWritten()
    {
        harness.clock->advance (650);
        main.timerCallback();
        auto& files = main.getServices().setlistFiles;
        EXPECT_TRUE (pumpMessagesUntil ([&files] { return ! files.isPlaylistFilesWriteInProgress(); }, 180000));
        EXPECT_FALSE (files.isPlaylistAutosavePending());
        EXPECT_FALSE (files.isSavedSetlistWritePending());
    }
};
} // namespace

namespace
{
void expectSameLines (const juce::StringArray& actual, const juce::StringArray& expected)
{
    EXPECT_EQ (actual.size(), expected.size());
    for (int i = 0; i < juce::jmin (actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
        {
            ADD_FAILURE() << "line " << i << " differs:\n  " << actual[i] << "\n  " << expected[i];
            return;
        }
}
} // namespace

TEST_F (SavedSetEdits, AMoveAnEditAndARemovalIn20000RowsLandAndReachTheSavedSetlist)
{
    constexpr int songs = 20000;
    const auto setlist = writeSetlist (songs);

    main.movePlaylistItem (15000, 2);
    EXPECT_EQ (name (2), "Song 15000");
    EXPECT_EQ (name (3), "Song 2");
    EXPECT_EQ (name (15000), "Song 14999");
    EXPECT_EQ (name (15001), "Song 15001");
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 2);

    main.getServices().setlistModel.editSongAt (12345, SongField::keyTempo, [&] (PlaylistItem& s) { s.keyShift = 2; });
    EXPECT_EQ (name (12345), "Song 12344");

    // The saved setlist keeps a removed song: it holds the set as it was before the removal,
    // after the selection (which gives a selected song its program on the first output route).
    main.getPlaylistBox().selectRow (9000);
    const auto beforeRemoval = buildPlaylistText (main.getPlaylist());
    removeRow (9000);
    ASSERT_EQ (main.getPlaylist().size(), songs - 1);
    EXPECT_EQ (name (8999), "Song 8998");
    EXPECT_EQ (name (9000), "Song 9000");
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 9000);

    letTheFilesBeWritten();
    const auto saved = readTextFileLines (setlist);
    ASSERT_EQ (saved.size(), songs);
    EXPECT_TRUE (saved[2].contains ("|DISPLAYNAME=Song 15000|"));
    EXPECT_TRUE (saved[12345].contains ("|KEYSHIFT=2|"));
    // Line by line: a failure of one 20,000-line text would make the test framework's diff huge.
    expectSameLines (saved, juce::StringArray::fromLines (beforeRemoval));
    expectSameLines (juce::StringArray::fromLines (fileText (getPlaylistAutosaveFile())),
                     juce::StringArray::fromLines (buildPlaylistText (main.getPlaylist())));
}

// The edits reach the saved setlist when the files are written; a removal in between still
// finds them made with the removed song in the set.
TEST_F (SavedSetEdits, EditsBeforeARemovalReachTheSavedSetlistAsMadeOneByOne)
{
    struct Case
    {
        const char* name;
        std::function<void (MainComponent&)> edit;
        int removedRow;
        juce::StringArray savedNames;   // the saved setlist afterwards, in order
        int editedSavedLine;            // the line that must hold KEYSHIFT=3, or -1
    };
    const Case cases[] = {
        { "an edit of the song then removed",
          [] (MainComponent& m) { m.getServices().setlistModel.editSongAt (1, SongField::keyTempo, [&] (PlaylistItem& s) { s.keyShift = 3; }); },
          1, { "Song 0", "Song 1", "Song 2", "Song 3" }, 1 },
        { "a move, then a removal",
          [] (MainComponent& m) { m.movePlaylistItem (3, 0); },
          1, { "Song 3", "Song 0", "Song 1", "Song 2" }, -1 },
        { "an edit, a move of the edited song and its removal",
          [] (MainComponent& m)
          {
              m.getServices().setlistModel.editSongAt (2, SongField::keyTempo, [&] (PlaylistItem& s) { s.keyShift = 3; });
              m.movePlaylistItem (2, 0);
          },
          0, { "Song 2", "Song 0", "Song 1", "Song 3" }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto setlist = writeSetlist (4);
        c.edit (main);
        removeRow (c.removedRow);
        ASSERT_EQ (main.getPlaylist().size(), 3);
        letTheFilesBeWritten();

        const auto saved = readTextFileLines (setlist);
        ASSERT_EQ (saved.size(), c.savedNames.size());
        for (int i = 0; i < saved.size(); ++i)
        {
            EXPECT_TRUE (saved[i].contains ("|DISPLAYNAME=" + c.savedNames[i] + "|")) << saved[i];
            EXPECT_EQ (saved[i].contains ("|KEYSHIFT=3|"), i == c.editedSavedLine) << i;
        }
    }
}
