#pragma once

// The show's audio engine and player driven by hand: the bench is the audio thread, and the
// device manager is never opened.
#include "intermission/IntermissionPlayer.h"
#include "playback/ShowPlayer.h"
#include "support/ManualClock.h"

#include <memory>

struct BenchShow
{
    BenchShow (double rate, int block)
    {
        engine.prepareToPlay (block, rate);
        juce::BigInteger two;
        two.setRange (0, 2, true);
        engine.publishOutputs (2, two);
    }

    // Starts the song as the show does; false when it could not start.
    bool start (const PlaylistItem& item)
    {
        auto plan = player.planStart (item);
        if (! plan)
            return false;
        player.loadSongSettings (item, *plan);
        player.beginLoading();
        const bool started = player.startEngines (item, *plan);
        player.endLoading();
        return started;
    }

    void stop()
    {
        player.beginLoading();
        player.stopEngines();
        player.endLoading();
        player.waitForRetiredEngines();
        engine.releaseResources();
    }

    juce::AudioDeviceManager devices;
    IntermissionPlayer intermission;
    ShowAudioEngine engine { devices, intermission };
    ShowPlayer player { engine, devices, std::make_shared<ManualClock> (5000) };
};
