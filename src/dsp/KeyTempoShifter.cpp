#include "dsp/KeyTempoShifter.h"

#include "common/CallbackPhases.h"
#include "common/ResidentPages.h"
#include "dsp/StretchStage.h"
#include "dsp/StretchWorker.h"

#include <algorithm>
#include <cmath>
#include <sched.h>

namespace
{
// Below about 17 kHz the stretcher needs more than 0.12 s; never report less than it needs.
constexpr int minimumLatencySamples = 2048;

constexpr double tempoTolerance = 0.0001;

// Before the audio thread's buffers are reallocated or freed.
void letGoBuffers (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& wet, juce::AudioBuffer<float>& dry,
                   juce::AudioBuffer<float>& delayRing, std::vector<float>& wetGains) noexcept
{
    for (auto* buffer : { &input, &wet, &dry, &delayRing })
        ResidentPages::letGo (*buffer);
    ResidentPages::letGo (wetGains);
}

double semitonesFor (double key, double tempo) noexcept
{
    return key - 12.0 * std::log2 (juce::jlimit ((double) KeyTempoShifter::minTempo, (double) KeyTempoShifter::maxTempo, tempo));
}
} // namespace

double pitchShiftSemitones (int keySemitones, float tempoRatio) noexcept
{
    return semitonesFor ((double) keySemitones, (double) tempoRatio);
}

KeyTempoShifter::KeyTempoShifter() = default;

KeyTempoShifter::~KeyTempoShifter()
{
    destroyStretch();
    letGoBuffers (input, wet, dry, delayRing, wetGains);
}

bool KeyTempoShifter::wantsWet (int key, float tempo) noexcept
{
    return key != 0 || std::abs ((double) tempo - 1.0) > tempoTolerance;
}

void KeyTempoShifter::destroyStretch()
{
    // The worker is joined before anything it reads goes.
    worker.reset();
    stretch.reset();
    onWorker = false;
}

// A second lane where this process has cores to spare for it: beside the audio thread and the
// rest of the show, with room for the machine's own work.
int KeyTempoShifter::lanesForThisMachine() noexcept
{
    cpu_set_t cores;
    CPU_ZERO (&cores);
    const int usable = sched_getaffinity (0, sizeof (cores), &cores) == 0 ? CPU_COUNT (&cores) : juce::SystemStats::getNumCpus();
    return usable >= 4 ? 2 : 1;
}

void KeyTempoShifter::prepare (double sampleRate, int maximumBlockSize, int numChannels, Processing processing, int workerLanes)
{
    prepared = false;
    resetPending = false;

    const double rate = juce::jmax (sampleRate, 8000.0);
    const int newBlockSize = juce::jmax (maximumBlockSize, 1);
    const int newChannels = juce::jmax (numChannels, 1);

    // Fixed latency of 0.12 s, whatever the stretcher needs itself (it needs less).
    const int latency = juce::jmax (minimumLatencySamples, (int) ((double) (float) rate * 0.12));

    const auto preparedStage = [&]
    {
        auto stage = std::make_unique<StretchStage>();
        stage->prepare (rate, newChannels, newBlockSize, latency, false);
        return stage;
    };
    auto fresh = preparedStage();
    destroyStretch();
    letGoBuffers (input, wet, dry, delayRing, wetGains);

    currentSampleRate = rate;
    blockSize = newBlockSize;
    channels = newChannels;
    latencySamples = latency;

    input.setSize (channels, blockSize);
    wet.setSize (channels, blockSize);
    dry.setSize (channels, blockSize);
    delayRing.setSize (channels, blockSize + latency + 8);

    inputPointers.assign ((size_t) channels, nullptr);
    wetGains.assign ((size_t) blockSize, 0.0f);

    // The audio thread's own buffers: no first touch on its watch.
    for (auto* buffer : { &input, &wet, &dry, &delayRing })
        ResidentPages::keep (*buffer);
    ResidentPages::keep (wetGains);

    keyRamp.reset ((int) std::floor (rate * 0.08));
    tempoRamp.reset ((int) std::floor (rate * 0.05));
    wetRamp.reset ((int) std::floor (rate * 0.045));

    // A late worker's shifted sound fades out over 10 ms, which it has always made ahead.
    lateFadeSamples = juce::jmax (1, (int) (rate * 0.01));
    lateFadeLeft = 0;
    lateFading = false;
    waitForIdleWorker = false;
    workerLateCount = 0;
    streamPosition = 0;
    lastRestartPosition = 0;
    lookahead = 0;
    followingAudioThread = false;

    if (processing == Processing::onWorkerThread)
    {
        // The worker makes the shifted sound ahead by as much as the stretcher leaves spare of
        // the fixed latency; it needs at least a block and the fade-out's guard.
        // Measured on a stretcher of its own: the run leaves traces that a restart does not clear.
        StretchStage probe;
        probe.prepare (rate, newChannels, newBlockSize, latency, true);
        const int ahead = juce::jmax (0, probe.getSpareSamples() - spareMargin (rate));
        if (ahead >= 2 * lateGuard() + blockSize)
        {
            // The worker looks for work several times within what the lookahead leaves it.
            const double napSeconds = (double) (ahead - lateGuard() - blockSize) / rate / 8.0;
            std::vector<std::unique_ptr<StretchStage>> stages;
            stages.push_back (std::move (fresh));
            const int lanes = workerLanes > 0 ? workerLanes : lanesForThisMachine();
            while ((int) stages.size() < lanes)
                stages.push_back (preparedStage());

            auto candidate = std::make_unique<StretchWorker> (std::move (stages), channels, blockSize, delayRing.getNumSamples(),
                                                              ahead, latency - ahead, napSeconds);
            if (candidate->start())
            {
                worker = std::move (candidate);
                lookahead = ahead;
            }
            else
            {
                fresh = candidate->takeStage();
            }
        }
    }

    if (worker == nullptr)
        stretch = std::move (fresh);

    onWorker = worker != nullptr;
    prepared = true;
    performReset();
}

int KeyTempoShifter::lateGuard() const noexcept
{
    return juce::jmax (blockSize, lateFadeSamples);
}

bool KeyTempoShifter::waitForWorker (int timeoutMs) const
{
    return worker == nullptr || worker->waitUntilIdle (timeoutMs);
}

bool KeyTempoShifter::isWorkerRealtime() const noexcept
{
    return worker != nullptr && worker->isRealtime();
}

StretchWorkerTimings KeyTempoShifter::getWorkerTimings() const noexcept
{
    return worker != nullptr ? worker->getTimings() : StretchWorkerTimings {};
}

int KeyTempoShifter::getWorkerLanes() const noexcept
{
    return worker != nullptr ? worker->getNumLanes() : 0;
}

int KeyTempoShifter::getWorkerCore (int lane) const noexcept
{
    return worker != nullptr ? worker->getLastCore (lane) : -1;
}

void KeyTempoShifter::holdWorker (bool shouldHold, int lane) noexcept
{
    if (worker != nullptr)
        worker->setHeld (shouldHold, lane);
}

void KeyTempoShifter::reset()
{
    resetPending = true;
}

void KeyTempoShifter::performReset()
{
    resetTo (juce::jlimit (minKey, maxKey, keySemitones.load()), juce::jlimit (minTempo, maxTempo, tempoRatio.load()));
}

void KeyTempoShifter::resetTo (int key, float tempo)
{
    if (! hasStretch())
        return;

    delayRing.clear();
    ringWritePosition = 0;

    currentKey = key;
    currentTempo = tempo;
    keyRamp.setCurrentAndTargetValue ((float) key);
    tempoRamp.setCurrentAndTargetValue (tempo);
    wetRamp.setCurrentAndTargetValue (wantsWet (key, tempo) ? 1.0f : 0.0f);
    heardLatencySamples = latencySamples.load();
    samplesSinceBringIn = 0;
    lateFading = false;
    lateFadeLeft = 0;
    waitForIdleWorker = false;

    // Nothing to shift: the stretcher sleeps until a shift is asked for.
    if (! wantsWet (key, tempo))
    {
        stretchAwake = false;
        return;
    }

    input.clear();
    wet.clear();
    dry.clear();
    stretchAwake = true;

    // Primed with silence so its output lines up with its input, then held back by the fixed
    // latency: the shifted sound starts with exactly that much silence.
    const double semitones = pitchShiftSemitones (key, tempo);

    if (worker != nullptr)
    {
        lastRestartPosition = streamPosition;
        if (! worker->pushRestart (semitones, streamPosition))
        {
            ++workerLateCount;
            sleepAfterLateWorker();
        }
        return;
    }

    stretch->restart (semitones, latencySamples.load());
    stretch->primeWithSilence();
}

// Brings the stretcher in before this block enters the ring: primed from the ring's history, as
// a reset primes it from silence, its output lines up with the dry sound at the fixed latency.
void KeyTempoShifter::bringIn (double semitones, int numSamples)
{
    stretchAwake = true;
    samplesSinceBringIn = 0;
    const int ringLength = delayRing.getNumSamples();

    if (worker != nullptr)
    {
        lastRestartPosition = streamPosition;
        waitForIdleWorker = false;
        if (! worker->pushBringIn (semitones, streamPosition, delayRing, ringWritePosition, ringLength - numSamples))
        {
            ++workerLateCount;
            sleepAfterLateWorker();
        }
        return;
    }

    stretch->restart (semitones, latencySamples.load());

    int pad = juce::jmin (stretch->getPreferredStartPad(), ringLength - numSamples);
    int from = ringWritePosition - pad;
    if (from < 0)
        from += ringLength;

    while (pad > 0)
    {
        const int n = juce::jmin (pad, stretch->getMaxChunk(), ringLength - from);
        for (int ch = 0; ch < channels; ++ch)
            inputPointers[(size_t) ch] = delayRing.getReadPointer (ch, from);
        stretch->prime (inputPointers.data(), n);
        from = (from + n) % ringLength;
        pad -= n;
    }
}

// Worker mode: hands the block over and takes the shifted sound of the same place in the stream
// into `wet`. False when the worker is late and the shifted sound is silent now: the block plays
// dry. Late while it is heard, the shifted sound fades out over what the worker made ahead.
bool KeyTempoShifter::takeShifted (int numSamples, double semitones)
{
    if (! followingAudioThread)
    {
        worker->followAudioThread();
        followingAudioThread = true;
    }

    const std::int64_t position = streamPosition;
    const std::int64_t silentUpTo = lastRestartPosition + lookahead;
    const auto readyUpTo = [&] { return worker->getReadyUpTo(); };
    const auto isReady = [&] (std::int64_t end) { return end <= silentUpTo || readyUpTo() >= end; };

    if (! lateFading)
    {
        const bool handed = worker->pushBlock (input, numSamples, semitones, position);
        CallbackPhases::mark (CallbackPhases::shifterHandOver);

        if (! handed || ! isReady (position + numSamples + lateGuard()))
        {
            ++workerLateCount;

            if ((wetRamp.getCurrentValue() == 0.0f && ! wetRamp.isSmoothing())
                || ! isReady (position + juce::jmax (numSamples, lateFadeSamples)))
                return false;

            lateFading = true;
            lateFadeLeft = lateFadeSamples;
        }
    }

    // Below the restart's place plus the lookahead the shifted sound is the silence it starts
    // with; only what the worker has finished is read.
    const int silent = (int) juce::jlimit<std::int64_t> (0, numSamples, silentUpTo - position);
    const int made = (int) juce::jlimit<std::int64_t> (silent, numSamples, readyUpTo() - position);

    for (int ch = 0; ch < channels; ++ch)
    {
        wet.clear (ch, 0, silent);
        wet.clear (ch, made, numSamples - made);
    }

    if (made > silent)
        worker->read (position + silent, made - silent, wet, silent);

    return true;
}

void KeyTempoShifter::sleepAfterLateWorker() noexcept
{
    stretchAwake = false;
    lateFading = false;
    lateFadeLeft = 0;
    wetRamp.setCurrentAndTargetValue (0.0f);
    // Brought in again only once the worker has done everything it was handed.
    waitForIdleWorker = true;
    heardLatencySamples = latencySamples.load();
}

// A reset primes the stretcher for its shift. A live change is not primed again: the stretcher's
// delay moves by as much as its reported start delay moved, and the shifted sound is heard that
// much earlier or later until the next reset.
void KeyTempoShifter::updateHeardLatency() noexcept
{
    const int fixed = latencySamples.load();

    if (wetRamp.getTargetValue() <= 0.0f)
        heardLatencySamples = fixed;
    else
        heardLatencySamples = juce::jmax (0, fixed + (worker != nullptr ? worker->getDelayMove() : stretch->getDelayMoveSinceRestart()));
}

namespace
{
// The stage while nothing is shifted: the block goes into the ring and the block from the fixed
// latency ago comes out, in place. The ring holds latency + block + 8 samples, so the part
// written and the part read never overlap. Ring channels the buffer lacks are fed silence.
void delayThroughRing (juce::AudioBuffer<float>& ring, int& writePosition, int latency,
                       juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numChannels, bool bufferIsClear) noexcept
{
    const int ringLength = ring.getNumSamples();
    const int w = writePosition;
    int r = w - latency;
    if (r < 0)
        r += ringLength;
    const int firstWrite = juce::jmin (numSamples, ringLength - w);
    const int firstRead = juce::jmin (numSamples, ringLength - r);

    for (int ch = 0; ch < ring.getNumChannels(); ++ch)
    {
        float* samples = ring.getWritePointer (ch);

        if (ch < numChannels && ! bufferIsClear)
        {
            const float* in = buffer.getReadPointer (ch, startSample);
            std::copy (in, in + firstWrite, samples + w);
            std::copy (in + firstWrite, in + numSamples, samples);
        }
        else
        {
            std::fill (samples + w, samples + w + firstWrite, 0.0f);
            std::fill (samples, samples + (numSamples - firstWrite), 0.0f);
        }

        if (ch < numChannels)
        {
            float* out = buffer.getWritePointer (ch, startSample);
            std::copy (samples + r, samples + r + firstRead, out);
            std::copy (samples, samples + (numSamples - firstRead), out + firstRead);
        }
    }

    writePosition = (w + numSamples) % ringLength;
}
} // namespace

namespace
{
// Wakes the worker for what a block handed over, whichever way the block ends.
struct WakeWorkerAtEnd
{
    StretchWorker* worker;
    ~WakeWorkerAtEnd()
    {
        if (worker != nullptr)
            worker->wakeForHandedOver();
        CallbackPhases::mark (CallbackPhases::shifterWake);
    }
};
} // namespace

void KeyTempoShifter::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const WakeWorkerAtEnd wakeAtEnd { worker.get() };

    if (resetPending.exchange (false) && prepared.load() && hasStretch())
        performReset();

    if (! prepared.load() || ! hasStretch() || numSamples <= 0 || numSamples > blockSize || startSample < 0
        || startSample + numSamples > buffer.getNumSamples())
        return;

    const int c = juce::jmin (channels, buffer.getNumChannels());

    if (c < 1)
        return;

    const int key = juce::jlimit (minKey, maxKey, keySemitones.load());
    const float tempo = juce::jlimit (minTempo, maxTempo, tempoRatio.load());

    if (key != currentKey)
    {
        currentKey = key;
        keyRamp.setTargetValue ((float) key);
    }

    if (std::abs ((double) tempo - (double) currentTempo) > tempoTolerance)
    {
        currentTempo = tempo;
        tempoRamp.setTargetValue (tempo);
    }

    const bool shiftWanted = wantsWet (key, tempo);
    const int latency = latencySamples.load();

    // The pitch setting changes once per block; only the dry/wet mix moves per sample.
    const float keyNow = keyRamp.getNextValue();
    keyRamp.skip (numSamples - 1);
    const float tempoNow = tempoRamp.getNextValue();
    tempoRamp.skip (numSamples - 1);
    const double semitones = semitonesFor ((double) keyNow, (double) tempoNow);

    if (shiftWanted && ! stretchAwake && ! (waitForIdleWorker && worker != nullptr && ! worker->isIdle()))
        bringIn (semitones, numSamples);

    const bool bufferIsClear = buffer.hasBeenCleared();

    if (! stretchAwake)
    {
        delayThroughRing (delayRing, ringWritePosition, latency, buffer, startSample, numSamples, c, bufferIsClear);
        streamPosition += numSamples;
        return;
    }

    // Brought in and still waiting for its first shifted sample to be heard: the wet gain rests
    // at 0 while a shift is wanted. (A fade-out that ends puts the stretcher to sleep, so a rest
    // at 0 with a shift wanted happens only here.) Its first sample is heard the latency after it
    // came in; until then the shifted sound is silence under a wet gain of 0.
    const bool waitingForShifted = shiftWanted && wetRamp.getTargetValue() == 0.0f && ! wetRamp.isSmoothing();
    const int dryLead = waitingForShifted ? juce::jlimit (0, numSamples, latency - samplesSinceBringIn) : 0;

    if (! waitingForShifted && ! lateFading)
        wetRamp.setTargetValue (shiftWanted ? 1.0f : 0.0f);

    for (int ch = 0; ch < channels; ++ch)
    {
        if (ch < c && ! bufferIsClear)
            input.copyFrom (ch, 0, buffer, ch, startSample, numSamples);
        else
            input.clear (ch, 0, numSamples);

        inputPointers[(size_t) ch] = input.getReadPointer (ch);
    }

    const int ringLength = delayRing.getNumSamples();
    int writePosition = ringWritePosition;

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = input.getReadPointer (ch);
        float* ring = delayRing.getWritePointer (ch);
        float* delayed = dry.getWritePointer (ch);
        int w = ringWritePosition;

        for (int s = 0; s < numSamples; ++s)
        {
            ring[w] = in[s];
            int r = w - latency;
            if (r < 0)
                r += ringLength;
            delayed[s] = ring[r];
            if (++w == ringLength)
                w = 0;
        }

        writePosition = w;
    }

    ringWritePosition = writePosition;
    CallbackPhases::mark (CallbackPhases::shifterIn);

    if (worker == nullptr)
    {
        stretch->shift (inputPointers.data(), numSamples, semitones, wet, 0);
    }
    else if (! takeShifted (numSamples, semitones))
    {
        for (int ch = 0; ch < c; ++ch)
            buffer.copyFrom (ch, startSample, dry, ch, 0, numSamples);
        sleepAfterLateWorker();
        streamPosition += numSamples;
        return;
    }

    CallbackPhases::mark (CallbackPhases::shifterTake);
    samplesSinceBringIn = juce::jmin (samplesSinceBringIn + numSamples, latency + blockSize);
    streamPosition += numSamples;

    if (! wetRamp.isSmoothing() && wetRamp.getCurrentValue() == 0.0f && (! waitingForShifted || dryLead == numSamples))
    {
        for (int ch = 0; ch < c; ++ch)
            buffer.copyFrom (ch, startSample, dry, ch, 0, numSamples);
    }
    else
    {
        float* gains = wetGains.data();
        for (int s = 0; s < dryLead; ++s)
            gains[s] = 0.0f;

        if (waitingForShifted)
            wetRamp.setTargetValue (1.0f);

        for (int s = dryLead; s < numSamples; ++s)
            gains[s] = wetRamp.getNextValue();

        if (lateFading)
        {
            // A raised cosine: no corner where the fade begins or ends.
            for (int s = 0; s < numSamples; ++s)
            {
                const double left = (double) lateFadeLeft / (double) lateFadeSamples;
                gains[s] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * left));
                lateFadeLeft = juce::jmax (0, lateFadeLeft - 1);
            }
        }

        for (int ch = 0; ch < c; ++ch)
        {
            const float* d = dry.getReadPointer (ch);
            const float* shifted = wet.getReadPointer (ch);
            float* out = buffer.getWritePointer (ch, startSample);

            for (int s = 0; s < numSamples; ++s)
                out[s] = (1.0f - gains[s]) * d[s] + gains[s] * shifted[s];
        }
    }

    CallbackPhases::mark (CallbackPhases::shifterMix);

    if (lateFading && lateFadeLeft == 0)
    {
        sleepAfterLateWorker();
        return;
    }

    updateHeardLatency();

    // Faded out and nothing asked for: the stretcher sleeps until the next shift.
    if (! shiftWanted && ! wetRamp.isSmoothing() && wetRamp.getCurrentValue() == 0.0f)
        stretchAwake = false;
}

void KeyTempoShifter::releaseResources()
{
    prepared = false;
    resetPending = false;
    destroyStretch();
    letGoBuffers (input, wet, dry, delayRing, wetGains);

    input.setSize (0, 0);
    wet.setSize (0, 0);
    dry.setSize (0, 0);
    delayRing.setSize (0, 0);
    inputPointers.clear();
    wetGains.clear();
    latencySamples = 0;
    heardLatencySamples = 0;
    stretchAwake = false;
    samplesSinceBringIn = 0;
    lateFading = false;
    lateFadeLeft = 0;
    waitForIdleWorker = false;
    streamPosition = 0;
    lastRestartPosition = 0;
    lookahead = 0;
}

// Live shifts move the stretcher's delay a little; keep this much of its spare unused.
int KeyTempoShifter::spareMargin (double sampleRate) noexcept
{
    return (int) (sampleRate * 0.005);
}
