#pragma once

#include "app/JuceHeaders.h"

// Talks to the external mixer; holds the global mixer settings. No monitor runs until connected.
class DazodExternalMixerController
{
public:
    DazodExternalMixerController() = default;
    ~DazodExternalMixerController() = default;

    bool isMonitorRunning() const noexcept { return false; }

private:
    JUCE_DECLARE_NON_COPYABLE (DazodExternalMixerController)
};
