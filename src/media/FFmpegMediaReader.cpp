#include "media/FFmpegMediaReader.h"
#include "common/WorkerThread.h"

namespace
{
constexpr int readerWaitStepMs = 5;
std::atomic<int> liveReaders { 0 };
} // namespace

FFmpegMediaReader::FFmpegMediaReader (int audioFifoCapacity, int videoRingSize)
    : FFmpegMediaDecodeThread (audioFifo, (juce::uint32) juce::jmax (2, videoRingSize)),
      fifoCapacity (juce::jmax (2, audioFifoCapacity)),
      audioFifo (fifoCapacity)
{
    ++liveReaders;
}

FFmpegMediaReader::~FFmpegMediaReader()
{
    // Stop the decode thread while the FIFO it writes still exists.
    closeMedia();
    --liveReaders;
}

void destroyReaderWithinBound (std::unique_ptr<FFmpegMediaReader> reader)
{
    if (reader != nullptr && ! reader->stopDecodingWithinBound())
        keepUntilExit (std::move (reader));
}

int FFmpegMediaReader::getLiveReaderCount() noexcept
{
    return liveReaders.load();
}

bool FFmpegMediaReader::loadFile (const juce::File& file)
{
    if (! file.existsAsFile())
    {
        closeMedia();
        setError (file.getFileName() + " does not exist or is not a file.");
        return false;
    }

    if (! openMedia (file))
        return false;

    if (hasVideo())
    {
        listeners.call ([&file] (FFmpegVideoListener& l) { l.mediaOpened (file); });
        const int width = getVideoWidth(), height = getVideoHeight(), format = getVideoPixelFormat();
        listeners.call ([=] (FFmpegVideoListener& l) { l.videoSizeChanged (width, height, format); });
    }

    seekRequests.setPosition (0);
    endPosted = false;
    return true;
}

void FFmpegMediaReader::setSeeksOnDecodeThread (bool shouldSeekThere)
{
    jassert (! isThreadRunning());
    seeksOnDecodeThread = shouldSeekThere;
    if (shouldSeekThere)
        audioOnly = true; // the frame ring cannot be reset under a running clock
}

double FFmpegMediaReader::clockRate() const
{
    const double rate = getSampleRate();
    return rate > 0.0 ? rate : rateWithoutAudio;
}

void FFmpegMediaReader::prepareToPlay (int, double)
{
    const int channels = juce::jmax (1, getNumChannels());

    // The FIFO is shaped for the decoder when the file opens, so a reshape is rare; it must not
    // race the decode thread's writes, so the thread is parked around it.
    if (audioFifo.getNumChannels() != channels || audioFifo.getCapacity() != fifoCapacity)
        runWhileParked ([this, channels] { audioFifo.reset (0, channels); restartAudioRun(); });

    seekRequests.setPosition (0);
}

void FFmpegMediaReader::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const auto position = seekRequests.getPosition();
    const double rate = getSampleRate();

    if (rate > 0.0)
    {
        seekAndSelectFrame ((double) position / rate, false);

        // While a seek's audio is awaited this is silence and the position holds.
        if (seekRequests.read (audioFifo, info)
            && hasReachedEndOfStream() && ! seekRequests.isAwaitingAudio()
            && position + info.numSamples >= getTotalLength() && ! endPosted.exchange (true))
            listeners.call ([] (FFmpegVideoListener& l) { l.mediaFinished(); });

        return;
    }

    info.clearActiveBufferRegion();
    seekAndSelectFrame ((double) position / rateWithoutAudio, false);
    seekRequests.setPosition (position + info.numSamples);
}

void FFmpegMediaReader::setNextReadPosition (juce::int64 newPosition)
{
    newPosition = juce::jmax ((juce::int64) 0, newPosition);
    endPosted = false;

    // Once the decode thread runs it seeks on its own; the first positioning starts it.
    if (seeksOnDecodeThread && isThreadRunning())
    {
        seekRequests.requestPosition (newPosition);
        return;
    }

    seekRequests.setPosition (newPosition);
    seekAndSelectFrame ((double) newPosition / clockRate(), true);
}

juce::int64 FFmpegMediaReader::getTotalLength() const
{
    return (juce::int64) (clockRate() * getDurationSeconds());
}

void FFmpegMediaReader::waitForAudio (const juce::AudioSourceChannelInfo& info, int timeLimitMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    // With pictures, each block ticks the picture clock: polling leaves the decoder time to keep
    // its pictures ahead of the ticks, so that none is passed over.
    const bool withPictures = hasVideo();

    // A whole-file read drains the FIFO far faster than it plays: the decoder, idling on a full
    // FIFO between polls, is woken once half of it is free, so that it decodes while this reads.
    if (! withPictures && audioFifo.getNumReady() < fifoCapacity / 2 && ! hasReachedEndOfStream())
        notify();

    while (audioFifo.getNumReady() < info.numSamples
           && juce::Time::getMillisecondCounterHiRes() - start < (double) timeLimitMs)
    {
        // At the end of the stream everything decoded is already in the FIFO.
        if (hasReachedEndOfStream())
            return;

        if (withPictures)
        {
            juce::Thread::sleep (readerWaitStepMs);
            continue;
        }

        // The decoder signals once the block's samples are there; the short bound covers a
        // signal given just before the count was stored.
        readerWantsSamples.store (info.numSamples);
        notify();

        if (audioFifo.getNumReady() < info.numSamples && ! hasReachedEndOfStream())
            audioArrived.wait (readerWaitStepMs);

        readerWantsSamples.store (0);
    }
}
