#include "mixerlink/MixerSendQueue.h"

namespace
{
    // The longest wait of a turn: the clock may be a test's, which moves without waking us.
    constexpr int turnWaitMs = 2;
}

MixerSendQueue::MixerSendQueue (const MillisecondClock& clockToUse)
    : line (new Line (clockToUse)),
      thread ("Mixer sends", WorkerThread::Overrun::letGo, [l = line] { l->run(); })
{
    thread.start();
}

MixerSendQueue::~MixerSendQueue()
{
    stop();
}

void MixerSendQueue::Line::post (std::function<void()> job, juce::uint32 delayMs)
{
    {
        const juce::ScopedLock sl (lock);
        if (stopped)
            return;
        jobs.push_back ({ clock.now() + delayMs, nextOrder++, std::move (job) });
    }
    wake.signal();
}

bool MixerSendQueue::stop()
{
    std::vector<Line::Job> dropped;   // released outside the lock: what the jobs hold may be big
    {
        const juce::ScopedLock sl (line->lock);
        line->stopped = true;
        dropped.swap (line->jobs);
    }
    dropped.clear();
    thread.signalStop();
    line->wake.signal();
    return thread.stopAndJoin (stopBoundMs);
}

bool MixerSendQueue::Line::isIdle() const
{
    const juce::ScopedLock sl (lock);
    return ! running && jobs.empty();
}

bool MixerSendQueue::Line::isSendThread() const noexcept
{
    return threadId.load() == juce::Thread::getCurrentThreadId();
}

bool MixerSendQueue::Line::pause (int milliseconds)
{
    // Counted with the clock's fraction of a millisecond: whole readings end a wait up to a
    // millisecond early, and a mixer given less than its pause may drop what follows.
    const auto wanted = (double) juce::jmax (0, milliseconds);
    if (! isSendThread())
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - start < wanted)
            juce::Thread::sleep (1);
        return true;
    }
    const auto start = clock.nowPrecise();
    while (preciseMillisecondsSince (clock.nowPrecise(), start) < wanted)
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;
        wake.wait (turnWaitMs);
    }
    return ! juce::Thread::currentThreadShouldExit();
}

bool MixerSendQueue::Line::takeDueJob (Job& job)
{
    const juce::ScopedLock sl (lock);
    const auto now = clock.now();
    auto best = jobs.end();
    for (auto it = jobs.begin(); it != jobs.end(); ++it)
        if (deadlineHasPassed (now, it->due)
            && (best == jobs.end() || (juce::int32) (it->due - best->due) < 0
                || (it->due == best->due && it->order < best->order)))
            best = it;
    if (best == jobs.end())
        return false;
    job = std::move (*best);
    jobs.erase (best);
    running = true;
    return true;
}

void MixerSendQueue::Line::run()
{
    threadId.store (juce::Thread::getCurrentThreadId());
    while (! juce::Thread::currentThreadShouldExit())
    {
        Job job;
        if (! takeDueJob (job))
        {
            // With nothing queued only a post (which signals) brings work: no need to poll.
            bool empty;
            {
                const juce::ScopedLock sl (lock);
                empty = jobs.empty();
            }
            wake.wait (empty ? 500 : turnWaitMs);
            continue;
        }
        job.run();
        job.run = nullptr;   // what it holds goes before the queue says it is idle
        const juce::ScopedLock sl (lock);
        running = false;
    }
}
