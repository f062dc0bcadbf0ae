#include <gtest/gtest.h>

#include "analysis/AnalysisTestSignals.h"
#include "smartvocal/PerformanceEqHost.h"
#include "support/TestJackServer.h"
#include "smartvocal/SmartVocalTestRigs.h"

#include <optional>


// The playlist Performance EQ run works through a setlist while a song plays on a real-time
// device (the JACK dummy driver): the song plays on without a gap or a click.
TEST (PerformanceEqHostRealtime, APlayingSongHasNoDropoutWhileThePlaylistRunWorks)
{
    DAZOD_USE_TEST_JACK_SERVER();
    using namespace analysistest;

    ScratchFolder dir;
    // Five single songs and a multitrack song of two stems, 30 s each.
    SetlistModel setlist;
    for (int s = 0; s < 6; ++s)
    {
        const auto file = dir.file ("song" + juce::String (s) + ".wav");
        ASSERT_TRUE (writeWav (file, makeBeatTrack (100.0 + 5.0 * s, 30.0, 44100.0, [] (int b) { return b % 4 == 0 ? 0.8f : 0.4f; }), 44100.0));
        PlaylistItem item;
        item.path = file;
        if (s == 5)
        {
            item.stemFiles.add (file);
            item.stemFiles.add (dir.file ("song0.wav"));
        }
        setlist.addSong (std::move (item));
    }

    SongPlayingOnJack playing;
    ASSERT_EQ (playing.start (dir.file ("played.wav")), juce::String());

    NoSmartVocalMixer mixer;
    PerformanceEqHost host (setlist, mixer, makeBasicAudioReaderFactory());
    std::optional<PlaylistEqOutcome> outcome;
    host.optimisePlaylistPerformanceEq (DazodPerformanceEqState(), false, [&outcome] (const PlaylistEqOutcome& o) { outcome = o; });
    const auto watched = playing.watchUntil ([&] { return outcome.has_value(); }, 120000);

    ASSERT_TRUE (watched.finished);
    EXPECT_EQ (outcome->processed, 6) << outcome->result.getErrorMessage();
    EXPECT_TRUE (watched.stillPlaying) << "the 40 s song outlasted the run";
    EXPECT_GT (watched.blocks, 10);
    EXPECT_EQ (watched.gaps, 0);
    EXPECT_EQ (watched.clicks, 0);
}

// Each stored design reaches the playing song's filter while it plays: the song plays on
// through every change without a silent block or a click.
TEST (PerformanceEqHostRealtime, StoredDesignsReachThePlayingFilterWithoutAGapOrAClick)
{
    DAZOD_USE_TEST_JACK_SERVER();
    using namespace analysistest;

    ScratchFolder dir;
    SetlistModel setlist;
    for (int s = 0; s < 6; ++s)
    {
        const auto file = dir.file ("song" + juce::String (s) + ".wav");
        ASSERT_TRUE (writeWav (file, makeBeatTrack (90.0 + 15.0 * s, 20.0, 44100.0, [] (int b) { return b % 2 == 0 ? 0.8f : 0.2f; }), 44100.0));
        PlaylistItem item;
        item.path = file;
        setlist.addSong (std::move (item));
    }

    // The played song already has a design, so every hand-over changes a running filter.
    DazodPerformanceEqState playedEq;
    playedEq.enabled = playedEq.designed = true;
    playedEq.track.fill (2.0f);
    SongPlayingOnJack playing;
    ASSERT_EQ (playing.start (dir.file ("played.wav"), playedEq), juce::String());
    ASSERT_TRUE (playing.isEqActive());

    NoSmartVocalMixer mixer;
    PerformanceEqHost host (setlist, mixer, makeBasicAudioReaderFactory());
    int handedOver = 0;
    host.hooks.reloadPlayingSongFilter = [&] (int row)
    {
        playing.handOverEq (setlist.getItems().getReference (row));
        ++handedOver;
    };
    std::optional<PlaylistEqOutcome> outcome;
    host.optimisePlaylistPerformanceEq (DazodPerformanceEqState(), false, [&outcome] (const PlaylistEqOutcome& o) { outcome = o; });
    const auto watched = playing.watchUntil ([&] { return outcome.has_value(); }, 120000);

    ASSERT_TRUE (watched.finished);
    EXPECT_EQ (outcome->processed, 6) << outcome->result.getErrorMessage();
    EXPECT_EQ (handedOver, 6);
    EXPECT_TRUE (watched.stillPlaying);
    EXPECT_GT (watched.blocks, 10);
    EXPECT_EQ (watched.gaps, 0);
    EXPECT_EQ (watched.clicks, 0);
}
