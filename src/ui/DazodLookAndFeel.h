#pragma once

#include "common/JuceHeaders.h"

// The dark look of the main screen and its standard controls. Text everywhere uses one
// font family installed with the program, so that text measures the same on every machine.
class DazodLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DazodLookAndFeel();

    // The family set as the default sans-serif typeface (from Debian's fonts-dejavu-core).
    static constexpr const char* fontFamily = "DejaVu Sans";

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool buttonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DazodLookAndFeel)
};
