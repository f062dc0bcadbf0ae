#pragma once

#include "common/JuceHeaders.h"

#include <memory>
#include <vector>

namespace RubberBand { class RubberBandStretcher; }

// The stretcher of the key and tempo stage and the shifted sound it holds back: whoever runs it
// (the audio thread, or the stage's worker thread) is its only user between prepare and release.
// Each block fed in gives as many shifted samples out, held back by the hold-back it was
// restarted with.
class StretchStage
{
public:
    StretchStage();
    ~StretchStage();

    // Builds the stretcher and meets every shift it will be asked for, so that nothing allocates
    // later. Not on the audio thread.
    // With findSpare, also measures what getSpareSamples gives.
    void prepare (double sampleRate, int numChannels, int maximumBlockSize, int fixedLatency, bool findSpare);

    int getMaxChunk() const noexcept { return maxChunk; }

    // Starts over at a shift: the next output is holdBack samples of silence, then the shifted
    // sound of what is fed from now on. The caller then primes it (primeWithSilence or prime).
    void restart (double semitones, int holdBack);
    void primeWithSilence();
    int getPreferredStartPad() const;
    void prime (const float* const* channelData, int numSamples);

    // One block: the pitch for the block, the block in, as many shifted samples out.
    void shift (const float* const* channelData, int numSamples, double semitones,
                juce::AudioBuffer<float>& out, int outStart);

    // How far the stretcher's own delay moved since the last restart (live shifts move it).
    int getDelayMoveSinceRestart() const;

    // The fewest shifted samples left waiting after a block at the widest shifts: what a worker
    // may take off the hold-back and still never run dry. 0 unless prepare found it.
    int getSpareSamples() const noexcept { return spareAtPrepare; }

private:
    void applyPitch (double semitones);
    void feed (const float* const* channelData, int numSamples);
    void pullOutput();
    void pop (int numSamples, juce::AudioBuffer<float>& out, int outStart);
    void warmUp();
    int measureOffset (int fixedLatency);
    int measureSpareSamples (int fixedLatency);

    std::unique_ptr<RubberBand::RubberBandStretcher> stretch;
    int channels = 1;
    int blockSize = 1;
    int maxChunk = 1;
    juce::AudioBuffer<float> fifo, silence, scratch, probe;
    std::vector<const float*> silencePointers, probePointers;
    std::vector<float*> outputPointers;
    int fifoRead = 0, fifoCount = 0;
    int outputToDiscard = 0;
    double appliedPitchScale = 0.0;
    int offset = 0;
    int delayAtRestart = 0;
    int spare = 0;
    int spareAtPrepare = 0;

    JUCE_DECLARE_NON_COPYABLE (StretchStage)
};
