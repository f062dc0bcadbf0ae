#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class StretchStage;
class StretchWorker;
struct StretchWorkerTimings;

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

    // Where the stretcher runs. On the audio thread every block is shifted before process()
    // returns, so renders driven faster than real time come out the same every time. On a
    // worker thread, for a device that plays in real time, the audio thread only hands blocks
    // over and takes the shifted sound back, made ahead within the fixed latency; if the worker
    // runs late the shifted sound fades out to the dry sound for a moment and comes back in as
    // at a key change, and the audio thread never waits.
    enum class Processing { onAudioThread, onWorkerThread };

    KeyTempoShifter();
    ~KeyTempoShifter();

    // Device start/stop: called while the audio callback is not running. On a worker, the
    // stretcher runs in `workerLanes` lanes that make the same sound, so that a machine that stops
    // running one of them for a moment does not make the shifted sound late (0: two where this
    // process may run on four cores or more, else one).
    void prepare (double sampleRate, int maximumBlockSize, int numChannels,
                  Processing processing = Processing::onAudioThread, int workerLanes = 0);
    static int lanesForThisMachine() noexcept;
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

    bool isProcessingOnWorker() const noexcept { return onWorker.load(); }
    // How far ahead of the audio thread the worker makes the shifted sound (0 on the audio thread).
    int getWorkerLookaheadSamples() const noexcept { return onWorker.load() ? lookahead : 0; }
    bool isWorkerRealtime() const noexcept;
    // The worker's lanes (0 without a worker).
    int getWorkerLanes() const noexcept;
    // The core a lane of the worker ran its last job on (-1 without a worker or before its first job).
    int getWorkerCore (int lane = 0) const noexcept;
    // Times the worker was found late and the shifted sound faded out to the dry sound.
    int getWorkerLateCount() const noexcept { return workerLateCount.load(); }
    // The worker's longest job and longest overrun nap so far (zeros without a worker).
    StretchWorkerTimings getWorkerTimings() const noexcept;
    // Not the audio thread (tests and offline checks): waits, at most timeoutMs, until the worker
    // has shifted every block handed to it. True at once on the audio thread mode.
    bool waitForWorker (int timeoutMs) const;
    // Tests: holds the worker back (or lets it go on), as a machine too busy to run it would;
    // one lane of it, or every lane (-1).
    void holdWorker (bool shouldHold, int lane = -1) noexcept;

    // Message thread, at any time: the audio thread reads them once per block and ramps to them.
    void setKeySemitones (int key) noexcept { keySemitones.store (juce::jlimit (minKey, maxKey, key)); }
    void setTempoRatio (float ratio) noexcept { tempoRatio.store (juce::jlimit (minTempo, maxTempo, ratio)); }

private:
    void destroyStretch();
    bool hasStretch() const noexcept { return stretch != nullptr || worker != nullptr; }
    void performReset();
    void resetTo (int key, float tempo);
    void bringIn (double semitones, int numSamples);
    bool takeShifted (int numSamples, double semitones);
    int lateGuard() const noexcept;
    static int spareMargin (double sampleRate) noexcept;
    void sleepAfterLateWorker() noexcept;
    void updateHeardLatency() noexcept;
    static bool wantsWet (int key, float tempo) noexcept;

    std::unique_ptr<StretchStage> stretch;   // audio thread mode
    std::unique_ptr<StretchWorker> worker;   // worker mode: the stage is the worker's
    std::atomic<int> keySemitones { 0 };
    std::atomic<float> tempoRatio { 1.0f };
    juce::AudioBuffer<float> input, wet, dry, delayRing;
    std::vector<const float*> inputPointers;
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
    std::atomic<bool> onWorker { false };

    // The stretcher sleeps while nothing is shifted; brought in, its first shifted sample is heard
    // the fixed latency later.
    bool stretchAwake = false;
    int samplesSinceBringIn = 0;
    std::atomic<int> heardLatencySamples { 0 };

    // Worker mode: the place of the next block in the stream, the place of the last restart
    // (the shifted sound starts with `lookahead` samples of silence there), and the fade-out
    // after a late worker.
    std::int64_t streamPosition = 0;
    std::int64_t lastRestartPosition = 0;
    int lookahead = 0;
    int lateFadeSamples = 1;
    int lateFadeLeft = 0;
    bool lateFading = false;
    bool waitForIdleWorker = false;
    bool followingAudioThread = false;
    std::atomic<int> workerLateCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (KeyTempoShifter)
};
