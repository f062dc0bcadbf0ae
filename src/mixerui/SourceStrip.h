#pragma once

#include "mixerui/ExternalMixerSetupWindow.h"

// One source of the song (the backing track or a stem) on the MIXER page.
class ExternalMixerSetupWindow::SourceStrip final : public juce::Component
{
public:
    explicit SourceStrip (const juce::String& sourceName) : name (sourceName) {}

    const juce::String name;
};
