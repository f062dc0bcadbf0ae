/*
 * Tells the caller when to run a paced edit: at once outside a drag or when the interval has
 * passed, otherwise held until a due tick or the drag's end.
 */
#include "mixersession/EditThrottle.h"

bool EditThrottle::valueChanged (juce::uint32 nowMs) noexcept
{
    if (! dragging || isDue (nowMs))
        return true;
    held = true;
    return false;
}

bool EditThrottle::tick (juce::uint32 nowMs) noexcept
{
    return held && isDue (nowMs);
}

bool EditThrottle::dragEnded() noexcept
{
    dragging = false;
    return true;
}

void EditThrottle::ran (juce::uint32 nowMs) noexcept
{
    lastRunMs = nowMs;
    everRan = true;
    held = false;
}
