#include <gtest/gtest.h>

#include "song/PlaylistText.h"
#include "common/TextFiles.h"
#include "support/PlaybackHarness.h"
#include "support/BareXServer.h"
#include "support/SetlistScreenTest.h"
#include "setlist/SetlistLoadWait.h"
#include "support/ScreenDriving.h"
#include "support/SongEdits.h"

#undef KeyPress   // an X11 macro

// The setlist editing commands driven through the real controls: drags on the row
// components, the Move, Remove Track and Clear Setlist buttons, the clear confirmation and
// the song colour menu, with real playback where a command has to stop it first.

namespace
{

class SetlistEditingCommands : public SetlistScreenTest
{
protected:
    // Songs named by letters, each a short sine WAV with its name as the title.
    void addSongs (const juce::String& names)
    {
        for (auto c : names)
        {
            const auto row = harness.addSong (harness.makeWav (juce::String::charToString (c), 2.0));
            harness.giveSong (row, [&] (PlaylistItem& s) { s.displayName = juce::String::charToString (c); });
        }
        main.getPlaylistBox().updateContent();
    }

    juce::String order()
    {
        juce::String s;
        for (const auto& item : main.getPlaylist())
            s << item.displayName;
        return s;
    }


    // Presses on a row, drags over the given rows (y positions counted in rows from the
    // pressed row's top, so 0.5 is its middle) and releases.
    void drag (int fromRow, std::initializer_list<float> overRows)
    {
        auto& c = rowComponent (fromRow);
        const float rowHeight = (float) main.getPlaylistBox().getRowHeight();
        const juce::Point<float> start (20.0f, rowHeight * 0.5f);
        c.mouseDown (mouseEvent (c, start, false));
        for (auto over : overRows)
            c.mouseDrag (mouseEvent (c, { 20.0f, rowHeight * over }, true));
        c.mouseUp (mouseEvent (c, start, true));
    }

    void advance (juce::uint32 ms)
    {
        harness.clock->advance (ms);
        main.timerCallback();
    }

    void waitForWrites()
    {
        for (int i = 0; i < 1000 && main.getServices().setlistFiles.isPlaylistFilesWriteInProgress(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        ASSERT_FALSE (main.getServices().setlistFiles.isPlaylistFilesWriteInProgress());
    }

    template <typename Predicate>
    static bool pumpUntil (Predicate done)
    {
        for (int i = 0; i < 400 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return done();
    }

};

TEST_F (SetlistEditingCommands, DraggingARowMovesTheSongAndThePlayingIndexFollows)
{
    addSongs ("ABCDEF");
    main.getServices().show.setPlayingIndex (2);

    // The playing song C dragged over D and E onto F.
    drag (2, { 1.5f, 2.5f, 3.5f });
    EXPECT_EQ (order(), "ABDEFC");
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), 5);
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 5);
    EXPECT_EQ (main.getMiddlePanel().selectedSongLabel.getText(), "C");
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());

    // E (row 3) dropped above the playing song onto row 1: the playing index moves down one.
    main.getServices().show.setPlayingIndex (2);
    drag (3, { -0.5f, -1.5f });
    EXPECT_EQ (order(), "AEBDFC");
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), 3);
    EXPECT_EQ (main.getMiddlePanel().selectedSongLabel.getText(), "E");

    // A drag onto the row itself, and one that ends past the last row, which drops the song
    // on the last row it passed.
    drag (1, { 0.7f });
    EXPECT_EQ (order(), "AEBDFC");
    drag (4, { 1.5f, 2.5f, 9.0f });
    EXPECT_EQ (order(), "AEBDCF");
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), 3) << "F moved past it from below: unchanged";
}

TEST_F (SetlistEditingCommands, ADragMovesTheSongItPickedUpWhenASongEndRemovedARowMeanwhile)
{
    addSongs ("ABCDE");
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::remove);
    harness.play (0);

    auto& c = rowComponent (2);
    const float rowHeight = (float) main.getPlaylistBox().getRowHeight();
    c.mouseDown (mouseEvent (c, { 20.0f, rowHeight * 0.5f }, false));   // picks up C
    main.stopPlayback();                                                 // A is played and leaves
    ASSERT_EQ (order(), "BCDE");
    c.mouseDrag (mouseEvent (c, { 20.0f, rowHeight * 1.5f }, true));    // over the last row
    c.mouseUp (mouseEvent (c, { 20.0f, rowHeight * 1.5f }, true));
    EXPECT_EQ (order(), "BDEC");
}

TEST_F (SetlistEditingCommands, MoveUpAndMoveDownKeepThePlayingSongHighlighted)
{
    addSongs ("ABCD");
    harness.play (2);
    ASSERT_TRUE (main.getServices().showPlayer.isPlaying());

    press (main.getTransportBar().moveUpButton);
    EXPECT_EQ (order(), "ACBD");
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), 1);
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 1);
    EXPECT_TRUE (main.getServices().showPlayer.isPlaying()) << "the playing song keeps playing";

    press (main.getTransportBar().moveUpButton);
    press (main.getTransportBar().moveUpButton);   // at the first row: nothing
    EXPECT_EQ (order(), "CABD");
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), 0);

    main.getPlaylistBox().selectRow (3);
    press (main.getTransportBar().moveDownButton);   // at the last row: nothing
    EXPECT_EQ (order(), "CABD");
    main.getPlaylistBox().selectRow (1);
    press (main.getTransportBar().moveDownButton);
    EXPECT_EQ (order(), "CBAD");
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), 0);
    EXPECT_EQ (main.getMiddlePanel().selectedSongLabel.getText(), "A");
}

TEST_F (SetlistEditingCommands, ALoadedSavedSetlistFollowsADragAndKeepsItsOfflineSongs)
{
    addSongs ("ABCD");
    auto items = main.getPlaylist();
    PlaylistItem offline;
    offline.path = juce::File ("/media/unmounted-drive/X.mp3");
    offline.displayName = "X";

    // The saved setlist lists X, whose drive is not mounted: only A, B and C load. D joins
    // the set without being added to the file, so the file and the set have four each.
    const auto setlist = harness.dir.getChildFile ("Friday.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText ({ items[0], offline, items[1], items[2] })).wasOk());
    main.getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (main.getServices().setlistFiles);
    ASSERT_EQ (order(), "ABC");
    main.getServices().setlistModel.addSong (items[3]);
    main.getPlaylistBox().updateContent();

    // Durations land in the songs (and their lines) before the drag, not between it and the check.
    main.getServices().songAnalysis.scanMissingDurations();
    ASSERT_TRUE (pumpUntil ([this]
    {
        for (const auto& song : main.getPlaylist())
            if (! (song.durationSeconds > 0.0))
                return false;
        return ! main.getServices().songAnalysis.isDurationScanRunning();
    }));

    drag (2, { -0.5f, -1.5f });   // C to the top
    ASSERT_EQ (order(), "CABD");
    EXPECT_TRUE (main.getServices().setlistFiles.isSavedSetlistWritePending());
    advance (650);
    waitForWrites();

    const auto lines = readTextFileLines (setlist);
    ASSERT_EQ (lines.size(), 4);
    EXPECT_EQ (lines[0], buildPlaylistLine (main.getPlaylist()[0]));
    EXPECT_EQ (lines[1], buildPlaylistLine (offline)) << "the offline song keeps its line and place";
    EXPECT_EQ (lines[2], buildPlaylistLine (main.getPlaylist()[1]));
    EXPECT_EQ (lines[3], buildPlaylistLine (main.getPlaylist()[2]));

    // With a song removed from the set the file has more lines than the set: a drag leaves it.
    main.getPlaylistBox().selectRow (3);
    press (main.getSetlistPanel().removeTrackButton);
    ASSERT_EQ (order(), "CAB");
    press (main.getTransportBar().moveUpButton);
    EXPECT_FALSE (main.getServices().setlistFiles.isSavedSetlistWritePending());
    advance (650);
    waitForWrites();
    EXPECT_EQ (readTextFileLines (setlist), lines);
}

TEST_F (SetlistEditingCommands, RemoveTrackStopsPlaybackFirstAndRemovesExactlyTheSelectedSong)
{
    addSongs ("ABCD");
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::remove);   // played songs leave the set

    // Nothing selected: nothing happens.
    press (main.getSetlistPanel().removeTrackButton);
    EXPECT_EQ (order(), "ABCD");

    // The playing song selected: playback stops, and that song alone goes.
    harness.play (1);
    ASSERT_TRUE (main.getServices().showPlayer.isPlaying());
    press (main.getSetlistPanel().removeTrackButton);
    EXPECT_FALSE (main.getServices().showPlayer.isPlaying());
    EXPECT_EQ (order(), "ACD");
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 1);
    EXPECT_EQ (main.getMiddlePanel().selectedSongLabel.getText(), "C");

    // Another song selected: the stop removes the playing song, then the selected one goes.
    harness.play (0);
    main.getPlaylistBox().selectRow (2);
    press (main.getSetlistPanel().removeTrackButton);
    EXPECT_FALSE (main.getServices().showPlayer.isPlaying());
    EXPECT_EQ (order(), "C");
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), -1);

    // Greyed played songs: the stopped song stays, greyed, and the selected one goes.
    addSongs ("EF");
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::greyOut);
    harness.play (0);
    main.getPlaylistBox().selectRow (2);
    press (main.getSetlistPanel().removeTrackButton);
    EXPECT_EQ (order(), "CE");
    EXPECT_TRUE (main.getPlaylist()[0].played);
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 1) << "the removed row was past the new end: the last row";
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());
}

TEST_F (SetlistEditingCommands, ThePreShowCheckGivesBackTheSelectedSongAfterMovesAndRemovals)
{
    addSongs ("ABCDE");
    main.getPlaylistBox().selectRow (2);   // C
    main.getServices().show.setPreShowCheck (true);
    ASSERT_TRUE (main.getServices().show.isPreShowCheckActive());

    // A row above C goes, then C moves down: the check still gives back C.
    main.getPlaylistBox().selectRow (0);
    press (main.getSetlistPanel().removeTrackButton);
    ASSERT_EQ (order(), "BCDE");
    main.movePlaylistItem (1, 2);
    ASSERT_EQ (order(), "BDCE");
    main.getPlaylistBox().selectRow (3);
    press (main.getSetlistPanel().removeTrackButton);   // E, below C: C keeps its row
    ASSERT_EQ (order(), "BDC");
    main.getPlaylistBox().selectRow (0);

    main.getServices().show.setPreShowCheck (false);
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 2);
    EXPECT_EQ (main.getMiddlePanel().selectedSongLabel.getText(), "C");

    // With the remembered song itself removed, the song now at its place is given back.
    main.getPlaylistBox().selectRow (1);   // D
    main.getServices().show.setPreShowCheck (true);
    press (main.getSetlistPanel().removeTrackButton);
    ASSERT_EQ (order(), "BC");
    main.getPlaylistBox().selectRow (0);
    main.getServices().show.setPreShowCheck (false);
    EXPECT_EQ (main.getMiddlePanel().selectedSongLabel.getText(), "C");
}

TEST_F (SetlistEditingCommands, TheDropHintShowsOnlyWhileTheSetlistIsEmpty)
{
    juce::Component& hint = main.getSetlistPanel().dropHintLabel;
    bool clicks = true, childClicks = true;
    hint.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks) << "drops and clicks reach the list";
    EXPECT_EQ (hint.getBounds(), main.getPlaylistBox().getBounds().reduced (20));

    advance (1);
    EXPECT_TRUE (hint.isVisible());

    // A song added shows in the list at once; the hint goes at the next tick.
    addSongs ("A");
    advance (1);
    EXPECT_FALSE (hint.isVisible());

    main.getPlaylistBox().selectRow (0);
    press (main.getSetlistPanel().removeTrackButton);
    advance (1);
    EXPECT_TRUE (hint.isVisible());
}

TEST_F (SetlistEditingCommands, RemovingTheLastSongForgetsTheLoadedSetlist)
{
    addSongs ("AB");
    const auto setlist = harness.dir.getChildFile ("Two.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText (main.getPlaylist())).wasOk());
    main.getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (main.getServices().setlistFiles);
    ASSERT_EQ (main.getServices().setlistFiles.getLoadedSetlistFile(), setlist);

    for (int i = 0; i < 2; ++i)
    {
        main.getPlaylistBox().selectRow (0);
        press (main.getSetlistPanel().removeTrackButton);
    }
    EXPECT_TRUE (main.getPlaylist().isEmpty());
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), -1);
    EXPECT_TRUE (main.getMiddlePanel().selectedSongLabel.getText().isEmpty());
    EXPECT_TRUE (main.getBottomPanel().midiLighting.lightingCueField.isEmpty());
    EXPECT_EQ (main.getServices().setlistFiles.getLoadedSetlistFile(), juce::File());
    EXPECT_TRUE (main.getServices().setlistFiles.getLoadedSetlistText().isEmpty());
    EXPECT_EQ (readTextFileLines (setlist).size(), 2) << "the saved setlist keeps its songs";
}

TEST_F (SetlistEditingCommands, ClearSetlistAsksFirstAndCancelChangesNothing)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the confirmation box needs an X display";

    addSongs ("ABC");
    const auto setlist = harness.dir.getChildFile ("Three.txt");
    ASSERT_TRUE (replaceTextFileAtomically (setlist, buildPlaylistText (main.getPlaylist())).wasOk());
    main.getServices().setlistFiles.loadPlaylistFile (setlist);
    waitForSetlistLoad (main.getServices().setlistFiles);
    const auto caption = main.getServices().setlistFiles.getCurrentSetCaption();
    harness.play (1);
    ASSERT_TRUE (main.getServices().showPlayer.isPlaying());

    auto pressBoxButton = [this] (const juce::String& text)
    {
        auto* box = main.getWindows().getClearSetlistQuestion();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), "Clear Playlist");
        const juce::String message ("Are you sure you want to clear the current playlist?\n\nThis will only clear "
                                    "the visible playlist. It will not delete any audio files.");
        bool messageShown = false;
        juce::Button* button = nullptr;
        for (auto* child : box->getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                button = b;
            if (auto* label = dynamic_cast<juce::Label*> (child))
                messageShown = messageShown || label->getText() == "Clear Playlist. " + message;
        }
        EXPECT_TRUE (messageShown);
        ASSERT_NE (button, nullptr) << text;
        button->triggerClick();
        EXPECT_TRUE (pumpUntil ([this] { return main.getWindows().getClearSetlistQuestion() == nullptr; }));
    };

    press (main.getSetlistPanel().clearSetlistButton);
    pressBoxButton ("Cancel");
    EXPECT_EQ (order(), "ABC");
    EXPECT_TRUE (main.getServices().showPlayer.isPlaying());
    EXPECT_EQ (main.getServices().setlistFiles.getLoadedSetlistFile(), setlist);

    press (main.getSetlistPanel().clearSetlistButton);
    pressBoxButton ("Clear");
    EXPECT_TRUE (main.getPlaylist().isEmpty());
    EXPECT_FALSE (main.getServices().showPlayer.isPlaying());
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), -1);
    EXPECT_EQ (main.getServices().setlistFiles.getLoadedSetlistFile(), juce::File());
    EXPECT_EQ (main.getServices().setlistFiles.getCurrentSetCaption(), caption) << "the caption stays";
    EXPECT_EQ (main.getPositionStrip().getPositionText(), "0:00");
    EXPECT_EQ (main.getPositionStrip().getLengthText(), "0:00");
    EXPECT_EQ (main.getServices().showPlayer.getSongLengthSeconds(), 0.0);
    EXPECT_TRUE (main.getMiddlePanel().selectedSongLabel.getText().isEmpty());
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    EXPECT_EQ (readTextFileLines (setlist).size(), 3) << "no file is touched";
}

TEST_F (SetlistEditingCommands, SongColourGoesToTheSongTheMenuWasOpenedForWhereverItMoved)
{
    if (! hasDisplay)
        GTEST_SKIP() << "the menu needs an X display";

    addSongs ("ABCD");
    main.getPlaylistBox().selectRow (2);
    EXPECT_EQ (main.getBottomPanel().track.songColourButton.getButtonText(), "Song Colour: None");

    // Picks the n-th item of the open menu with the keyboard.
    auto choose = [this] (int item)
    {
        auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (menu, nullptr);
        for (int i = 0; i < item; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    // While the menu is open for C, C is moved to the top and B takes its row.
    press (main.getBottomPanel().track.songColourButton);
    main.movePlaylistItem (2, 0);
    ASSERT_EQ (order(), "CABD");
    choose (5);   // None, Blue, Green, Amber, Red
    EXPECT_EQ (main.getPlaylist()[0].colour, 0xffef4444u) << "C is red";
    EXPECT_EQ (main.getPlaylist()[2].colour, 0u) << "B, now in C's old row, is not";
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());

    main.getPlaylistBox().selectRow (0);
    EXPECT_EQ (main.getBottomPanel().track.songColourButton.getButtonText(), "Song Colour: Red");
    EXPECT_EQ (main.getBottomPanel().track.songColourButton.iconColour, juce::Colour (0xffef4444));

    // A song removed while its menu is open gets nothing, and nobody else does.
    main.getPlaylistBox().selectRow (3);
    press (main.getBottomPanel().track.songColourButton);
    main.getPlaylistBox().selectRow (3);
    press (main.getSetlistPanel().removeTrackButton);
    choose (2);
    for (const auto& item : main.getPlaylist())
        EXPECT_EQ (item.colour, item.displayName == "C" ? 0xffef4444u : 0u) << item.displayName;

    // A colour read from a file that is not in the table shows "None" with that colour.
    ::giveSong (main.getServices().setlistModel, 1, [&] (PlaylistItem& s) { s.colour = 0xff123456; });
    main.getPlaylistBox().selectRow (1);
    EXPECT_EQ (main.getBottomPanel().track.songColourButton.getButtonText(), "Song Colour: None");
    EXPECT_EQ (main.getBottomPanel().track.songColourButton.iconColour, juce::Colour (0xff123456));
    EXPECT_TRUE (main.getBottomPanel().track.songColourButton.isEnabled());
    main.getPlaylistBox().deselectAllRows();
    EXPECT_FALSE (main.getBottomPanel().track.songColourButton.isEnabled());
}

TEST_F (SetlistEditingCommands, RowsArePaintedForPlayingPlayedSelectedAndColouredSongs)
{
    addSongs ("ABCD");
    ::giveSong (main.getServices().setlistModel, 3, [&] (PlaylistItem& s) { s.colour = 0xff34d399; });
    ::giveSong (main.getServices().setlistModel, 0, [&] (PlaylistItem& s) { s.played = true; });
    main.getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::greyOut);
    main.getServices().show.setPlayingIndex (1);
    main.getPlaylistBox().selectRow (2);

    auto pixel = [this] (int row, int x)
    {
        auto& c = rowComponent (row);
        return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, c.getHeight() - 2);
    };
    EXPECT_EQ (pixel (0, 2), juce::Colour (0xff171b20)) << "played, greyed";
    EXPECT_EQ (pixel (1, 2), juce::Colour (0xff1d4ed8)) << "playing, while another row is selected";
    EXPECT_EQ (pixel (2, 2), juce::Colour (0xff374151)) << "selected";
    EXPECT_EQ (pixel (3, 2), juce::Colour (0xff000000));

    auto& tagged = rowComponent (3);
    const auto image = tagged.createComponentSnapshot (tagged.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, tagged.getHeight() / 2), juce::Colour (0xff34d399)) << "the colour tag";
    EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient&> (tagged).getTooltip(), "D");
    EXPECT_EQ (main.getPlaylistBox().getRowHeight(), 36);

    // A song that is played and playing shows as playing.
    main.getServices().show.setPlayingIndex (0);
    main.getPlaylistBox().repaint();
    EXPECT_EQ (pixel (0, 2), juce::Colour (0xff1d4ed8));
}
} // namespace
