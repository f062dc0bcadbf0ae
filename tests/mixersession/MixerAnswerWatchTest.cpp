#include <gtest/gtest.h>

#include "mixersession/MixerAnswerWatch.h"

// A SENT line becomes APPLIED only for a datagram the monitor accepted after the sends were out.

using Line = MixerAnswerWatch::Line;

TEST (MixerAnswerWatch, OnlyAnAnswerAfterTheSendsWereOutUpgradesTheLineOnce)
{
    MixerAnswerWatch watch;
    watch.watch (Line::smartVocal, "SENT", "APPLIED");

    // The queue still sends: meters arriving now answer nothing of it.
    EXPECT_TRUE (watch.tick (false, 10).empty());
    EXPECT_TRUE (watch.tick (false, 25).empty());
    // The sends are out; what the monitor had by then is the mark.
    EXPECT_TRUE (watch.tick (true, 30).empty());
    EXPECT_TRUE (watch.tick (true, 30).empty());
    EXPECT_TRUE (watch.isWatching (Line::smartVocal));

    const auto upgrades = watch.tick (true, 31);
    ASSERT_EQ (upgrades.size(), 1u);
    EXPECT_EQ (upgrades[0].line, Line::smartVocal);
    EXPECT_EQ (upgrades[0].sentText, "SENT");
    EXPECT_EQ (upgrades[0].appliedText, "APPLIED");
    EXPECT_FALSE (watch.isWatching (Line::smartVocal));
    EXPECT_TRUE (watch.tick (true, 40).empty());
}

TEST (MixerAnswerWatch, ASilentMixerOrNoMonitorLeavesTheLineSent)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<bool, juce::int64>> ticks;   // (queue idle, accepted datagrams)
    };
    const Case cases[] = {
        { "a mixer that never answers", { { true, 0 }, { true, 0 }, { true, 0 } } },
        { "answers only while the queue sends", { { false, 1 }, { false, 5 }, { true, 5 }, { true, 5 } } },
        { "no monitor", { { true, -1 }, { true, -1 }, { true, -1 } } },
        { "a queue that never empties", { { false, 1 }, { false, 2 }, { false, 3 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MixerAnswerWatch watch;
        watch.watch (Line::dynamics, "SENT", "APPLIED");
        for (const auto& [idle, accepted] : c.ticks)
            EXPECT_TRUE (watch.tick (idle, accepted).empty());
        EXPECT_TRUE (watch.isWatching (Line::dynamics));
    }
}

TEST (MixerAnswerWatch, ANewSendOnALineStartsAgainAndTheOtherLineKeepsItsOwn)
{
    MixerAnswerWatch watch;
    watch.watch (Line::smartVocal, "SENT 1", "APPLIED 1");
    watch.watch (Line::dynamics, "DYN SENT", "DYN APPLIED");
    EXPECT_TRUE (watch.tick (true, 3).empty());

    // A second send on the same line before the answer: its sends must be out again.
    watch.watch (Line::smartVocal, "SENT 2", "APPLIED 2");
    auto upgrades = watch.tick (false, 4);
    ASSERT_EQ (upgrades.size(), 1u);
    EXPECT_EQ (upgrades[0].line, Line::dynamics);
    EXPECT_TRUE (watch.tick (true, 4).empty());
    upgrades = watch.tick (true, 5);
    ASSERT_EQ (upgrades.size(), 1u);
    EXPECT_EQ (upgrades[0].appliedText, "APPLIED 2");
}

TEST (MixerAnswerWatch, AMonitorStartedAnewWhileALineWaitsCountsFromItsOwnStart)
{
    MixerAnswerWatch watch;
    watch.watch (Line::dynamics, "SENT", "APPLIED");
    EXPECT_TRUE (watch.tick (true, 500).empty());

    // CONNECT / TEST replaced the monitor: its count starts below the old mark.
    EXPECT_TRUE (watch.tick (true, 0).empty());
    EXPECT_TRUE (watch.tick (true, 0).empty());
    EXPECT_TRUE (watch.isWatching (Line::dynamics));

    // Its first datagram is the mixer's answer, long before the count passes the old mark.
    const auto upgrades = watch.tick (true, 1);
    ASSERT_EQ (upgrades.size(), 1u);
    EXPECT_EQ (upgrades[0].line, Line::dynamics);
}

// What the line's action queued on the send thread must be out before an answer counts; a
// queued send that failed ends the wait with its failure, never with APPLIED, and whether or
// not a monitor listens.
TEST (MixerAnswerWatch, AQueuedSendThatFailedEndsTheLineWithItsFailure)
{
    for (const juce::int64 monitor : { (juce::int64) 0, (juce::int64) -1 })
    {
        SCOPED_TRACE (monitor);
        MixerAnswerWatch watch;
        auto sends = std::make_shared<MixerDelivery>();
        sends->workQueued();
        sends->workQueued();
        watch.watch (Line::smartVocal, "SENT", "APPLIED", sends);
        EXPECT_TRUE (watch.tick (true, monitor < 0 ? -1 : 10).empty());   // the queue is idle, the line's sends are not out

        sends->workDone (juce::Result::fail ("XR/MR command could not be sent."));
        EXPECT_TRUE (watch.tick (true, monitor < 0 ? -1 : 11).empty());   // one still to go
        sends->workDone (juce::Result::ok());
        const auto upgrades = watch.tick (true, monitor < 0 ? -1 : 12);
        ASSERT_EQ (upgrades.size(), 1u);
        EXPECT_TRUE (upgrades[0].failed);
        EXPECT_EQ (upgrades[0].appliedText, "XR/MR command could not be sent.");
        EXPECT_EQ (upgrades[0].sentText, "SENT");
        EXPECT_FALSE (watch.isWatching (Line::smartVocal));
        EXPECT_TRUE (watch.tick (true, 40).empty());
    }

    // Out and well: only a datagram after that moment answers.
    MixerAnswerWatch watch;
    auto sends = std::make_shared<MixerDelivery>();
    sends->workQueued();
    watch.watch (Line::dynamics, "SENT", "APPLIED", sends);
    EXPECT_TRUE (watch.tick (true, 5).empty());
    sends->workDone (juce::Result::ok());
    EXPECT_TRUE (watch.tick (true, 9).empty());
    const auto upgrades = watch.tick (true, 10);
    ASSERT_EQ (upgrades.size(), 1u);
    EXPECT_FALSE (upgrades[0].failed);
    EXPECT_EQ (upgrades[0].appliedText, "APPLIED");
}

// A line watched again before its answer still waits for, and reports, the earlier sends.
TEST (MixerAnswerWatch, ALineWatchedAgainKeepsTheEarlierSendsItHasNotHeardBackFrom)
{
    MixerAnswerWatch watch;
    auto first = std::make_shared<MixerDelivery>();
    first->workQueued();
    watch.watch (Line::smartVocal, "SENT 1", "APPLIED 1", first);
    watch.watch (Line::smartVocal, "SENT 2", "APPLIED 2", std::make_shared<MixerDelivery>());
    EXPECT_TRUE (watch.tick (true, 3).empty());
    EXPECT_TRUE (watch.tick (true, 4).empty());   // the first line's send is still queued

    first->workDone (juce::Result::fail ("The recall was stopped."));
    const auto upgrades = watch.tick (true, 5);
    ASSERT_EQ (upgrades.size(), 1u);
    EXPECT_TRUE (upgrades[0].failed);
    EXPECT_EQ (upgrades[0].sentText, "SENT 2");
    EXPECT_EQ (upgrades[0].appliedText, "The recall was stopped.");
}

// A line that needs no answer (a FLOW 8) shows its text once its sends are out, monitor or not.
TEST (MixerAnswerWatch, ALineThatNeedsNoAnswerEndsWhenItsSendsAreOut)
{
    MixerAnswerWatch watch;
    auto sends = std::make_shared<MixerDelivery>();
    sends->workQueued();
    watch.watch (Line::smartVocal, "DESIGNED", "DESIGNED", sends, false);
    EXPECT_TRUE (watch.tick (true, -1).empty());
    sends->workDone (juce::Result::ok());
    EXPECT_TRUE (watch.tick (false, -1).empty());   // something else still runs on the send thread
    const auto upgrades = watch.tick (true, -1);
    ASSERT_EQ (upgrades.size(), 1u);
    EXPECT_FALSE (upgrades[0].failed);
    EXPECT_EQ (upgrades[0].appliedText, "DESIGNED");
}
