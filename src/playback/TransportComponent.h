/*
 * A component that holds two non-owning pointers, one to a video component and one to its owner;
 * setTargets sets both together, and both are null until it is called.
 */
#pragma once

#include "common/JuceHeaders.h"

class FFmpegVideoComponent;
class MainComponent;

// The transport bar under the video.
class TransportComponent : public juce::Component
{
public:
    TransportComponent() = default;

    void setTargets (FFmpegVideoComponent* video, MainComponent* owner)
    {
        videoComponent = video;
        mainComponent = owner;
    }

private:
    FFmpegVideoComponent* videoComponent = nullptr;
    MainComponent* mainComponent = nullptr;
};
