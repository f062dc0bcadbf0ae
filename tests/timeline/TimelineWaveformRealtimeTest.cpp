#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "show/ShowPlayer.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"
#include "support/TestJackServer.h"
#include "timeline/TimelineService.h"

// The timeline's waveform of a 10-minute song is decoded in the background while a song plays on
// a real-time device (the JACK server's dummy driver): the song plays on without a dropout.

namespace
{
// The show's engine on the device; after the song is first heard, every block whose peak falls
// below a tenth of the sine's is counted as a dropout.
struct WatchedCallback : juce::AudioIODeviceCallback
{
    explicit WatchedCallback (ShowAudioEngine& e) : engine (e) {}

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        engine.prepareToPlay (device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
    }

    void audioDeviceStopped() override { engine.releaseResources(); }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        juce::AudioBuffer<float> buffer (outputs, numOutputs, numSamples);
        engine.getNextAudioBlock ({ &buffer, 0, numSamples });
        if (! watching.load() || numOutputs < 1)
            return;

        const float peak = buffer.getMagnitude (0, 0, numSamples);
        if (peak > 0.2f)
            heard = true;
        else if (heard.load() && peak < 0.04f)
            ++dropouts;
        ++blocks;
    }

    ShowAudioEngine& engine;
    std::atomic<bool> watching { false }, heard { false };
    std::atomic<int> blocks { 0 }, dropouts { 0 };
};
} // namespace

TEST (RealtimeDevice, ATenMinuteWaveformIsDecodedWhileASongPlaysWithoutADropout)
{
    DAZOD_USE_TEST_JACK_SERVER();

    ScopedTempFolder folder;
    const auto song = makeSineWav (folder.getFolder(), "song", 90.0, 48000.0);
    const auto longSong = folder.getFile ("ten-minutes.m4a");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=600", "-ac", "2",
                              "-c:a", "aac", "file:" + longSong.getFullPathName() }, nullptr, 240000));

    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine { devices, intermission };
    ShowPlayer player { engine, devices, std::make_shared<ManualClock> (5000) };
    WatchedCallback watched { engine };

    ASSERT_EQ (devices.initialise (0, 2, nullptr, true), juce::String());
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the JACK dummy device did not open";
    ASSERT_EQ (device->getTypeName(), "JACK");
    juce::BigInteger two;
    two.setRange (0, 2, true);
    engine.publishOutputs (2, two);
    devices.addAudioCallback (&watched);

    PlaylistItem item;
    item.path = song;
    const auto plan = player.planStart (item);
    ASSERT_TRUE (plan.has_value());
    player.loadSongSettings (item, *plan);
    player.beginLoading();
    const bool started = player.startEngines (item, *plan);
    player.endLoading();
    ASSERT_TRUE (started);

    watched.watching = true;
    for (int i = 0; i < 500 && ! watched.heard.load(); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (watched.heard.load()) << "the song was never heard";

    const int xrunsBefore = device->getXRunCount();
    TimelineService service;
    auto picture = service.startExtraction (longSong);
    for (int i = 0; i < 24000 && ! picture->finished.load(); ++i)
        juce::Thread::sleep (10);
    watched.watching = false;
    const int blocks = watched.blocks.load(), dropouts = watched.dropouts.load();
    const int xruns = device->getXRunCount() - xrunsBefore;

    player.beginLoading();
    player.stopEngines();
    player.endLoading();
    devices.removeAudioCallback (&watched);
    devices.closeAudioDevice();
    player.waitForRetiredEngines();

    std::printf ("waveform of 10 minutes decoded while %d blocks played: %d dropouts, %d xruns, %d pictures\n", blocks,
                 dropouts, xruns, picture->publications.load());

    ASSERT_TRUE (picture->finished.load()) << "the waveform was not decoded in time";
    EXPECT_FALSE (picture->failed.load());
    EXPECT_NEAR (picture->durationSeconds.load(), 600.0, 0.5);
    EXPECT_EQ (picture->copyPeaks().size(), (size_t) TimelineService::numBins);
    // A partial picture after every 8 blocks of 32768 frames (the last block may be short), then
    // the whole one.
    const auto total = (juce::int64) (44100.0 * picture->durationSeconds.load());
    const auto blocksRead = (total + 32767) / 32768;
    EXPECT_EQ (picture->publications.load(), (int) (blocksRead / 8) + 1);
    // The decode is far faster than real time, so the overlap is a fraction of a second.
    EXPECT_GE (blocks, 10) << "the song played while the waveform was decoded";
    EXPECT_EQ (dropouts, 0) << "the song dropped out while the waveform was decoded";
}
