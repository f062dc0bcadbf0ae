#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <memory>
#include <vector>

namespace RubberBand { class RubberBandStretcher; }

// Semitones that put a varispeed song back to its own pitch and add the key shift.
double pitchShiftSemitones (int keySemitones, float tempoRatio) noexcept;

// Key and tempo correction stage of the show path (and of each intermission deck).
// Every engine plays at file rate x tempo (varispeed); this stage shifts the pitch back
// and adds the song's key, crossfading against the dry signal so that a song at its own
// key and tempo passes through untouched, only delayed by the fixed latency.
class KeyTempoShifter
{
public:
    static constexpr int minKey = -3, maxKey = 3;
    static constexpr float minTempo = 0.8f, maxTempo = 1.2f;

    KeyTempoShifter();
    ~KeyTempoShifter();

    // Device start/stop: called while the audio callback is not running.
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void releaseResources();

    // Audio thread, in place.
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Message thread, also while process() runs: the audio thread performs it before its
    // next block, so the reset always lands between two blocks.
    void reset();

    bool isPrepared() const noexcept { return prepared.load(); }
    double getSampleRate() const noexcept { return currentSampleRate.load(); }
    // The delay of what is heard now: the fixed latency, moved by as much as the stretcher's own
    // delay moved when a live key or tempo change shifted it since the last reset. 0 unprepared.
    int getLatencySamples() const noexcept { return heardLatencySamples.load(); }
    // The fixed latency the dry path and every reset line up to.
    int getFixedLatencySamples() const noexcept { return latencySamples.load(); }

    // Message thread, at any time: the audio thread reads them once per block and ramps to them.
    void setKeySemitones (int key) noexcept { keySemitones.store (juce::jlimit (minKey, maxKey, key)); }
    void setTempoRatio (float ratio) noexcept { tempoRatio.store (juce::jlimit (minTempo, maxTempo, ratio)); }

private:
    void destroyStretch();
    void performReset();
    void resetTo (int key, float tempo);
    void applyPitch (double semitones);
    void updateHeardLatency() noexcept;
    void warmUpStretch();
    int measureStretchOffset();
    void feedStretch (const float* const* channelData, int numSamples);
    void pullStretchOutput();
    void popWet (int numSamples);
    static bool wantsWet (int key, float tempo) noexcept;

    std::unique_ptr<RubberBand::RubberBandStretcher> stretch;
    std::atomic<int> keySemitones { 0 };
    std::atomic<float> tempoRatio { 1.0f };
    juce::AudioBuffer<float> input, wet, dry, delayRing;
    juce::AudioBuffer<float> wetFifo, silence;
    std::vector<const float*> inputPointers, silencePointers;
    std::vector<float*> outputPointers;
    std::vector<float> wetGains;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> keyRamp, tempoRamp, wetRamp;

    std::atomic<double> currentSampleRate { 44100.0 };
    int blockSize = 1;
    int channels = 1;
    std::atomic<int> latencySamples { 0 };
    int ringWritePosition = 0;
    int currentKey = 0;
    float currentTempo = 1.0f;
    std::atomic<bool> prepared { false };
    std::atomic<bool> resetPending { false };

    // Shifted output waiting to be played, so that the wet path has the same fixed latency as the dry one.
    int fifoRead = 0, fifoCount = 0;
    int stretchOutputToDiscard = 0;
    int maxStretchChunk = 1;
    double appliedPitchScale = 0.0;
    int stretchOffset = 0;
    int stretchDelayAtReset = 0;
    std::atomic<int> heardLatencySamples { 0 };

    JUCE_DECLARE_NON_COPYABLE (KeyTempoShifter)
};
