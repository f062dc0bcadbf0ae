#pragma once

#include "common/JuceHeaders.h"
#include "mixersession/MixerPage.h"

// The mixer setup window's colours and the looks its controls share.
namespace MixerWindowLook
{
inline const juce::Colour background { 0xff0d131a };
inline const juce::Colour accent { 0xff49b6ff };
inline const juce::Colour heading { 0xff72c7ff };
inline const juce::Colour positiveButton { 0xff17653f };
inline const juce::Colour activeTab { 0xff17653f };
inline const juce::Colour secondaryButton { 0xff1f4660 };
inline const juce::Colour neutralButton { 0xff25303a };
inline const juce::Colour inactiveTab { 0xff25303a };
inline const juce::Colour destructiveButton { 0xff63303a };
inline const juce::Colour cancelColour { 0xff323a43 };
inline const juce::Colour mutedText { 0xff9ca3af };
inline const juce::Colour scrollThumb { 0xff4b5563 };
inline const juce::Colour success { 0xff37d67a };
inline const juce::Colour failure { 0xffff4d5a };
inline const juce::Colour waiting { 0xffffcc4d };
inline const juce::Colour panelFill { 0xff101922 };

// A label's colour and font; labels read centred-left.
void styleSetupLabel (juce::Label& label, juce::Colour colour, float height, bool bold);
// Linear, text box right 68 x 22, 0..100 % in steps of 1.
void setupPercentSlider (juce::Slider& slider);
// Rotary, dragged either way, text box below 82 x 22.
void setupRotarySlider (juce::Slider& slider, double minimum, double maximum, double step, const juce::String& suffix);
void styleScrollBars (juce::Viewport& viewport);
// The XR/MR effect choices of a rack slot or the singer's effect: the three automatic choices
// (ids 1, 2, 4), a separator, then the mixer's effect types 0-12 and 21 (id type + 100).
void addXAirEffectChoices (juce::ComboBox& box);
// The window's section panels: ff101922, corner 12, accent outline at alpha 0.48; nothing for an
// empty area.
void drawSetupPanelBackground (juce::Graphics& g, juce::Rectangle<int> area);
// The window's header panel (top 190 of its bounds inset 12; left out while the advanced EQ
// view fills the window) and footer panel (bottom 55 of the same area).
void paintFramePanels (juce::Graphics& g, juce::Rectangle<int> windowBounds, bool withHeader);
// Whether a page draws the panel backgrounds of its sections: the singer page on its own, or
// the SMART FX page with a mixer.
bool pageShowsSectionPanels (MixerPage page, bool withMixer);
} // namespace MixerWindowLook
