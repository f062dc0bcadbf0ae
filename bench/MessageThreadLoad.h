#pragma once

// Shared by the benchmarks that measure the message thread while the show plays: a thread
// that calls the audio callback at a device's pace, and the message thread's CPU share over
// a stretch of its dispatch loop.
#include "common/JuceHeaders.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

inline double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

// Calls the callback with a stereo block every block / rate seconds until destroyed.
class PacedAudioThread
{
public:
    PacedAudioThread (std::function<void (const juce::AudioSourceChannelInfo&)> callback, int block, double rate)
        : thread ([this, callback = std::move (callback), block, rate]
          {
              juce::AudioBuffer<float> out (2, block);
              juce::AudioSourceChannelInfo info (&out, 0, block);
              const auto period = std::chrono::duration<double> (block / rate);
              auto next = std::chrono::steady_clock::now();
              while (running.load())
              {
                  callback (info);
                  next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                  std::this_thread::sleep_until (next);
              }
          })
    {
    }

    ~PacedAudioThread()
    {
        running = false;
        thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

// The message thread's CPU, in percent of one core, over `milliseconds` of its dispatch loop.
inline double messageThreadPercentOver (int milliseconds)
{
    const double cpu0 = threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    return 100.0 * (threadCpuSeconds() - cpu0) / wall;
}

// The application's own loop (runDispatchLoop) blocks until the next event; the loop of
// messageThreadPercentOver (runDispatchLoopUntil) wakes every millisecond whatever happens, which
// puts a floor under its figures. This measures the message thread as the application runs it.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

inline double messageThreadPercentAsApplicationOver (int milliseconds)
{
    struct End : juce::Timer
    {
        bool reached = false;
        void timerCallback() override { reached = true; stopTimer(); }
    } end;

    const double cpu0 = threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    end.startTimer (milliseconds);
    while (! end.reached)
        juce::dispatchNextMessageOnSystemQueue (false);
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    return 100.0 * (threadCpuSeconds() - cpu0) / wall;
}
