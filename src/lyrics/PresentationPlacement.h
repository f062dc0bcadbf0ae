#pragma once

#include "settings/PresentationMode.h"
#include "platform/DisplayList.h"
#include "common/JuceHeaders.h"

// Where a presentation window goes; shared by the video and the lyrics presentation.

// How an output is presented on its display.

// The display an output uses: its stored index clamped to the displays present (a negative
// index counts as the first); -1 when there is none.
int choosePresentationDisplay (int numDisplays, int storedIndex) noexcept;

// Half mode: the right half of a landscape user area, the lower half of a portrait one,
// never narrower or lower than 1 pixel.
juce::Rectangle<int> halfPresentationArea (juce::Rectangle<int> userArea) noexcept;

// Puts a window on its display by mode: full screen on the display's total area (left alone
// when it is full screen there already), or the half area of its user area. Shows a hidden
// window at the front without taking the keyboard focus. Disabled hides it. With no display
// it changes nothing.
void placePresentationWindow (juce::ResizableWindow& window, const juce::Array<DisplayInfo>& displays,
                              int storedIndex, PresentationMode mode);
