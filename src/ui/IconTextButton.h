#pragma once

#include "common/JuceHeaders.h"

// A main-screen button with an optional icon before its label. It draws itself; the text
// is always white and shrinks, then squeezes, to fit. (juce::Button is already a
// juce::SettableTooltipClient, so the tooltip comes with it.)
class IconTextButton : public juce::Button
{
public:
    explicit IconTextButton (const juce::String& text);

    void setText (const juce::String& newText);

    // Replaces the icon (null removes it).
    void setIcon (std::unique_ptr<juce::Drawable> newIcon);
    bool hasIcon() const noexcept { return icon != nullptr; }

    // Set directly by the owner, followed by a repaint.
    juce::Colour iconColour { juce::Colours::white };
    juce::Colour backgroundColour { 0xff20242c };

    void setColours (juce::Colour newIconColour, juce::Colour newBackgroundColour)
    {
        iconColour = newIconColour;
        backgroundColour = newBackgroundColour;
        repaint();
    }

    // The colour the icon drawable holds at the moment.
    juce::Colour getCurrentIconColour() const noexcept { return currentIconColour; }

    // The bold font height the label is drawn with at the current size (12 down to 9).
    float getLabelFontHeight();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    static constexpr float disabledAlpha = 0.4f;

private:
    void paintFace (juce::Graphics&, bool highlighted, bool down);
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour currentIconColour { juce::Colours::white };

    // The fitted font depends only on the text and the width; measuring it every paint
    // would be the costliest part of painting a button.
    juce::String fittedForText;
    int fittedForWidth = -1, fittedForHeight = -1;
    float fittedHeight = 12.0f;
    float fittedTextWidth = 0.0f;

    float availableTextWidth() const noexcept;
    void fitLabelFont();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconTextButton)
};
