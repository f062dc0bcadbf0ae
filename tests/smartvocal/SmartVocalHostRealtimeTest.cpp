#include <gtest/gtest.h>

#include "analysis/AnalysisTestSignals.h"
#include "common/DazodFolders.h"
#include "intermission/IntermissionRig.h"
#include "show/ShowPlayer.h"
#include "smartvocal/SmartVocalHost.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/TestJackServer.h"
#include "smartvocal/SmartVocalTestRigs.h"

#include <atomic>


// Two whole-song analyses run while a song plays on a real-time device (the JACK dummy driver):
// the song plays on without a gap or a click.
TEST (SmartVocalHostRealtime, APlayingSongHasNoDropoutWhileTwoAnalysesRun)
{
    DAZOD_USE_TEST_JACK_SERVER();
    using namespace analysistest;

    ScratchFolder dir;
    const auto played = dir.file ("played.wav");
    ASSERT_TRUE (writeWav (played, makeSignal (2, 48000.0, 40.0, [] (int, int i) { return sine (300.0, 48000.0, i, 0.4f); }), 48000.0));
    PlaylistItem analysed;
    for (int s = 0; s < 2; ++s)
    {
        analysed.stemFiles.add (dir.file ("stem" + juce::String (s) + ".wav"));
        ASSERT_TRUE (writeWav (analysed.stemFiles[s], makeBeatTrack (120.0, 60.0, 44100.0, [] (int b) { return b % 4 == 0 ? 0.8f : 0.4f; }), 44100.0));
    }
    analysed.path = analysed.stemFiles[0];
    PlaylistItem single;
    single.path = analysed.stemFiles[1];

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

    SetlistModel setlist;
    NoSmartVocalMixer mixer;
    SmartVocalHost host (setlist, mixer, makeBasicAudioReaderFactory());
    int delivered = 0;
    const auto count = [&delivered] (DazodExternalMixerAnalysis) { ++delivered; };
    host.startSmartVocalSongAnalysis (analysed, SmartVocalHost::makeSeedAnalysis (analysed), count);
    host.startSmartVocalSongAnalysis (single, SmartVocalHost::makeSeedAnalysis (single), count);
    const int blocksBefore = show.blocks.load();
    const bool finished = pumpMessagesUntil ([&] { return delivered == 2; }, 120000);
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
    EXPECT_TRUE (stillPlaying) << "the 40 s song outlasted the analyses";
    EXPECT_GT (blocksDuring, 10);
    EXPECT_EQ (show.detector->gaps, 0);
    EXPECT_EQ (show.detector->clicks, 0);
}
