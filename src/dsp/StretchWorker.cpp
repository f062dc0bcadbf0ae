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
constexpr int idleWakeMs = 20; // a lane looks for its stop request at least this often
// With no work for this long a lane waits to be woken rather than napping.
constexpr std::int64_t parkAfterNs = 250000000;

std::int64_t monotonicNs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
}

// Only the lane writes these.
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

// One thread with its own stretcher and output ring, doing every job handed over, in order.
class StretchWorker::Lane : private juce::Thread
{
public:
    Lane (StretchWorker& ownerToUse, std::unique_ptr<StretchStage> preparedStage)
        : juce::Thread ("Key and tempo"), owner (ownerToUse), stage (std::move (preparedStage))
    {
        outputRing.setSize (owner.channels, owner.lookahead + 8 * owner.blockSize + 1024);
        outputRing.clear();
        // Both threads reach the output ring through these only: the buffer's own copy calls read
        // and write its "is clear" flag, which would be shared between them.
        outputWrite = outputRing.getArrayOfWritePointers();
        shifted.setSize (owner.channels, owner.blockSize);
        pointers.assign ((size_t) owner.channels, nullptr);
        // The audio thread reads it; never a first touch on its watch.
        ResidentPages::keep (outputRing);
        sem_init (&wakeUp, 0, 0);
    }

    ~Lane() override
    {
        signalThreadShouldExit();
        wake();
        joinWithoutKill (*this, joinBoundMs);
        sem_destroy (&wakeUp);
        ResidentPages::letGo (outputRing);
    }

    bool start() { return startThread (juce::Thread::Priority::highest); }
    std::unique_ptr<StretchStage> takeStage() { return std::move (stage); }

    void follow() noexcept { followPending.store (true); }
    bool isRealtime() const noexcept { return realtime.load(); }
    int getLastCore() const noexcept { return lastCore.load (std::memory_order_relaxed); }
    void addTimings (StretchWorkerTimings& t) const noexcept
    {
        t.longestJobUs = juce::jmax (t.longestJobUs, longestJobUs.load (std::memory_order_relaxed));
        t.longestOversleepUs = juce::jmax (t.longestOversleepUs, longestOversleepUs.load (std::memory_order_relaxed));
        t.oversleepsOver1Ms += oversleepsOver1Ms.load (std::memory_order_relaxed);
    }

    std::uint64_t getJobsDone() const noexcept { return jobsDone.load (std::memory_order_acquire); }
    std::int64_t getInputReleased() const noexcept { return inputReleased.load (std::memory_order_acquire); }
    std::int64_t getReadyUpTo() const noexcept { return readyUpTo.load (std::memory_order_acquire); }
    int getDelayMove() const noexcept { return delayMove.load (std::memory_order_relaxed); }

    // Audio thread.
    void wakeIfParked() noexcept
    {
        if (parked.load (std::memory_order_relaxed) && parked.exchange (false))
            wake();
    }

    void read (std::int64_t position, int numSamples, juce::AudioBuffer<float>& out, int outStart) const noexcept
    {
        const int capacity = outputRing.getNumSamples();
        const int at = (int) (position % capacity);
        const int first = juce::jmin (numSamples, capacity - at);

        for (int ch = 0; ch < juce::jmin (owner.channels, out.getNumChannels()); ++ch)
        {
            out.copyFrom (ch, outStart, outputWrite[ch] + at, first);
            if (numSamples > first)
                out.copyFrom (ch, outStart + first, outputWrite[ch], numSamples - first);
        }
    }

    bool isHeld() const noexcept { return held.load(); }
    void setHeld (bool shouldHold) noexcept
    {
        held.store (shouldHold);
        wake();
    }

private:
    void run() override;
    void perform (const Job& job);
    void waitForWork() noexcept;
    void applyFollowedPriority() noexcept;
    // Never blocks: a post only counts up and wakes a waiting thread.
    void wake() noexcept { sem_post (&wakeUp); }

    StretchWorker& owner;
    std::unique_ptr<StretchStage> stage;
    std::atomic<bool> realtime { false };
    std::atomic<bool> followPending { false };

    // What the lane writes sits on lines of its own, so that neither it nor the audio thread
    // takes the other's line from it.
    alignas (64) std::atomic<std::uint64_t> jobsDone { 0 };
    std::atomic<std::int64_t> inputReleased { 0 };
    std::atomic<std::int64_t> readyUpTo { 0 };
    std::atomic<int> delayMove { 0 };
    std::atomic<int> lastCore { -1 };
    std::atomic<int> longestJobUs { 0 }, longestOversleepUs { 0 }, oversleepsOver1Ms { 0 };

    // Set by the lane while it waits to be woken; the audio thread clears it when it wakes it.
    alignas (64) std::atomic<bool> parked { false };
    std::atomic<bool> held { false };

    // Shifted sound by stream position (modulo its length).
    juce::AudioBuffer<float> outputRing, shifted;
    float* const* outputWrite = nullptr;

    std::vector<const float*> pointers;
    sem_t wakeUp;

    JUCE_DECLARE_NON_COPYABLE (Lane)
};

// On the lane's thread.
void StretchWorker::Lane::applyFollowedPriority() noexcept
{
    const int policy = owner.audioPolicy.load();
    const int below = owner.audioPriority.load() - 1;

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

void StretchWorker::Lane::perform (const Job& job)
{
    const int channels = owner.channels;

    switch (job.kind)
    {
        case JobKind::restart:
            stage->restart (job.semitones, owner.holdBack);
            stage->primeWithSilence();
            delayMove.store (0, std::memory_order_relaxed);
            break;

        case JobKind::bringIn:
        {
            stage->restart (job.semitones, owner.holdBack);
            delayMove.store (0, std::memory_order_relaxed);

            // The last `pad` samples of the history, in the same chunks as the ring read in place.
            const int historyLength = owner.historyLength;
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
                    pointers[(size_t) ch] = owner.inputRing.getReadPointer (ch, job.inputOffset + job.numSamples - pad + done);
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
                pointers[(size_t) ch] = owner.inputRing.getReadPointer (ch, job.inputOffset);
            stage->shift (pointers.data(), job.numSamples, job.semitones, shifted, 0);

            // This block's shifted sound is heard `lookahead` samples after the block's own place.
            const std::int64_t to = job.position + owner.lookahead;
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

void StretchWorker::Lane::run()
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

        if (done != owner.jobsQueued.load (std::memory_order_acquire) && ! held.load())
        {
            const Job job = owner.jobs[(size_t) (done % jobCapacity)];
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
            const timespec nap { 0, owner.napNs };
            const auto napStartNs = monotonicNs();
            clock_nanosleep (CLOCK_MONOTONIC, 0, &nap, nullptr);
            const auto overNs = monotonicNs() - napStartNs - owner.napNs;
            keepLongest (longestOversleepUs, overNs);
            if (overNs > 1000000)
                oversleepsOver1Ms.fetch_add (1, std::memory_order_relaxed);
            continue;
        }

        waitForWork();
    }
}

void StretchWorker::Lane::waitForWork() noexcept
{
    parked.store (true, std::memory_order_relaxed);
    // Pairs with the audio thread's fence between handing over and looking at `parked`: either it
    // sees the lane waiting and wakes it, or the lane sees its work here.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    const bool nothingToDo = jobsDone.load (std::memory_order_relaxed) == owner.jobsQueued.load (std::memory_order_relaxed)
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

StretchWorker::StretchWorker (std::vector<std::unique_ptr<StretchStage>> preparedStages, int numChannels, int maximumBlockSize,
                              int historyRingLength, int lookaheadSamples, int holdBackSamples, double napSeconds)
    : channels (juce::jmax (numChannels, 1)),
      blockSize (juce::jmax (maximumBlockSize, 1)),
      historyLength (juce::jmax (historyRingLength, 1)),
      lookahead (juce::jmax (lookaheadSamples, 0)),
      holdBack (juce::jmax (holdBackSamples, 0)),
      napNs ((long) juce::jlimit (100.0e3, 5.0e6, napSeconds * 1.0e9))
{
    jobs.resize ((size_t) jobCapacity);
    // A bring-in's history and the blocks of two lookaheads fit, with room to spare for a lane
    // that runs late for a moment, and more where a second lane may lag behind the first.
    const int laneLag = preparedStages.size() > 1 ? 4 * historyLength : 0;
    inputRing.setSize (channels, 2 * (historyLength + lookahead) + 8 * blockSize + laneLag);
    inputRing.clear();
    // The audio thread writes these; never a first touch on its watch.
    ResidentPages::keep (inputRing);
    ResidentPages::keep (jobs);

    for (auto& stage : preparedStages)
        if (stage != nullptr)
            lanes.push_back (std::make_unique<Lane> (*this, std::move (stage)));
}

StretchWorker::~StretchWorker()
{
    // Every lane is joined before the rings and jobs it reads go.
    lanes.clear();
    ResidentPages::letGo (inputRing);
    ResidentPages::letGo (jobs);
}

bool StretchWorker::start()
{
    // Without its first lane the worker does not run; a further lane that cannot start is dropped.
    if (lanes.empty() || ! lanes.front()->start())
        return false;

    for (size_t i = 1; i < lanes.size();)
    {
        if (lanes[i]->start())
            ++i;
        else
            lanes.erase (lanes.begin() + (long) i);
    }

    return true;
}

std::unique_ptr<StretchStage> StretchWorker::takeStage()
{
    return lanes.empty() ? nullptr : lanes.front()->takeStage();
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
    // The block handed over next brings each lane round to it.
    for (auto& lane : lanes)
        lane->follow();
}

bool StretchWorker::isRealtime() const noexcept
{
    for (auto& lane : lanes)
        if (! lane->isRealtime())
            return false;
    return ! lanes.empty();
}

int StretchWorker::getLastCore (int lane) const noexcept
{
    return juce::isPositiveAndBelow (lane, (int) lanes.size()) ? lanes[(size_t) lane]->getLastCore() : -1;
}

StretchWorkerTimings StretchWorker::getTimings() const noexcept
{
    StretchWorkerTimings t;
    for (auto& lane : lanes)
        lane->addTimings (t);
    return t;
}

void StretchWorker::setHeld (bool shouldHold, int lane) noexcept
{
    for (int i = 0; i < (int) lanes.size(); ++i)
        if (lane < 0 || lane == i)
            lanes[(size_t) i]->setHeld (shouldHold);
}

// The queue and the input ring are free only once every lane is done with them.
bool StretchWorker::hasRoomForJob() const noexcept
{
    const auto queued = jobsQueued.load (std::memory_order_relaxed);
    for (auto& lane : lanes)
        if (queued - lane->getJobsDone() >= (std::uint64_t) jobCapacity)
            return false;
    return true;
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

    for (auto& lane : lanes)
        if (end - lane->getInputReleased() > capacity)
            return false;

    offset = at;
    return true;
}

bool StretchWorker::queue (const Job& job) noexcept
{
    if (! hasRoomForJob())
        return false;

    const auto queued = jobsQueued.load (std::memory_order_relaxed);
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

    if (! hasRoomForJob() || ! reserveInput (job.numSamples, job.inputOffset, job.inputEnd))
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

    if (! hasRoomForJob() || ! reserveInput (job.numSamples, job.inputOffset, job.inputEnd))
        return false;

    for (int ch = 0; ch < channels; ++ch)
        inputRing.copyFrom (ch, job.inputOffset, block, ch, 0, job.numSamples);

    return queue (job);
}

void StretchWorker::wakeForHandedOver() noexcept
{
    if (! handedOverSinceWake)
        return;

    handedOverSinceWake = false;
    // Pairs with each lane's fence between announcing its wait and its last look for work.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    for (auto& lane : lanes)
        lane->wakeIfParked();
}

// Each lane's ready mark only grows, so the lane found here still has everything it had.
const StretchWorker::Lane& StretchWorker::furthestLane() const noexcept
{
    const Lane* furthest = lanes.front().get();
    auto furthestReady = furthest->getReadyUpTo();
    for (size_t i = 1; i < lanes.size(); ++i)
    {
        const auto ready = lanes[i]->getReadyUpTo();
        if (ready > furthestReady)
        {
            furthest = lanes[i].get();
            furthestReady = ready;
        }
    }
    return *furthest;
}

std::int64_t StretchWorker::getReadyUpTo() const noexcept
{
    return furthestLane().getReadyUpTo();
}

void StretchWorker::read (std::int64_t position, int numSamples, juce::AudioBuffer<float>& out, int outStart) const noexcept
{
    furthestLane().read (position, numSamples, out, outStart);
}

int StretchWorker::getDelayMove() const noexcept
{
    return furthestLane().getDelayMove();
}

bool StretchWorker::isIdle() const noexcept
{
    return lanesDone (false);
}

bool StretchWorker::lanesDone (bool leaveOutHeld) const noexcept
{
    const auto queued = jobsQueued.load (std::memory_order_relaxed);
    for (auto& lane : lanes)
        if (! (leaveOutHeld && lane->isHeld()) && lane->getJobsDone() != queued)
            return false;
    return true;
}

bool StretchWorker::waitUntilIdle (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // A lane held by a test is left out: the others do its work.
    while (! lanesDone (true))
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (1);
    }

    return true;
}
