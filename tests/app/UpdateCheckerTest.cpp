#include <gtest/gtest.h>

#include "app/UpdateChecker.h"
#include "support/MessagePump.h"

TEST (UpdateChecker, TheScheduledCheckStaysAwayWhileASongPlaysOrIsPaused)
{
    struct Case { bool playing, paused, checks; };
    const Case cases[] = { { false, false, true }, { true, false, false }, { false, true, false }, { true, true, false } };

    for (const auto& c : cases)
    {
        UpdateChecker checker;
        checker.isShowRunning = [c] { return c.playing || c.paused; };
        EXPECT_EQ (checker.runScheduledCheck(), c.checks) << c.playing << c.paused;
        EXPECT_FALSE (checker.isCheckInProgress());
    }

    // Without anyone to ask, nothing is playing.
    EXPECT_TRUE (UpdateChecker().runScheduledCheck());
}

TEST (UpdateChecker, TheScheduleAsksTheShowWhenItComesDueAndNeverAfterTheCheckerIsGone)
{
    auto asked = std::make_shared<int> (0);
    {
        UpdateChecker checker;
        checker.isShowRunning = [asked] { ++*asked; return true; };
        checker.scheduleAutomaticCheck (0);
        EXPECT_TRUE (pumpMessagesUntil ([asked] { return *asked == 1; }));
    }

    {
        auto checker = std::make_unique<UpdateChecker>();
        checker->isShowRunning = [asked] { ++*asked; return true; };
        checker->scheduleAutomaticCheck (0);
        checker->shutdown();
        checker.reset();
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (*asked, 1);
}
