/*
 * A positionable audio source that plays silence: each block clears the requested region, the read
 * position is stored and returned as given, the total length is zero, and looping is off.
 */
#pragma once

#include "app/JuceHeaders.h"

// Mixes a song's stems to device outputs.
class MultitrackAudioSource : public juce::PositionableAudioSource
{
public:
    MultitrackAudioSource() = default;

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override { info.clearActiveBufferRegion(); }
    void setNextReadPosition (juce::int64 newPosition) override { position = newPosition; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return 0; }
    bool isLooping() const override { return false; }

    // start and stop only set the atomic running flag, so they may be called from a thread other
    // than the audio thread.
    void start() { running.store (true); }
    void stop() { running.store (false); }

private:
    juce::int64 position = 0;
    std::atomic<bool> running { false };
};
