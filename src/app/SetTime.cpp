/*
 * Turns a count of seconds into clock text and sums a setlist's played lengths for the header's
 * "Set Time" label.
 */
#include "app/SetTime.h"
#include "setlist/SetlistModel.h"
#include "setlist/MediaImport.h"
#include "song/PlaybackTimes.h"
#include <cmath>

juce::String formatSetTime (double seconds)
{
    // With the default rounding mode nearbyint rounds halves to even, so 90.5 becomes 90 ("1:30");
    // NaN and infinities count as 0.
    const auto rounded = std::isfinite (seconds) ? std::nearbyint (seconds) : 0.0;
    // Clamping first keeps the cast to long long in range and turns negative times into 0.
    const auto total = (long long) juce::jlimit (0.0, 1.0e12, rounded);
    // Example: 3725 s gives 1 hour, 2 minutes and 5 seconds, so "1:02:05".
    const auto hours = total / 3600, minutes = (total / 60) % 60, secs = total % 60;

    if (hours > 0)
        return juce::String::formatted ("%lld:%02lld:%02lld", hours, minutes, secs);

    return juce::String::formatted ("%lld:%02lld", minutes, secs);
}

juce::String describeSetTime (const SetlistModel& setlist, bool durationScanRunning)
{
    if (setlist.isEmpty())
        return "Set Time: 0:00";
    if (durationScanRunning)
        return "Set Time: Calculating...";

    // One pass over the rows: the header is described after every edit of the set.
    double seconds = 0.0;
    bool anyUnknown = false;
    for (const auto& item : setlist.getItems())
    {
        // A single row still waiting for its length makes the whole total provisional.
        if (needsDurationScan (item))
            return "Set Time: Calculating...";
        seconds += PlaybackTimes::playedSeconds (item);
        // A negative duration marks a song whose length is unknown; its played seconds still
        // count, and the total gets a trailing "+".
        anyUnknown = anyUnknown || item.durationSeconds < 0.0;
    }

    auto text = "Set Time: " + formatSetTime (seconds);
    if (anyUnknown)
        text << "+";
    return text;
}
