#include "playback/ReadAheadAudioSource.h"

namespace
{
constexpr int chunkSamples = 4096;
constexpr int idlePollMs = 5;          // how soon an idle reader sees a seek or room
constexpr int seekReadySamples = 8192; // of a seek's audio before it is played
} // namespace

ReadAheadAudioSource::ReadAheadAudioSource (std::unique_ptr<juce::PositionableAudioSource> sourceToRead,
                                            juce::TimeSliceThread& threadToUse, int numChannels,
                                            int bufferSamples, double sampleRate)
    : source (std::move (sourceToRead)),
      thread (threadToUse),
      totalLength (source->getTotalLength()),
      fifo (juce::jmax (2 * chunkSamples, bufferSamples), juce::jmax (1, numChannels)),
      chunk (juce::jmax (1, numChannels), chunkSamples)
{
    // A reader that never delivers lets the position move on after a second.
    handOver.setHoldLimit ((juce::int64) (sampleRate > 0.0 ? sampleRate : 44100.0));
    thread.addTimeSliceClient (this);
}

ReadAheadAudioSource::~ReadAheadAudioSource()
{
    thread.removeTimeSliceClient (this);
}

void ReadAheadAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    handOver.read (fifo, info);
}

int ReadAheadAudioSource::useTimeSlice()
{
    juce::uint32 number = 0;
    juce::int64 sample = 0;

    if (handOver.takeRequest (number, sample))
    {
        writePosition = sample;
        samplesSinceSeek = 0;
        runStarted = false;
    }

    const auto generation = handOver.getTakenNumber();

    if (writePosition >= totalLength)
    {
        handOver.markReady (generation); // nothing more will come
        return idlePollMs;
    }

    if (! runStarted)
    {
        if (! fifo.startRun (writePosition, generation))
            return idlePollMs; // the player has not caught up with earlier seeks yet
        runStarted = true;
    }

    const int num = (int) juce::jmin ((juce::int64) chunkSamples, (juce::int64) fifo.getFreeSpace(), totalLength - writePosition);

    if (num <= 0)
        return idlePollMs;

    if (source->getNextReadPosition() != writePosition)
        source->setNextReadPosition (writePosition);

    juce::AudioSourceChannelInfo info (&chunk, 0, num);
    info.clearActiveBufferRegion();
    source->getNextAudioBlock (info);

    // A seek came while reading: these samples belong nowhere now.
    if (handOver.hasNewRequest())
        return 0;

    fifo.write (chunk, 0, num);
    writePosition += num;
    samplesSinceSeek += num;

    if (samplesSinceSeek >= juce::jmin (seekReadySamples, fifo.getCapacity() / 4) || writePosition >= totalLength)
        handOver.markReady (generation);

    return 0;
}
