/*
 * Plays a generated four-second 440 Hz WAV through the main component on the JACK device, then
 * checks that the output meter rises, that the position stands still while paused, and that it
 * moves on again after resume.
 */
#include <gtest/gtest.h>

#include "common/DazodFolders.h"
#include "app/MainComponent.h"
#include "support/AudioFileWriter.h"
#include "support/TestJackServer.h"

#include <cstdlib>

// Plays a song through a real-time device: the JACK server that the test script starts with
// its dummy driver.
TEST (RealtimeDevice, ASongPlaysEndToEndAndTheMetersMove)
{
    DAZOD_USE_TEST_JACK_SERVER();

    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-rt");
    auto file = dir.getChildFile ("song.wav");
    juce::WavAudioFormat wav;
    // An amplitude of 0.5 per channel lets the left meter's peak pass the 0.3 threshold checked
    // below.
    ASSERT_TRUE (writeAudioFile (file, wav, makeStereoSine (4.0, 48000.0, 440.0, 0.5f, 0.5f), 48000.0));

    {
        // Scoped so that the main component and its device are gone before the folder is deleted.
        MainComponent mc;
        auto* device = mc.getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr) << "the JACK dummy device did not open";
        EXPECT_EQ (device->getTypeName(), "JACK");
        EXPECT_GE (mc.getServices().audioDevices.getNumOutputs(), 2);

        PlaylistItem item;
        item.path = file;
        mc.getServices().setlistModel.addSong (item);
        mc.getPlaylistBox().updateContent();
        mc.getPlaylistBox().selectRow (0);
        mc.startPlaylistItem();
        ASSERT_TRUE (mc.getServices().showPlayer.isPlaying());

        float highest = 0.0f;
        // Polls every 10 ms for up to about 3 s, stopping once the left peak has passed 0.3.
        for (int i = 0; i < 300 && highest < 0.3f; ++i)
        {
            juce::Thread::sleep (10);
            highest = std::max (highest, mc.getServices().audioEngine.getOutputPeakLeft());
        }
        EXPECT_GT (highest, 0.3f) << "the meters never moved";
        EXPECT_GT (mc.getServices().showPlayer.getSongPositionSeconds(), 0.0);

        // Paused, the song stands still on the running device; resumed, it goes on from there.
        mc.getServices().show.togglePauseResume();
        ASSERT_TRUE (mc.getServices().showPlayer.isPaused());
        const double pausedAt = mc.getServices().showPlayer.getSongPositionSeconds();
        juce::Thread::sleep (150);
        // An exact equality: while paused the position must not advance at all over 150 ms.
        EXPECT_DOUBLE_EQ (mc.getServices().showPlayer.getSongPositionSeconds(), pausedAt);

        mc.getServices().show.togglePauseResume();
        ASSERT_TRUE (mc.getServices().showPlayer.isPlaying());
        // Waits up to about 3 s for 0.1 s of progress; the upper bound of 3 s past the pause point
        // catches a jump on resume.
        for (int i = 0; i < 300 && mc.getServices().showPlayer.getSongPositionSeconds() < pausedAt + 0.1; ++i)
            juce::Thread::sleep (10);
        EXPECT_GT (mc.getServices().showPlayer.getSongPositionSeconds(), pausedAt + 0.1) << "the song did not go on after the pause";
        EXPECT_LT (mc.getServices().showPlayer.getSongPositionSeconds(), pausedAt + 3.0) << "the song jumped on resume";
    }
    dir.deleteRecursively();
}
