#pragma once

#include "song/PlaylistItem.h"

// Time arithmetic of a song: media seconds are the file's own timeline, played seconds are
// media seconds divided by the tempo ratio.
namespace PlaybackTimes
{
inline double clampTempo (double ratio) { return juce::jlimit (0.8, 1.2, ratio); }

// Trimmed start in played seconds.
double playbackStartSeconds (const PlaylistItem& item, double tempoRatio);

// Trimmed end in played seconds, given the engine's length in played seconds.
double playbackEndSeconds (const PlaylistItem& item, double tempoRatio, double lengthSeconds);

// Played length of one song between its trims; 0 without a known duration.
double playedSeconds (const PlaylistItem& item);

// Played length of a whole setlist; songs without a known duration count 0.
double setTimeSeconds (const juce::Array<PlaylistItem>& playlist);

// End of a section in media seconds: the next section's start, or for the last section the
// trimmed end when later than its start, else the later of its start and the duration.
double sectionEndTime (const PlaylistItem& item, int sectionIndex);

// The last section starting at or before the given media time, or -1.
int sectionAt (const PlaylistItem& item, double mediaSeconds);

// The whole seconds that formatMinutesSeconds shows.
int wholeSeconds (double seconds) noexcept;

// "m:ss" of a truncated number of seconds.
juce::String formatMinutesSeconds (double seconds);
} // namespace PlaybackTimes
