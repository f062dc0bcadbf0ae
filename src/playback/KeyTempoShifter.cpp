#include "playback/KeyTempoShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

using RubberBand::RubberBandStretcher;

namespace
{
// R3 engine with its short window: pitch exact to the cent on steady tones (R2 drifts by up
// to 1 %), cheaper than R2 per channel, and its delay fits inside the 0.12 s latency from
// 16 kHz up. High-consistency pitch lets the key and tempo glide without clicks.
constexpr int stretchOptions = RubberBandStretcher::OptionProcessRealTime
                             | RubberBandStretcher::OptionEngineFiner
                             | RubberBandStretcher::OptionWindowShort
                             | RubberBandStretcher::OptionPitchHighConsistency
                             | RubberBandStretcher::OptionThreadingNever
                             | RubberBandStretcher::OptionChannelsTogether;

// Below about 17 kHz the stretcher needs more than 0.12 s; never report less than it needs.
constexpr int minimumLatencySamples = 2048;

constexpr double tempoTolerance = 0.0001;

// Widest shifts a song can ask for: key +-3 on top of the varispeed correction of 80..120 %.
constexpr double highestShiftSemitones = 3.0 + 3.8632;
constexpr double lowestShiftSemitones = -3.0 - 3.1565;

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
}

bool KeyTempoShifter::wantsWet (int key, float tempo) noexcept
{
    return key != 0 || std::abs ((double) tempo - 1.0) > tempoTolerance;
}

void KeyTempoShifter::destroyStretch()
{
    stretch.reset();
}

void KeyTempoShifter::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    prepared = false;
    resetPending = false;

    const double rate = juce::jmax (sampleRate, 8000.0);
    currentSampleRate = rate;
    blockSize = juce::jmax (maximumBlockSize, 1);
    channels = juce::jmax (numChannels, 1);

    auto fresh = std::make_unique<RubberBandStretcher> ((size_t) juce::roundToInt (rate), (size_t) channels,
                                                        stretchOptions, 1.0, 1.0);
    destroyStretch();
    stretch = std::move (fresh);

    maxStretchChunk = juce::jmax (blockSize, 1024);
    stretch->setMaxProcessSize ((size_t) maxStretchChunk);

    // Fixed latency of 0.12 s, whatever the stretcher needs itself (it needs less).
    const int latency = juce::jmax (minimumLatencySamples, (int) ((double) (float) rate * 0.12));
    latencySamples = latency;

    input.setSize (channels, blockSize);
    wet.setSize (channels, blockSize);
    dry.setSize (channels, blockSize);
    delayRing.setSize (channels, blockSize + latency + 8);
    wetFifo.setSize (channels, latency + 4 * maxStretchChunk + 16384);
    silence.setSize (channels, maxStretchChunk);
    silence.clear();

    inputPointers.assign ((size_t) channels, nullptr);
    outputPointers.assign ((size_t) channels, nullptr);
    silencePointers.assign ((size_t) channels, nullptr);
    wetGains.assign ((size_t) blockSize, 0.0f);
    for (int ch = 0; ch < channels; ++ch)
        silencePointers[(size_t) ch] = silence.getReadPointer (ch);

    keyRamp.reset ((int) std::floor (rate * 0.08));
    tempoRamp.reset ((int) std::floor (rate * 0.05));
    wetRamp.reset ((int) std::floor (rate * 0.045));

    warmUpStretch();
    stretchOffset = 0;
    stretchOffset = measureStretchOffset();

    prepared = true;
    performReset();
}

// The stretcher grows its buffers the first time it meets a wider shift; meet the widest
// upward and then the widest downward shift here (that order leaves nothing to grow later),
// so that process() never allocates.
void KeyTempoShifter::warmUpStretch()
{
    for (double semitones : { highestShiftSemitones, lowestShiftSemitones })
    {
        stretch->setPitchScale (std::pow (2.0, semitones / 12.0));

        for (int i = 0; i < 16; ++i)
        {
            stretch->process (silencePointers.data(), (size_t) maxStretchChunk, false);
            fifoRead = 0;
            fifoCount = 0;
            stretchOutputToDiscard = 0;
            pullStretchOutput();
        }
    }

    fifoRead = 0;
    fifoCount = 0;
    appliedPitchScale = 0.0;
}

// After the warm-up the primed stretcher delivers a little late; find out how late by
// sending an impulse through at an inaudible shift, so that every reset can compensate.
int KeyTempoShifter::measureStretchOffset()
{
    resetTo (0, 1.0002f);

    const int preload = fifoCount;
    input.clear();
    for (int ch = 0; ch < channels; ++ch)
    {
        input.setSample (ch, 0, 1.0f);
        inputPointers[(size_t) ch] = input.getReadPointer (ch);
    }

    feedStretch (inputPointers.data(), 1);

    for (int fed = 1; fed < 4 * maxStretchChunk + 4096; fed += maxStretchChunk)
        feedStretch (silencePointers.data(), maxStretchChunk);

    const int capacity = wetFifo.getNumSamples();
    int peakIndex = preload;
    float peak = 0.0f;

    for (int i = 0; i < fifoCount; ++i)
    {
        const float magnitude = std::abs (wetFifo.getSample (0, (fifoRead + i) % capacity));
        if (magnitude > peak)
        {
            peak = magnitude;
            peakIndex = i;
        }
    }

    input.clear();
    return juce::jlimit (-maxStretchChunk, maxStretchChunk, peakIndex - preload);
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
    if (stretch == nullptr)
        return;

    delayRing.clear();
    ringWritePosition = 0;

    currentKey = key;
    currentTempo = tempo;
    keyRamp.setCurrentAndTargetValue ((float) key);
    tempoRamp.setCurrentAndTargetValue (tempo);
    wetRamp.setCurrentAndTargetValue (wantsWet (key, tempo) ? 1.0f : 0.0f);
    heardLatencySamples = latencySamples.load();

    // Nothing to shift: the stretcher sleeps until a shift is asked for.
    if (! wantsWet (key, tempo))
    {
        appliedPitchScale = 0.0;
        return;
    }

    stretch->reset();
    input.clear();
    wet.clear();
    dry.clear();
    wetFifo.clear();

    appliedPitchScale = 0.0;
    applyPitch (pitchShiftSemitones (key, tempo));

    // Prime the stretcher so its output lines up with its input, then hold that output back
    // by the fixed latency: the fifo starts with exactly that much silence.
    fifoRead = 0;
    fifoCount = latencySamples.load() + juce::jmax (0, -stretchOffset);
    stretchOutputToDiscard = (int) stretch->getStartDelay() + juce::jmax (0, stretchOffset);
    stretchDelayAtReset = (int) stretch->getStartDelay();
    heardLatencySamples = latencySamples.load();

    for (int pad = (int) stretch->getPreferredStartPad(); pad > 0;)
    {
        const int n = juce::jmin (pad, maxStretchChunk);
        feedStretch (silencePointers.data(), n);
        pad -= n;
    }
}

void KeyTempoShifter::applyPitch (double semitones)
{
    const double scale = std::pow (2.0, semitones / 12.0);

    if (scale != appliedPitchScale)
    {
        stretch->setPitchScale (scale);
        appliedPitchScale = scale;
    }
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
        heardLatencySamples = juce::jmax (0, fixed + (int) stretch->getStartDelay() - stretchDelayAtReset);
}

void KeyTempoShifter::feedStretch (const float* const* channelData, int numSamples)
{
    stretch->process (channelData, (size_t) numSamples, false);
    pullStretchOutput();
}

void KeyTempoShifter::pullStretchOutput()
{
    const int capacity = wetFifo.getNumSamples();

    for (;;)
    {
        const int available = stretch->available();

        if (available <= 0)
            return;

        if (stretchOutputToDiscard > 0)
        {
            // The wet block is only a scratch here; it is rewritten before it is used.
            const int n = juce::jmin (available, stretchOutputToDiscard, wet.getNumSamples());
            for (int ch = 0; ch < channels; ++ch)
                outputPointers[(size_t) ch] = wet.getWritePointer (ch);

            const int got = (int) stretch->retrieve (outputPointers.data(), (size_t) n);
            stretchOutputToDiscard -= got;

            if (got <= 0)
                return;

            continue;
        }

        const int space = capacity - fifoCount;

        if (space <= 0)
            return;

        const int writePosition = (fifoRead + fifoCount) % capacity;
        const int n = juce::jmin (available, space, capacity - writePosition);

        for (int ch = 0; ch < channels; ++ch)
            outputPointers[(size_t) ch] = wetFifo.getWritePointer (ch, writePosition);

        const int got = (int) stretch->retrieve (outputPointers.data(), (size_t) n);
        fifoCount += got;

        if (got <= 0)
            return;
    }
}

void KeyTempoShifter::popWet (int numSamples)
{
    const int capacity = wetFifo.getNumSamples();
    const int ready = juce::jmin (numSamples, fifoCount);
    const int first = juce::jmin (ready, capacity - fifoRead);

    for (int ch = 0; ch < channels; ++ch)
    {
        wet.copyFrom (ch, 0, wetFifo, ch, fifoRead, first);

        if (ready > first)
            wet.copyFrom (ch, first, wetFifo, ch, 0, ready - first);

        if (ready < numSamples)
            wet.clear (ch, ready, numSamples - ready);
    }

    fifoRead = (fifoRead + ready) % capacity;
    fifoCount -= ready;

    // Late output would arrive shifted in time: drop as much of it as was missing.
    stretchOutputToDiscard += numSamples - ready;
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

void KeyTempoShifter::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (resetPending.exchange (false) && prepared.load() && stretch != nullptr)
        performReset();

    if (! prepared.load() || stretch == nullptr || numSamples <= 0 || numSamples > blockSize || startSample < 0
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

    // The stretcher sleeps while no pitch is set on it (appliedPitchScale 0).
    if (shiftWanted && appliedPitchScale == 0.0)
    {
        // Bring it in before this block enters the ring: primed from the ring's history, as a
        // reset primes it from silence, its output lines up with the dry sound at the fixed
        // latency. What it shifts from this block on is heard after the latency: until then the
        // fifo plays silence under a wet gain of 0, and the crossfade starts on its first sample.
        stretch->reset();
        applyPitch (semitones);
        stretchDelayAtReset = (int) stretch->getStartDelay();

        const int lead = latency + juce::jmax (0, -stretchOffset);
        for (int ch = 0; ch < channels; ++ch)
            wetFifo.clear (ch, 0, lead);
        fifoRead = 0;
        fifoCount = lead;
        stretchOutputToDiscard = (int) stretch->getStartDelay() + juce::jmax (0, stretchOffset);

        const int ringLength = delayRing.getNumSamples();
        int pad = juce::jmin ((int) stretch->getPreferredStartPad(), ringLength - numSamples);
        int from = ringWritePosition - pad;
        if (from < 0)
            from += ringLength;

        while (pad > 0)
        {
            const int n = juce::jmin (pad, maxStretchChunk, ringLength - from);
            for (int ch = 0; ch < channels; ++ch)
                inputPointers[(size_t) ch] = delayRing.getReadPointer (ch, from);
            feedStretch (inputPointers.data(), n);
            from = (from + n) % ringLength;
            pad -= n;
        }
    }

    const bool bufferIsClear = buffer.hasBeenCleared();

    if (appliedPitchScale == 0.0)
    {
        delayThroughRing (delayRing, ringWritePosition, latency, buffer, startSample, numSamples, c, bufferIsClear);
        return;
    }

    // Brought in and still waiting for its first shifted sample to be heard: the wet gain rests
    // at 0 while a shift is wanted. (A fade-out that ends puts the stretcher to sleep, so a rest
    // at 0 with a shift wanted happens only here.) The fifo was read from 0 when it came in.
    const bool waitingForShifted = shiftWanted && wetRamp.getTargetValue() == 0.0f && ! wetRamp.isSmoothing();
    const int dryLead = waitingForShifted ? juce::jlimit (0, numSamples, latency - fifoRead) : 0;

    if (! waitingForShifted)
        wetRamp.setTargetValue (shiftWanted ? 1.0f : 0.0f);

    applyPitch (semitones);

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

    feedStretch (inputPointers.data(), numSamples);
    popWet (numSamples);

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

        for (int ch = 0; ch < c; ++ch)
        {
            const float* d = dry.getReadPointer (ch);
            const float* shifted = wet.getReadPointer (ch);
            float* out = buffer.getWritePointer (ch, startSample);

            for (int s = 0; s < numSamples; ++s)
                out[s] = (1.0f - gains[s]) * d[s] + gains[s] * shifted[s];
        }
    }

    updateHeardLatency();

    // Faded out and nothing asked for: the stretcher sleeps until the next shift.
    if (! shiftWanted && ! wetRamp.isSmoothing() && wetRamp.getCurrentValue() == 0.0f)
        appliedPitchScale = 0.0;
}

void KeyTempoShifter::releaseResources()
{
    prepared = false;
    resetPending = false;
    destroyStretch();

    input.setSize (0, 0);
    wet.setSize (0, 0);
    dry.setSize (0, 0);
    delayRing.setSize (0, 0);
    wetFifo.setSize (0, 0);
    silence.setSize (0, 0);
    inputPointers.clear();
    outputPointers.clear();
    silencePointers.clear();
    wetGains.clear();
    latencySamples = 0;
    heardLatencySamples = 0;
    fifoRead = fifoCount = stretchOutputToDiscard = 0;
    appliedPitchScale = 0.0;
}
