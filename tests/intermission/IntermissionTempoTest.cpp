/*
 * Exercises tempo matching in the intermission player. Each test builds a queue of short tracks
 * with given tempos through TempoRig, starts the player with tempo options, then reads back
 * per-track tempo ratios, deck ratios or the gains of rendered blocks. A ratio of 1 is the track's
 * own speed; a matched track's tempo times its ratio lands on the tempo it follows, but never
 * further from 1 than the strength percentage. Bridging moves both the playing and the next track
 * toward each other, and changing options mid-play retunes the playing track by a short crossfade.
 */
#include <gtest/gtest.h>

#include "intermission/IntermissionRig.h"

namespace
{
struct TempoRig : IntermissionRig
{
    TempoRig() : IntermissionRig (256) {}

    // Starts a queue of 2 s tracks with the given tempos (0 = none).
    bool startWith (const std::vector<double>& bpms, bool bridge, int strength, bool shuffle = false, int startIndex = 0)
    {
        std::vector<IntermissionQueueEntry> queue;
        for (size_t i = 0; i < bpms.size(); ++i)
            queue.push_back (entry (makeTrack ("t" + juce::String ((int) i), 2.0, 200.0 + 20.0 * (double) i), bpms[i]));
        auto o = options (0.5);
        o.tempoMatch = true;
        o.tempoBridge = bridge;
        o.tempoStrengthPercent = strength;
        o.shuffle = shuffle;
        return player.start (queue, startIndex, o);
    }
};
} // namespace

TEST (IntermissionTempo, TheNextTrackMatchesThePlayingTempoWithinTheStrength)
{
    struct Case { int strength; double expected; };
    // 120 to 128 needs 120 / 128 = 0.9375, which 8 % reaches as is. At 6 % it clamps to 0.94 and
    // at 4 % to 0.96, while the playing track stays at 1 without a bridge.
    for (const auto c : { Case { 6, 0.94 }, Case { 8, 0.9375 }, Case { 4, 0.96 } })
    {
        TempoRig rig;
        ASSERT_TRUE (rig.startWith ({ 120.0, 128.0 }, false, c.strength));
        EXPECT_DOUBLE_EQ (rig.player.getTempoRatio (0), 1.0);
        EXPECT_NEAR (rig.player.getTempoRatio (1), c.expected, 1.0e-12) << c.strength;
        EXPECT_NEAR (rig.player.getIncomingDeck().tempoRatio, c.expected, 1.0e-12) << "the next deck is loaded at its ratio";
    }
}

TEST (IntermissionTempo, TheChainSkipsTracksWithoutATempoAndRestartsFromTheNextKnownOne)
{
    TempoRig rig;
    // Track 1 gets 120 / 123 to follow track 0 and track 2 has no tempo. Track 3 follows a
    // tempo-less track, so it stays at 1 and plays at its own 126. Track 4 then needs 126 / 120 =
    // 1.05, inside 8 %.
    ASSERT_TRUE (rig.startWith ({ 120.0, 123.0, 0.0, 126.0, 120.0 }, false, 8));
    EXPECT_DOUBLE_EQ (rig.player.getTempoRatio (0), 1.0);
    EXPECT_NEAR (rig.player.getTempoRatio (1), 120.0 / 123.0, 1.0e-12);
    EXPECT_DOUBLE_EQ (rig.player.getTempoRatio (2), 1.0) << "no tempo";
    EXPECT_DOUBLE_EQ (rig.player.getTempoRatio (3), 1.0) << "a match needs a tempo on both sides";
    EXPECT_NEAR (rig.player.getTempoRatio (4), 126.0 / 120.0, 1.0e-12) << "matched to the track before at its own tempo";
}

TEST (IntermissionTempo, TheBridgeMeetsAtTheGeometricMeanClampedToTheStrength)
{
    {
        // The mean would need 1.10 and 110 / 121 ≈ 0.909, both past 6 %. Each side stops at its
        // bound, so the tracks end at 106 and about 113.7 instead of meeting.
        TempoRig rig;   // 100 and 121: the mean 110 is beyond 6 %
        ASSERT_TRUE (rig.startWith ({ 100.0, 121.0 }, true, 6));
        EXPECT_NEAR (rig.player.getTempoRatio (0), 1.06, 1.0e-12);
        EXPECT_NEAR (rig.player.getTempoRatio (1), 0.94, 1.0e-12);
        EXPECT_NEAR (rig.player.getCurrentDeck().tempoRatio, 1.06, 1.0e-12) << "the playing track moves too";
    }
    {
        TempoRig rig;   // 100 and 110: within reach, both meet at sqrt (100 * 110)
        ASSERT_TRUE (rig.startWith ({ 100.0, 110.0 }, true, 6));
        // About 104.88, reached with ratios near 1.049 and 0.953, both inside 6 %.
        const double mean = std::sqrt (100.0 * 110.0);
        EXPECT_NEAR (100.0 * rig.player.getTempoRatio (0), mean, 1.0e-9);
        EXPECT_NEAR (110.0 * rig.player.getTempoRatio (1), mean, 1.0e-9);
    }
}

TEST (IntermissionTempo, EveryRatioStaysWithinTheStrengthForAnyTempos)
{
    // The fixed seed keeps rounds repeatable and strengths cycle 4, 6, 8. About one tempo in four
    // is 0 and the rest lie from 45 to 245; bridging alternates and the start index walks through
    // all six tracks.
    juce::Random random (42);
    for (int round = 0; round < 12; ++round)
    {
        const int strength = 4 + 2 * (round % 3);
        std::vector<double> bpms;
        for (int i = 0; i < 6; ++i)
            bpms.push_back (random.nextInt (4) == 0 ? 0.0 : 45.0 + random.nextDouble() * 200.0);
        TempoRig rig;
        ASSERT_TRUE (rig.startWith (bpms, round % 2 == 0, strength, false, round % 6));
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_GE (rig.player.getTempoRatio (i), 1.0 - strength / 100.0 - 1.0e-12);
            EXPECT_LE (rig.player.getTempoRatio (i), 1.0 + strength / 100.0 + 1.0e-12);
        }
    }
}

TEST (IntermissionTempo, ShuffledRatiosAreDecidedOnlyWhenEachTrackComesNext)
{
    TempoRig rig;
    ASSERT_TRUE (rig.startWith ({ 120.0, 124.0, 118.0, 121.0 }, false, 8, true));
    // With shuffle the player picks the order, so the playing and next indices are read from it
    // rather than assumed.
    const int current = rig.player.getCurrentTrackIndex(), next = rig.player.getNextTrackIndex();
    for (int i = 0; i < 4; ++i)
        if (i != current && i != next)
            EXPECT_DOUBLE_EQ (rig.player.getTempoRatio (i), 1.0) << "not decided yet";
    const auto& q = rig.player.getQueue();
    // These tempos differ by at most 124 / 118 ≈ 1.051, inside 8 %, so the next track's effective
    // tempo must equal the playing one's.
    EXPECT_NEAR (q[(size_t) next].bpm * rig.player.getTempoRatio (next), q[(size_t) current].bpm * rig.player.getTempoRatio (current), 1.0e-9);
}

// A matched track whose match is turned off goes back to its own speed by a 0.4 s crossfade into
// itself, at the same point of the music; the track index stays.
TEST (IntermissionTempo, TurningTheMatchOffRetunesThePlayingTrackByAShortCrossfade)
{
    TempoRig rig;
    ASSERT_TRUE (rig.startWith ({ 100.0, 121.0 }, true, 6));
    for (int i = 0; i < 10; ++i)
        rig.renderBlock();
    ASSERT_NEAR (rig.player.getCurrentDeck().tempoRatio, 1.06, 1.0e-12);
    // Scaling by the old ratio 1.06 gives the position the player must report once it runs at
    // ratio 1.
    const double musicAt = rig.player.getCurrentTrackPosition() * 1.06;

    ASSERT_TRUE (rig.player.setTempoOptions (false, false, 6));
    EXPECT_TRUE (rig.player.isInTransition());
    // While the retune runs, option changes and jumps are both refused, the jump reporting it with
    // -1.
    EXPECT_FALSE (rig.player.setTempoOptions (true, false, 6)) << "refused while the retune runs";
    EXPECT_EQ (rig.player.jumpToTrack (1, true, -1), -1);
    EXPECT_NEAR (rig.player.getCurrentTrackPosition(), musicAt, 0.01) << "same point of the music, at ratio 1";

    int blocks = 0;
    while (rig.player.isInTransition() && blocks < 1000)
    {
        rig.renderBlock();
        ++blocks;
    }
    // Counting blocks until the transition ends measures its length, with two blocks of slack for
    // block boundaries.
    EXPECT_NEAR (blocks * rig.blockSeconds(), 0.4, 2 * rig.blockSeconds()) << "at ratio 1 the new deck has no latency to wait for";
    EXPECT_EQ (rig.player.getCurrentTrackIndex(), 0);
    EXPECT_DOUBLE_EQ (rig.player.getCurrentDeck().tempoRatio, 1.0);
    EXPECT_DOUBLE_EQ (rig.player.getIncomingDeck().tempoRatio, 1.0) << "the next track reloaded at 1";
    // A retune is no track change, so the history holds only track 0.
    EXPECT_EQ (rig.player.getHistory(), (std::vector<int> { 0 }));

    // At ratio 1 already: turning the match on again only reloads the next track.
    ASSERT_TRUE (rig.player.setTempoOptions (true, false, 8));
    EXPECT_FALSE (rig.player.isInTransition());
    EXPECT_NEAR (rig.player.getIncomingDeck().tempoRatio, 0.92, 1.0e-12) << "100 / 121 clamped to 8 %";
}

// An incoming track at another speed is heard only once its shifter has filled: until then the
// playing track keeps its full gain.
TEST (IntermissionTempo, AStretchedIncomingTrackWaitsForItsShifterLatency)
{
    TempoRig rig;
    ASSERT_TRUE (rig.startWith ({ 120.0, 128.0 }, false, 8));
    // At 8 % the next track runs at 0.9375, so its shifter must report some latency for this test
    // to mean anything.
    ASSERT_GT (rig.player.getIncomingDeck().getShifterLatencySamples(), 0);
    const int latency = rig.player.getIncomingDeck().getShifterLatencySamples();

    int delayed = 0;
    bool started = false;
    for (int i = 0; i < (int) (3.0 / rig.blockSeconds()); ++i)
    {
        rig.renderBlock();
        const auto g = rig.player.getLastBlockGains();
        if (! g.incomingRendered)
            continue;
        // The started flag stops zero-gain blocks after the first audible one from being counted.
        if (g.incomingEnd == 0.0f && ! started)
        {
            EXPECT_FLOAT_EQ (g.currentEnd, 1.0f);
            ++delayed;
        }
        else
            started = true;
    }
    EXPECT_TRUE (started);
    // The expected count is the latency rounded up to whole blocks. For example, 600 samples in
    // 256-sample blocks gives (600 + 255) / 256 = 3, with one block of slack either way.
    EXPECT_NEAR (delayed, (latency + rig.blockSize - 1) / rig.blockSize, 1);
}
