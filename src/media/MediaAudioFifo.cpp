/*
 * Implements a single-writer, single-reader sample FIFO: a juce::AbstractFifo indexes a planar
 * float buffer, and a second AbstractFifo of maxRuns entries queues run starts. The writer calls
 * startRun before a run and then write. Each run start records the writer's cumulative
 * writtenCount, which marks where that run begins in the sample stream. The reader's read and
 * discardOtherGenerations call applyRunStarts to move headSample and headGeneration once readCount
 * reaches a run's start, and use samplesBeforeNextRun so that one step never crosses a run
 * boundary.
 */
#include "media/MediaAudioFifo.h"

// Capacity is at least 2 and channels at least 1. fifo is built from capacity, which works because
// capacity is declared before fifo.
MediaAudioFifo::MediaAudioFifo (int capacitySamples, int channels)
    : capacity (juce::jmax (2, capacitySamples)),
      fifo (capacity),
      buffer (juce::jmax (1, channels), capacity)
{
    buffer.clear();
    // From here on, every sample copy goes through these cached pointers instead of the buffer's
    // accessors.
    takeChannelPointers();
}

void MediaAudioFifo::takeChannelPointers()
{
    auto* const* pointers = buffer.getArrayOfWritePointers();
    channelData.assign (pointers, pointers + buffer.getNumChannels());
}

void MediaAudioFifo::reset (juce::int64 newHeadSample, int channels, juce::uint32 generation)
{
    channels = juce::jmax (1, channels);

    // setSize reallocates, so the cached pointers must be taken again after it.
    if (buffer.getNumChannels() != channels || buffer.getNumSamples() != capacity)
    {
        buffer.setSize (channels, capacity);
        takeChannelPointers();
    }

    // Both queues and both counters start from zero, so each later run start's writtenCount is
    // measured from this point.
    fifo.setTotalSize (capacity);
    fifo.reset();
    runFifo.reset();
    writtenCount = 0;
    readCount = 0;
    headSample = newHeadSample;
    headGeneration = generation;
}

bool MediaAudioFifo::startRun (juce::int64 sampleIndex, juce::uint32 generation) noexcept
{
    // AbstractFifo keeps one slot free, so with maxRuns 64 at most 63 run starts can be pending.
    const auto scope = runFifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;

    // A one-element scope lies in exactly one of the two blocks, so the non-empty block gives the
    // slot.
    auto& run = runs[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    run.writtenCount = writtenCount;
    run.sampleIndex = sampleIndex;
    run.generation = generation;
    return true; // the scope's destructor publishes the entry
}

int MediaAudioFifo::write (const juce::AudioBuffer<float>& source, int sourceStart, int num) noexcept
{
    return write (source.getArrayOfReadPointers(), source.getNumChannels(), sourceStart, num);
}

int MediaAudioFifo::write (const float* const* source, int sourceChannels, int sourceStart, int num) noexcept
{
    int start1, size1, start2, size2;
    // The request is trimmed to the free space and split at the buffer's end. For example, with
    // capacity 8, write index 6 and room for 5, the first block covers 6..7 (size1 2) and the
    // second covers 0..2 (size2 3).
    fifo.prepareToWrite (num, start1, size1, start2, size2);

    const int numChannels = juce::jmin (getNumChannels(), sourceChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* from = source[ch] + sourceStart;

        if (size1 > 0)
            juce::FloatVectorOperations::copy (channelData[(size_t) ch] + start1, from, size1);

        if (size2 > 0)
            juce::FloatVectorOperations::copy (channelData[(size_t) ch] + start2, from + size1, size2);
    }

    // Samples are published only after their data is copied. The return value can be less than num
    // when the FIFO is nearly full.
    fifo.finishedWrite (size1 + size2);
    writtenCount += size1 + size2;
    return size1 + size2;
}

void MediaAudioFifo::applyRunStarts() noexcept
{
    // A run start takes effect once the reader has consumed everything written before it.
    for (;;)
    {
        int start1, size1, start2, size2;
        runFifo.prepareToRead (1, start1, size1, start2, size2);

        if (size1 + size2 < 1)
            return;

        const auto& run = runs[(size_t) (size1 > 0 ? start1 : start2)];

        if (run.writtenCount > readCount)
            return;

        // Any samples the reader has already consumed past the run's first sample advance the
        // head. For example, a run at writtenCount 1000 with sampleIndex 48000 and readCount 1010
        // gives headSample 48010.
        headSample = run.sampleIndex + (readCount - run.writtenCount);
        headGeneration = run.generation;
        // The loop continues, so several starts at the same stream position collapse to the last
        // one.
        runFifo.finishedRead (1);
    }
}

int MediaAudioFifo::samplesBeforeNextRun (int ready) const noexcept
{
    int start1, size1, start2, size2;
    runFifo.prepareToRead (1, start1, size1, start2, size2);

    if (size1 + size2 < 1)
        return ready;

    const auto& run = runs[(size_t) (size1 > 0 ? start1 : start2)];
    // The result is the distance to the next run start, clamped to [0, ready]. For example, ready
    // 500, readCount 1000 and the next start at 1200 give 200.
    return (int) juce::jlimit ((juce::int64) 0, (juce::int64) ready, run.writtenCount - readCount);
}

void MediaAudioFifo::discard (int num) noexcept
{
    fifo.finishedRead (num);
    readCount += num;
    headSample += num;
}

void MediaAudioFifo::copyOut (const juce::AudioSourceChannelInfo& info, int destOffset, int num) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (num, start1, size1, start2, size2);

    auto& dest = *info.buffer;
    const int destStart = info.startSample + destOffset;
    const int fifoChannels = getNumChannels();

    for (int ch = 0; ch < dest.getNumChannels(); ++ch)
    {
        // Mono media plays on both sides.
        const int sourceChannel = fifoChannels == 1 ? 0 : ch;

        if (sourceChannel >= fifoChannels)
        {
            dest.clear (ch, destStart, size1 + size2);
            continue;
        }

        float* to = dest.getWritePointer (ch, destStart);
        const float* from = channelData[(size_t) sourceChannel];

        if (size1 > 0)
            juce::FloatVectorOperations::copy (to, from + start1, size1);

        if (size2 > 0)
            juce::FloatVectorOperations::copy (to + size1, from + start2, size2);
    }

    fifo.finishedRead (size1 + size2);
    readCount += size1 + size2;
    // headSample moves with readCount, so it stays the media index of the next sample to read.
    headSample += size1 + size2;
}

void MediaAudioFifo::discardOtherGenerations (juce::uint32 generation) noexcept
{
    // Bounded: each pass drops a whole run (or what the writer has of it so far).
    for (int pass = 0; pass < maxRuns + 2; ++pass)
    {
        applyRunStarts();

        const int ready = fifo.getNumReady();
        const int inRun = ready > 0 ? samplesBeforeNextRun (ready) : 0;

        // An empty FIFO gives inRun 0 and stops the loop, as does reaching a run of the wanted
        // generation; that run and everything after it are kept.
        if (inRun <= 0 || headGeneration == generation)
            return;

        discard (inRun);
    }
}

int MediaAudioFifo::read (const juce::AudioSourceChannelInfo& info, juce::int64 position, juce::uint32 generation) noexcept
{
    const int total = info.numSamples;
    int done = 0, delivered = 0;

    // Bounded like discardOtherGenerations: never spin on the audio thread while a writer appends.
    for (int pass = 0; done < total && pass < 2 * maxRuns + 8; ++pass)
    {
        applyRunStarts();

        const int ready = fifo.getNumReady();

        if (ready <= 0)
            break;

        const int inRun = samplesBeforeNextRun (ready);

        if (inRun <= 0)
            break; // cannot happen once run starts are applied; never spin on the audio thread

        const juce::int64 wanted = position + done;

        if (headGeneration != generation)
        {
            discard (inRun); // from before the seek this read answers
        }
        else if (headSample < wanted)
        {
            // Late samples are dropped up to the wanted position. For example, head 1000, wanted
            // 1100 and inRun 300 discard 100.
            discard ((int) juce::jmin ((juce::int64) inRun, wanted - headSample));
        }
        else if (headSample > wanted)
        {
            // Audio that has not arrived yet becomes silence. For example, wanted 1000, head 1040
            // and 256 samples left clear 40.
            const int gap = (int) juce::jmin ((juce::int64) (total - done), headSample - wanted);
            info.buffer->clear (info.startSample + done, gap);
            done += gap;
        }
        else
        {
            // The copy stops at the run's end, so the next pass applies the following run start
            // before more samples are copied.
            const int take = juce::jmin (inRun, total - done);
            copyOut (info, done, take);
            done += take;
            delivered += take;
        }
    }

    if (done < total)
        info.buffer->clear (info.startSample + done, total - done);

    return delivered;
}
