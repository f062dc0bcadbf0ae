#pragma once

#include "common/JuceHeaders.h"

#include <atomic>

class ReadAheadAudioSource;

// Plays a song made of stems: each stem is read ahead on a background thread, resampled for
// the song's tempo (varispeed) and mixed to its own device output or output pair, with gain,
// mute, solo and a peak meter. Positions and lengths are in played time (media time / tempo).
// The audio thread never waits for a read: after a seek, every stem holds (silence) until all
// of them have the new position's audio, so the stems stay aligned.
class MultitrackAudioSource : public juce::PositionableAudioSource
{
public:
    static constexpr int readAheadSamples = 262144;
    static constexpr float meterDecay = 0.84f;

    MultitrackAudioSource();
    ~MultitrackAudioSource() override;

    // Message thread, before the source is published. A file no registered format opens is
    // skipped. outputChannel is the 0-based first device output; below 0 the stem is not routed.
    void addStem (const juce::String& path, int outputChannel, bool mono, float gainDb, bool muted);
    int getNumStems() const noexcept { return stems.size(); }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return false; }

    void start();
    void stop();
    bool isPlaying() const noexcept { return playing.load(); }

    // Whether every stem can play the next numSamples (device samples) from what has been read
    // ahead, none of them held for a seek. Offline renders wait for this; the audio thread never does.
    bool hasAudioFor (int numSamples) const noexcept;

    void seek (double playedSeconds);
    void setTempoRatio (double ratio);
    double getTempoRatio() const noexcept { return speedRatio; }

    double getCurrentPositionSeconds() const;
    double getLengthSeconds() const;

    // Act only when the stem at index has this path; the level of any other stem reads 0.
    void setStemGain (int index, const juce::String& path, float gainDb);
    void setStemMute (int index, const juce::String& path, bool muted);
    void setStemSolo (int index, const juce::String& path, bool soloed);
    float getStemLevel (int index, const juce::String& path) const;

    static int readAheadThreadCount (int processorCount) noexcept;
    static float gainFromDb (float gainDb) noexcept;

private:
    struct Stem
    {
        juce::String path;
        std::unique_ptr<ReadAheadAudioSource> readAhead;
        std::unique_ptr<juce::ResamplingAudioSource> resampler;
        juce::AudioBuffer<float> scratch;
        juce::AudioBuffer<float> downmix;
        double fileRate = 0.0;
        juce::int64 length = 0;
        int channels = 1;
        int outputChannel = -1;
        bool mono = false;
        std::atomic<float> gain { 1.0f };
        std::atomic<bool> muted { false };
        std::atomic<bool> soloed { false };
        std::atomic<float> level { 0.0f };
    };

    Stem* findStem (int index, const juce::String& path) const;
    void prepareStem (Stem& stem);
    void seekStem (Stem& stem, double mediaSeconds);
    double getMediaPositionSeconds() const;
    void pauseRendering();
    bool holdWhileAnyStemAwaitsAudio (int numSamples);
    double resamplingRatioFor (const Stem& stem) const noexcept;

    juce::OwnedArray<Stem> stems;
    juce::OwnedArray<juce::TimeSliceThread> readAheadThreads;
    juce::AudioFormatManager formatManager;
    std::atomic<bool> playing { false };
    bool resumeAfterRelease = false;
    bool prepared = false;
    int blockSize = 512;
    double sampleRate = 44100.0;
    double speedRatio = 1.0;

    // Up while the audio thread is inside a block, so a seek can wait for a block in flight.
    std::atomic<bool> rendering { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultitrackAudioSource)
};
