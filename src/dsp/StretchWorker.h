#pragma once

#include "common/JuceHeaders.h"
#include "dsp/StretchStage.h"

#include <atomic>
#include <cstdint>
#include <semaphore.h>
#include <vector>

// Where a late worker's time went, in microseconds since its start: its longest job, and the
// longest a nap overran (the machine did not run the thread when its nap ended). Naps that
// overran by more than a millisecond are counted.
struct StretchWorkerTimings
{
    int longestJobUs = 0;
    int longestOversleepUs = 0;
    int oversleepsOver1Ms = 0;
};

// Runs the key and tempo stage's stretcher on a thread of its own, so that its bursts of
// analysis never land on the audio thread. The audio thread hands over each block (and each
// restart) through a preallocated single-producer, single-consumer queue; the thread writes the
// shifted sound `lookahead` samples ahead of the block's own place in the stream into a ring that
// the audio thread reads once it is ready.
// A hand-over costs the audio thread no system call while the thread is busy: it looks for work
// in short naps, well inside the lookahead, and only after a long idle spell waits to be woken.
// It never takes the audio thread's core from it: it runs below a real-time audio thread, and
// beside a normal one it runs as a batch thread, which a wake-up never switches to.
class StretchWorker : private juce::Thread
{
public:
    // The stage is prepared already; its hold-back is the fixed latency minus the lookahead.
    // The thread looks for work this often while busy; the lookahead covers several naps.
    StretchWorker (std::unique_ptr<StretchStage> preparedStage, int numChannels, int maximumBlockSize,
                   int historyLength, int lookaheadSamples, int holdBackSamples, double napSeconds);
    // Stops and joins the thread (bounded, never killed).
    ~StretchWorker() override;

    // Starts at the lowest real-time step (a batch thread without real-time rights); see
    // followAudioThread.
    bool start();
    // After a start that failed: the stage back, for the audio thread to run.
    std::unique_ptr<StretchStage> takeStage() { return std::move (stage); }
    // Audio thread, once: the worker takes the audio thread's scheduling, one real-time step
    // below it (so it never takes the audio thread's core from it), or stays a batch thread when
    // the audio thread is not real-time (or at the lowest real-time step). Only reads the calling
    // thread's settings; never waits.
    void followAudioThread() noexcept;
    bool isRealtime() const noexcept { return realtime.load(); }
    // The core the thread ran its last job on (-1 before any).
    int getLastCore() const noexcept { return lastCore.load (std::memory_order_relaxed); }

    StretchWorkerTimings getTimings() const noexcept
    {
        return { longestJobUs.load (std::memory_order_relaxed), longestOversleepUs.load (std::memory_order_relaxed),
                 oversleepsOver1Ms.load (std::memory_order_relaxed) };
    }

    // Audio thread, the only producer. False when the queue is full: nothing was handed over.
    bool pushRestart (double semitones, std::int64_t position) noexcept;
    // Restarts primed from the history ring: the `historySamples` samples written before
    // `writePosition`, of which it feeds the last ones the stretcher asks for, in the chunks the
    // ring wraps into.
    bool pushBringIn (double semitones, std::int64_t position, const juce::AudioBuffer<float>& historyRing,
                      int writePosition, int historySamples) noexcept;
    bool pushBlock (const juce::AudioBuffer<float>& block, int numSamples, double semitones, std::int64_t position) noexcept;

    // Audio thread, at the end of its block: wakes the thread if anything was handed over and
    // it waits to be woken (after an idle spell only); a busy thread finds the work in its naps.
    void wakeForHandedOver() noexcept
    {
        if (! handedOverSinceWake)
            return;

        handedOverSinceWake = false;
        // Pairs with the thread's fence between announcing its wait and its last look for work.
        std::atomic_thread_fence (std::memory_order_seq_cst);
        if (parked.load (std::memory_order_relaxed) && parked.exchange (false))
            wake();
    }

    // Audio thread: the shifted sound is ready below this stream position.
    std::int64_t getReadyUpTo() const noexcept { return readyUpTo.load (std::memory_order_acquire); }
    // Audio thread: copies [position, position + n), all below getReadyUpTo().
    void read (std::int64_t position, int numSamples, juce::AudioBuffer<float>& out, int outStart) const noexcept;
    // The stretcher's delay move since its last restart, as of the last block it shifted.
    int getDelayMove() const noexcept { return delayMove.load (std::memory_order_relaxed); }
    // True when everything handed over has been done.
    bool isIdle() const noexcept { return jobsDone.load (std::memory_order_acquire) == jobsQueued.load (std::memory_order_relaxed); }

    // Not the audio thread: waits until everything handed over has been done, at most timeoutMs.
    bool waitUntilIdle (int timeoutMs) const;
    // Tests: while held, the thread takes no work, as on a machine too busy to run it.
    void setHeld (bool shouldHold) noexcept { held.store (shouldHold); wake(); }

private:
    enum class JobKind { restart, bringIn, block };

    struct Job
    {
        JobKind kind = JobKind::block;
        double semitones = 0.0;
        std::int64_t position = 0;
        int numSamples = 0;
        int inputOffset = 0;       // where its samples start in the input ring
        std::int64_t inputEnd = 0; // input ring samples taken up to the end of this job
        int ringWritePosition = 0; // bring-in: where the history ring was written next
    };

    void run() override;
    void perform (const Job& job);
    bool reserveInput (int numSamples, int& offset, std::int64_t& end) noexcept;
    bool queue (const Job& job) noexcept;
    void wake() noexcept;

    void waitForWork() noexcept;

    std::unique_ptr<StretchStage> stage;
    const int channels;
    const int blockSize;
    const int historyLength;
    const int lookahead;
    const int holdBack;
    const long napNs;
    std::atomic<bool> realtime { false };
    std::atomic<int> audioPolicy { 0 }, audioPriority { 0 };
    std::atomic<bool> followPending { false };
    void applyFollowedPriority() noexcept;

    // Jobs: written by the audio thread at jobsQueued, read by the worker at jobsDone.
    std::vector<Job> jobs;

    // What the audio thread writes and what the worker writes sit on lines of their own, so
    // neither thread's writes take the other's line from it.
    alignas (64) std::atomic<std::uint64_t> jobsQueued { 0 };
    std::int64_t inputWritten = 0;    // audio thread
    bool handedOverSinceWake = false; // audio thread

    alignas (64) std::atomic<std::uint64_t> jobsDone { 0 };
    std::atomic<std::int64_t> inputReleased { 0 };
    std::atomic<std::int64_t> readyUpTo { 0 };
    std::atomic<int> delayMove { 0 };
    std::atomic<int> lastCore { -1 };
    std::atomic<int> longestJobUs { 0 }, longestOversleepUs { 0 }, oversleepsOver1Ms { 0 };

    // Set by the worker while it waits to be woken; the audio thread clears it when it wakes it.
    alignas (64) std::atomic<bool> parked { false };
    std::atomic<bool> held { false };

    // Input samples; a job's samples never wrap, so the stretcher is fed as the audio thread would.
    juce::AudioBuffer<float> inputRing;

    // Shifted sound by stream position (modulo its length).
    juce::AudioBuffer<float> outputRing, shifted;
    float* const* outputWrite = nullptr;

    std::vector<const float*> pointers;
    sem_t wakeUp;

    JUCE_DECLARE_NON_COPYABLE (StretchWorker)
};
