/*
 * Tests a selection of ticked output channels that one thread publishes as a count plus a bit set
 * and another reads back as a whole snapshot. The first test checks how a snapshot answers for
 * indices inside, beyond and below the published count, and that an oversized count is clamped.
 * The second runs a writer thread against a reading loop and counts any snapshot that mixes two
 * publishes.
 */
#include <gtest/gtest.h>

#include "dsp/OutputChannelSelection.h"

#include <thread>

TEST (OutputChannelSelection, ReadsTheTickedSet)
{
    OutputChannelSelection selection;
    EXPECT_EQ (selection.read().numToggles, 0);
    EXPECT_FALSE (selection.read().anyTicked());

    juce::BigInteger ticked;
    ticked.setBit (0);
    ticked.setBit (2);
    ticked.setBit (70);
    selection.publish (72, ticked);
    const auto s = selection.read();
    EXPECT_EQ (s.numToggles, 72);
    EXPECT_TRUE (s.isTicked (0));
    EXPECT_FALSE (s.isTicked (1));
    EXPECT_TRUE (s.isTicked (2));
    EXPECT_TRUE (s.isTicked (70));
    EXPECT_FALSE (s.isTicked (72));   // beyond the toggles
    // Negative indices read as unticked instead of reaching into the bit set.
    EXPECT_FALSE (s.isTicked (-1));

    // More outputs than the set holds are clamped; none ticked reads as such.
    selection.publish (1000, {});
    EXPECT_EQ (selection.read().numToggles, OutputChannelSelection::maxChannels);
    EXPECT_FALSE (selection.read().anyTicked());
}

// The reader sees one whole published set or another, never a mix, while the writer publishes.
TEST (OutputChannelSelection, AReaderNeverSeesHalfAPublish)
{
    OutputChannelSelection selection;
    juce::BigInteger two, many;
    two.setRange (0, 2, true);
    for (int i = 0; i < 200; i += 3)
        many.setBit (i);

    auto isWhole = [&] (const OutputChannelSelection::Snapshot& s)
    {
        // The snapshot's count chooses which set it must equal; any count other than 2 or 200
        // already means a torn read.
        const auto& expected = s.numToggles == 2 ? two : many;
        if (s.numToggles != 2 && s.numToggles != 200)
            return false;
        // Every bit up to maxChannels is compared, so bits left over from the larger set inside a
        // 2-toggle snapshot also count as a mix.
        for (int i = 0; i < OutputChannelSelection::maxChannels; ++i)
            if (((s.ticked[(size_t) i / 64] >> (i % 64)) & 1u) != (expected[i] ? 1u : 0u))
                return false;
        return true;
    };

    selection.publish (2, two);
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        for (int i = 0; i < 20000; ++i)
            selection.publish (i % 2 == 0 ? 200 : 2, i % 2 == 0 ? many : two);
        done = true;
    });

    int mixed = 0, reads = 0;
    // Reading goes on until the writer is done and at least 1000 reads have been made, so the
    // check still runs if the writer finishes first.
    while (! done.load() || reads < 1000)
    {
        if (! isWhole (selection.read()))
            ++mixed;
        ++reads;
    }
    writer.join();
    EXPECT_EQ (mixed, 0);
}
