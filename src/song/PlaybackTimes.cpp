/*
 * Converts a song's trims, duration and section markers between media seconds and played seconds,
 * clamping every tempo ratio to 0.8..1.2 first, and sums played lengths over a setlist; section
 * lookups stay in media seconds.
 */
#include "song/PlaybackTimes.h"

namespace PlaybackTimes
{
double playbackStartSeconds (const PlaylistItem& item, double tempoRatio)
{
    return std::max (item.trimStart, 0.0) / clampTempo (tempoRatio);
}

double playbackEndSeconds (const PlaylistItem& item, double tempoRatio, double lengthSeconds)
{
    const double tempo = clampTempo (tempoRatio);
    const double start = playbackStartSeconds (item, tempo);
    // The end is never before the start. With trimStart 10, trimEnd 100, a ratio of 1.25 clamped
    // to 1.2 and a length of 90, start is 8.333 and the result is min (90, 83.333) = 83.333.
    const double a = std::max (lengthSeconds, start);
    if (item.trimEnd <= 0.0)
        return a;
    if (start > item.trimEnd / tempo)
        return start;
    return std::min (a, item.trimEnd / tempo);
}

double playedSeconds (const PlaylistItem& item)
{
    const double d = item.durationSeconds;
    if (d <= 0.0)
        return 0.0;
    const double s = juce::jlimit (0.0, d, item.trimStart);
    // A trim end counts only when it lies more than 1 ms after the clamped start; otherwise the
    // song plays to its duration. With duration 200, trims 30 and 150 and tempo 120%, this gives
    // 120 / 1.2 = 100.
    const double e = item.trimEnd > s + 0.001 ? std::min (d, item.trimEnd) : d;
    return std::max (e - s, 0.0) / clampTempo (item.tempoPercent / 100.0);
}

double setTimeSeconds (const juce::Array<PlaylistItem>& playlist)
{
    double total = 0.0;
    for (const auto& item : playlist)
        total += playedSeconds (item);
    return total;
}

double sectionEndTime (const PlaylistItem& item, int sectionIndex)
{
    if (! juce::isPositiveAndBelow (sectionIndex, item.sections.size()))
        return 0.0;
    const auto& section = item.sections.getReference (sectionIndex);
    if (sectionIndex + 1 < item.sections.size())
        return item.sections.getReference (sectionIndex + 1).timeSeconds;
    if (item.trimEnd > section.timeSeconds)
        return item.trimEnd;
    return std::max (section.timeSeconds, item.durationSeconds);
}

int sectionAt (const PlaylistItem& item, double mediaSeconds)
{
    int found = -1;
    // Scans every section without stopping, so with sections ascending the later of equal times
    // wins.
    for (int i = 0; i < item.sections.size(); ++i)
        if (item.sections.getReference (i).timeSeconds <= mediaSeconds)
            found = i;
    return found;
}

int wholeSeconds (double seconds) noexcept
{
    return (int) std::max (seconds, 0.0);
}

juce::String formatMinutesSeconds (double seconds)
{
    const int whole = wholeSeconds (seconds);
    // 125.9 truncates to 125 and shows "2:05"; a negative time shows "0:00".
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}
} // namespace PlaybackTimes
