#include "media/ReadAheadAudioSource.h"
#include "common/WorkerThread.h"

#include <chrono>
#include <thread>

namespace
{
constexpr int chunkSamples = 4096;
constexpr int idlePollMs = 5;          // how soon an idle reader sees a seek or room
} // namespace

ReadAheadAudioSource::Reading::Reading (std::unique_ptr<juce::PositionableAudioSource> sourceToRead, int numChannels,
                                       int bufferSamples)
    : source (std::move (sourceToRead)),
      totalLength (source->getTotalLength()),
      fifo (juce::jmax (2 * chunkSamples, bufferSamples), juce::jmax (1, numChannels)),
      chunk (juce::jmax (1, numChannels), chunkSamples)
{
}

ReadAheadAudioSource::ReadAheadAudioSource (std::unique_ptr<juce::PositionableAudioSource> sourceToRead,
                                            juce::TimeSliceThread& threadToUse, int numChannels,
                                            int bufferSamples, double sampleRate)
    : reading (std::make_shared<Reading> (std::move (sourceToRead), numChannels, bufferSamples)),
      thread (threadToUse),
      totalLength (reading->totalLength),
      fifo (reading->fifo),
      handOver (reading->handOver)
{
    // A reader that never delivers lets the position move on after a second.
    handOver.setHoldLimit ((juce::int64) (sampleRate > 0.0 ? sampleRate : 44100.0));
    thread.addTimeSliceClient (reading.get());
}

ReadAheadAudioSource::~ReadAheadAudioSource()
{
    leaveThread (defaultLeaveBoundMs);
}

bool ReadAheadAudioSource::leaveThread (int boundMs)
{
    if (hasLeftThread)
        return true;

    hasLeftThread = true;
    std::unique_lock<std::mutex> slice (reading->sliceLock, std::defer_lock);
    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, boundMs));

    while (! slice.try_lock() && std::chrono::steady_clock::now() < giveUpAt)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    if (! slice.owns_lock())
    {
        // A read that does not return: its slice ends on a kept object, and the next one sees
        // that it was left and leaves the thread's list by itself.
        reading->left = true;
        juce::Logger::writeToLog ("A read on \"" + thread.getThreadName() + "\" "
                                  + (boundMs > 0 ? "took longer than " + juce::String (boundMs) + " ms" : juce::String ("has not returned"))
                                  + "; it is left behind.");
        keepUntilExit (reading);
        return false;
    }

    reading->left = true;
    slice.unlock();

    // Not reading now, and a slice that starts returns at once: this waits for no read.
    thread.removeTimeSliceClient (reading.get());
    return true;
}

void ReadAheadAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    handOver.read (fifo, info);
}

int ReadAheadAudioSource::Reading::useTimeSlice()
{
    const std::lock_guard<std::mutex> slice (sliceLock);

    if (left)
        return -1; // leaves the thread's list

    return readChunk();
}

int ReadAheadAudioSource::Reading::readChunk()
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
