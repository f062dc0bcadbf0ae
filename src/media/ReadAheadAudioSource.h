#pragma once

#include "common/JuceHeaders.h"
#include "media/MediaAudioFifo.h"
#include "media/SeekHandOver.h"

#include <memory>
#include <mutex>

/** Reads a source (a file reader) ahead on a time-slice thread and plays it on the audio thread
    without ever waiting for it: the two meet only in a lock-free FIFO, and a seek is a request the
    reading thread takes up. Until the new position's audio has been read the block is silence and
    the position holds (see SeekHandOver).

    (JUCE's BufferingAudioSource holds its callback lock while it reads the disk, and the audio
    thread takes the same lock for every block.) */
class ReadAheadAudioSource : public juce::PositionableAudioSource
{
public:
    /** Registers with `thread`, which must outlive this object (or be kept, when let go). The
        source is only touched by that thread from now on, apart from getTotalLength. */
    ReadAheadAudioSource (std::unique_ptr<juce::PositionableAudioSource> source, juce::TimeSliceThread& thread,
                          int numChannels, int bufferSamples, double sampleRate);
    /** Leaves the thread (see leaveThread) with defaultLeaveBoundMs. */
    ~ReadAheadAudioSource() override;

    /** Leaves the thread, waiting up to boundMs for a read in progress. A read that takes longer
        (one that never returns) is left behind: the overrun is logged, and what it reads into is
        kept until the process ends, so the thread can return into it. Nothing reaches this
        source's player after this. False when a read was left behind; once left, does nothing. */
    bool leaveThread (int boundMs);

    static constexpr int defaultLeaveBoundMs = 2000;

    juce::TimeSliceThread& getThread() const noexcept { return thread; }

    /** Whether the audio of the last position asked for is being waited for. */
    bool isAwaitingAudio() const noexcept { return handOver.isAwaitingAudio(); }

    /** Whether the next `numSamples` can be played from what has been read (or the source ends
        before them). Offline renders wait for this; the audio thread never does. */
    bool hasAudioFor (int numSamples) const noexcept
    {
        return ! isAwaitingAudio()
               && (fifo.getNumReady() >= numSamples || getNextReadPosition() + fifo.getNumReady() >= totalLength);
    }

    // PositionableAudioSource
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    /** Audio thread: never blocks or allocates. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    /** Never blocks: the reading thread takes it up. */
    void setNextReadPosition (juce::int64 newPosition) override { handOver.requestPosition (juce::jmax ((juce::int64) 0, newPosition)); }
    juce::int64 getNextReadPosition() const override { return handOver.getPosition(); }
    juce::int64 getTotalLength() const override { return totalLength; }
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}

private:
    // What the reading thread touches. Shared, so that a read that never returns can be left
    // behind with it; the player only ever reaches it through this source's own pointer.
    struct Reading : public juce::TimeSliceClient
    {
        Reading (std::unique_ptr<juce::PositionableAudioSource> source, int numChannels, int bufferSamples);
        int useTimeSlice() override;
        int readChunk();

        std::unique_ptr<juce::PositionableAudioSource> source;
        const juce::int64 totalLength;
        MediaAudioFifo fifo;
        SeekHandOver handOver;

        // Held by the reading thread through each slice: leaving waits on it, with a bound. A
        // plain mutex polled with try_lock: a timed lock's wait is not seen by every checker.
        std::mutex sliceLock;
        std::atomic<bool> left { false };

        // Reading thread only
        juce::AudioBuffer<float> chunk;
        juce::int64 writePosition = 0, samplesSinceSeek = 0;
        bool runStarted = false;
    };

    std::shared_ptr<Reading> reading;
    juce::TimeSliceThread& thread;
    bool hasLeftThread = false;
    const juce::int64 totalLength;
    MediaAudioFifo& fifo;
    SeekHandOver& handOver;

    JUCE_DECLARE_NON_COPYABLE (ReadAheadAudioSource)
};
