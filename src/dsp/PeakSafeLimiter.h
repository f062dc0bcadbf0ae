#pragma once

#include "common/JuceHeaders.h"

// Per-sample peak limiter with one gain for all channels: instant attack, exponential release.
struct PeakSafeLimiter
{
    std::atomic<bool> enabled { true }; // switched by the message thread
    float ceilingDb = -1.0f;
    float release = 0.995f;
    float gain = 1.0f;   // audio thread; the message thread asks for a reset instead

    // Any thread: the next process() starts again from unity gain.
    void requestReset() noexcept { resetRequested.store (true); }

    float getCeilingLinear() const noexcept
    {
        return ceilingDb > -100.0f ? std::pow (10.0f, ceilingDb * 0.05f) : 0.0f;
    }

    // Runs over the region in place; the gain carries over from block to block.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    std::atomic<bool> resetRequested { false };
};
