#include "ui/DazodLookAndFeel.h"

DazodLookAndFeel::DazodLookAndFeel()
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff20242c));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3b82f6));
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff151820));
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff3b82f6));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff151820));
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3b82f6));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff090b10));

    // Fonts resolve their typeface through the default look and feel, so the family is set
    // there as well as here. Without the font installed the system default stays.
    if (juce::Font::findAllTypefaceNames().contains (fontFamily))
    {
        setDefaultSansSerifTypefaceName (fontFamily);
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (fontFamily);
    }
}

void DazodLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    // The button's own colour is ignored: every text button looks the same.
    // A disabled button is faded, as its text already is.
    const float alpha = button.isEnabled() ? 1.0f : 0.5f;
    const auto fill = down ? juce::Colour (0xff2563eb)
                           : (highlighted ? juce::Colour (0xff2f3744) : juce::Colour (0xff20242c));
    const auto area = button.getLocalBounds().reduced (1).toFloat();

    g.setColour (fill.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (area, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f * alpha));
    g.drawRoundedRectangle (area, 7.0f, 1.0f);
}

void DazodLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    const juce::Rectangle<float> area (1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0));
    const float alpha = box.isEnabled() ? 1.0f : 0.4f; // a disabled choice is faded

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (juce::Colour (0xff3b82f6).withAlpha (0.65f * alpha));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);

    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    arrow.addTriangle (w - 18.0f, 0.4f * h, w - 8.0f, 0.4f * h, w - 13.0f, 0.62f * h);
    g.setColour (juce::Colours::white.withAlpha (0.85f * alpha));
    g.fillPath (arrow);
}
