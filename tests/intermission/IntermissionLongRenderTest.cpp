#include <gtest/gtest.h>

#include "intermission/IntermissionRig.h"

// An hour of intermission music, rendered offline: short tracks so that there are many joins,
// and not one click or gap at any of them.
TEST (IntermissionLongRender, AnHourOfMusicHasNoDiscontinuityAtAnyJoin)
{
    IntermissionRig rig (512, 8000.0);
    std::vector<IntermissionQueueEntry> queue;
    const double hz[] = { 200.0, 250.0, 300.0 };
    for (int i = 0; i < 3; ++i)
        queue.push_back (IntermissionRig::entry (rig.makeTrack ("t" + juce::String (i), 20.0 + 3.0 * i, hz[i])));
    ASSERT_TRUE (rig.player.start (queue, 0, IntermissionRig::options (2.0)));

    ClickDetector detector (rig.rate, 300.0);
    int joins = 0;
    const auto hourBlocks = (juce::int64) std::ceil (3600.0 * rig.rate / rig.blockSize);
    for (juce::int64 i = 0; i < hourBlocks && rig.player.isActive(); ++i)
    {
        joins += rig.renderBlock().newTrackIndex >= 0 ? 1 : 0;
        detector.feed (rig.block, rig.blockSize);
    }

    EXPECT_TRUE (rig.player.isActive());
    EXPECT_GE (joins, 3600 / 24);
    EXPECT_EQ (detector.clicks, 0);
    EXPECT_EQ (detector.gaps, 0);
    EXPECT_EQ (detector.seen, hourBlocks * rig.blockSize);
}
