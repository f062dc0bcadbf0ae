#pragma once

#include "common/MillisecondClock.h"

// A millisecond counter the test moves by hand.
class ManualClock final : public MillisecondClock
{
public:
    explicit ManualClock (juce::uint32 start = 0) : value (start) {}
    juce::uint32 now() const override { return value.load(); }
    void set (juce::uint32 v) { value.store (v); }
    void advance (juce::uint32 ms) { value.fetch_add (ms); }

private:
    std::atomic<juce::uint32> value;
};
