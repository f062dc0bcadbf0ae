#pragma once

#include "common/JuceHeaders.h"

// The framed panels and the cards inside them, as every part of the main screen draws them.
namespace PanelPainting
{
// A 1-px outline sits on the half-pixel inside the rectangle.
inline juce::Rectangle<float> outlineRect (juce::Rectangle<int> r) { return r.toFloat().reduced (0.5f); }

// A column or bottom panel: rounded frame and a darker title band.
void drawMainPanel (juce::Graphics&, juce::Rectangle<int>, const juce::String& title);

// A card inside a panel, with its title in the accent colour.
void drawPanelCard (juce::Graphics&, juce::Rectangle<int>, const juce::String& title);
} // namespace PanelPainting
