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

    void setKeySemitones (int key) noexcept { keySemitones.store (juce::jlimit (-3, 3, key)); }
    void setTempoRatio (float ratio) noexcept { tempoRatio.store (juce::jlimit (0.8f, 1.2f, ratio)); }
    void reset() {}
    void process (juce::AudioBuffer<float>&, int, int) noexcept {}
    void releaseResources() { prepared = false; }
    int getLatencySamples() const noexcept { return 0; }

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return currentSampleRate; }

private:
    std::atomic<int> keySemitones { 0 };
    std::atomic<float> tempoRatio { 1.0f };
    double currentSampleRate = 44100.0;
    bool prepared = false;
};
