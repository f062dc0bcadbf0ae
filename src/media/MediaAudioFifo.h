#pragma once

#include "common/JuceHeaders.h"

#include <array>
#include <vector>

/** Decoded audio handed from a decode thread (the only writer) to an audio source (the only reader):
    planar float samples in a lock-free FIFO, plus a short queue of "run starts" saying which
    media sample the next written sample is. With those, the reader always knows the media time of
    the FIFO's oldest sample: it skips what is late and plays silence for what has not arrived, so a
    slow decoder never leaves the sound behind the clock.

    Each run also carries the number of the seek it answers (0 when seeks are not numbered): a
    reader asking for one number discards the runs of every other, so audio still in the FIFO from
    before a seek is never played after it. */
class MediaAudioFifo
{
public:
    explicit MediaAudioFifo (int capacitySamples, int channels = 2);

    int getCapacity() const noexcept { return capacity; }
    int getNumChannels() const noexcept { return (int) channelData.size(); }

    /** Reshapes the buffer (channels, capacity) and empties it; the next sample to read is
        `headSample`. Only while the writer is parked or not running. */
    void reset (juce::int64 headSample, int channels, juce::uint32 generation = 0);
    void reset (juce::int64 headSample) { reset (headSample, getNumChannels(), headGeneration); }

    //==============================================================================
    // Writer side (decode thread).
    int getFreeSpace() const noexcept { return fifo.getFreeSpace(); }

    /** Says that the samples written next start at media sample `sampleIndex` and answer seek number
        `generation`. Returns false when the run queue is full (the samples are then taken as
        following on). */
    bool startRun (juce::int64 sampleIndex, juce::uint32 generation = 0) noexcept;

    /** Writes up to `num` samples of `source` from `sourceStart`; channels the FIFO lacks are dropped,
        FIFO channels the source lacks are left as they are. Returns the count written. */
    int write (const juce::AudioBuffer<float>& source, int sourceStart, int num) noexcept;

    /** The same from bare channel pointers (a decoder's own planar float output, copied once). */
    int write (const float* const* source, int sourceChannels, int sourceStart, int num) noexcept;

    //==============================================================================
    // Reader side (audio thread). Never blocks or allocates.
    int getNumReady() const noexcept { return fifo.getNumReady(); }

    /** Fills the block with media samples [position, position + numSamples): late samples are
        discarded, missing ones are silence. A one-channel FIFO feeds every destination channel.
        Samples of runs that answer another seek number are discarded. Returns the number of samples
        that came from the FIFO. */
    int read (const juce::AudioSourceChannelInfo& info, juce::int64 position, juce::uint32 generation = 0) noexcept;

    /** Discards the samples at the head that answer another seek number than `generation`, so
        that the writer has room for the new ones. */
    void discardOtherGenerations (juce::uint32 generation) noexcept;

private:
    struct RunStart
    {
        juce::int64 writtenCount = 0, sampleIndex = 0;
        juce::uint32 generation = 0;
    };

    void applyRunStarts() noexcept;
    int samplesBeforeNextRun (int ready) const noexcept;
    void copyOut (const juce::AudioSourceChannelInfo& info, int destOffset, int num) noexcept;
    void discard (int num) noexcept;

    void takeChannelPointers();

    int capacity;
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> buffer;

    // Taken once per reshape: the buffer's own accessors update its "is clear" flag, which the two
    // threads would then share without order.
    std::vector<float*> channelData;

    static constexpr int maxRuns = 64;
    juce::AbstractFifo runFifo { maxRuns };
    std::array<RunStart, maxRuns> runs {};

    juce::int64 writtenCount = 0;              // writer only
    juce::int64 readCount = 0, headSample = 0; // reader only
    juce::uint32 headGeneration = 0;           // reader only: the seek number of the head's run

    JUCE_DECLARE_NON_COPYABLE (MediaAudioFifo)
};
