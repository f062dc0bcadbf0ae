#pragma once

#include "app/JuceHeaders.h"

// Audio source over an FFmpeg decode thread (M4A and video sound).
class FFmpegMediaReader : public juce::PositionableAudioSource
{
public:
    FFmpegMediaReader() = default;

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override { info.clearActiveBufferRegion(); }
    void setNextReadPosition (juce::int64 newPosition) override { position = newPosition; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override { return 0; }
    bool isLooping() const override { return false; }

private:
    juce::int64 position = 0;
};
