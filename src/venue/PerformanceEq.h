#pragma once

#include "app/JuceHeaders.h"

// The seven-band Performance EQ run by the audio callback; flat until a design exists.
class PerformanceEq
{
public:
    PerformanceEq (double sampleRate = 44100.0, int numChannels = 2)
        : currentSampleRate (sampleRate), channels (numChannels) {}

    double getSampleRate() const noexcept { return currentSampleRate; }
    int getNumChannels() const noexcept { return channels; }

private:
    double currentSampleRate;
    int channels;
};
