#include <gtest/gtest.h>

#include "song/SongVocalChannel.h"

TEST (SongVocalChannel, TheSelectedConfiguredSingerElseTheFirstConfiguredElseTheSelection)
{
    struct Case { int kind, selected; std::vector<int> configured; int expected; };
    const Case cases[] = {
        { 2, 12, {}, 7 },          // a FLOW 8 has seven strips
        { 1, 0, { 3 }, 3 },
        { 1, 0, {}, 1 },
        { 1, 5, { 9, 5 }, 5 },
        { 1, 5, { 9, 7 }, 7 },
        { 1, 40, { 20 }, 16 },     // beyond the mixer's channels: not a singer it has
        { 2, 3, { 8, 6 }, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + juce::String (c.selected));
        DazodExternalMixerSongState song;
        song.kind = c.kind;
        song.selectedVocalChannel = c.selected;
        for (const int n : c.configured)
            song.singers[(size_t) n - 1].configured = true;
        EXPECT_EQ (effectiveVocalChannel (song), c.expected);
    }
}
