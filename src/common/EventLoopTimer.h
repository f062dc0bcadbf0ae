#pragma once

#include "common/JuceHeaders.h"

#include <memory>

// A timer with juce::Timer's interface whose ticks come from the message loop's own wait. On
// Linux it is a timerfd the loop polls, so a tick costs one wake-up and one read, with no timer
// thread posting a message and waiting for its answer, which a 1 ms timer pays a thousand times
// a second. Elsewhere, or when no timerfd can be had, it is a juce::Timer. Start, stop and
// destroy it on the message thread.
class EventLoopTimer
{
public:
    EventLoopTimer();
    virtual ~EventLoopTimer();

    virtual void timerCallback() = 0;

    // Restarts the count from now, as juce::Timer does.
    void startTimer (int intervalMilliseconds);
    void startTimerHz (int timesPerSecond) { if (timesPerSecond > 0) startTimer (1000 / timesPerSecond); else stopTimer(); }
    void stopTimer();

    int getTimerInterval() const noexcept { return interval; }
    bool isTimerRunning() const noexcept { return interval > 0; }

private:
    void tick();

    struct Fallback;
    std::unique_ptr<Fallback> fallback;
    // The loop may hold a copy of the descriptor's callback past its removal (one poll, many
    // ready descriptors): the callback reaches the timer only through this link.
    struct Link { EventLoopTimer* timer; };
    std::shared_ptr<Link> link;
    int fd = -1;
    int interval = 0;

    JUCE_DECLARE_NON_COPYABLE (EventLoopTimer)
};
