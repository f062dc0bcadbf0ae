/*
 * Gives a button, label, number field or slider its look and behaviour in one call each.
 */
#include "ui/ControlSetup.h"
#include "ui/Icons.h"

namespace ControlSetup
{
void setUpIconButton (IconTextButton& button, const char* iconName, const juce::String& tooltip,
                      juce::Colour iconColour, juce::Colour background, std::function<void()> onClick)
{
    // A null icon name keeps whatever icon the button already has.
    if (iconName != nullptr)
        button.setIcon (createIconDrawable (iconName));
    button.iconColour = iconColour;
    button.backgroundColour = background;
    button.setTooltip (tooltip);
    button.onClick = std::move (onClick);
}

void setNotAvailableYet (juce::Component& control)
{
    control.setEnabled (false);
    // Only controls that can carry a tooltip get the notice; any other control is just disabled.
    if (auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (&control))
        tooltipClient->setTooltip (notAvailableYetTooltip);
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification,
                 float alpha, juce::Font font)
{
    // No notification is sent, so setting up a label fires no listeners.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (alpha));
}

void setUpNumberField (juce::TextEditor& field, int maxDigits, const juce::String& text)
{
    field.setJustification (juce::Justification::centredLeft);
    // Accepts digits only, at most maxDigits characters.
    field.setInputRestrictions (maxDigits, "0123456789");
    // Passing false sends no change message for the initial text.
    field.setText (text, false);
}

void setUpSlider (juce::Slider& slider, double low, double high, double step, double value,
                  int textBoxWidth, int textBoxHeight, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setRange (low, high, step);
    // The starting value is set without notifying, so no value-change callback runs during setup.
    slider.setValue (value, juce::dontSendNotification);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, textBoxHeight);
    slider.setTextValueSuffix (suffix);
}
} // namespace ControlSetup
