#include <gtest/gtest.h>

#include "intermission/IntermissionPlayer.h"
#include "common/DazodFolders.h"
#include "show/ShowPlayer.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"
#include "support/MediaFixtures.h"
#include "support/TestJackServer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace
{
// The show's engine on the device, with every callback timed from inside and the callbacks that
// apply a seek told apart.
struct TimedCallback : juce::AudioIODeviceCallback
{
    TimedCallback (ShowAudioEngine& e, ShowPlayer& p) : engine (e), player (p) {}

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        budgetMs = 1000.0 * device->getCurrentBufferSizeSamples() / device->getCurrentSampleRate();
        engine.prepareToPlay (device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
    }

    void audioDeviceStopped() override { engine.releaseResources(); }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        const bool seekWaiting = player.getPendingTransportSeek() >= 0.0;
        const auto start = juce::Time::getHighResolutionTicks();

        juce::AudioBuffer<float> buffer (outputs, numOutputs, numSamples);
        engine.getNextAudioBlock ({ &buffer, 0, numSamples });

        const double ms = 1000.0 * juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        if (seekWaiting && player.getPendingTransportSeek() < 0.0)
        {
            ++seekCallbacks;
            if (ms > budgetMs)
                ++seekOverruns;
            if (ms > worstSeekMs)
                worstSeekMs = ms;
            const int slot = seekTimesUsed.fetch_add (1);
            if (slot < (int) seekTimesMs.size())
                seekTimesMs[(size_t) slot].store (ms);
        }
    }

    void reset() { seekCallbacks = 0; seekOverruns = 0; worstSeekMs = 0.0; seekTimesUsed = 0; }

    // Message thread, after a run: the median of the seek callbacks' times.
    double medianSeekMs() const
    {
        std::vector<double> times;
        for (int i = 0; i < std::min ((int) seekTimesMs.size(), seekTimesUsed.load()); ++i)
            times.push_back (seekTimesMs[(size_t) i].load());
        if (times.empty())
            return 0.0;
        std::sort (times.begin(), times.end());
        return times[times.size() / 2];
    }

    ShowAudioEngine& engine;
    ShowPlayer& player;
    std::atomic<double> budgetMs { 10.7 }, worstSeekMs { 0.0 };
    std::atomic<int> seekCallbacks { 0 }, seekOverruns { 0 }, seekTimesUsed { 0 };
    std::array<std::atomic<double>, 256> seekTimesMs {}; // written by the audio thread, read while it runs
};

struct SeekRun
{
    int seeks = 0, applied = 0, overruns = 0, xruns = 0;
    double worstMs = 0.0, medianMs = 0.0;
};
} // namespace

// Seeking a playing song on a real-time device: the callback that applies a seek never waits
// for the decoder or the disk, so an M4A song's seeks cost no more overruns than a WAV song's.
TEST (SeekRealtime, SeeksOfAPlayingSongDoNotOverrunTheAudioCallback)
{
    DAZOD_USE_TEST_JACK_SERVER();

    auto dir = DazodFolders::createPrivateTemporaryFolder ("dazod-seek-rt");
    const auto wav = makeSineWav (dir, "song", 30.0, 48000.0);
    const auto m4a = dir.getChildFile ("song.m4a");
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:duration=30:sample_rate=48000", "-ac", "2",
                              "-c:a", "aac", "file:" + m4a.getFullPathName() }));

    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine { devices, intermission };
    ShowPlayer player { engine, devices, std::make_shared<ManualClock> (5000) };
    TimedCallback timed { engine, player };

    ASSERT_EQ (devices.initialise (0, 2, nullptr, true), juce::String());
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the JACK dummy device did not open";
    ASSERT_EQ (device->getTypeName(), "JACK");
    juce::BigInteger two;
    two.setRange (0, 2, true);
    engine.publishOutputs (2, two);
    devices.addAudioCallback (&timed);

    auto run = [&] (const juce::File& file)
    {
        SeekRun r;
        PlaylistItem item;
        item.path = file;
        const auto plan = player.planStart (item);
        if (! plan.has_value())
            return r;
        player.loadSongSettings (item, *plan);
        player.beginLoading();
        const bool started = player.startEngines (item, *plan);
        player.endLoading();
        if (! started)
            return r;

        for (int i = 0; i < 300 && engine.getOutputPeakLeft() < 0.1f; ++i)
            juce::Thread::sleep (10);

        timed.reset();
        const int xrunsBefore = device->getXRunCount();
        r.seeks = 40;
        for (int i = 0; i < r.seeks; ++i)
        {
            player.seekToPlayedSeconds (1.0 + (i * 7) % 25, true);
            for (int w = 0; w < 500 && player.getPendingTransportSeek() >= 0.0; ++w)
                juce::Thread::sleep (2);
            juce::Thread::sleep (60); // let it play a little
        }
        r.applied = timed.seekCallbacks.load();
        r.overruns = timed.seekOverruns.load();
        r.worstMs = timed.worstSeekMs.load();
        r.medianMs = timed.medianSeekMs();
        r.xruns = device->getXRunCount() - xrunsBefore;

        player.beginLoading();
        player.stopEngines();
        player.endLoading();
        return r;
    };

    const auto wavRun = run (wav);
    const auto m4aRun = run (m4a);
    devices.removeAudioCallback (&timed);
    devices.closeAudioDevice();
    player.waitForRetiredEngines();
    dir.deleteRecursively();

    const double budget = timed.budgetMs.load();
    std::printf ("seeks applied on the audio thread (budget %.1f ms): WAV %d/%d, %d over budget, median %.2f ms, worst %.2f ms, %d xruns;"
                 " M4A %d/%d, %d over budget, median %.2f ms, worst %.2f ms, %d xruns\n",
                 budget, wavRun.applied, wavRun.seeks, wavRun.overruns, wavRun.medianMs, wavRun.worstMs, wavRun.xruns,
                 m4aRun.applied, m4aRun.seeks, m4aRun.overruns, m4aRun.medianMs, m4aRun.worstMs, m4aRun.xruns);

    ASSERT_GT (wavRun.seeks, 0) << "the WAV song did not start";
    ASSERT_GT (m4aRun.seeks, 0) << "the M4A song did not start";
    EXPECT_GE (m4aRun.applied, m4aRun.seeks * 9 / 10);
    EXPECT_GE (wavRun.applied, wavRun.seeks * 9 / 10);

    // Against the WAV song under the same load, with room for a loaded machine: a seek that
    // waits for the decoder overruns nearly every time.
    const int slack = std::max (3, m4aRun.seeks / 8);
    EXPECT_LE (m4aRun.overruns, wavRun.overruns + slack) << "M4A seeks overran the audio callback";
    // The server's xruns are printed, not judged: on a loaded machine without real-time
    // scheduling the decoder refilling after a seek competes for the CPU with the callback.
    // The typical seek callback costs what a WAV song's does: a seek that waits for the decoder
    // to refill costs milliseconds each time. Medians, so that a callback preempted by the
    // machine's load does not count.
    EXPECT_LT (m4aRun.medianMs, 3.0 * wavRun.medianMs + 0.5) << "M4A seeks wait in the audio callback";
    // No seek callback may take many blocks' time, whatever the load.
    EXPECT_LT (m4aRun.worstMs, 8.0 * budget);
}
