/*
 * Drives timerCallback either from a Linux timerfd that JUCE's event loop polls or, when none can
 * be made, from a juce::Timer. Both paths end in tick, which runs the callback only while an
 * interval is set. The descriptor's callback reaches the timer through the shared Link, which the
 * destructor and the failure path null before unregistering.
 */
#include "common/EventLoopTimer.h"

#if JUCE_LINUX
 #include <cstdint>
 #include <sys/timerfd.h>
 #include <unistd.h>
#endif

struct EventLoopTimer::Fallback : juce::Timer
{
    explicit Fallback (EventLoopTimer& o) : owner (o) {}
    void timerCallback() override { owner.tick(); }
    EventLoopTimer& owner;
};

EventLoopTimer::EventLoopTimer()
{
   #if JUCE_LINUX
    // Without a running message manager nothing would poll the descriptor.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        // Non-blocking, so tick's read returns at once instead of waiting when nothing has
        // expired, as after stopTimer.
        fd = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd >= 0)
        {
            link = std::make_shared<Link> (Link { this });
            juce::LinuxEventLoop::registerFdCallback (fd, [l = link] (int)
            {
                if (l->timer != nullptr)
                    l->timer->tick();
            });
        }
    }
   #endif
    // Reached off Linux, without a message manager, or when timerfd_create fails.
    if (fd < 0)
        fallback = std::make_unique<Fallback> (*this);
}

EventLoopTimer::~EventLoopTimer()
{
   #if JUCE_LINUX
    if (link != nullptr)
        link->timer = nullptr;
    if (fd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        ::close (fd);
    }
   #endif
}

void EventLoopTimer::startTimer (int intervalMilliseconds)
{
    // Clamped so that startTimer(0) runs at 1 ms rather than meaning stopped; an all-zero timerfd
    // spec would disarm it.
    interval = juce::jmax (1, intervalMilliseconds);
    if (fallback != nullptr)
    {
        fallback->startTimer (interval);
        return;
    }
   #if JUCE_LINUX
    // Relative and periodic, first firing one interval from now: 1500 ms gives tv_sec 1 and
    // tv_nsec 500000000 for both.
    itimerspec spec {};
    spec.it_interval.tv_sec = interval / 1000;
    spec.it_interval.tv_nsec = (long) (interval % 1000) * 1000000L;
    spec.it_value = spec.it_interval;
    if (::timerfd_settime (fd, 0, &spec, nullptr) != 0)
    {
        // Cannot happen with a valid descriptor and interval; keep ticking whatever it takes.
        link->timer = nullptr;
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        ::close (fd);
        // With fd at -1, tick no longer reads the descriptor before calling back.
        fd = -1;
        fallback = std::make_unique<Fallback> (*this);
        fallback->startTimer (interval);
    }
   #endif
}

void EventLoopTimer::stopTimer()
{
    interval = 0;
    if (fallback != nullptr)
    {
        fallback->stopTimer();
        return;
    }
   #if JUCE_LINUX
    // Disarming also clears the expirations not read yet.
    const itimerspec off {};
    ::timerfd_settime (fd, 0, &off, nullptr);
   #endif
}

void EventLoopTimer::tick()
{
   #if JUCE_LINUX
    if (fd >= 0)
    {
        // Late ticks are not caught up: however many expired, one callback, as with juce::Timer.
        std::uint64_t expirations = 0;
        if (::read (fd, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations) || expirations == 0)
            return;
    }
   #endif
    if (interval > 0)
        timerCallback();
}
