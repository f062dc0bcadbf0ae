/*
 * Arms a deadline of now plus the limit whenever a gtest test starts, and disarms it when the test
 * ends. A thread started in the constructor waits on the condition variable until a test is armed,
 * and then until its deadline passes. If the deadline passes while the test is still armed, it
 * prints the test name, waits for gdb to dump the stacks, and aborts. Every shared field is read
 * and written under lock, and the destructor stops the thread by setting quit and waking it.
 */
#pragma once

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

// A test that runs far longer than any test should is hung: print every thread's stack (gdb
// attached to this process) and abort, so a hang in CI says where it was instead of only
// timing out.
class HangWatchdog : public ::testing::EmptyTestEventListener
{
public:
    // PR_SET_PTRACER_ANY lets any process attach to this one, so the gdb child can attach even
    // under Linux Yama's ptrace restriction. The thread starts last, after every other member has
    // been initialised.
    explicit HangWatchdog (std::chrono::seconds limitToUse) : limit (limitToUse)
    {
        ::prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        watcher = std::thread ([this] { run(); });
    }

    ~HangWatchdog() override
    {
        {
            // quit is set under the lock, so the thread cannot check quit and then miss the
            // wake-up before it starts waiting.
            const std::lock_guard<std::mutex> sl (lock);
            quit = true;
        }
        wake.notify_all();
        watcher.join();
    }

    void OnTestStart (const ::testing::TestInfo& info) override
    {
        const std::lock_guard<std::mutex> sl (lock);
        testName = std::string (info.test_suite_name()) + "." + info.name();
        // Each test start resets the deadline and wakes the thread, so a waiting thread moves on
        // to the new deadline.
        deadline = std::chrono::steady_clock::now() + limit;
        armed = true;
        wake.notify_all();
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        const std::lock_guard<std::mutex> sl (lock);
        armed = false;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> sl (lock);
        while (! quit)
        {
            if (! armed)
            {
                wake.wait (sl);
                continue;
            }
            // wait_until can also return on a notify or a spurious wake-up. The rechecks of armed,
            // quit and the clock mean only a real overrun aborts; any other wake-up loops back
            // with the current deadline.
            if (wake.wait_until (sl, deadline) == std::cv_status::timeout && armed && ! quit
                && std::chrono::steady_clock::now() >= deadline)
            {
                std::fprintf (stderr, "\n%s has run for %lld s: stacks of every thread follow\n", testName.c_str(),
                              (long long) limit.count());
                dumpStacks();
                std::abort();
            }
        }
    }

    static void dumpStacks()
    {
        const auto pid = std::to_string (::getpid());
        // The child runs gdb against the parent's pid and sends gdb's stdout to stderr. If exec
        // fails, the child exits with 127.
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::dup2 (STDERR_FILENO, STDOUT_FILENO);
            ::execlp ("gdb", "gdb", "-p", pid.c_str(), "-batch", "-ex", "thread apply all bt 25", (char*) nullptr);
            ::_exit (127);
        }
        // The parent waits for gdb to finish, so the stacks are printed before abort ends the
        // process. If fork fails, no stacks are printed.
        if (child > 0)
        {
            int status = 0;
            ::waitpid (child, &status, 0);
        }
    }

    const std::chrono::seconds limit;
    std::mutex lock;
    std::condition_variable wake;
    std::chrono::steady_clock::time_point deadline;
    std::string testName;
    // Between tests armed is false, so the thread sleeps without a deadline.
    bool armed = false, quit = false;
    std::thread watcher;
};
