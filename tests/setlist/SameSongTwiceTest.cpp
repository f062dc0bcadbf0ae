#include <gtest/gtest.h>

#include "show/SongAnalysis.h"
#include "setlist/MediaImport.h"
#include "setlist/SetlistTestFiles.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"
#include "support/PlaybackHarness.h"
#include "support/SetlistScreenTest.h"

#undef KeyPress   // an X11 macro

// The same media twice in a set (an encore, a reprise): an open colour menu, a drag, an analysis
// result and a removal each reach the copy they were meant for, after rows above it went or came.
// The two copies differ only in their titles, which the media signature does not take in.

namespace
{
class SameSongTwice : public SetlistScreenTest
{
protected:
    // Songs by letter; every "X" is one more copy of the same media, titled X1, X2, ...
    void addSongs (const juce::String& names)
    {
        int copies = 0;
        for (const auto& item : main.getPlaylist())
            copies += item.displayName.startsWithChar ('X') ? 1 : 0;

        for (auto c : names)
        {
            const auto name = juce::String::charToString (c);
            if (c == 'X' && ! repeated.existsAsFile())
                repeated = harness.makeWav ("Encore", 2.0);
            const auto row = harness.addSong (c == 'X' ? repeated : harness.makeWav (name, 2.0));
            const auto shown = c == 'X' ? "X" + juce::String (++copies) : name;
            harness.giveSong (row, [&shown] (PlaylistItem& s) { s.displayName = shown; });
        }
        main.getPlaylistBox().updateContent();
    }

    juce::String order()
    {
        juce::StringArray names;
        for (const auto& item : main.getPlaylist())
            names.add (item.displayName);
        return names.joinIntoString (" ");
    }

    int rowOf (const juce::String& name)
    {
        for (int row = 0; row < main.getPlaylist().size(); ++row)
            if (main.getPlaylist()[row].displayName == name)
                return row;
        return -1;
    }

    // Picks the n-th item of the open menu with the keyboard.
    void choose (int item)
    {
        auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (menu, nullptr);
        for (int i = 0; i < item; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }


    juce::File repeated;
};

constexpr juce::uint32 red = 0xffef4444u;
} // namespace

TEST_F (SameSongTwice, TheColourMenuOfTheSecondCopyColoursThatCopyAfterRowsAboveWentOrCame)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the menu needs an X display";

    struct Case { const char* what; std::function<void()> change; const char* order; };
    const Case cases[] = {
        { "a row above removed", [this] { main.getPlaylistBox().selectRow (0); main.removeSelectedPlaylistItem(); }, "X1 B X2 C" },
        { "a row moved from below to the top", [this] { main.movePlaylistItem (4, 0); }, "C A X1 B X2" },
    };

    for (const auto& c : cases)
    {
        main.clearPlaylist();
        addSongs ("AXBXC");
        main.getPlaylistBox().selectRow (3);   // X2
        ASSERT_EQ (main.getPlaylist()[3].displayName, "X2");

        main.getBottomPanel().track.songColourButton.onClick();
        c.change();
        ASSERT_EQ (order(), c.order) << c.what;
        choose (5);   // None, Blue, Green, Amber, Red

        EXPECT_EQ (main.getPlaylist()[rowOf ("X2")].colour, red) << c.what;
        EXPECT_EQ (main.getPlaylist()[rowOf ("X1")].colour, 0u) << c.what << ": the other copy keeps none";
    }

    // The second copy removed while its menu is open: nobody takes the colour, not the first copy.
    main.clearPlaylist();
    addSongs ("AXBX");
    main.getPlaylistBox().selectRow (3);
    main.getBottomPanel().track.songColourButton.onClick();
    main.getPlaylistBox().selectRow (3);
    main.removeSelectedPlaylistItem();
    ASSERT_EQ (order(), "A X1 B");
    choose (5);
    for (const auto& item : main.getPlaylist())
        EXPECT_EQ (item.colour, 0u) << item.displayName;
}

TEST_F (SameSongTwice, ADragMovesTheCopyItPickedUpWhenASongEndRemovedARowAbove)
{
    addSongs ("AXBXC");
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::remove);   // a played song leaves the set
    harness.play (0);

    auto& c = rowComponent (3);
    const float rowHeight = (float) main.getPlaylistBox().getRowHeight();
    c.mouseDown (mouseEvent (c, { 20.0f, rowHeight * 0.5f }, false));   // picks up X2
    main.stopPlayback();                                                 // A is played and leaves
    ASSERT_EQ (order(), "X1 B X2 C");
    c.mouseDrag (mouseEvent (c, { 20.0f, rowHeight * -1.5f }, true));   // over the row now holding B
    c.mouseUp (mouseEvent (c, { 20.0f, rowHeight * -1.5f }, true));
    EXPECT_EQ (order(), "X1 X2 B C");
}

TEST_F (SameSongTwice, RemoveTrackTakesOutTheSelectedCopyAfterTheStopRemovedARowAbove)
{
    addSongs ("AXBX");
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::remove);
    harness.play (0);
    main.getPlaylistBox().selectRow (3);   // X2
    main.getSetlistPanel().removeTrackButton.onClick();
    EXPECT_FALSE (main.getServices().showPlayer.isPlaying());
    EXPECT_EQ (order(), "X1 B");
    EXPECT_EQ (main.getMiddlePanel().selectedSongLabel.getText(), "B");
}

// The analysis on its own: the results of both loudness commands reach the copy they measured.
TEST (SameSongTwiceAnalysis, ResultsReachTheCopyTheyMeasuredAfterARowWentInAbove)
{
    ScopedTestFolder folder;
    SetlistModel setlist;
    auto& songs = setlist.getItems();
    const auto encore = folder.makeFile ("Encore.wav");
    for (const auto* name : { "A", "X1", "B", "X2" })
    {
        auto song = makeMediaFileItem (juce::String (name).startsWith ("X") ? encore : folder.makeFile (juce::String (name) + ".wav"));
        song.displayName = name;
        setlist.addSong (song);
    }
    auto measured = [&] (const char* name)
    {
        for (const auto& song : songs)
            if (song.displayName == name)
                return song.loudnessMeasured;
        ADD_FAILURE() << name << " is gone";
        return false;
    };

    SongAnalysis analysis (setlist);
    analysis.setMeasureFunction ([] (const LoudnessJobItem&, double& lufs) { lufs = -20.0; return true; });

    // Analyse Track on the second copy; a new song goes on top before the result arrives.
    setlist.selectRow (3);
    analysis.analyseSelectedTrack (-14.0f);
    setlist.insertSong (0, makeMediaFileItem (folder.makeFile ("C.wav")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return measured ("X2") || measured ("X1"); }, 20000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (measured ("X2"));
    EXPECT_FALSE (measured ("X1")) << "the first copy was not analysed";

    // Analyse Playlist: each copy takes its own result; a row removed above meanwhile.
    setlist.editEverySong (SongField::inMemory, [] (PlaylistItem& song) { song.loudnessMeasured = false; });
    analysis.analysePlaylist (-20.0);
    ASSERT_TRUE (analysis.isPlaylistAnalysisRunning());
    setlist.removeRow (1);   // A
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! analysis.isPlaylistAnalysisRunning(); }, 20000));
    EXPECT_TRUE (measured ("X1"));
    EXPECT_TRUE (measured ("X2"));
    EXPECT_TRUE (measured ("B"));
}
