#pragma once

#include "common/JuceHeaders.h"
#include "media/FFmpegMediaDecodeThread.h"

class FFmpegVideoComponent;

// The video's speed steps: 0.2 per press, up without a ceiling; down never to a standstill
// or backwards, the slowest being one step.
constexpr double videoSpeedStep = 0.2;
double fasterVideoSpeed (double current) noexcept;
double slowerVideoSpeed (double current) noexcept;

// "02:05": whole minutes and seconds of a position.
juce::String formatTransportTime (double seconds);

// A bar of controls for the video component: open a file, play or pause, speed, a position
// slider and the time. The main screen gives it no area (the show's own controls drive the
// video), but it works wherever it is given bounds. Message thread, but positionChanged.
class TransportComponent : public juce::Component,
                           private juce::Timer,
                           public FFmpegVideoListener
{
public:
    TransportComponent();

    void setVideoComponent (FFmpegVideoComponent* video) noexcept { videoComponent = video; }

    // Any thread: the label and the slider follow on the message thread.
    void positionChanged (double seconds) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton openButton { "Open..." }, playPauseButton { "Play/Pause" }, normalSpeedButton { "normal speed" },
                     fasterButton { "+" }, slowerButton { "-" };
    juce::Slider positionSlider { "PositionSlider" };
    juce::Label positionLabel { "transportPositionLabel", "00:00 / 00:00" };

private:
    void buttonClicked (juce::Button*);
    void timerCallback() override { repaint(); }
    void openVideoFile();

    FFmpegVideoComponent* videoComponent = nullptr;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportComponent)
};
