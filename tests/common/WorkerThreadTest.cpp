#include <gtest/gtest.h>

#include "common/WorkerThread.h"
#include "analysis/DurationScan.h"
#include "analysis/LoudnessAnalysisRunner.h"
#include "support/MessagePump.h"

#include <atomic>
#include <memory>
#include <thread>

// Stopping a thread stuck in a read that never returns: a thread that holds only shared state
// is let go after its bound, so its owner (and so quitting) never waits for it, and what it
// holds stays alive until it returns. One that touches its owner is waited for.

namespace
{
// A read that never returns by itself: it ignores the thread's exit flag until released.
struct StuckRead
{
    juce::WaitableEvent entered, release;
    std::atomic<bool> returned { false };

    void read()
    {
        entered.signal();
        release.wait (-1);
        returned = true;
    }
};

// Lets a left-behind read return and waits until its thread has finished.
void releaseAndWaitForTheEnd (StuckRead& stuck, int letGoBefore)
{
    stuck.release.signal();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return stuck.returned.load() && WorkerThread::getLetGoRunningCount() <= letGoBefore; }));
}
} // namespace

TEST (WorkerThread, AThreadStuckInAReadIsLetGoAfterItsBoundAndKeepsWhatItHolds)
{
    const int overrunsBefore = WorkerThread::getOverrunCount();
    const int letGoBefore = WorkerThread::getLetGoRunningCount();
    auto stuck = std::make_shared<StuckRead>();
    std::weak_ptr<StuckRead> watch = stuck;

    {
        WorkerThread thread ("stuck reader", WorkerThread::Overrun::letGo, [stuck] { stuck->read(); });
        thread.start();
        ASSERT_TRUE (stuck->entered.wait (10000));

        EXPECT_FALSE (thread.stopAndJoin (20));
        EXPECT_TRUE (thread.hasFinished()) << "its owner no longer waits for it";
        EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore + 1);
        EXPECT_EQ (WorkerThread::getLetGoRunningCount(), letGoBefore + 1);
        EXPECT_TRUE (thread.stopAndJoin (20)) << "a second stop has nothing left to join";
    }

    // The owner and its share are gone; the body's share keeps the state alive.
    auto* raw = stuck.get();
    stuck.reset();
    ASSERT_FALSE (watch.expired());
    releaseAndWaitForTheEnd (*raw, letGoBefore);
    EXPECT_TRUE (watch.expired()) << "the finished thread's share is released";
}

TEST (WorkerThread, AThreadThatTouchesItsOwnerIsWaitedForAfterItsBound)
{
    const int overrunsBefore = WorkerThread::getOverrunCount();
    StuckRead stuck;
    WorkerThread thread ("owner's reader", WorkerThread::Overrun::waitForIt, [&stuck] { stuck.read(); });
    thread.start();
    ASSERT_TRUE (stuck.entered.wait (10000));

    // Releases the read once the join has overrun its bound.
    std::thread releaser ([&]
    {
        while (WorkerThread::getOverrunCount() == overrunsBefore)
            juce::Thread::sleep (1);
        stuck.release.signal();
    });

    EXPECT_FALSE (thread.stopAndJoin (20));
    EXPECT_TRUE (stuck.returned.load()) << "the join came back only after the body";
    releaser.join();
}

TEST (WorkerThread, ADurationScanStuckInAReadStopsWithinItsBoundAndDeliversNothing)
{
    const int letGoBefore = WorkerThread::getLetGoRunningCount();
    auto stuck = std::make_shared<StuckRead>();
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    {
        DurationScanner scanner ([stuck] (const juce::File&) { stuck->read(); return 10.0; });
        DurationScanJob job;
        job.key = "song";
        job.files.add (juce::File ("/nowhere/song.wav"));
        scanner.start ({ job }, [delivered] (std::vector<DurationScanResult>) { *delivered = true; });
        ASSERT_TRUE (stuck->entered.wait (10000));

        EXPECT_FALSE (scanner.stop (20));
    }   // the scanner goes as it does at quit

    releaseAndWaitForTheEnd (*stuck, letGoBefore);
    EXPECT_FALSE (delivered->load());
}

TEST (WorkerThread, ALoudnessAnalysisStuckInAReadShutsDownWithinItsBound)
{
    const int letGoBefore = WorkerThread::getLetGoRunningCount();
    auto stuck = std::make_shared<StuckRead>();
    auto heard = std::make_shared<std::atomic<int>> (0);
    {
        LoudnessAnalysisRunner runner ([stuck] (const LoudnessJobItem&, double& lufs)
        {
            stuck->read();
            lufs = -14.0;
            return true;
        });
        LoudnessJobItem a, b;
        a.songKey = "a";
        b.songKey = "b";
        ASSERT_TRUE (runner.analysePlaylist ({ a, b }, [heard] (int, int, bool) { ++*heard; },
                                             [heard] (const std::vector<LoudnessJobResult>&, bool, int, int) { *heard += 100; }));
        ASSERT_TRUE (stuck->entered.wait (10000));
        runner.shutdown (20);
    }

    releaseAndWaitForTheEnd (*stuck, letGoBefore);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (heard->load(), 0) << "a shut-down runner reports nothing";
}
