/*
 * Runs queued jobs on a fixed set of threads. Workers take the first idle job from the shared
 * vector under the lock, run it, and hand it back through finishJob, so a running job stays listed
 * with isActive set. A job leaves the vector when it finishes, is dropped, or is removed while
 * idle; only then is its pool cleared and, if flagged, the job deleted outside the lock. Removal
 * calls wait on jobFinished, which each departure signals.
 */
#include "common/JobPool.h"

#include "common/WorkerThread.h"

#include <algorithm>

class JobPool::Worker final : public juce::Thread
{
public:
    Worker (JobPool& owner, int index) : juce::Thread ("Dazod pool " + juce::String (index)), pool (owner) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            if (auto* job = pool.pickNextJob())
            {
                // A job that throws counts as finished, so it is removed rather than run again.
                auto status = PoolJob::jobHasFinished;
                try
                {
                    status = job->runJob();
                }
                catch (...)
                {
                    jassertfalse;   // a job must not throw
                }
                pool.finishJob (job, status);
                continue;
            }
            // No time limit: addJob and the destructor notify every worker.
            wait (-1);
        }
    }

private:
    JobPool& pool;
};

namespace
{
struct LambdaJob final : PoolJob
{
    explicit LambdaJob (std::function<void()> f) : PoolJob ("lambda"), function (std::move (f)) {}
    JobStatus runJob() override
    {
        function();
        return jobHasFinished;
    }
    std::function<void()> function;
};
} // namespace

JobPool::JobPool (int numThreads)
{
    // At least one thread is made, even for a count of zero or less.
    for (int i = 0; i < std::max (1, numThreads); ++i)
        threads.push_back (std::make_unique<Worker> (*this, i + 1));
    for (auto& t : threads)
        t->startThread();
}

JobPool::~JobPool()
{
    // A timeout of 0 drops the idle jobs and signals the running ones without waiting; the joins
    // below do the waiting.
    removeAllJobs (true, 0);
    for (auto& t : threads)
    {
        t->signalThreadShouldExit();
        t->notify();
    }
    // A thread is never killed: each one returns once its job has seen the exit signal.
    for (auto& t : threads)
        joinWithoutKill (*t, joinBoundMs);

    // Jobs that were queued after the drop above never ran.
    std::vector<PoolJob*> left;
    {
        const juce::ScopedLock sl (lock);
        left.swap (jobs);
    }
    // Jobs the pool does not own stay with their owners.
    for (auto* job : left)
        if (job->deleteWhenFinished)
            delete job;
}

void JobPool::addJob (PoolJob* job, bool deleteWhenFinished)
{
    jassert (job != nullptr && job->pool == nullptr);
    // A job already in a pool is refused; its pool becomes null again when it leaves.
    if (job == nullptr || job->pool != nullptr)
        return;

    job->pool = this;
    // Reset so that a job reused after leaving a pool starts unstopped and idle.
    job->shouldStop = false;
    job->isActive = false;
    job->deleteWhenFinished = deleteWhenFinished;
    {
        const juce::ScopedLock sl (lock);
        jobs.push_back (job);
    }
    // Every worker is woken; only the one whose pickNextJob marks the job active runs it.
    for (auto& t : threads)
        t->notify();
}

void JobPool::addJob (std::function<void()> job)
{
    addJob (new LambdaJob (std::move (job)), true);
}

int JobPool::getNumJobs() const
{
    const juce::ScopedLock sl (lock);
    return (int) jobs.size();
}

bool JobPool::contains (const PoolJob* job) const
{
    const juce::ScopedLock sl (lock);
    return std::find (jobs.begin(), jobs.end(), job) != jobs.end();
}

PoolJob* JobPool::pickNextJob()
{
    std::vector<PoolJob*> dropped;
    PoolJob* next = nullptr;
    {
        const juce::ScopedLock sl (lock);
        // Jobs are scanned in queue order; an idle job asked to stop is dropped unrun and deleted
        // after the lock is released.
        for (auto it = jobs.begin(); it != jobs.end();)
        {
            auto* job = *it;
            if (job->isActive)
            {
                ++it;
                continue;
            }
            if (job->shouldStop)
            {
                it = jobs.erase (it);
                dropped.push_back (job);
                continue;
            }
            job->isActive = true;
            next = job;
            break;
        }
    }
    for (auto* job : dropped)
    {
        job->pool = nullptr;
        if (job->deleteWhenFinished)
            delete job;
    }
    if (! dropped.empty())
        jobFinished.signal();
    return next;
}

void JobPool::finishJob (PoolJob* job, PoolJob::JobStatus status)
{
    bool gone = false;
    {
        const juce::ScopedLock sl (lock);
        job->isActive = false;
        auto it = std::find (jobs.begin(), jobs.end(), job);
        // A job is rerun only when it asks and has not been stopped: with A returning
        // jobNeedsRunningAgain and B waiting, the queue becomes B, A.
        if (status != PoolJob::jobNeedsRunningAgain || job->shouldStop)
        {
            if (it != jobs.end())
                jobs.erase (it);
            gone = true;
        }
        else if (it != jobs.end())
        {
            // Another go, after the jobs waiting behind it.
            jobs.erase (it);
            jobs.push_back (job);
        }
    }
    if (gone)
    {
        job->pool = nullptr;
        if (job->deleteWhenFinished)
            delete job;
        jobFinished.signal();
    }
}

bool JobPool::waitUntilGone (const std::function<bool()>& gone, int timeoutMs) const
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! gone())
    {
        // Uses the unsigned difference of the millisecond counter. A negative timeout never
        // expires, and the last check after expiry decides the result.
        if (timeoutMs >= 0 && juce::Time::getMillisecondCounter() - start >= (juce::uint32) timeoutMs)
            return gone();
        // The event is shared by all jobs, so each wake rechecks the condition, at most 5 ms
        // apart.
        jobFinished.wait (5);
    }
    return true;
}

bool JobPool::removeJob (PoolJob* job, bool interruptIfRunning, int timeoutMs)
{
    if (job == nullptr)
        return true;

    bool deleteNow = false;
    {
        const juce::ScopedLock sl (lock);
        auto it = std::find (jobs.begin(), jobs.end(), job);
        if (it == jobs.end())
            return true;
        // An idle job is taken out at once; an active one leaves only through finishJob, which the
        // wait below polls for.
        if (! job->isActive)
        {
            jobs.erase (it);
            job->pool = nullptr;
            deleteNow = job->deleteWhenFinished;
        }
        else if (interruptIfRunning)
        {
            job->signalJobShouldExit();
        }
    }
    if (deleteNow)
    {
        delete job;
        return true;
    }
    return waitUntilGone ([this, job] { return ! contains (job); }, timeoutMs);
}

bool JobPool::removeAllJobs (bool interruptRunningJobs, int timeoutMs)
{
    std::vector<PoolJob*> dropped, running;
    {
        const juce::ScopedLock sl (lock);
        for (auto it = jobs.begin(); it != jobs.end();)
        {
            auto* job = *it;
            if (job->isActive)
            {
                if (interruptRunningJobs)
                    job->signalJobShouldExit();
                running.push_back (job);
                ++it;
                continue;
            }
            it = jobs.erase (it);
            job->pool = nullptr;
            dropped.push_back (job);
        }
    }
    for (auto* job : dropped)
        if (job->deleteWhenFinished)
            delete job;

    // Waits only for jobs running at the call; one that went back to the queue idle to be rerun
    // counts as no longer running.
    return waitUntilGone ([this, &running]
    {
        const juce::ScopedLock sl (lock);
        return std::none_of (running.begin(), running.end(), [this] (PoolJob* j)
        {
            return std::find (jobs.begin(), jobs.end(), j) != jobs.end() && j->isActive;
        });
    }, timeoutMs);
}
