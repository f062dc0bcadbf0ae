#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class JobPool;

// A job for a JobPool. Its runJob checks shouldExit() at short intervals.
class PoolJob
{
public:
    enum JobStatus { jobHasFinished, jobNeedsRunningAgain };

    explicit PoolJob (const juce::String& name) : jobName (name) {}
    virtual ~PoolJob() = default;

    virtual JobStatus runJob() = 0;

    bool shouldExit() const noexcept { return shouldStop.load(); }
    void signalJobShouldExit() noexcept { shouldStop.store (true); }
    const juce::String& getJobName() const noexcept { return jobName; }

private:
    friend class JobPool;
    const juce::String jobName;
    std::atomic<bool> shouldStop { false };
    bool isActive = false, deleteWhenFinished = false;
    JobPool* pool = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PoolJob)
};

/*  A fixed set of threads that run queued jobs in turn, and are never killed.

    Going, the pool drops the jobs that have not started, asks the running ones to exit and joins
    every thread until it has returned: an idle thread that has not had the CPU for a while is
    waited for, not cut off. A job that outlasts joinBoundMs is logged and counted as an overrun
    (WorkerThread::getOverrunCount) and still waited for, since its owner is about to destroy
    what it touches; a job that may block on a read lets that read go itself.
*/
class JobPool
{
public:
    explicit JobPool (int numThreads);
    ~JobPool();

    // Queues a job; the pool deletes it once it finished when deleteWhenFinished is set.
    void addJob (PoolJob* job, bool deleteWhenFinished);
    void addJob (std::function<void()> job);

    // Drops a queued job, or asks a running one to exit (when interruptIfRunning) and waits up to
    // timeoutMs (-1: no limit) for it. True once it is no longer in the pool.
    bool removeJob (PoolJob* job, bool interruptIfRunning, int timeoutMs);
    // The same for every job. True when none is left running.
    bool removeAllJobs (bool interruptRunningJobs, int timeoutMs);

    int getNumJobs() const;
    int getNumThreads() const noexcept { return (int) threads.size(); }
    bool contains (const PoolJob* job) const;

    static constexpr int joinBoundMs = 5000;

private:
    class Worker;
    PoolJob* pickNextJob();
    void finishJob (PoolJob* job, PoolJob::JobStatus status);
    bool waitUntilGone (const std::function<bool()>& gone, int timeoutMs) const;

    juce::CriticalSection lock;
    std::vector<PoolJob*> jobs;
    juce::WaitableEvent jobFinished;
    std::vector<std::unique_ptr<Worker>> threads;

    JUCE_DECLARE_NON_COPYABLE (JobPool)
};
