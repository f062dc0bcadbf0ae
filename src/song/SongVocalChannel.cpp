/*
 * Finds the one-based singer slot to work on from the selection and the configured slots.
 */
#include "song/SongVocalChannel.h"

int effectiveVocalChannel (const DazodExternalMixerSongState& song)
{
    const int count = song.kind == DazodExternalMixerKind::flow8 ? 7 : 16;
    // A selection of 0 or below gives slot 1; a selection of 12 on a FLOW 8 gives 7.
    const int start = song.selectedVocalChannel > 0 ? juce::jmin (song.selectedVocalChannel, count) : 1;
    if (song.singers[(size_t) start - 1].configured)
        return start;
    for (int n = 1; n <= count; ++n)
        if (song.singers[(size_t) n - 1].configured)
            return n;
    return start;
}
