#include "app/SetTime.h"
#include <cmath>

juce::String formatSetTime (double seconds)
{
    const auto rounded = std::isfinite (seconds) ? std::nearbyint (seconds) : 0.0;
    const auto total = (long long) juce::jlimit (0.0, 1.0e12, rounded);
    const auto hours = total / 3600, minutes = (total / 60) % 60, secs = total % 60;

    if (hours > 0)
        return juce::String::formatted ("%lld:%02lld:%02lld", hours, minutes, secs);

    return juce::String::formatted ("%lld:%02lld", minutes, secs);
}
