#pragma once

#include "common/JuceHeaders.h"

#include <memory>

// A tooltip window asks the display server where the mouse is on a timer of its own, whether
// or not the pointer is anywhere near. This keeps the window only while the pointer is over
// the screen it serves (the screen or any of its children), so nothing polls for tooltips
// while the pointer is elsewhere. Message thread.
class HoverTooltips : private juce::MouseListener,
                      private juce::AsyncUpdater
{
public:
    HoverTooltips (juce::Component& screenToServe, int millisecondsBeforeTipAppears)
        : screen (screenToServe), delayMs (millisecondsBeforeTipAppears)
    {
        screen.addMouseListener (this, true);
    }

    ~HoverTooltips() override
    {
        cancelPendingUpdate();
        screen.removeMouseListener (this);
    }

    // The pointer is now over `under` (null: over nothing of this process). Over the screen
    // the window is there at once; elsewhere it goes once the pending mouse events are
    // through, unless the pointer came back meanwhile (a move between two children leaves
    // one and enters the other).
    void pointerNowOver (juce::Component* under)
    {
        if (serves (under))
        {
            cancelPendingUpdate();
            if (window == nullptr)
                window = std::make_unique<juce::TooltipWindow> (&screen, delayMs);
        }
        else if (window != nullptr)
        {
            triggerAsyncUpdate();
        }
    }

    juce::TooltipWindow* getWindow() const noexcept { return window.get(); }

private:
    juce::Component& screen;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> window;

    bool serves (const juce::Component* c) const { return c != nullptr && (c == &screen || screen.isParentOf (c)); }

    void mouseEnter (const juce::MouseEvent& e) override { pointerNowOver (e.eventComponent); }
    void mouseExit (const juce::MouseEvent& e) override { pointerNowOver (e.source.getComponentUnderMouse()); }

    // Not from inside the exit itself: the component left may be the tooltip window.
    void handleAsyncUpdate() override
    {
        if (! serves (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse()))
            window.reset();
    }

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};
