/*
 * Checks that two whole-song analyses on the host, one of a two-stem item and one of a single
 * file, leave a song playing through the show's audio path on the JACK dummy device free of gaps
 * and clicks. The song is started and heard first. Both analyses are then launched, and the
 * message loop runs with every audio block watched until both results have arrived.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisTestSignals.h"
#include "smartvocal/SmartVocalHost.h"
#include "support/TestJackServer.h"
#include "smartvocal/SmartVocalTestRigs.h"



// Two whole-song analyses run while a song plays on a real-time device (the JACK dummy driver):
// the song plays on without a gap or a click.
TEST (SmartVocalHostRealtime, APlayingSongHasNoDropoutWhileTwoAnalysesRun)
{
    DAZOD_USE_TEST_JACK_SERVER();
    using namespace analysistest;

    ScratchFolder dir;
    PlaylistItem analysed;
    for (int s = 0; s < 2; ++s)
    {
        // Both stems hold the same beat track, with beats where b % 4 == 0 at 0.8 and the rest at
        // 0.4, written at 44.1 kHz.
        analysed.stemFiles.add (dir.file ("stem" + juce::String (s) + ".wav"));
        ASSERT_TRUE (writeWav (analysed.stemFiles[s], makeBeatTrack (120.0, 60.0, 44100.0, [] (int b) { return b % 4 == 0 ? 0.8f : 0.4f; }), 44100.0));
    }
    analysed.path = analysed.stemFiles[0];
    PlaylistItem single;
    single.path = analysed.stemFiles[1];

    SongPlayingOnJack playing;
    ASSERT_EQ (playing.start (dir.file ("played.wav")), juce::String());

    SetlistModel setlist;
    NoSmartVocalMixer mixer;
    SmartVocalHost host (setlist, mixer, makeBasicAudioReaderFactory());
    int delivered = 0;
    const auto count = [&delivered] (DazodExternalMixerAnalysis) { ++delivered; };
    host.startSmartVocalSongAnalysis (analysed, SmartVocalHost::makeSeedAnalysis (analysed), count);
    host.startSmartVocalSongAnalysis (single, SmartVocalHost::makeSeedAnalysis (single), count);
    // One shared counter ends the wait only once each analysis has delivered, and 120000 ms bounds
    // the wait.
    const auto watched = playing.watchUntil ([&] { return delivered == 2; }, 120000);

    ASSERT_TRUE (watched.finished);
    EXPECT_TRUE (watched.stillPlaying) << "the 40 s song outlasted the analyses";
    EXPECT_GT (watched.blocks, 10);
    EXPECT_EQ (watched.gaps, 0);
    EXPECT_EQ (watched.clicks, 0);
}
