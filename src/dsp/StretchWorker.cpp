#include "dsp/StretchWorker.h"

#include "common/ResidentPages.h"
#include "common/WorkerThread.h"

#include <cerrno>
#include <ctime>
#include <limits>
#include <pthread.h>
#include <sched.h>

namespace
{
constexpr int jobCapacity = 256;
constexpr int joinBoundMs = 2000;
constexpr int idleWakeMs = 20; // the thread looks for its stop request at least this often
// With no work for this long the thread waits to be woken rather than napping.
constexpr std::int64_t parkAfterNs = 250000000;

std::int64_t monotonicNs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
}

// Only the worker writes these.
void keepLongest (std::atomic<int>& longestUs, std::int64_t ns) noexcept
{
    const auto us = (int) juce::jmin<std::int64_t> (ns / 1000, std::numeric_limits<int>::max());
    if (us > longestUs.load (std::memory_order_relaxed))
        longestUs.store (us, std::memory_order_relaxed);
}

// A batch thread is never switched to by a wake-up: it waits for a normal thread's turn to end.
void becomeBatchThread() noexcept
{
    sched_param param {};
    pthread_setschedparam (pthread_self(), SCHED_BATCH, &param);
}
} // namespace

StretchWorker::StretchWorker (std::unique_ptr<StretchStage> preparedStage, int numChannels, int maximumBlockSize,
                              int historyRingLength, int lookaheadSamples, int holdBackSamples, double napSeconds)
    : juce::Thread ("Key and tempo"),
      stage (std::move (preparedStage)),
      channels (juce::jmax (numChannels, 1)),
      blockSize (juce::jmax (maximumBlockSize, 1)),
      historyLength (juce::jmax (historyRingLength, 1)),
      lookahead (juce::jmax (lookaheadSamples, 0)),
      holdBack (juce::jmax (holdBackSamples, 0)),
      napNs ((long) juce::jlimit (100.0e3, 5.0e6, napSeconds * 1.0e9))
{
    jobs.resize ((size_t) jobCapacity);
    // A bring-in's history and the blocks of two lookaheads fit, with room to spare for a
    // worker that runs late for a moment.
    inputRing.setSize (channels, 2 * (historyLength + lookahead) + 8 * blockSize);
    inputRing.clear();
    outputRing.setSize (channels, lookahead + 8 * blockSize + 1024);
    outputRing.clear();
    // Both threads reach the output ring through these only: the buffer's own copy calls read and
    // write its "is clear" flag, which would be shared between them.
    outputWrite = outputRing.getArrayOfWritePointers();
    shifted.setSize (channels, blockSize);
    pointers.assign ((size_t) channels, nullptr);
    // The audio thread writes and reads these; never a first touch on its watch.
    ResidentPages::keep (inputRing);
    ResidentPages::keep (outputRing);
    ResidentPages::keep (jobs);
    sem_init (&wakeUp, 0, 0);
}

StretchWorker::~StretchWorker()
{
    signalThreadShouldExit();
    wake();
    joinWithoutKill (*this, joinBoundMs);
    sem_destroy (&wakeUp);
    ResidentPages::letGo (inputRing);
    ResidentPages::letGo (outputRing);
    ResidentPages::letGo (jobs);
}

bool StretchWorker::start()
{
    return startThread (juce::Thread::Priority::highest);
}

void StretchWorker::followAudioThread() noexcept
{
    // Plain system calls on the calling thread: no lock of the thread library is taken.
    const int policy = sched_getscheduler (0);
    sched_param param {};

    if (policy < 0 || sched_getparam (0, &param) != 0)
        return;

    audioPolicy.store (policy);
    audioPriority.store (param.sched_priority);
    // The block handed over next brings the thread round to it.
    followPending.store (true);
}

// On the worker thread.
void StretchWorker::applyFollowedPriority() noexcept
{
    const int policy = audioPolicy.load();
    const int below = audioPriority.load() - 1;

    // Strictly below the audio thread: at its own step a wake-up could still take its core.
    if ((policy == SCHED_FIFO || policy == SCHED_RR) && below >= sched_get_priority_min (SCHED_RR))
    {
        sched_param param {};
        param.sched_priority = below;
        if (pthread_setschedparam (pthread_self(), SCHED_RR, &param) == 0)
        {
            realtime.store (true);
            return;
        }
    }

    // Real-time here would take the core from an audio thread that is not.
    becomeBatchThread();
    realtime.store (false);
}

void StretchWorker::wake() noexcept
{
    // Never blocks: a post only counts up and wakes a waiting thread.
    sem_post (&wakeUp);
}

bool StretchWorker::reserveInput (int numSamples, int& offset, std::int64_t& end) noexcept
{
    const int capacity = inputRing.getNumSamples();

    if (numSamples > capacity)
        return false;

    std::int64_t start = inputWritten;
    int at = (int) (start % capacity);

    if (at + numSamples > capacity)
    {
        // A job's samples stay in one piece: skip the ring's tail.
        start += capacity - at;
        at = 0;
    }

    end = start + numSamples;

    if (end - inputReleased.load (std::memory_order_acquire) > capacity)
        return false;

    offset = at;
    return true;
}

bool StretchWorker::queue (const Job& job) noexcept
{
    const auto queued = jobsQueued.load (std::memory_order_relaxed);

    if (queued - jobsDone.load (std::memory_order_acquire) >= (std::uint64_t) jobCapacity)
        return false;

    jobs[(size_t) (queued % jobCapacity)] = job;
    inputWritten = job.inputEnd;
    jobsQueued.store (queued + 1, std::memory_order_release);
    handedOverSinceWake = true;
    return true;
}

bool StretchWorker::pushRestart (double semitones, std::int64_t position) noexcept
{
    Job job;
    job.kind = JobKind::restart;
    job.semitones = semitones;
    job.position = position;
    job.inputEnd = inputWritten;
    return queue (job);
}

bool StretchWorker::pushBringIn (double semitones, std::int64_t position, const juce::AudioBuffer<float>& historyRing,
                                 int writePosition, int historySamples) noexcept
{
    const int ringLength = historyRing.getNumSamples();

    Job job;
    job.kind = JobKind::bringIn;
    job.semitones = semitones;
    job.position = position;
    job.numSamples = juce::jlimit (0, ringLength, historySamples);
    job.ringWritePosition = writePosition;

    if (jobsQueued.load (std::memory_order_relaxed) - jobsDone.load (std::memory_order_acquire) >= (std::uint64_t) jobCapacity
        || ! reserveInput (job.numSamples, job.inputOffset, job.inputEnd))
        return false;

    int from = writePosition - job.numSamples;
    if (from < 0)
        from += ringLength;
    const int first = juce::jmin (job.numSamples, ringLength - from);

    for (int ch = 0; ch < channels; ++ch)
    {
        inputRing.copyFrom (ch, job.inputOffset, historyRing, ch, from, first);
        if (job.numSamples > first)
            inputRing.copyFrom (ch, job.inputOffset + first, historyRing, ch, 0, job.numSamples - first);
    }

    return queue (job);
}

bool StretchWorker::pushBlock (const juce::AudioBuffer<float>& block, int numSamples, double semitones, std::int64_t position) noexcept
{
    Job job;
    job.kind = JobKind::block;
    job.semitones = semitones;
    job.position = position;
    job.numSamples = juce::jlimit (0, blockSize, numSamples);

    if (jobsQueued.load (std::memory_order_relaxed) - jobsDone.load (std::memory_order_acquire) >= (std::uint64_t) jobCapacity
        || ! reserveInput (job.numSamples, job.inputOffset, job.inputEnd))
        return false;

    for (int ch = 0; ch < channels; ++ch)
        inputRing.copyFrom (ch, job.inputOffset, block, ch, 0, job.numSamples);

    return queue (job);
}

void StretchWorker::read (std::int64_t position, int numSamples, juce::AudioBuffer<float>& out, int outStart) const noexcept
{
    const int capacity = outputRing.getNumSamples();
    const int at = (int) (position % capacity);
    const int first = juce::jmin (numSamples, capacity - at);

    for (int ch = 0; ch < juce::jmin (channels, out.getNumChannels()); ++ch)
    {
        out.copyFrom (ch, outStart, outputWrite[ch] + at, first);
        if (numSamples > first)
            out.copyFrom (ch, outStart + first, outputWrite[ch], numSamples - first);
    }
}

void StretchWorker::perform (const Job& job)
{
    switch (job.kind)
    {
        case JobKind::restart:
            stage->restart (job.semitones, holdBack);
            stage->primeWithSilence();
            delayMove.store (0, std::memory_order_relaxed);
            break;

        case JobKind::bringIn:
        {
            stage->restart (job.semitones, holdBack);
            delayMove.store (0, std::memory_order_relaxed);

            // The last `pad` samples of the history, in the same chunks as the ring read in place.
            const int pad = juce::jmin (stage->getPreferredStartPad(), job.numSamples);
            int from = job.ringWritePosition - pad;
            if (from < 0)
                from += historyLength;
            int untilWrap = historyLength - from;
            const int maxChunk = stage->getMaxChunk();

            for (int done = 0; done < pad;)
            {
                const int n = juce::jmin (pad - done, maxChunk, untilWrap);
                for (int ch = 0; ch < channels; ++ch)
                    pointers[(size_t) ch] = inputRing.getReadPointer (ch, job.inputOffset + job.numSamples - pad + done);
                stage->prime (pointers.data(), n);
                done += n;
                untilWrap -= n;
                if (untilWrap <= 0)
                    untilWrap = historyLength;
            }
            break;
        }

        case JobKind::block:
        {
            for (int ch = 0; ch < channels; ++ch)
                pointers[(size_t) ch] = inputRing.getReadPointer (ch, job.inputOffset);
            stage->shift (pointers.data(), job.numSamples, job.semitones, shifted, 0);

            // This block's shifted sound is heard `lookahead` samples after the block's own place.
            const std::int64_t to = job.position + lookahead;
            const int capacity = outputRing.getNumSamples();
            const int at = (int) (to % capacity);
            const int first = juce::jmin (job.numSamples, capacity - at);
            for (int ch = 0; ch < channels; ++ch)
            {
                const float* from = shifted.getReadPointer (ch);
                juce::FloatVectorOperations::copy (outputWrite[ch] + at, from, first);
                if (job.numSamples > first)
                    juce::FloatVectorOperations::copy (outputWrite[ch], from + first, job.numSamples - first);
            }

            delayMove.store (stage->getDelayMoveSinceRestart(), std::memory_order_relaxed);
            readyUpTo.store (to + job.numSamples, std::memory_order_release);
            break;
        }
    }
}

void StretchWorker::run()
{
    // Until the first block tells it the audio thread's scheduling, it runs at the lowest
    // real-time step: below any real-time audio thread, and never left waiting behind a busy
    // machine's normal threads when the first blocks come. Its only work before then is the
    // restart handed over while the device is stopped. Without real-time rights: a batch thread.
    sched_param lowest {};
    lowest.sched_priority = sched_get_priority_min (SCHED_RR);
    if (pthread_setschedparam (pthread_self(), SCHED_RR, &lowest) != 0)
        becomeBatchThread();
    std::int64_t lastWorkNs = monotonicNs();

    while (! threadShouldExit())
    {
        if (followPending.exchange (false))
            applyFollowedPriority();

        const auto done = jobsDone.load (std::memory_order_relaxed);

        if (done != jobsQueued.load (std::memory_order_acquire) && ! held.load())
        {
            const Job job = jobs[(size_t) (done % jobCapacity)];
            const auto startNs = monotonicNs();
            perform (job);
            lastCore.store (sched_getcpu(), std::memory_order_relaxed);
            inputReleased.store (job.inputEnd, std::memory_order_release);
            jobsDone.store (done + 1, std::memory_order_release);
            lastWorkNs = monotonicNs();
            keepLongest (longestJobUs, lastWorkNs - startNs);
            continue;
        }

        if (monotonicNs() - lastWorkNs < parkAfterNs && ! held.load())
        {
            // Busy spell: the next block is found within a nap, and the audio thread makes no
            // system call to hand it over.
            const timespec nap { 0, napNs };
            const auto napStartNs = monotonicNs();
            clock_nanosleep (CLOCK_MONOTONIC, 0, &nap, nullptr);
            const auto overNs = monotonicNs() - napStartNs - napNs;
            keepLongest (longestOversleepUs, overNs);
            if (overNs > 1000000)
                oversleepsOver1Ms.fetch_add (1, std::memory_order_relaxed);
            continue;
        }

        waitForWork();
    }
}

void StretchWorker::waitForWork() noexcept
{
    parked.store (true, std::memory_order_relaxed);
    // Pairs with the audio thread's fence between handing over and looking at `parked`: either it
    // sees the thread waiting and wakes it, or the thread sees its work here.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    const bool nothingToDo = jobsDone.load (std::memory_order_relaxed) == jobsQueued.load (std::memory_order_relaxed)
                          || held.load();

    if (nothingToDo && ! followPending.load() && ! threadShouldExit())
    {
        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        until.tv_nsec += idleWakeMs * 1000000L;
        if (until.tv_nsec >= 1000000000L)
        {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000L;
        }

        while (sem_timedwait (&wakeUp, &until) != 0 && errno == EINTR)
        {
        }
    }

    parked.store (false, std::memory_order_relaxed);
}

bool StretchWorker::waitUntilIdle (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    while (! isIdle())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (1);
    }

    return true;
}
