/*
 * Checks effectiveVocalChannel against a table of mixer kind, selected channel and configured
 * singers. Channels are 1-based, so singer n sits at index n - 1. The expected results are: the
 * selected channel if that singer is configured; otherwise the lowest configured channel the mixer
 * has; otherwise the selection. The result is kept within 1..7 on a FLOW 8 and 1..16 on an XAir,
 * so a selection of 0 gives 1.
 */
#include <gtest/gtest.h>

#include "song/SongVocalChannel.h"

TEST (SongVocalChannel, TheSelectedConfiguredSingerElseTheFirstConfiguredElseTheSelection)
{
    constexpr auto xair = DazodExternalMixerKind::xair, flow8 = DazodExternalMixerKind::flow8;
    struct Case { DazodExternalMixerKind kind; int selected; std::vector<int> configured; int expected; };
    const Case cases[] = {
        { flow8, 12, {}, 7 },          // a FLOW 8 has seven strips
        { xair, 0, { 3 }, 3 },
        { xair, 0, {}, 1 },
        { xair, 5, { 9, 5 }, 5 },
        { xair, 5, { 9, 7 }, 7 },
        { xair, 40, { 20 }, 16 },      // beyond the mixer's channels: not a singer it has
        { flow8, 3, { 8, 6 }, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.kind) + " " + juce::String (c.selected));
        DazodExternalMixerSongState song;
        song.kind = c.kind;
        song.selectedVocalChannel = c.selected;
        for (const int n : c.configured)
            song.singers[(size_t) n - 1].configured = true;
        EXPECT_EQ (effectiveVocalChannel (song), c.expected);
    }
}
