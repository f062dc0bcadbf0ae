#pragma once

#include "app/JuceHeaders.h"

// The video view: pictures and sound of video files, and CDG pictures on the main clock.
class FFmpegVideoComponent : public juce::Component
{
public:
    FFmpegVideoComponent() = default;

    bool isMediaOpen() const noexcept { return false; }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
