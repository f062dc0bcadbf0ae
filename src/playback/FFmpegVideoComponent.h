#pragma once

#include "app/JuceHeaders.h"

// The video view: pictures and sound of video files, and CDG pictures on the main clock.
// Until the decoder is wired in, nothing can be prepared, so video songs do not start.
class FFmpegVideoComponent : public juce::Component
{
public:
    FFmpegVideoComponent() = default;

    bool prepareVideo (const juce::File&, bool isCompanion) { juce::ignoreUnused (isCompanion); return false; }
    bool commitPreparedVideo() { return false; }
    void discardPreparedVideo() {}
    void unload() {}
    void play() {}
    void stop() {}
    void seek (double) {}
    void setPlaybackSpeed (double) {}
    void setExternalClockMode (bool) {}
    void setExternalClockTime (double) {}
    void followExternalClock (double) {}
    bool isMediaOpen() const noexcept { return false; }
    double getDurationSeconds() const noexcept { return 0.0; }
    double getCurrentPositionSeconds() const noexcept { return 0.0; }
    void renderAudioBlock (const juce::AudioSourceChannelInfo& info) { juce::ignoreUnused (info); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
