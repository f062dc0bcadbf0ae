#pragma once

#include "common/MillisecondClock.h"

// Paces an edit whose every value would write a file and talk to the mixer: during a drag it
// runs at most once per interval, a value held back is run by the next tick that is due, and
// the end of the drag always runs it once with the last value. Outside a drag (a typed value,
// the keyboard) every value runs at once. Message thread.
class EditThrottle
{
public:
    static constexpr juce::uint32 liveSpaceTrimIntervalMs = 150;

    explicit EditThrottle (juce::uint32 intervalMs) noexcept : interval (intervalMs) {}

    void dragStarted() noexcept { dragging = true; }

    // A new value: true when it is to be run now.
    bool valueChanged (juce::uint32 nowMs) noexcept;

    // A timer tick: true when a value held back is due.
    bool tick (juce::uint32 nowMs) noexcept;

    // The drag ended: the last value is always run.
    bool dragEnded() noexcept;

    // The caller ran the edit.
    void ran (juce::uint32 nowMs) noexcept;

    bool isDragging() const noexcept { return dragging; }
    bool hasHeldValue() const noexcept { return held; }

private:
    bool isDue (juce::uint32 nowMs) const noexcept { return ! everRan || millisecondsSince (nowMs, lastRunMs) >= interval; }

    juce::uint32 interval;
    juce::uint32 lastRunMs = 0;
    bool everRan = false;
    bool dragging = false;
    bool held = false;
};
