#pragma once

#include "common/JuceHeaders.h"
#include "playback/MediaAudioFifo.h"
#include "playback/SeekHandOver.h"

/** Reads a source (a file reader) ahead on a time-slice thread and plays it on the audio thread
    without ever waiting for it: the two meet only in a lock-free FIFO, and a seek is a request the
    reading thread takes up. Until the new position's audio has been read the block is silence and
    the position holds (see SeekHandOver).

    (JUCE's BufferingAudioSource holds its callback lock while it reads the disk, and the audio
    thread takes the same lock for every block.) */
class ReadAheadAudioSource : public juce::PositionableAudioSource,
                             private juce::TimeSliceClient
{
public:
    /** Registers with `thread`, which must outlive this object. The source is only touched by
        that thread from now on, apart from getTotalLength. */
    ReadAheadAudioSource (std::unique_ptr<juce::PositionableAudioSource> source, juce::TimeSliceThread& thread,
                          int numChannels, int bufferSamples, double sampleRate);
    /** Leaves the thread, waiting for a read in progress. */
    ~ReadAheadAudioSource() override;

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
    int useTimeSlice() override;

    std::unique_ptr<juce::PositionableAudioSource> source;
    juce::TimeSliceThread& thread;
    const juce::int64 totalLength;
    MediaAudioFifo fifo;
    SeekHandOver handOver;

    // Reading thread only
    juce::AudioBuffer<float> chunk;
    juce::int64 writePosition = 0, samplesSinceSeek = 0;
    bool runStarted = false;

    JUCE_DECLARE_NON_COPYABLE (ReadAheadAudioSource)
};
