#include "mixerlink/MixerSendQueue.h"

namespace
{
    // The longest wait of a turn: the clock may be a test's, which moves without waking us.
    constexpr int turnWaitMs = 2;
}

MixerSendQueue::MixerSendQueue (const MillisecondClock& clockToUse)
    : clock (clockToUse), thread ("Mixer sends", WorkerThread::Overrun::waitForIt, [this] { run(); })
{
    thread.start();
}

MixerSendQueue::~MixerSendQueue()
{
    stop();
}

void MixerSendQueue::post (std::function<void()> job, juce::uint32 delayMs)
{
    {
        const juce::ScopedLock sl (lock);
        if (stopped)
            return;
        jobs.push_back ({ clock.now() + delayMs, nextOrder++, std::move (job) });
    }
    wake.signal();
}

void MixerSendQueue::stop()
{
    {
        const juce::ScopedLock sl (lock);
        stopped = true;
        jobs.clear();
    }
    thread.signalStop();
    wake.signal();
    thread.stopAndJoin (stopBoundMs);
}

bool MixerSendQueue::isIdle() const
{
    const juce::ScopedLock sl (lock);
    return ! running && jobs.empty();
}

bool MixerSendQueue::isSendThread() const noexcept
{
    return threadId.load() == juce::Thread::getCurrentThreadId();
}

bool MixerSendQueue::pause (int milliseconds)
{
    if (! isSendThread())
    {
        juce::Thread::sleep (milliseconds);
        return true;
    }
    const auto deadline = clock.now() + (juce::uint32) juce::jmax (0, milliseconds);
    while (! deadlineHasPassed (clock.now(), deadline))
    {
        if (juce::Thread::currentThreadShouldExit())
            return false;
        wake.wait (turnWaitMs);
    }
    return ! juce::Thread::currentThreadShouldExit();
}

bool MixerSendQueue::takeDueJob (Job& job)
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

void MixerSendQueue::run()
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
