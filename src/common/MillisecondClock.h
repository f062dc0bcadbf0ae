#pragma once

#include "common/JuceHeaders.h"

// 32-bit millisecond counter that wraps after about 49.7 days.
class MillisecondClock
{
public:
    virtual ~MillisecondClock() = default;
    virtual juce::uint32 now() const = 0;
};

class SystemMillisecondClock final : public MillisecondClock
{
public:
    juce::uint32 now() const override { return juce::Time::getMillisecondCounter(); }
};

// A deadline has passed when the signed difference now - deadline is 0 or more (safe across the wrap).
inline bool deadlineHasPassed (juce::uint32 now, juce::uint32 deadline) noexcept
{
    return static_cast<juce::int32> (now - deadline) >= 0;
}

// Unsigned elapsed time since an earlier reading (safe across the wrap).
inline juce::uint32 millisecondsSince (juce::uint32 now, juce::uint32 earlier) noexcept
{
    return now - earlier;
}
