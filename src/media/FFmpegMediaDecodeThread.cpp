#include "media/FFmpegMediaDecodeThread.h"
#include "media/FFmpegDecoding.h"
#include "common/TextFiles.h"

#include <chrono>
#include <cmath>
#include "common/WorkerThread.h"

namespace
{
constexpr int audioRoomSamples = 2048;
constexpr int audioFillLimitSamples = 192000;
constexpr int firstDataWaitMs = 2000;
constexpr int pauseWaitMs = 1500;
constexpr int bufferedWaitMs = 2000;
constexpr int stopWaitMs = 5000;
constexpr int fullBuffersPollMs = 20;
constexpr int endOfFilePollMs = 500;
constexpr int roomPollMs = 5;
constexpr double audioSeekPrerollSeconds = 0.2;
constexpr int seekPollMs = 5;          // how soon a waiting thread sees a seek

// Moves the demuxer to just before `seconds` and clears the decoders' state. Audio decoders carry
// state from frame to frame (overlap, bit reservoir, priming), so an audio seek starts a little
// early and the first sample kept at the target is decoded exactly. The audio decoder is
// replaced, so audioCodec is updated in place.
void repositionDemuxer (AVFormatContext* format, int seekStream, int audioStreamIndex,
                        AVCodecContext*& audioCodec, AVCodecContext* videoCodec, double seconds)
{
    const double preroll = seekStream == audioStreamIndex ? audioSeekPrerollSeconds : 0.0;
    const double tick = ffmpeg::secondsPerTick (format->streams[seekStream]->time_base);
    const auto timestamp = (juce::int64) std::floor ((seconds - preroll) / tick);

    if (audioCodec != nullptr)
        ffmpeg::restartAudioDecoder (format, audioStreamIndex, audioCodec);

    if (videoCodec != nullptr)
        avcodec_flush_buffers (videoCodec);

    // Some demuxers (MP3) cannot seek before their first timestamp: then go to the start.
    if (av_seek_frame (format, seekStream, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame (format, seekStream, juce::jmax ((juce::int64) 0, timestamp), AVSEEK_FLAG_BACKWARD);
}
} // namespace

//==============================================================================
VideoFrameRing::VideoFrameRing (juce::uint32 ringSize)
    : capacity (juce::jmax ((juce::uint32) 2, ringSize)),
      slots (capacity)
{
    for (auto& s : slots)
        s.frame = av_frame_alloc();
}

VideoFrameRing::~VideoFrameRing()
{
    for (auto& s : slots)
        av_frame_free (&s.frame);
}

juce::uint32 VideoFrameRing::getNumBuffered() const noexcept
{
    return (writeIndex.load() - readIndex.load() + capacity) % capacity;
}

juce::uint32 VideoFrameRing::getNumInUse() const noexcept
{
    // readIndex before the holds: a hold is only set on a slot already presented, so a stale
    // readIndex can only make the count larger (safer).
    const auto read = readIndex.load();
    auto oldest = (read + capacity - 1) % capacity;
    auto behind = [&] (juce::uint32 slotIndex) { return (read + capacity - 1 - slotIndex) % capacity; };

    for (const int held : { heldSlot.load(), paintSlot.load() })
        if (held >= 0 && behind ((juce::uint32) held) > behind (oldest))
            oldest = (juce::uint32) held;

    return (writeIndex.load() - oldest + capacity) % capacity;
}

int VideoFrameRing::findSlot (const AVFrame* frame) const noexcept
{
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].frame == frame)
            return (int) i;

    return -1;
}

void VideoFrameRing::reset() noexcept
{
    readIndex = 0;
    writeIndex = 0;
    heldSlot = -1;
    paintSlot = -1;

    for (auto& s : slots)
        s.pts = 0.0;
}

//==============================================================================
FFmpegMediaDecodeThread::FFmpegMediaDecodeThread (MediaAudioFifo& audioFifoToFill, juce::uint32 ringSize)
    : juce::Thread ("MediaDecodeThread"),
      audioFifo (audioFifoToFill),
      resampler (std::make_unique<ffmpeg::PlanarFloatConverter>()),
      audioTimeline (std::make_unique<ffmpeg::AudioFrameTimeline>()),
      scratchFrame (av_frame_alloc()),
      frameRing (ringSize)
{
}

FFmpegMediaDecodeThread::~FFmpegMediaDecodeThread()
{
    // The FIFO belongs to the derived reader, which is already gone here.
    shutDown();
    av_frame_free (&scratchFrame);
}

void FFmpegMediaDecodeThread::setError (const juce::String& text)
{
    const juce::ScopedLock sl (errorLock);
    lastError = text;
}

juce::String FFmpegMediaDecodeThread::getLastError() const
{
    const juce::ScopedLock sl (errorLock);
    return lastError;
}

int FFmpegMediaDecodeThread::decodeInterruptCallback (void* opaque)
{
    // The decode thread's own stop, or the stop of a background thread that opens the media
    // (the duration scan), which must be joinable within its bound.
    auto* self = static_cast<FFmpegMediaDecodeThread*> (opaque);
    return (self->isThreadRunning() && self->threadShouldExit()) || juce::Thread::currentThreadShouldExit() ? 1 : 0;
}

//==============================================================================
bool FFmpegMediaDecodeThread::openMedia (const juce::File& file)
{
    if (formatContext != nullptr || isThreadRunning())
    {
        closeMedia();
        mediaPath.clear();
    }

    ffmpeg::silenceLibraryLog();
    setError ({});
    mediaOpen = false;

    // Opening a FIFO waits for a writer for good, and a device never ends.
    if (! isRegularFile (file))
    {
        setError (file.getFileName() + " does not exist or is not a file.");
        return false;
    }

    formatContext = avformat_alloc_context();

    if (formatContext == nullptr)
    {
        setError ("There is not enough memory to open " + file.getFileName() + ".");
        return false;
    }

    formatContext->interrupt_callback.callback = &FFmpegMediaDecodeThread::decodeInterruptCallback;
    formatContext->interrupt_callback.opaque = this;

    // Media files are local: a playlist-like file must not make the demuxer open other URLs.
    AVDictionary* options = nullptr;
    av_dict_set (&options, "protocol_whitelist", "file", 0);
    const auto path = ("file:" + file.getFullPathName()).toStdString();
    int result = avformat_open_input (&formatContext, path.c_str(), nullptr, &options);
    av_dict_free (&options);

    if (result < 0)
    {
        ffmpeg::closeInput (formatContext);
        setError (file.getFileName() + " could not be opened (" + ffmpeg::errorText (result) + ").");
        return false;
    }

    result = avformat_find_stream_info (formatContext, nullptr);

    if (result < 0)
    {
        closeMedia();
        setError ("The streams of " + file.getFileName() + " could not be read (" + ffmpeg::errorText (result) + ").");
        return false;
    }

    audioStreamIndex = ffmpeg::openStreamDecoder (formatContext, AVMEDIA_TYPE_AUDIO, true, audioCodecContext);

    if (audioStreamIndex >= 0)
    {
        if (auto error = resampler->open (*audioCodecContext); error.isNotEmpty())
        {
            closeMedia();
            setError (error);
            return false;
        }

        // Audio frames are timed in their stream's time base, which is not always 1 / sample rate.
        audioTimeBase = ffmpeg::secondsPerTick (formatContext->streams[audioStreamIndex]->time_base);
        audioTimeline->configure (audioCodecContext->sample_rate, audioTimeBase, 0.0);
    }

    videoStreamIndex = -1;

    if (! audioOnly)
        videoStreamIndex = ffmpeg::openStreamDecoder (formatContext, AVMEDIA_TYPE_VIDEO, true, videoCodecContext);

    if (videoStreamIndex >= 0)
        videoTimeBase = ffmpeg::secondsPerTick (formatContext->streams[videoStreamIndex]->time_base);

    audioFifo.reset (0, juce::jmax (1, getNumChannels()), seekRequests.getTakenNumber());
    frameRing.reset();
    audioWriteEnd = -1;
    seekTarget = 0.0;
    seekRequests.setHoldLimit ((juce::int64) (getSampleRate() > 0.0 ? getSampleRate() : 44100.0));
    pictureTimeSeconds = 0.0;
    endOfStream = false;
    mediaPath = file.getFullPathName();
    mediaOpen = true;
    firstDataEvent.reset();
    bufferedEvent.reset();
    return true;
}

void FFmpegMediaDecodeThread::closeMedia()
{
    shutDown();
    frameRing.reset();
    audioFifo.reset (0);
    audioWriteEnd = -1;
}

bool FFmpegMediaDecodeThread::stopDecodingWithinBound()
{
    askToStop();
    return ! isThreadRunning() || stopWithinBound (*this, stopWaitMs, "it is let go with its reader, kept until the process ends.");
}

void FFmpegMediaDecodeThread::shutDown()
{
    askToStop();

    if (isThreadRunning())
        joinWithoutKill (*this, stopWaitMs);

    paused = false;
    freeDecoders();
    ffmpeg::closeInput (formatContext);

    mediaPath.clear();
    endOfStream = false;
}

void FFmpegMediaDecodeThread::askToStop()
{
    mediaOpen = false;
    signalThreadShouldExit();

    {
        // Taken so that a parked thread is either before its check or inside its wait.
        std::lock_guard<std::mutex> l (pauseMutex);
        pauseRequested = false;
    }

    pauseCondition.notify_all();
    firstDataEvent.signal();
    bufferedEvent.signal();
    audioArrived.signal();
    notify();
}

void FFmpegMediaDecodeThread::freeDecoders()
{
    avcodec_free_context (&videoCodecContext);
    avcodec_free_context (&audioCodecContext);
    videoStreamIndex = -1;
    audioStreamIndex = -1;
    resampler->close();
}

//==============================================================================
double FFmpegMediaDecodeThread::getDurationSeconds() const
{
    if (formatContext == nullptr || formatContext->duration == AV_NOPTS_VALUE)
        return 0.0;

    return (double) formatContext->duration * 0.000001;
}

double FFmpegMediaDecodeThread::getFrameRate() const
{
    if (videoCodecContext != nullptr && videoCodecContext->framerate.num > 0 && videoCodecContext->framerate.den > 0)
        return (double) videoCodecContext->framerate.num / (double) videoCodecContext->framerate.den;

    if (formatContext != nullptr && videoStreamIndex >= 0)
    {
        const auto rate = formatContext->streams[videoStreamIndex]->avg_frame_rate;

        if (rate.num > 0 && rate.den > 0)
            return (double) rate.num / (double) rate.den;
    }

    return 0.0;
}

double FFmpegMediaDecodeThread::getSampleRate() const
{
    // Read on the audio thread while this thread may be replacing the audio decoder for a
    // seek, so the rate comes from the timeline, set once when the media opened.
    return audioStreamIndex >= 0 ? audioTimeline->getSampleRate() : 0.0;
}

int FFmpegMediaDecodeThread::getNumChannels() const
{
    return audioCodecContext != nullptr ? audioCodecContext->ch_layout.nb_channels : 0;
}

int FFmpegMediaDecodeThread::getVideoWidth() const { return videoCodecContext != nullptr ? videoCodecContext->width : 0; }
int FFmpegMediaDecodeThread::getVideoHeight() const { return videoCodecContext != nullptr ? videoCodecContext->height : 0; }
int FFmpegMediaDecodeThread::getVideoPixelFormat() const { return videoCodecContext != nullptr ? (int) videoCodecContext->pix_fmt : -1; }

//==============================================================================
bool FFmpegMediaDecodeThread::requestPause (int timeoutMs)
{
    std::unique_lock<std::mutex> l (pauseMutex);
    pauseRequested = true;
    notify(); // cut short a 20 ms or 500 ms sleep

    const bool parked = pauseCondition.wait_for (l, std::chrono::milliseconds (timeoutMs),
                                                 [this] { return paused.load() || ! isThreadRunning(); });

    if (! parked)
    {
        // Give up, and make sure the thread keeps decoding whatever point of the handshake it is at:
        // it only ever waits while pauseRequested is set.
        pauseRequested = false;
        l.unlock();
        pauseCondition.notify_all();
    }

    return parked;
}

void FFmpegMediaDecodeThread::releasePause()
{
    {
        std::lock_guard<std::mutex> l (pauseMutex);
        pauseRequested = false;
    }

    pauseCondition.notify_all();
}

void FFmpegMediaDecodeThread::parkIfRequested()
{
    if (! pauseRequested)
        return;

    std::unique_lock<std::mutex> l (pauseMutex);

    if (! pauseRequested)
        return;

    paused = true;
    pauseCondition.notify_all();
    pauseCondition.wait (l, [this] { return ! pauseRequested.load() || threadShouldExit(); });
    paused = false;
}

bool FFmpegMediaDecodeThread::runWhileParked (const std::function<void()>& work)
{
    if (! isThreadRunning())
    {
        work();
        return true;
    }

    if (! requestPause (pauseWaitMs))
        return false;

    work();
    releasePause();
    return true;
}

bool FFmpegMediaDecodeThread::shouldStopWork() const
{
    return threadShouldExit() || pauseRequested.load() || (seeksOnDecodeThread && seekRequests.hasNewRequest());
}

void FFmpegMediaDecodeThread::idleWait (int ms)
{
    if (! seeksOnDecodeThread)
    {
        wait (ms);
        return;
    }

    // In short steps, so that a seek handed over is taken soon.
    for (int waited = 0; waited < ms && ! shouldStopWork(); waited += seekPollMs)
        wait (seekPollMs);
}

void FFmpegMediaDecodeThread::noteAudioWritten (int num) noexcept
{
    samplesSinceSeek += num;
    if (samplesSinceSeek >= juce::jmin (seekReadySamples, audioFifo.getCapacity() / 4))
        seekRequests.markReady (seekRequests.getTakenNumber());

    if (const int wanted = readerWantsSamples.load(); wanted > 0 && audioFifo.getNumReady() >= wanted)
        audioArrived.signal();
}

void FFmpegMediaDecodeThread::wakeWaitingReader() noexcept
{
    if (readerWantsSamples.load() > 0)
        audioArrived.signal();
}

void FFmpegMediaDecodeThread::takeSeekRequest()
{
    juce::uint32 number = 0;
    juce::int64 sample = 0;

    if (! seeksOnDecodeThread || ! seekRequests.takeRequest (number, sample))
        return;

    const int seekStream = audioStreamIndex >= 0 ? audioStreamIndex : videoStreamIndex;

    if (seekStream < 0 || formatContext == nullptr)
    {
        seekRequests.markReady (number);
        return;
    }

    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const double seconds = (double) juce::jmax ((juce::int64) 0, sample) / rate;
    seekTarget = seconds;

    // As the flushing seek, but the reader is not parked: the FIFO is not emptied here. The new
    // run carries the seek's number, and the reader drops what came before it.
    resetProgressCounters();
    endOfStream = false;
    repositionDemuxer (formatContext, seekStream, audioStreamIndex, audioCodecContext, videoCodecContext, seconds);

    audioTimeline->restart();
    audioWriteEnd = -1;
    samplesSinceSeek = 0;

    if (audioCodecContext == nullptr)
        seekRequests.markReady (number); // nothing to wait for
}

bool FFmpegMediaDecodeThread::waitForRoom (const std::function<bool()>& hasRoom)
{
    while (! hasRoom())
    {
        if (shouldStopWork())
            return false;

        bufferedEvent.signal(); // full buffers are as buffered as it gets
        wakeWaitingReader();
        wait (roomPollMs);
    }

    return true;
}

void FFmpegMediaDecodeThread::resetProgressCounters() noexcept
{
    audioFrameRun = videoFrameRun = audioToVideoSwitches = videoToAudioSwitches = 0;
}

bool FFmpegMediaDecodeThread::ringHasRoom() const noexcept
{
    // Two slots stay free so that the frame last handed to the listeners is not overwritten.
    return audioOnly || videoStreamIndex < 0 || frameRing.getNumBuffered() + 2 < frameRing.getCapacity();
}

bool FFmpegMediaDecodeThread::audioFifoHasRoom() const noexcept
{
    return audioFifo.getFreeSpace() > audioRoomSamples && audioFifo.getNumReady() < audioFillLimitSamples;
}

//==============================================================================
void FFmpegMediaDecodeThread::run()
{
    resetProgressCounters();

    // One packet for the whole run, emptied after each use.
    AVPacket* packet = nullptr;

    while (! threadShouldExit())
    {
        parkIfRequested();

        if (threadShouldExit())
            break;

        takeSeekRequest();

        if (! (ringHasRoom() && audioFifoHasRoom()))
        {
            bufferedEvent.signal();
            wakeWaitingReader();
            idleWait (fullBuffersPollMs);
            continue;
        }

        if ((videoStreamIndex >= 0 && videoToAudioSwitches >= 4) || (audioStreamIndex >= 0 && audioToVideoSwitches >= 4))
            bufferedEvent.signal();
        else if (audioFrameRun >= 1 || videoFrameRun >= 1)
            firstDataEvent.signal();

        if (packet == nullptr && (packet = av_packet_alloc()) == nullptr)
        {
            idleWait (endOfFilePollMs);
            continue;
        }

        const int result = av_read_frame (formatContext, packet);

        if (result >= 0)
        {
            if (packet->size > 0)
            {
                if (packet->stream_index == audioStreamIndex)
                    decodeAudioPacket (packet);
                else if (packet->stream_index == videoStreamIndex && ! audioOnly)
                    decodeVideoPacket (packet);
            }

            av_packet_unref (packet);
            continue;
        }

        if (result == AVERROR_EOF)
        {
            if (audioStreamIndex >= 0)
                decodeAudioPacket (nullptr);

            if (videoStreamIndex >= 0 && ! audioOnly)
                decodeVideoPacket (nullptr);

            if (! endOfStream.exchange (true))
            {
                firstDataEvent.signal(); // nothing more will come: a starting seek need not wait
                bufferedEvent.signal();
                audioArrived.signal();
            }

            seekRequests.markReady (seekRequests.getTakenNumber());
        }

        idleWait (endOfFilePollMs);
    }

    av_packet_free (&packet);
}

void FFmpegMediaDecodeThread::decodeAudioPacket (AVPacket* packet)
{
    if (audioCodecContext == nullptr)
        return;

    if (videoFrameRun > 0)
    {
        ++videoToAudioSwitches;
        videoFrameRun = 0;
    }

    if (avcodec_send_packet (audioCodecContext, packet) < 0)
        return;

    while (avcodec_receive_frame (audioCodecContext, scratchFrame) >= 0)
    {
        if (scratchFrame->nb_samples <= 0 || scratchFrame->extended_data == nullptr)
        {
            av_frame_unref (scratchFrame);
            continue;
        }

        const auto floor = audioTimeline->secondsToSample (seekTarget.load());
        const auto placement = audioTimeline->place (scratchFrame->best_effort_timestamp, scratchFrame->nb_samples, floor);

        if (placement.numSamples <= 0)
        {
            if (placement.startSample >= 0)
                ++audioFramesDropped;

            av_frame_unref (scratchFrame);
            continue;
        }

        if (audioFramesDropped > 0)
        {
            audioFramesDropped = 0;
            audioToVideoSwitches = videoToAudioSwitches = 0;
        }

        ++audioFrameRun;

        // Planar float (what the usual decoders give) goes into the FIFO as it is: converting it
        // would only copy it once more.
        if (const int channels = scratchFrame->ch_layout.nb_channels; scratchFrame->format == AV_SAMPLE_FMT_FLTP && channels > 0)
        {
            writeAudio (reinterpret_cast<const float* const*> (scratchFrame->extended_data), channels,
                        scratchFrame->nb_samples, placement.skipSamples, placement.numSamples, placement.startSample);
            av_frame_unref (scratchFrame);
            continue;
        }

        if (auto error = resampler->convert (*scratchFrame, conversionBuffer); error.isNotEmpty())
        {
            setError (error);
            av_frame_unref (scratchFrame);
            continue;
        }

        av_frame_unref (scratchFrame);
        writeAudio (conversionBuffer.getArrayOfReadPointers(), conversionBuffer.getNumChannels(), conversionBuffer.getNumSamples(),
                    placement.skipSamples, placement.numSamples, placement.startSample);
    }
}

void FFmpegMediaDecodeThread::writeAudio (const float* const* samples, int numChannels, int numAvailable, int start, int num,
                                          juce::int64 startSample)
{
    num = juce::jmin (num, numAvailable - start);

    if (num <= 0)
        return;

    if (audioWriteEnd != startSample)
    {
        // A seek's run must carry its number: wait for a slot rather than mislabel the samples.
        const auto generation = seekRequests.getTakenNumber();
        if (! waitForRoom ([this, startSample, generation] { return audioFifo.startRun (startSample, generation); }))
            return;
    }

    int written = 0;

    while (written < num)
    {
        written += audioFifo.write (samples, numChannels, start + written, num - written);

        // Wait for the reader rather than drop samples; a seek or close cuts the wait short.
        if (written < num && ! waitForRoom ([this] { return audioFifo.getFreeSpace() > 0; }))
            break;
    }

    audioWriteEnd = startSample + written;
    noteAudioWritten (written);
}

void FFmpegMediaDecodeThread::decodeVideoPacket (AVPacket* packet)
{
    if (videoCodecContext == nullptr)
        return;

    if (audioFrameRun > 0)
    {
        ++audioToVideoSwitches;
        audioFrameRun = 0;
    }

    if (avcodec_send_packet (videoCodecContext, packet) < 0)
        return;

    const auto capacity = frameRing.getCapacity();

    for (;;)
    {
        // Never receive into a slot a consumer may still read: the frame presented last, or the one held.
        if (! waitForRoom ([this, capacity]
                           {
                               const auto inUse = frameRing.getNumInUse();
                               return inUse >= 1 && inUse + 1 < capacity;
                           }))
            return; // the seek or close that interrupted flushes the decoder

        const auto index = frameRing.writeIndex.load();
        auto& slot = frameRing.slot (index);

        if (avcodec_receive_frame (videoCodecContext, slot.frame) < 0)
            break;

        const auto timestamp = slot.frame->best_effort_timestamp;
        const double t = timestamp != AV_NOPTS_VALUE ? (double) timestamp * videoTimeBase : -1.0;
        slot.pts = t;

        if (t < seekTarget.load())
        {
            if (t >= 0)
                ++videoFramesDropped;

            continue;
        }

        ++videoFrameRun;
        frameRing.writeIndex = (index + 1) % capacity;

        if (videoFramesDropped > 0)
        {
            videoFramesDropped = 0;
            audioToVideoSwitches = videoToAudioSwitches = 0;
        }
    }
}

void FFmpegMediaDecodeThread::holdFrame (const AVFrame* frame) noexcept
{
    frameRing.heldSlot = frameRing.findSlot (frame);
}

void FFmpegMediaDecodeThread::holdFrameForPaint (const AVFrame* frame) noexcept
{
    frameRing.paintSlot = frameRing.findSlot (frame);
}

//==============================================================================
void FFmpegMediaDecodeThread::seekAndSelectFrame (double seconds, bool flush)
{
    seekTarget.exchange (seconds);

    const int seekStream = audioStreamIndex >= 0 ? audioStreamIndex : videoStreamIndex;

    if (seekStream < 0 || formatContext == nullptr)
        return;

    if (flush)
    {
        if (! isThreadRunning())
        {
            firstDataEvent.reset();
            startThread();
            firstDataEvent.wait (firstDataWaitMs);
        }

        if (! requestPause (pauseWaitMs))
            return;

        resetProgressCounters();
        endOfStream = false;
        repositionDemuxer (formatContext, seekStream, audioStreamIndex, audioCodecContext, videoCodecContext, seconds);

        audioFifo.reset (audioTimeline->secondsToSample (seconds));
        samplesSinceSeek = 0;
        audioTimeline->restart();
        audioWriteEnd = -1;
        frameRing.reset();
        bufferedEvent.reset();

        releasePause();
        bufferedEvent.wait (bufferedWaitMs);
    }

    listeners.call ([seconds] (FFmpegVideoListener& l) { l.positionChanged (seconds); });

    // Decoding follows the clock; the picture follows what is heard.
    const double pictureTime = flush ? seconds : juce::jmax (0.0, seconds - pictureDelaySeconds.load());
    pictureTimeSeconds.store (pictureTime);

    if (frameRing.getNumBuffered() == 0)
        return;

    const auto capacity = frameRing.getCapacity();
    auto index = frameRing.readIndex.load();

    if (! flush && ! (pictureTime > frameRing.slot (index).pts))
        return;

    // A tick can pass several frames (a CDG picture changes up to 300 times a second, more often
    // than audio blocks tick): show the newest one due, the ones before it are never shown. A frame
    // without a time is never passed over.
    auto isDue = [&] (juce::uint32 i) { const double pts = frameRing.slot (i).pts; return pts >= 0.0 && pictureTime > pts; };

    if (! flush)
        for (auto left = frameRing.getNumBuffered(); left > 1 && isDue ((index + 1) % capacity); --left)
            index = (index + 1) % capacity;

    auto* frame = frameRing.slot (index).frame;
    listeners.call ([frame] (FFmpegVideoListener& l) { l.newFrame (frame); });
    frameRing.readIndex = (index + 1) % capacity;
}
