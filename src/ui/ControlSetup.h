#pragma once

#include "ui/IconTextButton.h"
#include "common/Hooks.h"
#include "common/JuceHeaders.h"

// How the main screen's panels dress their controls, so every panel looks the same.
namespace ControlSetup
{
inline const juce::Colour defaultButtonBackground { 0xff20242c };
inline const juce::Colour darkBlueBackground { 0xff1f2937 };
inline const juce::Colour stepperBackground { 0xff19232e };
inline const juce::Colour valueBackground { 0xff0e1720 };
inline const juce::Colour selectedTabBackground { 0xff0b6fa4 };

void setUpIconButton (IconTextButton& button, const char* iconName, const juce::String& tooltip,
                      juce::Colour iconColour, juce::Colour background, std::function<void()> onClick);

void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification,
                 float alpha = 1.0f, juce::Font font = juce::Font (14.0f));

void setUpNumberField (juce::TextEditor& field, int maxDigits, const juce::String& text);

void setUpSlider (juce::Slider& slider, double low, double high, double step, double value,
                  int textBoxWidth, int textBoxHeight, const juce::String& suffix);

// A control whose feature is not built yet is off and says so, so that a click or what is
// typed into it is never dropped without a word.
inline const juce::String notAvailableYetTooltip { "Not available yet" };
void setNotAvailableYet (juce::Component& control);

// Calls an action the root may not have wired (a panel built alone in a test).
inline void call (const std::function<void()>& action) { callIfSet (action); }
} // namespace ControlSetup
