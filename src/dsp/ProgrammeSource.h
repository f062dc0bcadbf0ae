#pragma once

#include "common/JuceHeaders.h"

// Music that takes the song's place on the show's audio path while it plays (the intermission
// music). The show's engine renders it through this, so the show and the intermission never
// include each other.
class ProgrammeSource
{
public:
    virtual ~ProgrammeSource() = default;

    // Message thread, while the audio thread does not render (device start and stop).
    virtual void prepareToPlay (int blockSize, double sampleRate, int numChannels) = 0;
    virtual void releaseResources() = 0;

    // Audio thread: the music into channels 0 and 1 (replacing what is there).
    virtual void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept = 0;

    // Whether it plays (and so takes the song's place); any thread.
    virtual bool isActive() const noexcept = 0;
};
