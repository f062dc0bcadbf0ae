#include <gtest/gtest.h>

#include "common/EventLoopTimer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
struct CountingTimer : EventLoopTimer
{
    int ticks = 0;
    std::function<void (CountingTimer&)> onTick;
    void timerCallback() override
    {
        ++ticks;
        if (onTick)
            onTick (*this);
    }
};

void runLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void runLoopUntil (const std::function<bool()>& done, int limitMilliseconds = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (limitMilliseconds);
    while (! done() && std::chrono::steady_clock::now() < end)
        runLoopFor (1);
}

void sleepFor (int milliseconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}
} // namespace

// Ticks come from the message loop; a callback that stops its timer hears nothing more, even
// for the expirations that piled up meanwhile.
TEST (EventLoopTimer, TicksThroughTheLoopUntilTheCallbackStopsIt)
{
    CountingTimer timer;
    EXPECT_FALSE (timer.isTimerRunning());
    timer.onTick = [] (CountingTimer& t)
    {
        if (t.ticks == 5)
        {
            sleepFor (10);
            t.stopTimer();
        }
    };
    timer.startTimer (1);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 1);

    runLoopUntil ([&] { return timer.ticks >= 5; });
    ASSERT_EQ (timer.ticks, 5);
    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 0);
    runLoopFor (30);
    EXPECT_EQ (timer.ticks, 5);
}

// A stop from outside drops what expired while the loop was busy; a late loop gets one tick
// however many periods passed, and a restart counts its interval from the restart.
TEST (EventLoopTimer, StopsDropPendingTicksAndLateTicksAreNotCaughtUp)
{
    {
        CountingTimer timer;
        timer.startTimer (1);
        sleepFor (20);
        timer.stopTimer();
        runLoopFor (30);
        EXPECT_EQ (timer.ticks, 0);
    }
    {
        CountingTimer timer;
        timer.startTimer (1);
        sleepFor (30);
        juce::dispatchNextMessageOnSystemQueue (true);
        EXPECT_EQ (timer.ticks, 1);
    }
    {
        CountingTimer timer;
        timer.startTimer (1);
        sleepFor (5);
        timer.startTimer (10000);
        EXPECT_EQ (timer.getTimerInterval(), 10000);
        runLoopFor (50);
        EXPECT_EQ (timer.ticks, 0) << "the restart replaced the 1 ms period and its pending ticks";
        timer.startTimer (0);
        EXPECT_EQ (timer.getTimerInterval(), 1);
        runLoopUntil ([&] { return timer.ticks > 0; });
        EXPECT_GT (timer.ticks, 0);
    }
}

// A timer that goes away with ticks pending leaves nothing behind for the loop to call.
TEST (EventLoopTimer, ARunningTimerCanBeDestroyedWithTicksPending)
{
    auto timer = std::make_unique<CountingTimer>();
    timer->startTimer (1);
    sleepFor (10);
    timer.reset();
    runLoopFor (20);

    // Many timers made and dropped keep working side by side.
    std::vector<std::unique_ptr<CountingTimer>> timers;
    for (int i = 0; i < 20; ++i)
    {
        timers.push_back (std::make_unique<CountingTimer>());
        timers.back()->startTimer (1 + i % 3);
    }
    timers.erase (timers.begin(), timers.begin() + 10);
    runLoopUntil ([&] { for (auto& t : timers) if (t->ticks == 0) return false; return true; });
    for (auto& t : timers)
        EXPECT_GT (t->ticks, 0);
}

// A message handled in the same pass of the loop as the timer's tick may delete the timer:
// the tick that was already due then reaches nothing.
TEST (EventLoopTimer, ATimerDeletedByAMessageInTheSamePassAsItsTickHearsNothing)
{
    auto ticksAfterDeletion = std::make_shared<int> (0);
    auto deleted = std::make_shared<bool> (false);
    auto* timer = new CountingTimer();
    timer->onTick = [ticksAfterDeletion, deleted] (CountingTimer&) { if (*deleted) ++*ticksAfterDeletion; };
    timer->startTimer (1);

    juce::MessageManager::callAsync ([timer, deleted]
    {
        delete timer;
        *deleted = true;
    });
    sleepFor (5);   // the message and the tick are both waiting
    runLoopUntil ([&] { return *deleted; });
    runLoopFor (10);
    EXPECT_TRUE (*deleted);
    EXPECT_EQ (*ticksAfterDeletion, 0);
}
