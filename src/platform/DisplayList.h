#pragma once

#include "common/JuceHeaders.h"

// One display as the desktop reports it.
struct DisplayInfo
{
    juce::Rectangle<int> totalArea;
    juce::Rectangle<int> userArea;
    bool isMain = false;
};

// The list of displays, so that two-display layouts can be tested on one screen.
class DisplayList
{
public:
    virtual ~DisplayList() = default;
    virtual juce::Array<DisplayInfo> getDisplays() const = 0;
};

class DesktopDisplayList final : public DisplayList
{
public:
    juce::Array<DisplayInfo> getDisplays() const override;
};

class FixedDisplayList final : public DisplayList
{
public:
    explicit FixedDisplayList (juce::Array<DisplayInfo> displaysToReport) : displays (std::move (displaysToReport)) {}
    juce::Array<DisplayInfo> getDisplays() const override { return displays; }

private:
    juce::Array<DisplayInfo> displays;
};
