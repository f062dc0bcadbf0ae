/*
 * Picks the display a presentation window goes on, works out the half area used in half mode, and
 * moves, resizes, shows or hides the window to match the mode. placePresentationWindow first
 * handles disabled (hide and stop), then clamps the stored index through choosePresentationDisplay
 * and either makes the window full screen over the display's total area or fits it into
 * halfPresentationArea of the user area. Calls that find the window already in place leave its
 * bounds alone.
 */
#include "lyrics/PresentationPlacement.h"

int choosePresentationDisplay (int numDisplays, int storedIndex) noexcept
{
    if (numDisplays <= 0)
        return -1;
    // For example, 2 displays with a stored index of 5 give 1, and -3 gives 0.
    return juce::jlimit (0, numDisplays - 1, storedIndex);
}

juce::Rectangle<int> halfPresentationArea (juce::Rectangle<int> a) noexcept
{
    const int x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight();
    // A square area counts as landscape and is split left and right. For example, x=0, w=1920,
    // h=1080 gives f=960 and {960, 0, 960, 1080}; an odd width of 5 gives f=2 and a right part 3
    // wide.
    if (w >= h)
    {
        const int f = juce::jmax (1, w / 2);
        return { x + f, y, juce::jmax (1, w - f), h };
    }
    // Portrait, for example y=0, h=1920: f=960, so the lower half starts at y=960 and is 960 high.
    const int f = juce::jmax (1, h / 2);
    return { x, y + f, w, juce::jmax (1, h - f) };
}

void placePresentationWindow (juce::ResizableWindow& window, const juce::Array<DisplayInfo>& displays,
                              int storedIndex, PresentationMode mode)
{
    // This is checked before any display lookup, so a disabled window is hidden even when no
    // display is present.
    if (mode == PresentationMode::disabled)
    {
        window.setVisible (false);
        return;
    }

    const int index = choosePresentationDisplay (displays.size(), storedIndex);
    if (index < 0)
        return;
    const auto& display = displays.getReference (index);

    if (mode == PresentationMode::full)
    {
        // The window's centre stands for the window, so repeated calls leave a window that is
        // already full screen on this display untouched.
        const bool alreadyThere = window.isFullScreen() && display.totalArea.contains (window.getBounds().getCentre());
        if (! alreadyThere)
        {
            // Full screen is left first so that the window is moved as an ordinary window to the
            // chosen display before full screen is set again.
            if (window.isFullScreen())
                window.setFullScreen (false);
            window.setBounds (display.totalArea);
            window.setFullScreen (true);
            // A window without a native title bar is made full screen on the display the
            // platform finds for it, which need not be the one chosen: cover the chosen one.
            if (auto* peer = window.getPeer(); peer != nullptr && window.getScreenBounds() != display.totalArea)
                peer->setBounds (display.totalArea, true);
        }
    }
    else
    {
        if (window.isFullScreen())
            window.setFullScreen (false);
        const auto half = halfPresentationArea (display.userArea);
        if (window.getBounds() != half)
            window.setBounds (half);
    }

    // Only a hidden window is brought forward, so a visible one is not raised again on every
    // placement.
    if (! window.isVisible())
    {
        window.setVisible (true);
        window.toFront (false);
    }
}
