#pragma once

#include "common/JuceHeaders.h"

// 32-bit millisecond counter that wraps after about 49.7 days.
class MillisecondClock
{
public:
    virtual ~MillisecondClock() = default;
    virtual juce::uint32 now() const = 0;
    // The same counter with its fraction of a millisecond, where the clock has one: a wait of
    // N ms counted in whole readings can end up to a millisecond early.
    virtual double nowPrecise() const { return (double) now(); }
};

class SystemMillisecondClock final : public MillisecondClock
{
public:
    juce::uint32 now() const override { return juce::Time::getMillisecondCounter(); }
    double nowPrecise() const override { return juce::Time::getMillisecondCounterHiRes(); }
};

// A deadline has passed when the signed difference now - deadline is 0 or more (safe across the wrap).
inline bool deadlineHasPassed (juce::uint32 now, juce::uint32 deadline) noexcept
{
    return static_cast<juce::int32> (now - deadline) >= 0;
}

// Milliseconds between two precise readings of the same clock, across the 32-bit wrap of a
// clock that only counts whole milliseconds.
inline double preciseMillisecondsSince (double now, double earlier) noexcept
{
    const auto elapsed = now - earlier;
    return elapsed < 0.0 ? elapsed + 4294967296.0 : elapsed;
}

// Unsigned elapsed time since an earlier reading (safe across the wrap).
inline juce::uint32 millisecondsSince (juce::uint32 now, juce::uint32 earlier) noexcept
{
    return now - earlier;
}
