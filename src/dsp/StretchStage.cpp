#include "dsp/StretchStage.h"

#include <rubberband/RubberBandStretcher.h>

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

// Widest shifts a song can ask for: key +-3 on top of the varispeed correction of 80..120 %.
constexpr double highestShiftSemitones = 3.0 + 3.8632;
constexpr double lowestShiftSemitones = -3.0 - 3.1565;

} // namespace

StretchStage::StretchStage() = default;
StretchStage::~StretchStage() = default;

void StretchStage::prepare (double sampleRate, int numChannels, int maximumBlockSize, int fixedLatency, bool findSpare)
{
    channels = juce::jmax (numChannels, 1);
    blockSize = juce::jmax (maximumBlockSize, 1);

    stretch = std::make_unique<RubberBandStretcher> ((size_t) juce::roundToInt (sampleRate), (size_t) channels,
                                                     stretchOptions, 1.0, 1.0);
    maxChunk = juce::jmax (blockSize, 1024);
    stretch->setMaxProcessSize ((size_t) maxChunk);

    fifo.setSize (channels, fixedLatency + 4 * maxChunk + 16384);
    silence.setSize (channels, maxChunk);
    silence.clear();
    scratch.setSize (channels, blockSize);
    probe.setSize (channels, 1);

    silencePointers.assign ((size_t) channels, nullptr);
    probePointers.assign ((size_t) channels, nullptr);
    outputPointers.assign ((size_t) channels, nullptr);
    for (int ch = 0; ch < channels; ++ch)
    {
        silencePointers[(size_t) ch] = silence.getReadPointer (ch);
        probePointers[(size_t) ch] = probe.getReadPointer (ch);
    }

    warmUp();
    offset = 0;
    // Before the offset is measured, which leaves the stretcher as every later restart expects.
    spareAtPrepare = findSpare ? measureSpareSamples (fixedLatency) : 0;
    offset = measureOffset (fixedLatency);
    spare = fixedLatency;
}

// Runs silence through at the widest shifts, swapped live on the way as a key change does, and
// returns the fewest shifted samples that were left waiting after a block.
int StretchStage::measureSpareSamples (int fixedLatency)
{
    spare = fixedLatency;
    const int blocks = (2 * fixedLatency + 4 * maxChunk) / blockSize + 8;

    for (double semitones : { highestShiftSemitones, lowestShiftSemitones })
    {
        restart (semitones, fixedLatency);
        primeWithSilence();

        for (int b = 0; b < blocks; ++b)
        {
            const double now = b < blocks / 2 ? semitones : highestShiftSemitones + lowestShiftSemitones - semitones;
            shift (silencePointers.data(), blockSize, now, scratch, 0);
        }
    }

    return spare;
}

// The stretcher grows its buffers the first time it meets a wider shift; meet the widest
// upward and then the widest downward shift here (that order leaves nothing to grow later),
// so that processing never allocates.
void StretchStage::warmUp()
{
    for (double semitones : { highestShiftSemitones, lowestShiftSemitones })
    {
        stretch->setPitchScale (std::pow (2.0, semitones / 12.0));

        for (int i = 0; i < 16; ++i)
        {
            stretch->process (silencePointers.data(), (size_t) maxChunk, false);
            fifoRead = 0;
            fifoCount = 0;
            outputToDiscard = 0;
            pullOutput();
        }
    }

    fifoRead = 0;
    fifoCount = 0;
    appliedPitchScale = 0.0;
}

// After the warm-up the primed stretcher delivers a little late; find out how late by
// sending an impulse through at an inaudible shift, so that every restart can compensate.
int StretchStage::measureOffset (int fixedLatency)
{
    // A shift too small to hear (tempo 1.0002 at key 0) that still runs the whole shifted path.
    restart (-12.0 * std::log2 ((double) 1.0002f), fixedLatency);
    primeWithSilence();

    const int preload = fifoCount;
    probe.clear();
    for (int ch = 0; ch < channels; ++ch)
        probe.setSample (ch, 0, 1.0f);

    feed (probePointers.data(), 1);

    for (int fed = 1; fed < 4 * maxChunk + 4096; fed += maxChunk)
        feed (silencePointers.data(), maxChunk);

    const int capacity = fifo.getNumSamples();
    int peakIndex = preload;
    float peak = 0.0f;

    for (int i = 0; i < fifoCount; ++i)
    {
        const float magnitude = std::abs (fifo.getSample (0, (fifoRead + i) % capacity));
        if (magnitude > peak)
        {
            peak = magnitude;
            peakIndex = i;
        }
    }

    return juce::jlimit (-maxChunk, maxChunk, peakIndex - preload);
}

void StretchStage::restart (double semitones, int holdBack)
{
    stretch->reset();
    appliedPitchScale = 0.0;
    applyPitch (semitones);
    delayAtRestart = (int) stretch->getStartDelay();

    // Primed, the stretcher's output lines up with its input; the fifo then holds it back.
    const int lead = juce::jmax (0, holdBack + juce::jmax (0, -offset));
    for (int ch = 0; ch < channels; ++ch)
        fifo.clear (ch, 0, juce::jmin (lead, fifo.getNumSamples()));
    fifoRead = 0;
    fifoCount = lead;
    outputToDiscard = (int) stretch->getStartDelay() + juce::jmax (0, offset);
}

void StretchStage::primeWithSilence()
{
    for (int pad = (int) stretch->getPreferredStartPad(); pad > 0;)
    {
        const int n = juce::jmin (pad, maxChunk);
        feed (silencePointers.data(), n);
        pad -= n;
    }
}

int StretchStage::getPreferredStartPad() const
{
    return (int) stretch->getPreferredStartPad();
}

void StretchStage::prime (const float* const* channelData, int numSamples)
{
    feed (channelData, numSamples);
}

void StretchStage::shift (const float* const* channelData, int numSamples, double semitones,
                          juce::AudioBuffer<float>& out, int outStart)
{
    applyPitch (semitones);
    feed (channelData, numSamples);
    pop (numSamples, out, outStart);
}

int StretchStage::getDelayMoveSinceRestart() const
{
    return (int) stretch->getStartDelay() - delayAtRestart;
}

void StretchStage::applyPitch (double semitones)
{
    const double scale = std::pow (2.0, semitones / 12.0);

    if (scale != appliedPitchScale)
    {
        stretch->setPitchScale (scale);
        appliedPitchScale = scale;
    }
}

void StretchStage::feed (const float* const* channelData, int numSamples)
{
    stretch->process (channelData, (size_t) numSamples, false);
    pullOutput();
}

void StretchStage::pullOutput()
{
    const int capacity = fifo.getNumSamples();

    for (;;)
    {
        const int available = stretch->available();

        if (available <= 0)
            return;

        if (outputToDiscard > 0)
        {
            const int n = juce::jmin (available, outputToDiscard, scratch.getNumSamples());
            for (int ch = 0; ch < channels; ++ch)
                outputPointers[(size_t) ch] = scratch.getWritePointer (ch);

            const int got = (int) stretch->retrieve (outputPointers.data(), (size_t) n);
            outputToDiscard -= got;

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
            outputPointers[(size_t) ch] = fifo.getWritePointer (ch, writePosition);

        const int got = (int) stretch->retrieve (outputPointers.data(), (size_t) n);
        fifoCount += got;

        if (got <= 0)
            return;
    }
}

void StretchStage::pop (int numSamples, juce::AudioBuffer<float>& out, int outStart)
{
    const int capacity = fifo.getNumSamples();
    const int ready = juce::jmin (numSamples, fifoCount);
    const int first = juce::jmin (ready, capacity - fifoRead);

    for (int ch = 0; ch < channels; ++ch)
    {
        out.copyFrom (ch, outStart, fifo, ch, fifoRead, first);

        if (ready > first)
            out.copyFrom (ch, outStart + first, fifo, ch, 0, ready - first);

        if (ready < numSamples)
            out.clear (ch, outStart + ready, numSamples - ready);
    }

    fifoRead = (fifoRead + ready) % capacity;
    fifoCount -= ready;
    spare = juce::jmin (spare, fifoCount);

    // Late output would arrive shifted in time: drop as much of it as was missing.
    outputToDiscard += numSamples - ready;
}
