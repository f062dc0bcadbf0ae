#pragma once

#include "common/JuceHeaders.h"
#include "media/AudioReaderFactory.h"
#include "dsp/KeyTempoShifter.h"

#include <atomic>
#include <memory>

class ReadAheadAudioSource;

// One track of the player's queue, made from a playlist track.
struct IntermissionQueueEntry
{
    juce::String id, path, title;
    double bpm = 0.0;
    float trackGainDb = 0.0f;
    // Filled only when skip silence applies; otherwise 0 and the whole file plays.
    double audibleStartSeconds = 0.0, audibleEndSeconds = 0.0, sourceDurationSeconds = 0.0;
    int playlistIndex = -1;   // the track's row in the playlist
};

// One of the player's two decks: a file read ahead on the player's reading thread (never on
// the audio thread), played at tempoRatio times its file rate, with the shifter putting the
// pitch back. Transport seconds are file seconds / tempoRatio.
//
// The message thread loads, unloads, starts, stops and positions a deck only while the audio
// thread does not render it (the player's hand-over guarantees that); render() is audio-thread only.
class IntermissionDeck
{
public:
    explicit IntermissionDeck (juce::TimeSliceThread& readingThread);
    ~IntermissionDeck();

    // Again with the same block size and rate: nothing changes, so a loaded track plays on as it was.
    void prepare (int blockSize, double sampleRate);
    void release();

    // Opens the entry's file (audio only) at the given ratio; false leaves the deck untouched.
    bool load (const IntermissionQueueEntry& entry, double ratio, const AudioReaderFactory& openReader);
    void unload();
    // Leaves the reading thread, waiting up to boundMs for a read in progress (a read that takes
    // longer is left behind); unload then waits for nothing.
    void leaveReadingThread (int boundMs);

    void start() noexcept { playing.store (true); }
    void stop() noexcept { playing.store (false); }
    bool isPlaying() const noexcept { return playing.load(); }

    // Transport seconds; a position the deck is already at is not sought again (its read-ahead stays).
    void setPosition (double transportSeconds);
    double getPosition() const noexcept;
    double getLengthSeconds() const noexcept;

    // Audio thread: n samples (n at most the prepared block size) into channels 0 and 1 of mix.
    void render (juce::AudioBuffer<float>& mix, int n) noexcept;

    // Whether the next n device samples are read already (offline renders wait for it).
    bool hasAudioFor (int n) const noexcept;
    void resetShifter() { shifter.reset(); }
    int getShifterLatencySamples() const noexcept { return shifter.isPrepared() ? std::max (shifter.getLatencySamples(), 0) : 0; }
    bool isShifterPrepared() const noexcept { return shifter.isPrepared(); }
    bool isStretched() const noexcept { return std::abs (tempoRatio - 1.0) > 0.0001; }

    juce::String path;
    double playLengthSeconds = 0.0, startOffsetSeconds = 0.0, endOffsetSeconds = 0.0;
    double tempoRatio = 1.0;
    float trackGainDb = 0.0f;
    bool loaded = false;

private:
    double sourceSamplesPerTransportSecond() const noexcept { return fileRate * tempoRatio; }
    // A resampler when the track's rate (times its tempo ratio) is not the device's, none otherwise.
    void setUpResampler();

    juce::TimeSliceThread& thread;
    std::unique_ptr<ReadAheadAudioSource> readAhead;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;   // null when the rates match
    KeyTempoShifter shifter;
    std::atomic<bool> playing { false };
    double fileRate = 44100.0;
    double deviceRate = 44100.0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (IntermissionDeck)
};
