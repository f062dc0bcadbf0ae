#pragma once

// Small helpers for tests that drive screens and windows.

#include "platform/DisplayList.h"

// A display for layout tests: its area, and a work area of the whole area or of the given
// height from its top.
inline DisplayInfo testDisplay (int x, int y, int w, int h, bool isMain, int workHeight = -1)
{
    return { { x, y, w, h }, { x, y, w, workHeight < 0 ? h : workHeight }, isMain };
}

// Presses a button as a click does.
inline void press (juce::Button& button) { button.onClick(); }

// The first button with this text among the component's children, searched depth first.
inline juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            return b;
        if (auto* inner = findButton (*child, text))
            return inner;
    }
    return nullptr;
}
