#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "common/WorkerThread.h"

#include <functional>
#include <vector>

// The mixer link's send thread: runs jobs in the order they fall due on its clock (jobs due
// at the same time in the order they were posted). A job that pauses does so through
// pause(), which ends early when the thread is asked to stop. Stopping drops what is still
// queued, asks the thread and joins it; it is never killed. Its jobs work on the controller
// that owns the queue, so a stop that overruns its bound still waits for the job to end.
class MixerSendQueue
{
public:
    static constexpr int stopBoundMs = 1500;

    explicit MixerSendQueue (const MillisecondClock& clock);
    ~MixerSendQueue();

    // Any thread. Ignored once stopped.
    void post (std::function<void()> job, juce::uint32 delayMs = 0);

    void stop();

    // True when no job runs and none is queued.
    bool isIdle() const;

    // True on the send thread.
    bool isSendThread() const noexcept;

    // On the send thread: waits until the clock has moved on by ms; false when asked to stop.
    // Elsewhere: sleeps.
    bool pause (int milliseconds);

private:
    struct Job
    {
        juce::uint32 due = 0;
        juce::uint64 order = 0;
        std::function<void()> run;
    };

    void run();
    bool takeDueJob (Job& job);

    const MillisecondClock& clock;
    mutable juce::CriticalSection lock;
    std::vector<Job> jobs;
    juce::uint64 nextOrder = 0;
    bool running = false, stopped = false;
    juce::WaitableEvent wake;
    std::atomic<juce::Thread::ThreadID> threadId { nullptr };
    WorkerThread thread;

    JUCE_DECLARE_NON_COPYABLE (MixerSendQueue)
};
