#pragma once

#include "common/DazodFolders.h"
#include "intermission/IntermissionPlayer.h"
#include "show/ShowPlayer.h"
#include "support/AudioFileWriter.h"
#include "support/ManualClock.h"

// The show's audio engine and player without a screen or a device: the test plays the audio
// thread by calling the engine block by block.
struct ShowPlayerRig
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    explicit ShowPlayerRig (int outputs = 4)
    {
        engine.prepareToPlay (block, rate);
        juce::BigInteger all;
        all.setRange (0, outputs, true);
        engine.publishOutputs (outputs, all);
    }

    ~ShowPlayerRig()
    {
        player.beginLoading();
        player.stopEngines();
        player.endLoading();
        player.waitForRetiredEngines();
        engine.releaseResources();
        dir.deleteRecursively();
    }

    juce::AudioBuffer<float> renderBlock (int channels = 4)
    {
        juce::AudioBuffer<float> b (channels, block);
        b.clear();
        juce::AudioSourceChannelInfo info (&b, 0, block);
        engine.getNextAudioBlock (info);
        return b;
    }

    // Renders until the read-ahead delivers sound past the key and tempo stage's delay (bounded).
    juce::AudioBuffer<float> renderUntilSound (int maxBlocks = 400)
    {
        for (int i = 0; i < maxBlocks; ++i)
        {
            auto b = renderBlock();
            if (b.getMagnitude (0, 0, block) > 0.0f)
                return b;
            juce::Thread::sleep (5);
        }
        return juce::AudioBuffer<float> (4, block);
    }

    // Starts a song the way the show does: plan, settings, then the engines under the loading flag.
    bool start (const PlaylistItem& item)
    {
        const auto plan = player.planStart (item);
        if (! plan.has_value())
            return false;
        player.loadSongSettings (item, *plan);
        player.beginLoading();
        const bool started = player.startEngines (item, *plan);
        player.endLoading();
        return started;
    }

    // A stereo sine WAV (amplitude 0.4) of the given length.
    juce::File makeWav (const juce::String& name, double seconds)
    {
        return makeSineWav (dir, name, seconds, rate);
    }

    juce::File dir = DazodFolders::createPrivateTemporaryFolder ("dazod-player");
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock> (5000);
    juce::AudioDeviceManager devices;   // never opened
    IntermissionPlayer intermission;
    ShowAudioEngine engine { devices, intermission };
    ShowPlayer player { engine, devices, clock };
};
