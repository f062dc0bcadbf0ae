#pragma once

#include "common/JuceHeaders.h"

#include <functional>

// Polls a condition with a generous bound: the suite runs in parallel on two cores, also under
// the sanitizers. Returns whether the condition came true.
inline bool eventually (const std::function<bool()>& condition, int boundMs = 30000)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() - start > (juce::uint32) boundMs)
            return condition();
        juce::Thread::sleep (2);
    }
    return true;
}
