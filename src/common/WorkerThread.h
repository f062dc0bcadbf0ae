#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

/*  A background thread that is never killed.

    Its body polls juce::Thread::currentThreadShouldExit() at short intervals (between chunks,
    between files, and inside FFmpeg calls through their interrupt checks), so stopAndJoin's
    bound is normally enough. What happens to a body that overruns the bound (a read that never
    returns) is chosen when the thread is made:
    - letGo: it is neither killed nor waited for; the overrun is logged and counted, and the
      thread is left to finish on its own or to end with the process. The body must hold shared
      ownership (or copies) of everything it touches, never a plain pointer to its owner: the
      owner may be gone by the time it returns.
    - waitForIt: the overrun is logged and counted and the join goes on until the body has
      returned. Only for bodies that touch their owner and never block on a read.
*/
class WorkerThread
{
public:
    using Body = std::function<void()>;
    enum class Overrun { letGo, waitForIt };

    WorkerThread (const juce::String& name, Overrun whenOverrun, Body bodyToRun);

    /** Stops and joins (see stopAndJoin) with defaultJoinBoundMs. */
    ~WorkerThread();

    void start();

    /** Asks the body to stop. Never waits. */
    void signalStop();

    /** Asks the body to stop and waits up to boundMs for it. True when it ended in time;
        otherwise the overrun is logged and counted, and the thread is let go (it keeps its
        body, and so what the body holds, until it returns) or waited for (see Overrun). */
    bool stopAndJoin (int boundMs = defaultJoinBoundMs);

    /** True once the body has returned, was never started, or was let go by stopAndJoin. */
    bool hasFinished() const noexcept { return ! isThreadRunning(); }
    bool isThreadRunning() const noexcept;

    /** Joins that needed longer than their bound, since the program started. */
    static int getOverrunCount() noexcept { return overruns.load(); }

    /** Threads let go after an overrun whose body has not returned yet. */
    static int getLetGoRunningCount();

    static constexpr int defaultJoinBoundMs = 4000;

private:
    friend bool joinWithoutKill (juce::Thread&, int);
    friend bool stopWithinBound (juce::Thread&, int, const char*);

    class Runner;
    std::shared_ptr<Runner> runner;
    Overrun whenOverrun;
    static inline std::atomic<int> overruns { 0 };

    JUCE_DECLARE_NON_COPYABLE (WorkerThread)
};

/** Asks a thread that its owner destroys to stop and joins it without ever killing it: after
    boundMs the overrun is logged and counted (WorkerThread::getOverrunCount), and the join goes
    on until the thread's run() has returned, because the owner destroys what it touches.
    For threads whose loops check threadShouldExit at short intervals and never block on a read;
    a thread that may block belongs in a WorkerThread, or is stopped with stopOrLetGo. */
bool joinWithoutKill (juce::Thread& thread, int boundMs);

/** Asks a thread to stop and waits up to boundMs for it. True when it ended in time; otherwise the
    overrun is logged (with `whatHappensNext`) and counted, and false is returned without waiting more. */
bool stopWithinBound (juce::Thread& thread, int boundMs, const char* whatHappensNext);

/** Keeps an object that a let-go thread may still touch until the process ends: it is never
    destroyed, so nothing is freed under that thread. Only for the overrun path. */
void keepUntilExit (std::shared_ptr<void> object);

/** Asks a thread its owner holds to stop and waits up to boundMs for it. True when it ended in
    time (the owner destroys it as usual). Otherwise the overrun is logged and counted, and the
    thread is let go: neither killed nor waited for, the owner's pointer is emptied and the object
    is kept until the process ends. What else the thread touches, the owner keeps the same way. */
template <typename ThreadType>
bool stopOrLetGo (std::unique_ptr<ThreadType>& thread, int boundMs)
{
    if (thread == nullptr || stopWithinBound (*thread, boundMs, "it is let go and ends with the process."))
        return true;

    keepUntilExit (std::shared_ptr<void> (std::move (thread)));
    return false;
}

/** Asks every job to stop, then joins them within boundMs in all (each gets what is left of it)
    and empties the list. What overruns is handled by each thread's own Overrun. */
void stopAndJoinAll (std::map<juce::uint64, std::unique_ptr<WorkerThread>>& jobs, int boundMs);
