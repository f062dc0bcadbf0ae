#pragma once

// What the smart vocal hosts' real-time tests stand on: a mixer the host never reaches, and the
// show's audio path on a device's thread with every block of the playing song watched.
#include "analysis/AnalysisTestSignals.h"
#include "intermission/IntermissionRig.h"
#include "show/ShowPlayer.h"
#include "smartvocal/SmartVocalMixer.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"

#include <atomic>
#include <functional>
#include <memory>

struct NoSmartVocalMixer final : SmartVocalMixer
{
    DazodExternalMixerGlobalSettings getGlobalSettings() const override { return {}; }
    void setGlobalSettings (const DazodExternalMixerGlobalSettings&) override {}
    juce::Result recallSongNow (const PlaylistItem&) override { return juce::Result::ok(); }
};

// The show's audio path on the device's thread, with every block of the playing song watched.
struct ShowOnDevice : juce::AudioIODeviceCallback
{
    ShowOnDevice (ShowAudioEngine& e, ShowPlayer& p) : engine (e), player (p) {}

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        engine.prepareToPlay (device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
        juce::BigInteger both;
        both.setRange (0, 2, true);
        engine.publishOutputs (2, both);
        detector = std::make_unique<ClickDetector> (device->getCurrentSampleRate(), 1200.0);
    }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        juce::AudioBuffer<float> buffer (outputs, numOutputs, n);
        engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));
        ++blocks;
        if (watching.load() && numOutputs > 0)
            detector->feed (buffer, n);
    }

    void audioDeviceStopped() override { engine.releaseResources(); }

    ShowAudioEngine& engine;
    ShowPlayer& player;
    std::unique_ptr<ClickDetector> detector;
    std::atomic<bool> watching { false };
    std::atomic<int> blocks { 0 };
};

// A 40 s tone playing on the JACK dummy device through the show's audio path, every block
// watched for gaps and clicks while the test's work runs on the message thread.
struct SongPlayingOnJack
{
    SongPlayingOnJack() { engine.setShifterOnWorker (true); }
    ~SongPlayingOnJack() { stop(); }

    // Writes the tone into the file, starts it and waits until it is heard; empty when it
    // plays, else what failed.
    juce::String start (const juce::File& playedFile, const DazodPerformanceEqState& eq = {})
    {
        using namespace analysistest;
        song.path = playedFile;
        if (! writeWav (song.path, makeSignal (2, 48000.0, 40.0, [] (int, int i) { return sine (300.0, 48000.0, i, 0.4f); }), 48000.0))
            return "the played song could not be written";
        // The song's own design: signed with the media as written.
        song.performanceEq = eq;
        song.performanceEq.edit().designSourceSignature = songMediaSignature (song);

        devices.setCurrentAudioDeviceType ("JACK", true);
        if (auto error = devices.initialise (0, 2, nullptr, false); error.isNotEmpty())
            return error;
        if (devices.getCurrentAudioDevice() == nullptr)
            return "the JACK dummy device did not open";
        devices.addAudioCallback (&show);
        callbackAdded = true;

        const auto plan = player.planStart (song);
        if (! plan.has_value())
            return "the song has no start plan";
        player.loadSongSettings (song, *plan);
        player.beginLoading();
        started = player.startEngines (song, *plan);
        player.endLoading();
        if (! started)
            return "the song did not start";

        // Past the read-ahead's first fill and the key and tempo stage's delay.
        if (! pumpMessagesUntil ([this] { return engine.getOutputPeakLeft() > 0.1f && show.blocks.load() > 50; }, 30000))
            return "the song was not heard";
        return {};
    }

    // A new Performance EQ design (this song's own) handed to the playing filter, as the show
    // does when a stored design belongs to the playing song.
    void handOverEq (const PlaylistItem& designedSong)
    {
        engine.restorePerformanceEqForSong (designedSong, PerformanceEq::Change::glide);
    }

    bool isEqActive() const { return engine.isPerformanceEqActive(); }

    struct Watched
    {
        bool finished = false, stillPlaying = false;
        int blocks = 0, gaps = 0, clicks = 0;
    };

    // Runs the message loop until the work is done (or the timeout) with every block watched,
    // then stops the song.
    Watched watchUntil (const std::function<bool()>& done, int timeoutMs)
    {
        Watched w;
        show.watching = true;
        const int before = show.blocks.load();
        w.finished = pumpMessagesUntil (done, timeoutMs);
        show.watching = false;
        w.blocks = show.blocks.load() - before;
        w.stillPlaying = player.isPlaying();
        stop();
        w.gaps = show.detector->gaps;
        w.clicks = show.detector->clicks;
        return w;
    }

private:
    void stop()
    {
        if (callbackAdded)
            devices.removeAudioCallback (&show);
        callbackAdded = false;
        if (started)
        {
            player.beginLoading();
            player.stopEngines();
            player.endLoading();
            player.waitForRetiredEngines();
        }
        started = false;
        devices.closeAudioDevice();
    }

    PlaylistItem song;
    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine { devices, intermission };
    ShowPlayer player { engine, devices, std::make_shared<ManualClock> (1000) };
    ShowOnDevice show { engine, player };
    bool callbackAdded = false, started = false;
};
