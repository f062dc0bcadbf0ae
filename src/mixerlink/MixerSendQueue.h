#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "common/WorkerThread.h"

#include <functional>
#include <memory>
#include <vector>

// The mixer link's send thread: runs jobs in the order they fall due on its clock (jobs due
// at the same time in the order they were posted). A job that pauses does so through
// pause(), which ends early when the thread is asked to stop. Stopping drops what is still
// queued, asks the thread and waits for it within a bound; it is never killed. A job that
// overruns the bound (stuck in a host-name lookup or a socket) is let go with its thread: the
// thread holds a share of the line, and each job a share of what it works on, so nothing is
// freed under them when the job wakes.
class MixerSendQueue
{
public:
    static constexpr int stopBoundMs = 1500;

    // Where jobs are posted and where they pause: shared by the thread and by whoever posts.
    class Line
    {
    public:
        // Any thread. Ignored once stopped.
        void post (std::function<void()> job, juce::uint32 delayMs = 0);

        // True when no job runs and none is queued.
        bool isIdle() const;

        // True on the send thread.
        bool isSendThread() const noexcept;

        // On the send thread: waits until the clock has moved on by at least ms, fractions of a
        // millisecond counted; false when asked to stop. Elsewhere: sleeps at least ms.
        bool pause (int milliseconds);

    private:
        friend class MixerSendQueue;
        explicit Line (const MillisecondClock& clockToUse) : clock (clockToUse) {}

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
    };

    // The clock must outlive a thread let go at the stop: the process's own, or a test's that
    // lives to the end.
    explicit MixerSendQueue (const MillisecondClock& clock);
    ~MixerSendQueue();

    const std::shared_ptr<Line>& getLine() const noexcept { return line; }

    // Drops what is queued, asks the thread to stop and waits up to stopBoundMs. False when it
    // overran: the overrun is logged and counted and the thread is let go.
    bool stop();

private:
    std::shared_ptr<Line> line;
    WorkerThread thread;

    JUCE_DECLARE_NON_COPYABLE (MixerSendQueue)
};
