#include <gtest/gtest.h>

#include "mixerlink/MixerDelivery.h"

// What a message-thread action queued on a controller's send thread: where it reports, and
// what it says once it is out.

// Scopes on the message thread: the innermost one's delivery is the current one; its work is
// out once each piece is done, and its result is the first failure.
TEST (MixerDelivery, TheInnermostScopeCollectsAndTheFirstFailureIsItsResult)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    EXPECT_EQ (MixerDelivery::current(), nullptr);
    auto outer = std::make_shared<MixerDelivery>(), inner = std::make_shared<MixerDelivery>();
    {
        const MixerDelivery::Scope a (outer);
        EXPECT_EQ (MixerDelivery::current(), outer);
        {
            const MixerDelivery::Scope b (inner);
            EXPECT_EQ (MixerDelivery::current(), inner);
        }
        EXPECT_EQ (MixerDelivery::current(), outer);
    }
    EXPECT_EQ (MixerDelivery::current(), nullptr);

    EXPECT_TRUE (inner->isOut());
    inner->workQueued();
    inner->workQueued();
    inner->workQueued();
    EXPECT_FALSE (inner->isOut());
    inner->workDone (juce::Result::ok());
    inner->workDone (juce::Result::fail ("first"));
    inner->workDone (juce::Result::fail ("second"));
    EXPECT_TRUE (inner->isOut());
    EXPECT_EQ (inner->getResult().getErrorMessage(), "first");
    EXPECT_EQ (inner->getQueuedCount(), 3);
    EXPECT_TRUE (outer->getResult().wasOk());
}
