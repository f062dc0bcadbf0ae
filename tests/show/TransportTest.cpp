#include <gtest/gtest.h>

#include "song/PlaybackTimes.h"
#include "support/MediaFixtures.h"
#include "support/PlaybackHarness.h"
#include "support/SongEdits.h"

namespace
{
class Transport : public ::testing::Test, public PlaybackHarness
{
protected:
    // Plays blocks and timer ticks until the condition holds (bounded by seconds of audio).
    template <typename Condition>
    bool playUntil (Condition condition, double maxSeconds)
    {
        const int maxBlocks = (int) (maxSeconds * rate / block);
        for (int i = 0; i < maxBlocks; ++i)
        {
            if (condition())
                return true;
            advanceOneBlock();
        }
        return condition();
    }

    void waitForSound()
    {
        renderUntilSound();
    }

    static juce::MouseEvent mouseAt (juce::Component& c, int x, int y, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, p, now, 1, dragged);
    }

    // The screen's pointer at (x, y), handed to the position strip that takes it.
    PositionStrip& strip() { return main().getPositionStrip(); }
    juce::MouseEvent onStrip (int x, int y, bool dragged) { return mouseAt (main(), x, y, dragged).getEventRelativeTo (&strip()); }

    // Ticks a poll apart until what the construction queued (an autosave, a length scan) is done
    // and the timer idles (bounded by time: a loaded machine takes longer). Messages run between
    // the ticks, since a scan posts its end.
    void settleToIdle()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (main().getTimerInterval() == 1 && juce::Time::getMillisecondCounter() < deadline)
        {
            clock->advance (40);
            main().timerCallback();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    }

    // Media seconds after the next block has played.
    double positionAfterABlock()
    {
        advanceOneBlock();
        return main().getServices().showPlayer.getSongPositionSeconds();
    }
};
} // namespace

TEST_F (Transport, SongEndsAQuarterSecondBeforeItsEndMarkerAndContinuesToTheNextRow)
{
    addSong (makeWav ("first", 10.0));
    addSong (makeWav ("second", 4.0));
    giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 6.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.autoContinue = true; });
    main().getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::greyOut);

    play (0);
    waitForSound();
    double lastPosition = 0.0;
    ASSERT_TRUE (playUntil ([&]
    {
        if (main().getServices().show.getPlayingIndex() == 0)
            lastPosition = main().getServices().showPlayer.getSongPositionSeconds() + main().getServices().audioEngine.getShifterLatencySeconds();
        return main().getServices().show.getPlayingIndex() == 1;
    }, 8.0));

    EXPECT_NEAR (lastPosition, 5.75, 0.03);
    EXPECT_TRUE (main().getServices().showPlayer.isPlaying());
    EXPECT_TRUE (song (0).played) << "behaviour 1 greys the finished row";
    EXPECT_EQ (main().getPlaylist().size(), 2);
}

TEST_F (Transport, TheLastRowStopsAtItsEnd)
{
    addSong (makeWav ("only", 1.0));
    giveSong (0, [&] (PlaylistItem& s) { s.autoContinue = true; });
    main().getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::tick);
    play (0);
    waitForSound();
    ASSERT_TRUE (playUntil ([&] { return ! main().getServices().showPlayer.isPlaying(); }, 3.0));
    EXPECT_EQ (main().getServices().show.getPlayingIndex(), -1);
    EXPECT_TRUE (song (0).played);
}

TEST_F (Transport, PlayedSongBehaviourDecidesWhatStopDoesToTheRow)
{
    struct Case { PlayedSongBehaviour behaviour; int rowsLeft; bool played; int selected; };
    const Case cases[] = {
        { PlayedSongBehaviour::remove, 2, false, 1 }, // removed; the row that moved into its place is selected
        { PlayedSongBehaviour::greyOut, 3, true, 2 },  // greyed; the next row is selected
        { PlayedSongBehaviour::tick, 3, true, 2 },  // ticked
    };
    const auto file = makeWav ("song", 2.0);
    for (auto& c : cases)
    {
        SCOPED_TRACE ((int) c.behaviour);
        main().getServices().setlistModel.clear();
        for (int i = 0; i < 3; ++i)
            addSong (file);
        main().getServices().show.setPlayedSongBehaviour (c.behaviour);
        play (1);
        ASSERT_TRUE (main().getServices().showPlayer.isPlaying());
        main().stopPlayback();
        EXPECT_FALSE (main().getServices().showPlayer.isPlaying());
        EXPECT_EQ (main().getPlaylist().size(), c.rowsLeft);
        if (c.behaviour != PlayedSongBehaviour::remove)
            EXPECT_EQ (song (1).played, c.played);
        EXPECT_EQ (main().getPlaylistBox().getSelectedRow (0), c.selected);
    }
}

TEST_F (Transport, PreShowCheckKeepsEveryRowAndRestoresTheSelection)
{
    const auto file = makeWav ("song", 2.0);
    for (int i = 0; i < 3; ++i)
        addSong (file);
    main().getPlaylistBox().selectRow (2);
    main().getServices().show.setPreShowCheck (true);
    ASSERT_TRUE (main().getServices().show.isPreShowCheckActive());

    play (0);
    main().stopPlayback();
    EXPECT_EQ (main().getPlaylist().size(), 3);
    EXPECT_FALSE (song (0).played);

    play (1);
    main().getServices().show.setPreShowCheck (false);
    EXPECT_FALSE (main().getServices().showPlayer.isPlaying());
    EXPECT_EQ (main().getPlaylist().size(), 3);
    EXPECT_EQ (main().getPlaylistBox().getSelectedRow (0), 2);
}

TEST_F (Transport, StatusPollRunsEvery33MillisecondsAcrossTheCounterWrap)
{
    clock->set (0xFFFFFFF0u);
    main().timerCallback();
    const int first = main().getServices().audioDevices.getStatusPollCount();
    clock->set (0xFFFFFFF0u + 20u); // wrapped to 4
    main().timerCallback();
    EXPECT_EQ (main().getServices().audioDevices.getStatusPollCount(), first) << "polled after 20 ms";
    clock->set (0xFFFFFFF0u + 33u);
    main().timerCallback();
    EXPECT_EQ (main().getServices().audioDevices.getStatusPollCount(), first + 1);
}

TEST (PlaybackTimes, TrimsAndSetTime)
{
    PlaylistItem a;
    a.durationSeconds = 200.0;
    a.trimStart = 20.0;
    EXPECT_DOUBLE_EQ (PlaybackTimes::playbackEndSeconds (a, 1.0, 200.0), 200.0);
    a.trimEnd = 180.0;
    EXPECT_DOUBLE_EQ (PlaybackTimes::playbackEndSeconds (a, 1.0, 200.0), 180.0);
    a.trimEnd = 10.0;
    EXPECT_DOUBLE_EQ (PlaybackTimes::playbackEndSeconds (a, 1.0, 200.0), 20.0);

    PlaylistItem slow;
    slow.trimEnd = 60.0;
    EXPECT_DOUBLE_EQ (PlaybackTimes::playbackEndSeconds (slow, 0.8, 100.0), 75.0);

    juce::Array<PlaylistItem> set;
    PlaylistItem r1; r1.durationSeconds = 200; r1.trimStart = 10;
    PlaylistItem r2; r2.durationSeconds = 100; r2.trimEnd = 50; r2.tempoPercent = 80;
    PlaylistItem r3;
    set.add (r1); set.add (r2); set.add (r3);
    EXPECT_DOUBLE_EQ (PlaybackTimes::setTimeSeconds (set), 252.5);

    EXPECT_EQ (PlaybackTimes::formatMinutesSeconds (160.9), "2:40");
    EXPECT_EQ (PlaybackTimes::formatMinutesSeconds (5.2), "0:05");
}

TEST_F (Transport, PressingAndDraggingThePositionBarSeeks)
{
    main().setSize (1100, 750);
    addSong (makeWav ("song", 20.0));
    play (0);
    waitForSound();

    const auto bar = main().getPositionStrip().getBarArea();
    ASSERT_GT (bar.getWidth(), 100);
    const int y = bar.getCentreY();
    const double latency = main().getServices().audioEngine.getShifterLatencySeconds();
    const double blockSeconds = (double) block / rate;
    auto xAt = [&] (double fraction) { return bar.getX() + juce::roundToInt (bar.getWidth() * fraction); };
    auto secondsAt = [&] (int x) { return 20.0 * (x - bar.getX()) / bar.getWidth() + blockSeconds - latency; };

    // A press seeks at once; the drag follows; the release lands where the mouse is let go.
    strip().mouseDown (onStrip (xAt (0.5), y, false));
    EXPECT_NEAR (positionAfterABlock(), secondsAt (xAt (0.5)), 0.002);
    strip().mouseDrag (onStrip (xAt (0.25), y, true));
    EXPECT_NEAR (positionAfterABlock(), secondsAt (xAt (0.25)), 0.002);
    strip().mouseUp (onStrip (xAt (0.75), y, true));
    EXPECT_NEAR (positionAfterABlock(), secondsAt (xAt (0.75)), 0.002);

    // A press outside the bar leaves the song where it plays.
    const double before = positionAfterABlock();
    strip().mouseDown (onStrip (xAt (0.1), bar.getY() - 30, false));
    strip().mouseUp (onStrip (xAt (0.1), bar.getY() - 30, false));
    EXPECT_NEAR (positionAfterABlock(), before + blockSeconds, 0.002);
}

// In Show Mode the times and the bar run from the trimmed start to the trimmed end.
TEST_F (Transport, ShowModeCountsFromTheTrimmedStartToTheTrimmedEnd)
{
    main().setSize (1100, 750);
    addSong (makeWav ("song", 20.0));
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 2.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 18.0; });
    play (0);
    main().setShowMode (true);

    main().getServices().show.seekCurrentSong (7.5, false);
    EXPECT_EQ (main().getPositionStrip().getPositionText(), "0:05");
    EXPECT_EQ (main().getPositionStrip().getLengthText(), "0:16");

    const auto bar = main().getPositionStrip().getBarArea();
    ASSERT_GT (bar.getWidth(), 100);
    const int x = bar.getCentreX();
    strip().mouseDown (onStrip (x, bar.getCentreY(), false));
    strip().mouseUp (onStrip (x, bar.getCentreY(), false));
    const double expected = 2.0 + 16.0 * (x - bar.getX()) / bar.getWidth();
    EXPECT_NEAR (main().getServices().showPlayer.getSongPositionSeconds() + main().getServices().audioEngine.getShifterLatencySeconds(), expected, 1e-4);
}

// In Edit Mode a press near a trim marker grabs the marker instead of seeking.
TEST_F (Transport, APressOnATrimMarkerDoesNotSeek)
{
    main().setSize (1100, 750);
    addSong (makeWav ("song", 20.0));
    giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = 20.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 5.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 15.0; });
    play (0);

    const auto bar = main().getPositionStrip().getBarArea();
    ASSERT_GT (bar.getWidth(), 100);
    auto xAt = [&] (double seconds) { return bar.getX() + juce::roundToInt (bar.getWidth() * seconds / 20.0); };

    struct Case { double pressAt; bool seeks; };
    for (auto c : { Case { 5.0, false }, Case { 15.0, false }, Case { 10.0, true } })
    {
        SCOPED_TRACE (c.pressAt);
        main().getServices().show.seekCurrentSong (1.0, false);
        const int x = xAt (c.pressAt) + 10; // within 20 px of a marker for the first two
        strip().mouseDown (onStrip (x, bar.getCentreY(), false));
        strip().mouseUp (onStrip (x, bar.getCentreY(), false));
        const double media = main().getServices().showPlayer.getSongPositionSeconds() + main().getServices().audioEngine.getShifterLatencySeconds();
        if (c.seeks)
            EXPECT_NEAR (media, 20.0 * (x - bar.getX()) / bar.getWidth(), 1e-4); // to the sample
        else
            EXPECT_NEAR (media, 1.0, 1e-4);
    }
}

// A song that cannot start has stopped the one before it, but no row counts as played: Stop
// then removes nothing. At a natural end the finished row is still the one consumed.
TEST_F (Transport, ARowThatCannotStartIsNeverConsumedAsPlayed)
{
    main().getServices().show.setPlayedSongBehaviour (PlayedSongBehaviour::remove);
    addSong (makeWav ("first", 1.0));
    addSong (dir.getChildFile ("missing.wav"));

    play (0);
    ASSERT_TRUE (main().getServices().showPlayer.isPlaying());
    play (1);
    EXPECT_FALSE (main().getServices().showPlayer.isPlaying());
    EXPECT_EQ (main().getServices().show.getPlayingIndex(), -1);
    EXPECT_FALSE (main().getTransportBar().pauseButton.isEnabled());
    main().stopPlayback();
    EXPECT_EQ (main().getPlaylist().size(), 2) << "Stop removed a song that never played";

    giveSong (0, [&] (PlaylistItem& s) { s.autoContinue = true; });
    play (0);
    waitForSound();
    ASSERT_TRUE (playUntil ([&] { return ! main().getServices().showPlayer.isPlaying(); }, 3.0));
    ASSERT_EQ (main().getPlaylist().size(), 1) << "the finished row goes, the one that failed stays";
    EXPECT_EQ (song (0).path.getFileName(), "missing.wav");
    EXPECT_EQ (main().getServices().show.getPlayingIndex(), -1);
}

// While nothing plays or waits, the timer wakes only when the status poll is due; anything
// queued brings it back to every millisecond on the next tick, and a start at once.
TEST_F (Transport, TheTimerIdlesUntilTheStatusPollIsDueAndFollowsAStartAtOnce)
{
    addSong (makeWav ("song", 2.0));
    giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = 2.0; });   // no length to scan

    settleToIdle(); // its last tick polled, so the next poll is due 33 ms later
    EXPECT_EQ (main().getTimerInterval(), 33);
    clock->advance (10);
    main().timerCallback();
    EXPECT_EQ (main().getTimerInterval(), 23);

    play (0);
    EXPECT_EQ (main().getTimerInterval(), 1) << "a start waits for no idle tick";
    main().stopPlayback();
    for (int i = 0; i < 40; ++i)
    {
        clock->advance (1);
        main().timerCallback();
        EXPECT_EQ (main().getTimerInterval(), 1) << "what the stop queued waits";
    }
}

TEST_F (Transport, TheTimerTicksEveryMillisecondWhileAnAutosaveWaits)
{
    settleToIdle();
    ASSERT_EQ (main().getTimerInterval(), 33);

    main().getServices().setlistFiles.markPlaylistChanged (false);
    main().timerCallback();
    EXPECT_EQ (main().getTimerInterval(), 1);
}

// Each tick shows the drop hint exactly while the setlist is empty; with nothing playing the
// status poll (every 33 ms) drops the meters to 0.
TEST_F (Transport, TheTimerKeepsTheDropHintAndIdleMetersUpToDate)
{
    main().timerCallback();
    EXPECT_TRUE (main().getSetlistPanel().dropHintLabel.isVisible());
    addSong (makeWav ("song", 1.0));
    main().timerCallback();
    EXPECT_FALSE (main().getSetlistPanel().dropHintLabel.isVisible());

    clock->advance (40);
    main().timerCallback(); // a poll now, so the next is due 33 ms later
    main().getServices().audioEngine.setOutputPeaks (0.5f, 0.7f);
    clock->advance (10);
    main().timerCallback();
    EXPECT_EQ (main().getServices().audioEngine.getOutputPeakRight(), 0.7f) << "polled before 33 ms";
    clock->advance (23);
    main().timerCallback();
    EXPECT_EQ (main().getServices().audioEngine.getOutputPeakLeft(), 0.0f);
    EXPECT_EQ (main().getServices().audioEngine.getOutputPeakRight(), 0.0f);

    main().getServices().setlistModel.clear();
    main().timerCallback();
    EXPECT_TRUE (main().getSetlistPanel().dropHintLabel.isVisible());
}
