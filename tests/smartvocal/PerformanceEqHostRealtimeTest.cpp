#include <gtest/gtest.h>

#include "analysis/AnalysisTestSignals.h"
#include "common/DazodFolders.h"
#include "intermission/IntermissionRig.h"
#include "show/ShowPlayer.h"
#include "smartvocal/PerformanceEqHost.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/TestJackServer.h"
#include "smartvocal/SmartVocalTestRigs.h"

#include <atomic>
#include <optional>


// The playlist Performance EQ run works through a setlist while a song plays on a real-time
// device (the JACK dummy driver): the song plays on without a gap or a click.
TEST (PerformanceEqHostRealtime, APlayingSongHasNoDropoutWhileThePlaylistRunWorks)
{
    DAZOD_USE_TEST_JACK_SERVER();
    using namespace analysistest;

    ScratchFolder dir;
    const auto played = dir.file ("played.wav");
    ASSERT_TRUE (writeWav (played, makeSignal (2, 48000.0, 40.0, [] (int, int i) { return sine (300.0, 48000.0, i, 0.4f); }), 48000.0));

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

    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine { devices, intermission };
    engine.setShifterOnWorker (true);
    ShowPlayer player { engine, devices, std::make_shared<ManualClock> (1000) };
    ShowOnDevice show (engine, player);

    devices.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_EQ (devices.initialise (0, 2, nullptr, false), juce::String());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr) << "the JACK dummy device did not open";
    devices.addAudioCallback (&show);

    PlaylistItem song;
    song.path = played;
    const auto plan = player.planStart (song);
    ASSERT_TRUE (plan.has_value());
    player.loadSongSettings (song, *plan);
    player.beginLoading();
    ASSERT_TRUE (player.startEngines (song, *plan));
    player.endLoading();

    // Past the read-ahead's first fill and the key and tempo stage's delay.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine.getOutputPeakLeft() > 0.1f && show.blocks.load() > 50; }, 30000));
    show.watching = true;

    NoSmartVocalMixer mixer;
    PerformanceEqHost host (setlist, mixer, makeBasicAudioReaderFactory());
    std::optional<PlaylistEqOutcome> outcome;
    host.optimisePlaylistPerformanceEq (DazodPerformanceEqState(), false, [&outcome] (const PlaylistEqOutcome& o) { outcome = o; });
    const int blocksBefore = show.blocks.load();
    const bool finished = pumpMessagesUntil ([&] { return outcome.has_value(); }, 120000);
    show.watching = false;
    const int blocksDuring = show.blocks.load() - blocksBefore;
    const bool stillPlaying = player.isPlaying();

    devices.removeAudioCallback (&show);
    player.beginLoading();
    player.stopEngines();
    player.endLoading();
    player.waitForRetiredEngines();
    devices.closeAudioDevice();

    ASSERT_TRUE (finished);
    EXPECT_EQ (outcome->processed, 6) << outcome->result.getErrorMessage();
    EXPECT_TRUE (stillPlaying) << "the 40 s song outlasted the run";
    EXPECT_GT (blocksDuring, 10);
    EXPECT_EQ (show.detector->gaps, 0);
    EXPECT_EQ (show.detector->clicks, 0);
}
