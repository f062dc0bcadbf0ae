/*
 * Styling helpers shared by the mixer setup window: label, slider and scroll bar looks, the XR/MR
 * rack's effect choice list, the painting of the section, header and footer panels, and the test
 * for which pages draw section panels. Every function is free and keeps no state. The colours come
 * from the namespace's constants, and the page test relies on the MixerPage helpers.
 */
#include "mixerui/MixerWindowLook.h"
#include "song/XAirFxCatalogue.h"

namespace MixerWindowLook
{
void styleSetupLabel (juce::Label& label, juce::Colour colour, float height, bool bold)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
}

void setupPercentSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 68, 22);
    // Whole-percent steps: the value snaps to integers, so a set value of 37.6 shows as 38 %.
    slider.setRange (0.0, 100.0, 1.0);
    slider.setTextValueSuffix (" %");
    slider.setColour (juce::Slider::trackColourId, accent);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}

void setupRotarySlider (juce::Slider& slider, double minimum, double maximum, double step, const juce::String& suffix)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 82, 22);
    slider.setRange (minimum, maximum, step);
    slider.setTextValueSuffix (suffix);
    slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}

void addXAirEffectChoices (juce::ComboBox& box)
{
    box.addItem ("Auto - reverb", 1);
    box.addItem ("Auto - reverb + delay", 2);
    box.addItem ("Auto - delays only", 4);
    box.addSeparator();
    // Types 0-12 get ids 100-112 and type 21 gets 121. Every type id therefore stays clear of the
    // automatic ids 1, 2 and 4, and the type is the id minus 100.
    for (int type = 0; type <= 12; ++type)
        box.addItem (xairFxTypeName (type), type + 100);
    box.addItem (xairFxTypeName (21), 121);
}

void styleScrollBars (juce::Viewport& viewport)
{
    for (auto* bar : { &viewport.getVerticalScrollBar(), &viewport.getHorizontalScrollBar() })
        bar->setColour (juce::ScrollBar::thumbColourId, scrollThumb);
}

void drawSetupPanelBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    // An empty rectangle, such as a zero one, paints nothing and draws no outline.
    if (area.isEmpty())
        return;

    const auto r = area.toFloat();
    g.setColour (panelFill);
    g.fillRoundedRectangle (r, 12.0f);
    g.setColour (accent.withAlpha (0.48f));
    g.drawRoundedRectangle (r, 12.0f, 1.25f);
}
void paintFramePanels (juce::Graphics& g, juce::Rectangle<int> windowBounds, bool withHeader)
{
    const auto area = windowBounds.reduced (12);
    const juce::Colour frameFill { 0xff141b23 }, headerOutline { 0xff2a3440 };
    if (withHeader)
    {
        // jmin keeps the header inside the inset area. A 760-pixel window gives a 736-pixel area,
        // so the header is 190 tall; a 150-pixel area gives a header of the full 150.
        const auto header = area.withHeight (juce::jmin (area.getHeight(), 190)).toFloat();
        g.setColour (frameFill);
        g.fillRoundedRectangle (header, 12.0f);
        g.setColour (headerOutline);
        g.drawRoundedRectangle (header, 12.0f, 1.0f);
    }
    // Trimming the top by the height minus min(height, 55) leaves the bottom 55 pixels. When the
    // area is shorter than that, the footer is the whole area.
    const auto footer = area.withTrimmedTop (area.getHeight() - juce::jmin (area.getHeight(), 55)).toFloat();
    g.setColour (frameFill);
    g.fillRoundedRectangle (footer, 10.0f);
}

bool pageShowsSectionPanels (MixerPage page, bool withMixer)
{
    // A page with a mixer shows panels on SMART FX. The singer page on its own shows them whatever
    // the mixer.
    return showsSingerPageAlone (page) || (showsSmartFx (page) && withMixer);
}
} // namespace MixerWindowLook
