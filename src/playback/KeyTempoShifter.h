#pragma once

#include "app/JuceHeaders.h"

// Key and tempo correction stage of the show path (and of each intermission deck).
class KeyTempoShifter
{
public:
    KeyTempoShifter() = default;

    void prepare (double sampleRate, int maximumBlockSize, int numChannels)
    {
        currentSampleRate = sampleRate;
        juce::ignoreUnused (maximumBlockSize, numChannels);
        prepared = true;
    }

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return currentSampleRate; }

private:
    double currentSampleRate = 44100.0;
    bool prepared = false;
};
