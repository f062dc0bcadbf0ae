#include <gtest/gtest.h>

#include "common/JobPool.h"
#include "common/WorkerThread.h"

#include <atomic>
#include <memory>
#include <thread>

// A pool going away while its threads are busy or have not had the CPU: every thread is joined,
// never killed, so each job's result and clean-up are there afterwards.

namespace
{
constexpr int generousLimitMs = 30000;

// What the jobs leave behind, outliving the pool.
struct Results
{
    std::atomic<int> destroyed { 0 }, stubbornFinished { 0 }, politeStopped { 0 }, queuedRan { 0 }, runs { 0 };
    juce::WaitableEvent stubbornEntered, politeEntered, release;
};

// Ignores the exit signal until released, then writes its result.
struct StubbornJob final : PoolJob
{
    explicit StubbornJob (Results& r) : PoolJob ("stubborn"), results (r) {}
    ~StubbornJob() override { ++results.destroyed; }
    JobStatus runJob() override
    {
        results.stubbornEntered.signal();
        results.release.wait (generousLimitMs);
        ++results.stubbornFinished;
        return jobHasFinished;
    }
    Results& results;
};

// Works in short steps until asked to exit.
struct PoliteJob final : PoolJob
{
    explicit PoliteJob (Results& r) : PoolJob ("polite"), results (r) {}
    ~PoliteJob() override { ++results.destroyed; }
    JobStatus runJob() override
    {
        results.politeEntered.signal();
        while (! shouldExit())
            juce::Thread::sleep (1);
        ++results.politeStopped;
        return jobHasFinished;
    }
    Results& results;
};

struct QueuedJob final : PoolJob
{
    explicit QueuedJob (Results& r) : PoolJob ("queued") , results (r) {}
    ~QueuedJob() override { ++results.destroyed; }
    JobStatus runJob() override
    {
        ++results.queuedRan;
        return jobHasFinished;
    }
    Results& results;
};

// Needs three goes.
struct ThreeGoesJob final : PoolJob
{
    explicit ThreeGoesJob (Results& r) : PoolJob ("three goes"), results (r) {}
    ~ThreeGoesJob() override { ++results.destroyed; }
    JobStatus runJob() override { return ++results.runs < 3 ? jobNeedsRunningAgain : jobHasFinished; }
    Results& results;
};
} // namespace

// A job that ignores the exit signal for longer than a pool may wait before it kills (5 s for the
// jobs, then 0.5 s for the thread): the pool waits for it and kills nothing.
TEST (JobPool, GoingAwayJoinsAJobThatIgnoresTheExitSignalAndKeepsEveryResult)
{
    Results results;
    const int overrunsBefore = WorkerThread::getOverrunCount();
    {
        auto pool = std::make_unique<JobPool> (2);
        pool->addJob (new StubbornJob (results), true);
        ASSERT_TRUE (results.stubbornEntered.wait (generousLimitMs));
        pool->addJob (new PoliteJob (results), true);
        ASSERT_TRUE (results.politeEntered.wait (generousLimitMs));
        pool->addJob (new QueuedJob (results), true);   // both threads busy: it never starts

        // The stubborn job returns 7 s after the pool began to go.
        std::thread releaser ([&results] { juce::Thread::sleep (7000); results.release.signal(); });
        pool.reset();
        releaser.join();
    }
    EXPECT_EQ (results.stubbornFinished.load(), 1) << "the stubborn job ran to its end";
    EXPECT_EQ (results.politeStopped.load(), 1) << "the polite job saw the exit signal";
    EXPECT_EQ (results.queuedRan.load(), 0);
    EXPECT_EQ (results.destroyed.load(), 3) << "every job was deleted";
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore + 1) << "the long join is counted";
}

// Pools that go at once, before their threads had the CPU, and pools that go with queued work.
TEST (JobPool, PoolsThatGoAtOnceDropTheirQueueAndJoinEveryThread)
{
    const int overrunsBefore = WorkerThread::getOverrunCount();
    Results results;
    for (int i = 0; i < 20; ++i)
    {
        JobPool pool (4);
        if (i % 2 == 1)
            for (int j = 0; j < 8; ++j)
                pool.addJob (new QueuedJob (results), true);
    }
    EXPECT_EQ (results.destroyed.load(), 80) << "queued jobs are run or deleted, never leaked";
    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore);
}

TEST (JobPool, JobsRunAreRemovedAndRunAgain)
{
    Results results;
    JobPool pool (1);
    EXPECT_EQ (pool.getNumThreads(), 1);

    // A lambda runs.
    std::atomic<bool> ran { false };
    pool.addJob ([&ran] { ran = true; });
    for (int i = 0; i < generousLimitMs && ! ran.load(); ++i)
        juce::Thread::sleep (1);
    EXPECT_TRUE (ran.load());

    // A job that asks for more goes runs until it is done.
    pool.addJob (new ThreeGoesJob (results), true);
    for (int i = 0; i < generousLimitMs && results.destroyed.load() < 1; ++i)
        juce::Thread::sleep (1);
    EXPECT_EQ (results.runs.load(), 3);
    EXPECT_EQ (pool.getNumJobs(), 0);

    // Behind a running job, a queued one is removed without running; the running one is asked
    // to exit and waited for.
    auto* polite = new PoliteJob (results);
    pool.addJob (polite, true);
    ASSERT_TRUE (results.politeEntered.wait (generousLimitMs));
    auto* queued = new QueuedJob (results);
    pool.addJob (queued, false);
    EXPECT_EQ (pool.getNumJobs(), 2);
    EXPECT_TRUE (pool.removeJob (queued, true, 0));
    EXPECT_FALSE (pool.contains (queued));
    delete queued;   // the caller kept it
    EXPECT_FALSE (pool.removeJob (polite, false, 0)) << "not asked to exit, it is still running";
    EXPECT_TRUE (pool.removeJob (polite, true, generousLimitMs));
    EXPECT_EQ (results.politeStopped.load(), 1);
    EXPECT_EQ (results.queuedRan.load(), 0);
    EXPECT_EQ (pool.getNumJobs(), 0);
}
