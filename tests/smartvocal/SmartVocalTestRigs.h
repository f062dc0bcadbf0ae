#pragma once

// What the smart vocal hosts' real-time tests stand on: a mixer the host never reaches, and the
// show's audio path on a device's thread with every block of the playing song watched.
#include "analysis/AnalysisTestSignals.h"
#include "intermission/IntermissionRig.h"
#include "show/ShowPlayer.h"
#include "smartvocal/SmartVocalMixer.h"

#include <atomic>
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
