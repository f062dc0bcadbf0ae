#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <functional>

/*  A background thread that is never killed and never detached.

    Its body polls juce::Thread::currentThreadShouldExit() at short intervals (between chunks,
    between files, and inside FFmpeg calls through their interrupt checks), so stopAndJoin's
    bound is always enough. A body that overruns the bound is still waited for rather than
    killed: a killed thread leaves locks and FFmpeg state half-done, and a detached one can
    reach an owner that is gone. The overrun is logged and counted so that tests catch it.
*/
/** Asks any thread to stop and joins it without ever killing it: after boundMs the overrun is
    logged and counted (WorkerThread::getOverrunCount), and the join goes on until the thread's
    run() has returned. For threads whose loops check threadShouldExit at short intervals. */
bool joinWithoutKill (juce::Thread& thread, int boundMs);

class WorkerThread : private juce::Thread
{
public:
    using Body = std::function<void()>;

    WorkerThread (const juce::String& name, Body bodyToRun);

    /** Stops and joins (see stopAndJoin) with defaultJoinBoundMs. */
    ~WorkerThread() override;

    void start() { startThread(); }

    /** Asks the body to stop. Never waits. */
    void signalStop() { signalThreadShouldExit(); notify(); }

    /** Asks the body to stop and joins it. True when it ended within boundMs; otherwise the
        overrun is logged and counted, and the join goes on until the body has returned. */
    bool stopAndJoin (int boundMs = defaultJoinBoundMs);

    /** True once the body has returned (or was never started). */
    bool hasFinished() const noexcept { return ! isThreadRunning(); }

    using juce::Thread::isThreadRunning;

    /** Joins that needed longer than their bound, since the program started. */
    static int getOverrunCount() noexcept { return overruns.load(); }

    static constexpr int defaultJoinBoundMs = 4000;

private:
    friend bool joinWithoutKill (juce::Thread&, int);

    void run() override;

    Body body;
    static inline std::atomic<int> overruns { 0 };

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};
