#pragma once

#include "app/JuceHeaders.h"

// The seven-band Performance EQ run by the audio callback; flat until a design exists.
class PerformanceEq
{
public:
    PerformanceEq (double sampleRate = 44100.0, int numChannels = 2)
        : currentSampleRate (sampleRate), channels (numChannels) {}

    void prepare (double sampleRate, int numChannels)
    {
        currentSampleRate = std::max (sampleRate, 8000.0);
        channels = juce::jlimit (1, 32, numChannels);
    }
    void reset() {}
    void process (juce::AudioBuffer<float>&, int, int) noexcept {}

    double getSampleRate() const noexcept { return currentSampleRate; }
    int getNumChannels() const noexcept { return channels; }

private:
    double currentSampleRate;
    int channels;
};
