#pragma once

#include "common/JuceHeaders.h"

#include <memory>

// Reads through another reader and takes its format, so that a test can watch or break the reads
// a component makes: override readSamples and call the inner reader.
class PassThroughReader : public juce::AudioFormatReader
{
public:
    explicit PassThroughReader (std::unique_ptr<juce::AudioFormatReader> source)
        : juce::AudioFormatReader (nullptr, source->getFormatName()), inner (std::move (source))
    {
        sampleRate = inner->sampleRate;
        bitsPerSample = inner->bitsPerSample;
        lengthInSamples = inner->lengthInSamples;
        numChannels = inner->numChannels;
        usesFloatingPointData = inner->usesFloatingPointData;
    }

    bool readSamples (int* const* dest, int numDest, int destOffset, juce::int64 start, int num) override
    {
        return inner->readSamples (dest, numDest, destOffset, start, num);
    }

protected:
    std::unique_ptr<juce::AudioFormatReader> inner;
};
