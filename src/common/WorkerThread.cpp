/*
 * Runs a callable on a juce::Thread and stops it without ever killing it. WorkerThread holds its
 * Runner through a shared_ptr. When stopAndJoin overruns under Overrun::letGo, that pointer moves
 * into a process-wide list that is never destroyed, so the thread keeps its body alive until it
 * returns. Under waitForIt the join goes on until the body returns. The free functions give other
 * juce::Threads the same bounded stop, keepUntilExit holds objects that let-go threads may still
 * use, and every overrun path logs and adds to one shared atomic counter.
 */
#include "common/WorkerThread.h"

#include <mutex>
#include <vector>

class WorkerThread::Runner : public juce::Thread
{
public:
    Runner (const juce::String& name, Body bodyToRun) : juce::Thread (name), body (std::move (bodyToRun)) {}

    // Only ever destroyed once run() has returned (or never started).
    ~Runner() override = default;

    void run() override
    {
        // Calling an empty std::function throws, so with an empty body the thread just ends.
        if (body != nullptr)
            body();
    }

private:
    Body body;
};

namespace
{
// Threads let go after an overrun. Never destroyed: what is still running then ends with the
// process, and nothing it holds is freed under it.
struct LetGoThreads
{
    std::mutex lock;
    std::vector<std::shared_ptr<juce::Thread>> threads;

    // Each add also sweeps out threads whose bodies have returned, so the list only keeps growing
    // with threads that are still running.
    void add (std::shared_ptr<juce::Thread> thread)
    {
        std::vector<std::shared_ptr<juce::Thread>> finished;
        {
            const std::lock_guard<std::mutex> guard (lock);
            takeFinished (finished);
            threads.push_back (std::move (thread));
        }
        // The finished ones go here, outside the lock: their bodies' shares are released.
    }

    int countRunning()
    {
        // finished is declared before the guard, so it is destroyed after the lock has been
        // released.
        std::vector<std::shared_ptr<juce::Thread>> finished;
        const std::lock_guard<std::mutex> guard (lock);
        takeFinished (finished);
        return (int) threads.size();
    }

    // The caller must hold lock; erase returns the next valid iterator, so the loop can remove
    // entries while it walks the list.
    void takeFinished (std::vector<std::shared_ptr<juce::Thread>>& finished)
    {
        for (auto it = threads.begin(); it != threads.end();)
        {
            if ((*it)->isThreadRunning())
            {
                ++it;
                continue;
            }
            finished.push_back (std::move (*it));
            it = threads.erase (it);
        }
    }
};

LetGoThreads& letGoThreads()
{
    // Allocated with new and never deleted, so no static destructor runs at exit while let-go
    // threads may still use the list.
    static auto* threads = new LetGoThreads();
    return *threads;
}

// What let-go threads may still touch. Never destroyed (see keepUntilExit).
struct KeptUntilExit
{
    std::mutex lock;
    std::vector<std::shared_ptr<void>> objects;
};

KeptUntilExit& keptUntilExit()
{
    static auto* kept = new KeptUntilExit();
    return *kept;
}

void logOverrun (const juce::Thread& thread, int boundMs, const char* what)
{
    juce::Logger::writeToLog ("Thread \"" + thread.getThreadName() + "\" overran its " + juce::String (boundMs)
                              + " ms stop bound; " + what);
}
} // namespace

WorkerThread::WorkerThread (const juce::String& name, Overrun overrun, Body bodyToRun)
    : runner (std::make_shared<Runner> (name, std::move (bodyToRun))), whenOverrun (overrun)
{
}

WorkerThread::~WorkerThread()
{
    // A WorkerThread going out of scope can therefore block for up to the default bound, or until
    // its body returns under waitForIt.
    stopAndJoin();
}

void WorkerThread::start()
{
    if (runner != nullptr)
        runner->startThread();
}

void WorkerThread::signalStop()
{
    if (runner != nullptr)
    {
        runner->signalThreadShouldExit();
        runner->notify();
    }
}

bool WorkerThread::isThreadRunning() const noexcept
{
    return runner != nullptr && runner->isThreadRunning();
}

bool WorkerThread::stopAndJoin (int boundMs)
{
    if (runner == nullptr)
        return true;

    // No signalStop is needed here: joinWithoutKill signals the exit and calls notify itself.
    if (whenOverrun == Overrun::waitForIt)
        return joinWithoutKill (*runner, boundMs);

    signalStop();
    // jmax turns a negative bound into 0, a single check, because juce treats a negative timeout
    // as an endless wait.
    if (runner->waitForThreadToExit (juce::jmax (0, boundMs)))
        return true;

    ++overruns;
    logOverrun (*runner, boundMs, "it is left to finish on its own.");
    // The list's share keeps Runner and its body alive. With runner empty, later start, signalStop
    // and destructor calls do nothing.
    letGoThreads().add (std::move (runner));
    runner = nullptr;
    return false;
}

int WorkerThread::getLetGoRunningCount()
{
    return letGoThreads().countRunning();
}

bool stopWithinBound (juce::Thread& thread, int boundMs, const char* whatHappensNext)
{
    thread.signalThreadShouldExit();
    thread.notify();

    if (thread.waitForThreadToExit (juce::jmax (0, boundMs)))
        return true;

    ++WorkerThread::overruns;
    logOverrun (thread, boundMs, whatHappensNext);
    return false;
}

void keepUntilExit (std::shared_ptr<void> object)
{
    if (object == nullptr)
        return;

    auto& kept = keptUntilExit();
    const std::lock_guard<std::mutex> guard (kept.lock);
    // Objects are only ever added and never removed, so each one stays alive until the process
    // ends.
    kept.objects.push_back (std::move (object));
}

bool joinWithoutKill (juce::Thread& thread, int boundMs)
{
    thread.signalThreadShouldExit();
    thread.notify();

    if (thread.waitForThreadToExit (juce::jmax (0, boundMs)))
        return true;

    ++WorkerThread::overruns;
    logOverrun (thread, boundMs, "waiting for it to finish.");

    // Its owner destroys what it touches: the thread reaches its next exit check first.
    thread.waitForThreadToExit (-1);
    return false;
}

void stopAndJoinAll (std::map<juce::uint64, std::unique_ptr<WorkerThread>>& jobs, int boundMs)
{
    for (auto& [id, thread] : jobs)
        thread->signalStop();

    // All jobs have been signalled and stop in parallel, so they share one deadline. With 4000 ms,
    // if the first join takes 3000 ms, the next gets about 1000, and every later one gets 0 once
    // the deadline has passed.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, boundMs);
    for (auto& [id, thread] : jobs)
    {
        const auto now = juce::Time::getMillisecondCounter();
        thread->stopAndJoin (now < deadline ? (int) (deadline - now) : 0);
    }
    // The WorkerThread destructors run stopAndJoin again, which finds each thread already ended or
    // let go.
    jobs.clear();
}
