#pragma once

#include "common/JuceHeaders.h"
#include "dsp/StretchStage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore.h>
#include <vector>

// Where a late worker's time went, in microseconds since its start: its longest job, and the
// longest a nap overran (the machine did not run the thread when its nap ended). Naps that
// overran by more than a millisecond are counted. Over all of its lanes.
struct StretchWorkerTimings
{
    int longestJobUs = 0;
    int longestOversleepUs = 0;
    int oversleepsOver1Ms = 0;
};

// Runs the key and tempo stage's stretcher on threads of its own, so that its bursts of analysis
// never land on the audio thread. The audio thread hands over each block (and each restart)
// through a preallocated queue; each thread (a lane) writes the shifted sound `lookahead` samples
// ahead of the block's own place in the stream into a ring of its own, which the audio thread
// reads once it is ready.
// With two lanes, each runs a stretcher of its own over the same blocks from the same start, so
// both make the same samples, and the audio thread takes them from whichever lane has them: a
// machine that stops running one thread for a while (a virtual machine's core taken away)
// rarely stops both at once.
// A hand-over costs the audio thread no system call while a lane is busy: it looks for work in
// short naps, well inside the lookahead, and only after a long idle spell waits to be woken.
// No lane ever takes the audio thread's core from it: it runs below a real-time audio thread,
// and beside a normal one it runs as a batch thread, which a wake-up never switches to.
class StretchWorker
{
public:
    // The stages are prepared alike (one per lane); their hold-back is the fixed latency minus
    // the lookahead. A lane looks for work this often while busy; the lookahead covers several
    // naps.
    StretchWorker (std::vector<std::unique_ptr<StretchStage>> preparedStages, int numChannels, int maximumBlockSize,
                   int historyLength, int lookaheadSamples, int holdBackSamples, double napSeconds);
    // Stops and joins every lane (bounded, never killed).
    ~StretchWorker();

    // Starts the lanes at the lowest real-time step (batch threads without real-time rights);
    // see followAudioThread. A lane that cannot start is dropped; false when none started.
    bool start();
    // After a start that failed: a stage back, for the audio thread to run.
    std::unique_ptr<StretchStage> takeStage();
    int getNumLanes() const noexcept { return (int) lanes.size(); }

    // Audio thread, once: the lanes take the audio thread's scheduling, one real-time step below
    // it (so they never take the audio thread's core from it), or stay batch threads when the
    // audio thread is not real-time (or at the lowest real-time step). Only reads the calling
    // thread's settings; never waits.
    void followAudioThread() noexcept;
    // True when every lane runs at real-time priority.
    bool isRealtime() const noexcept;
    // The core a lane ran its last job on (-1 before any).
    int getLastCore (int lane) const noexcept;
    StretchWorkerTimings getTimings() const noexcept;

    // Audio thread, the only producer. False when the queue is full: nothing was handed over.
    bool pushRestart (double semitones, std::int64_t position) noexcept;
    // Restarts primed from the history ring: the `historySamples` samples written before
    // `writePosition`, of which it feeds the last ones the stretcher asks for, in the chunks the
    // ring wraps into.
    bool pushBringIn (double semitones, std::int64_t position, const juce::AudioBuffer<float>& historyRing,
                      int writePosition, int historySamples) noexcept;
    bool pushBlock (const juce::AudioBuffer<float>& block, int numSamples, double semitones, std::int64_t position) noexcept;

    // Audio thread, at the end of its block: wakes each lane that waits to be woken (after an
    // idle spell only) if anything was handed over; a busy lane finds the work in its naps.
    void wakeForHandedOver() noexcept;

    // Audio thread: the shifted sound is ready below this stream position (in the lane furthest on).
    std::int64_t getReadyUpTo() const noexcept;
    // Audio thread: copies [position, position + n), all below getReadyUpTo().
    void read (std::int64_t position, int numSamples, juce::AudioBuffer<float>& out, int outStart) const noexcept;
    // The stretcher's delay move since its last restart, as of the last block it shifted.
    int getDelayMove() const noexcept;
    // True when every lane has done everything handed over.
    bool isIdle() const noexcept;

    // Not the audio thread: waits until everything handed over has been done, at most timeoutMs
    // (by every lane not held).
    bool waitUntilIdle (int timeoutMs) const;
    // Tests: while held, a lane takes no work, as on a machine too busy to run it (-1: every lane).
    void setHeld (bool shouldHold, int lane = -1) noexcept;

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

    class Lane;

    bool reserveInput (int numSamples, int& offset, std::int64_t& end) noexcept;
    bool hasRoomForJob() const noexcept;
    // Every lane has done everything handed over (lanes held by a test left out, if asked).
    bool lanesDone (bool leaveOutHeld) const noexcept;
    bool queue (const Job& job) noexcept;
    const Lane& furthestLane() const noexcept;

    const int channels;
    const int blockSize;
    const int historyLength;
    const int lookahead;
    const int holdBack;
    const long napNs;
    std::atomic<int> audioPolicy { 0 }, audioPriority { 0 };

    // Jobs: written by the audio thread at jobsQueued, read by every lane at its own count.
    std::vector<Job> jobs;

    // What the audio thread writes sits on a line of its own, away from what the lanes write.
    alignas (64) std::atomic<std::uint64_t> jobsQueued { 0 };
    std::int64_t inputWritten = 0;    // audio thread
    bool handedOverSinceWake = false; // audio thread

    // Input samples; a job's samples never wrap, so the stretcher is fed as the audio thread would.
    juce::AudioBuffer<float> inputRing;

    std::vector<std::unique_ptr<Lane>> lanes;

    JUCE_DECLARE_NON_COPYABLE (StretchWorker)
};
