/*
 * Plays a video file through an FFmpegMediaReader that is attached to a JUCE AudioTransportSource,
 * and shows its pictures. The main audio callback pulls the sound with renderAudioBlock, and the
 * reader reports opened media, size changes and new frames through a listener proxy tagged with a
 * generation number. New frames become currentFrame and set frameDirty, a timer repaints when that
 * flag is set, and paint converts the held frame into an ARGB image. A new reader is opened beside
 * the current one by prepareVideo and swapped in by commitPreparedVideo, and the reader it
 * replaces is handed to a two-thread pool that waits, then destroys it. Shared state is guarded by
 * `lock`, which the audio thread and the proxy only try-lock, so neither of them ever waits on it.
 */
#include "media/FFmpegVideoComponent.h"

extern "C"
{
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace
{
// FIFO capacity and ring size given to every reader made here.
constexpr int fifoCapacity = 192000;
constexpr int ringSize = 102;
// How long a retired reader is kept before it is destroyed, polled in 10 ms steps.
constexpr int retireDelayMs = 250;
// How long the destructor waits for queued retirement jobs.
constexpr int retirementStopMs = 6000;
constexpr int stopPullBlock = 64;
// When no renderAudioBlock call has come for longer than this, the stop puller treats the device
// as silent and pulls the block itself.
constexpr int devicePullGapMs = 20;
constexpr int stopPullJoinMs = 2000;
constexpr int outsideClockRepaintHz = 10;
} // namespace

//==============================================================================
FFmpegReaderListenerProxy::FFmpegReaderListenerProxy (FFmpegVideoComponent& ownerToUse, juce::int64 generationToUse)
    : owner (&ownerToUse), generation (generationToUse)
{
}

// Gives the component only while the weak reference is alive and the component's current
// generation equals this proxy's. Generations start at 1, and detachCurrentReader sets the current
// one to 0, so a proxy that has been detached never resolves.
FFmpegVideoComponent* FFmpegReaderListenerProxy::resolve() const
{
    auto* component = dynamic_cast<FFmpegVideoComponent*> (owner.get());

    if (component == nullptr || generation == 0 || component->currentGeneration.load() != generation)
        return nullptr;

    return component;
}

// Try-locks so that a reader event arriving while the component holds the lock is dropped rather
// than waited on. The generation is checked again under the lock, because detachCurrentReader may
// have zeroed it between resolve and the lock.
void FFmpegReaderListenerProxy::mediaOpened (const juce::File&)
{
    if (auto* component = resolve())
    {
        const juce::ScopedTryLock sl (component->lock);

        if (sl.isLocked() && component->currentGeneration.load() == generation)
            component->attachReaderToTransport();
    }
}

// Posted to the message thread. The weak reference and the generation are captured by value, so
// the call does nothing if the component is gone or its reader has been swapped by the time it
// runs.
void FFmpegReaderListenerProxy::videoSizeChanged (int width, int height, int pixelFormat)
{
    juce::MessageManager::callAsync ([weak = owner, g = generation, width, height, pixelFormat]
    {
        if (auto* component = dynamic_cast<FFmpegVideoComponent*> (weak.get()))
            if (g != 0 && component->currentGeneration.load() == g)
                component->videoSizeChanged (width, height, pixelFormat);
    });
}

// A frame that arrives while the lock is taken is skipped; the next one takes its place.
void FFmpegReaderListenerProxy::newFrame (AVFrame* frame)
{
    if (frame == nullptr)
        return;

    if (auto* component = resolve())
    {
        const juce::ScopedTryLock sl (component->lock);

        if (sl.isLocked() && component->currentGeneration.load() == generation)
            component->newFrame (frame);
    }
}

void FFmpegReaderListenerProxy::mediaFinished()
{
    // Forwarded without the lock, since the component's slot is empty.
    if (auto* component = resolve())
        component->mediaFinished();
}

//==============================================================================
class FFmpegVideoComponent::RetirementJob : public PoolJob
{
public:
    RetirementJob (std::unique_ptr<FFmpegMediaReader> r, std::unique_ptr<FFmpegReaderListenerProxy> p)
        : PoolJob ("Dazod FFmpeg reader retirement"), reader (std::move (r)), proxy (std::move (p))
    {
    }

    // A job removed before it ran frees its reader here, within the same bound.
    ~RetirementJob() override { retire(); }

    // Exits its wait early when the pool asks it to stop, for example when the destructor removes
    // all jobs.
    JobStatus runJob() override
    {
        // Let an audio block or clock tick that was already inside the old reader leave it. Cut
        // short when the component goes: nothing can be inside the reader any more then.
        for (int waited = 0; waited < retireDelayMs && ! shouldExit(); waited += 10)
            juce::Thread::sleep (10);

        retire();
        return jobHasFinished;
    }

private:
    // The proxy is unregistered before the reader is destroyed and freed after it, so the reader
    // never calls into a freed proxy. When the destructor runs after runJob, both pointers are
    // already moved out or reset.
    void retire()
    {
        if (reader != nullptr && proxy != nullptr)
            reader->removeListener (proxy.get());

        // A decoder stuck in a read that never returns is let go, its reader kept.
        destroyReaderWithinBound (std::move (reader));
        proxy.reset();
    }

    std::unique_ptr<FFmpegMediaReader> reader;
    std::unique_ptr<FFmpegReaderListenerProxy> proxy;
};

//==============================================================================
// Pulls the transport's fade-out block while a stop waits for it and no device pulls; ends when
// the stop has returned.
class FFmpegVideoComponent::StopPullJob : public PoolJob
{
public:
    explicit StopPullJob (FFmpegVideoComponent& ownerToUse)
        : PoolJob ("Dazod video stop"), owner (ownerToUse)
    {
    }

    // The scratch buffer is allocated here on the pool thread and not on the audio thread. The
    // loop ends once stopTransport sets stopReturned, or when the pool asks the job to exit.
    JobStatus runJob() override
    {
        juce::AudioBuffer<float> scratch (2, stopPullBlock);

        while (! shouldExit() && ! owner.stopReturned.load())
        {
            // Only once the stop has begun, so the position moves by the fade-out block alone.
            if (! owner.transport.isPlaying()
                && juce::Time::getMillisecondCounter() - owner.lastPullMs.load() > (juce::uint32) devicePullGapMs)
                owner.transport.getNextAudioBlock ({ &scratch, 0, stopPullBlock });
            else
                juce::Thread::sleep (1);
        }

        return jobHasFinished;
    }

private:
    // A reference, so stopTransport must remove this job before the component can go.
    FFmpegVideoComponent& owner;
};

//==============================================================================
FFmpegVideoComponent::FFmpegVideoComponent()
{
    // Starts with a reader that holds no media, so a proxy can be attached; isMediaOpen stays
    // false until a video is committed.
    currentReader = std::make_unique<FFmpegMediaReader> (fifoCapacity, ringSize);
    setOpaque (true);
    // Uses the default 512-sample block and 44100 Hz until the main device calls prepareToPlay.
    transport.prepareToPlay (deviceBlockSize, deviceSampleRate);
    renderBuffer.setSize (2, deviceBlockSize);
    setRepaintRate (30);
    attachListenerProxy();
}

FFmpegVideoComponent::~FFmpegVideoComponent()
{
    stopTimer();

    // The readers are collected under the lock and destroyed after it is released, so the bounded
    // waits for their decode threads do not hold the lock.
    std::unique_ptr<FFmpegMediaReader> reader, pending;
    std::unique_ptr<FFmpegReaderListenerProxy> proxy;

    {
        const juce::ScopedLock sl (lock);
        detachCurrentReader (reader, proxy);
        pending = std::move (pendingReader);
    }

    // Each decoder stops within its bound; one stuck in a read that never returns is let go and
    // its reader kept.
    destroyReaderWithinBound (std::move (pending));

    if (reader != nullptr && proxy != nullptr)
        reader->removeListener (proxy.get());

    destroyReaderWithinBound (std::move (reader));
    proxy.reset();
    // Waits up to 6000 ms. A job removed before it ran still frees its reader in its own
    // destructor.
    retirementPool.removeAllJobs (true, retirementStopMs);
    // Freed last, once no reader can deliver frames any more.
    sws_freeContext (scaler);
    scaler = nullptr;
}

//==============================================================================
void FFmpegVideoComponent::stopTransport()
{
    // Returns early when the transport is not playing, so no job is queued.
    if (! transport.isPlaying())
        return;

    // The transport's stop waits (up to a second) for the next pull to fade out. The main device
    // pulls within a block; when nothing pulls (no device, or the main callback stays silent while
    // songs are swapped) the pool's thread pulls that block, so the message thread never sits out
    // that second, and no thread is started for a stop.
    stopReturned = false;
    auto* puller = new StopPullJob (*this);
    // The pool owns the job and deletes it when it finishes.
    retirementPool.addJob (puller, true);

    transport.stop();

    stopReturned = true;
    // Ends the puller's loop and waits up to 2000 ms for it to leave.
    retirementPool.removeJob (puller, true, stopPullJoinMs);
}

// Clamps the rate to 1..240 Hz. The timer is restarted only when the rate changes or the timer is
// stopped, because startTimerHz also resets the countdown.
void FFmpegVideoComponent::setRepaintRate (int hz)
{
    hz = juce::jlimit (1, 240, hz);

    if (hz != currentTimerHz || ! isTimerRunning())
    {
        currentTimerHz = hz;
        startTimerHz (hz);
    }
}

void FFmpegVideoComponent::attachListenerProxy()
{
    if (currentReader == nullptr)
        return;

    // Generations only grow, starting at 1, so each reader's proxy carries a number that no
    // earlier reader had.
    const auto g = nextGeneration++;
    currentGeneration = g;
    listenerProxy = std::make_unique<FFmpegReaderListenerProxy> (*this, g);
    // Removing first keeps the same proxy from being registered twice.
    currentReader->removeListener (listenerProxy.get());
    currentReader->addListener (listenerProxy.get());
}

double FFmpegVideoComponent::readerClockRate() const
{
    // In outside-clock mode, or for media without sound, positions are counted at
    // rateWithoutAudio. For example, seeking to 2 s on a silent video gives position 88200.
    if (outsideClock || currentReader == nullptr || currentReader->getSampleRate() <= 0)
        return rateWithoutAudio;

    return currentReader->getSampleRate();
}

void FFmpegVideoComponent::applyPictureDelay()
{
    // The reader's clock runs in media time: a delay of d seconds of playback is d x speed of media.
    if (currentReader != nullptr)
        currentReader->setPictureDelaySeconds (outsideClock ? 0.0 : pictureDelaySeconds * playbackSpeed);
}

// No lock: the reader is swapped on this thread only, and the audio thread's try-lock must not
// find the lock taken for this (the block would be silent).
void FFmpegVideoComponent::setPictureDelaySeconds (double playedSeconds)
{
    // Negative delays are clamped to zero.
    pictureDelaySeconds = juce::jmax (0.0, playedSeconds);
    applyPictureDelay();
}

double FFmpegVideoComponent::getPictureTimeSeconds() const
{
    return currentReader != nullptr ? currentReader->getPictureTimeSeconds() : 0.0;
}

void FFmpegVideoComponent::attachReaderToTransport()
{
    const juce::ScopedLock sl (lock);

    if (currentReader == nullptr)
        return;

    // Left paused so that play() will start the transport.
    paused = true;

    double rate = currentReader->getSampleRate();
    int channels = currentReader->getNumChannels();

    // In outside-clock mode renderAudioBlock plays nothing, so the rate only counts positions and
    // the channel count is fixed at two.
    if (outsideClock)
    {
        rate = rateWithoutAudio;
        channels = 2;
    }
    else
    {
        if (rate <= 0)
            rate = rateWithoutAudio;

        // Mono sound goes to both sides: the reader spreads it when given two channels.
        channels = juce::jmax (2, channels);
    }

    // May allocate, but only here on the message thread and never in renderAudioBlock.
    if (renderBuffer.getNumChannels() != channels || renderBuffer.getNumSamples() < deviceBlockSize)
        renderBuffer.setSize (channels, deviceBlockSize);

    applyPictureDelay();

    // Seeking the reader re-fills its ring; the frame on show must not be a ring slot then.
    dropCurrentFrame();
    // The source rate is multiplied by the speed, so the transport resamples to change the speed.
    // For example, 48 kHz media at speed 1.25 is declared as 60000 Hz, so the transport takes 1.25
    // source samples per output sample. No read-ahead buffer and no thread are used.
    transport.setSource (currentReader.get(), 0, nullptr, rate * playbackSpeed, channels);

    if (currentReader->isMediaOpen())
    {
        // Drops any frame delivered since the first drop, before the seek to zero re-fills the
        // ring.
        dropCurrentFrame();
        currentReader->setNextReadPosition (0);
    }

    // Builds the image and the scaler for the reader's current picture size and format.
    videoSizeChanged (currentReader->getVideoWidth(), currentReader->getVideoHeight(), currentReader->getVideoPixelFormat());
}

void FFmpegVideoComponent::detachCurrentReader (std::unique_ptr<FFmpegMediaReader>& oldReader,
                                                std::unique_ptr<FFmpegReaderListenerProxy>& oldProxy)
{
    const juce::ScopedLock sl (lock);
    // Zeroed under the lock, so every proxy's check made under the lock sees it.
    currentGeneration = 0; // from here on every event of the old reader is dropped
    stopTransport();
    transport.setSource (nullptr);
    dropCurrentFrame();
    // The old picture is cleared and no pending repaint is left for it.
    frameImage = {};
    frameDirty = false;

    if (currentReader != nullptr && listenerProxy != nullptr)
        currentReader->removeListener (listenerProxy.get());

    // The caller takes ownership of the old reader and proxy, and destroys or retires them after
    // the lock is released.
    oldReader = std::move (currentReader);
    oldProxy = std::move (listenerProxy);
}

// Releases the hold newFrame placed, so the decoder may reuse that ring slot.
void FFmpegVideoComponent::dropCurrentFrame()
{
    const juce::ScopedLock sl (lock);
    currentFrame = nullptr;

    if (currentReader != nullptr)
        currentReader->releaseHeldFrame();
}

void FFmpegVideoComponent::retireReader (std::unique_ptr<FFmpegMediaReader> oldReader, std::unique_ptr<FFmpegReaderListenerProxy> oldProxy)
{
    // With no reader there is nothing that could still call the proxy, so it is freed at once.
    if (oldReader == nullptr)
    {
        oldProxy.reset();
        return;
    }

    retirementPool.addJob (new RetirementJob (std::move (oldReader), std::move (oldProxy)), true);
}

//==============================================================================
juce::String FFmpegVideoComponent::prepareVideo (const juce::File& file, bool outsideClockMode)
{
    if (! file.existsAsFile())
        return "FFMpegVideoComponent: media file does not exist";

    // Opened outside the lock, so the audio thread keeps rendering the current reader meanwhile.
    auto reader = std::make_unique<FFmpegMediaReader> (fifoCapacity, ringSize);

    if (! reader->openMedia (file))
        return "FFMpegVideoComponent: media could not be prepared";

    std::unique_ptr<FFmpegMediaReader> previous;

    {
        const juce::ScopedLock sl (lock);
        // A reader prepared earlier and never committed is replaced, and it is destroyed when
        // `previous` leaves scope, after the lock is released.
        previous = std::move (pendingReader);
        pendingReader = std::move (reader);
        pendingFile = file.getFullPathName();
        pendingOutsideClock = outsideClockMode;
    }

    return {};
}

bool FFmpegVideoComponent::commitPreparedVideo()
{
    std::unique_ptr<FFmpegMediaReader> oldReader;
    std::unique_ptr<FFmpegReaderListenerProxy> oldProxy;

    {
        const juce::ScopedLock sl (lock);

        if (pendingReader == nullptr)
            return false;

        // Detaching zeroes the generation, and attachListenerProxy then issues a new one, so late
        // events from the old reader are dropped.
        detachCurrentReader (oldReader, oldProxy);
        currentReader = std::move (pendingReader);
        outsideClock = pendingOutsideClock;
        pendingFile.clear();
        pendingOutsideClock = false;

        attachListenerProxy();
        attachReaderToTransport();

        if (outsideClock)
        {
            // Repaints at 10 Hz; the picture moves with followExternalClock calls rather than with
            // played blocks.
            setRepaintRate (outsideClockRepaintHz);
            dropCurrentFrame();
            currentReader->setNextReadPosition (0);
        }
        else
        {
            const double fps = currentReader->getFrameRate();
            // Repaints at the frame rate truncated to whole hertz, so 29.97 fps gives 29 Hz. With
            // no known frame rate it uses repaintRateHz.
            setRepaintRate (fps > 0 ? (int) fps : repaintRateHz);
        }
    }

    // Retired outside the lock, so the swap never waits for the old decode thread.
    retireReader (std::move (oldReader), std::move (oldProxy));
    repaint();
    return true;
}

juce::String FFmpegVideoComponent::load (const juce::File& file)
{
    if (auto error = prepareVideo (file, false); error.isNotEmpty())
        return error;

    if (! commitPreparedVideo())
        return "FFMpegVideoComponent: prepared video could not be committed";

    return {};
}

void FFmpegVideoComponent::discardPreparedVideo()
{
    std::unique_ptr<FFmpegMediaReader> discarded;

    {
        const juce::ScopedLock sl (lock);
        // The discarded reader is destroyed when the function returns, after the lock is released.
        discarded = std::move (pendingReader);
        pendingFile.clear();
        pendingOutsideClock = false;
    }
}

void FFmpegVideoComponent::unload()
{
    std::unique_ptr<FFmpegMediaReader> oldReader;
    std::unique_ptr<FFmpegReaderListenerProxy> oldProxy;

    {
        const juce::ScopedLock sl (lock);
        detachCurrentReader (oldReader, oldProxy);
        followOutsideClock = false;
        outsideClockTime = 0.0;
        paused = true;
        outsideClock = false;
        // Replaced by an empty reader, so currentReader is never left null after an unload.
        currentReader = std::make_unique<FFmpegMediaReader> (fifoCapacity, ringSize);
        attachListenerProxy();
    }

    retireReader (std::move (oldReader), std::move (oldProxy));
    repaint();
}

//==============================================================================
void FFmpegVideoComponent::play()
{
    // Starts only from the paused state that attach, stop and unload set.
    if (paused && ! isPlaying())
    {
        transport.start();
        paused = false;
    }
}

void FFmpegVideoComponent::stop()
{
    if (isMediaOpen() && transport.isPlaying() && ! paused)
    {
        stopTransport();
        paused = true;
    }
}

bool FFmpegVideoComponent::isPlaying() const
{
    return isMediaOpen() && transport.isPlaying();
}

bool FFmpegVideoComponent::isMediaOpen() const noexcept
{
    return currentReader != nullptr && currentReader->isMediaOpen();
}

double FFmpegVideoComponent::getCurrentPositionSeconds() const
{
    return transport.getCurrentPosition();
}

double FFmpegVideoComponent::getDurationSeconds() const
{
    // Gives -1 with no reader, and 0 when the reader has no media open.
    if (currentReader == nullptr)
        return -1.0;

    return currentReader->isMediaOpen() ? currentReader->getDurationSeconds() : 0.0;
}

void FFmpegVideoComponent::seek (double seconds)
{
    if (! isMediaOpen())
        return;

    // The transport is stopped before the reader seeks, because setNextReadPosition blocks while
    // the decoder refills. Play resumes afterwards only if it was running.
    const bool wasPlaying = ! paused;

    if (wasPlaying)
        stopTransport();

    {
        const juce::ScopedLock sl (lock);
        dropCurrentFrame();
        // Negative times are clamped to zero. For example, 1.5 s on 48 kHz media gives position
        // 72000.
        currentReader->setNextReadPosition ((juce::int64) (juce::jmax (0.0, seconds) * readerClockRate()));
    }

    if (wasPlaying)
        transport.start();
}

void FFmpegVideoComponent::setPlaybackSpeed (double speed)
{
    if (speed == playbackSpeed)
        return;

    // Stored even without media, so the next attach uses it.
    playbackSpeed = speed;

    if (! isMediaOpen())
        return;

    const bool wasPlaying = ! paused && transport.isPlaying();

    if (wasPlaying)
        stopTransport();

    {
        const juce::ScopedLock sl (lock);
        // The position is read before setSource and set again after it, so playback carries on
        // from the same place at the new rate.
        const auto position = currentReader->getNextReadPosition();
        const double rate = readerClockRate();
        const int channels = outsideClock ? 2 : juce::jmax (2, currentReader->getNumChannels());
        applyPictureDelay();
        dropCurrentFrame();
        transport.setSource (currentReader.get(), 0, nullptr, rate * speed, channels);
        dropCurrentFrame();
        currentReader->setNextReadPosition (position);
    }

    if (wasPlaying)
        transport.start();
}

void FFmpegVideoComponent::followExternalClock (double seconds)
{
    // Acts only when outside-clock following is on, the reader was committed in outside-clock mode
    // and media is open. The seconds are passed on as media time.
    if (followOutsideClock && outsideClock && isMediaOpen())
        currentReader->seekAndSelectFrame (seconds, false);
}

void FFmpegVideoComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    const juce::ScopedLock sl (lock);
    // The block size is at least 1, and a rate that is not positive falls back to 44100 Hz.
    deviceBlockSize = juce::jmax (1, samplesPerBlockExpected);
    deviceSampleRate = sampleRate > 0 ? sampleRate : 44100.0;

    // The buffer only grows, keeping its channel count, so renderAudioBlock never needs to
    // allocate.
    if (renderBuffer.getNumSamples() < deviceBlockSize)
        renderBuffer.setSize (juce::jmax (1, renderBuffer.getNumChannels()), deviceBlockSize);

    transport.prepareToPlay (deviceBlockSize, deviceSampleRate);
}

juce::String FFmpegVideoComponent::getPictureError() const
{
    // Under the lock, because rebuildPicture writes this string.
    const juce::ScopedLock sl (lock);
    return pictureError;
}

//==============================================================================
void FFmpegVideoComponent::renderAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Cleared first, so every early return leaves silence.
    info.clearActiveBufferRegion();
    // Stamped before the try-lock, so StopPullJob sees that a device is pulling even when this
    // block comes out silent.
    lastPullMs = juce::Time::getMillisecondCounter();

    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked() || outsideClock || renderBuffer.getNumChannels() < 1 || renderBuffer.getNumSamples() < 1)
        return;

    // Blocks longer than the prepared size go in pieces: nothing is allocated here.
    for (int done = 0; done < info.numSamples;)
    {
        const int n = juce::jmin (renderBuffer.getNumSamples(), info.numSamples - done);
        renderBuffer.clear (0, n);
        transport.getNextAudioBlock ({ &renderBuffer, 0, n });

        // Only the channels both buffers have are copied; extra device channels stay silent.
        for (int ch = 0; ch < juce::jmin (renderBuffer.getNumChannels(), info.buffer->getNumChannels()); ++ch)
            info.buffer->copyFrom (ch, info.startSample + done, renderBuffer, ch, 0, n);

        done += n;
    }
}

//==============================================================================
void FFmpegVideoComponent::mediaOpened (const juce::File&)
{
    attachReaderToTransport();
}

void FFmpegVideoComponent::videoSizeChanged (int, int, int)
{
    // The size arguments are ignored; rebuildPicture reads the size and format again from the
    // reader.
    resized();
}

void FFmpegVideoComponent::newFrame (AVFrame* frame)
{
    // Called with `lock` held by the proxy.
    currentFrame = frame;

    // Keep the decoder off this frame until the next one replaces it here, so that paint reads
    // a frame that stays whole.
    if (currentReader != nullptr)
        currentReader->holdFrame (frame);

    // The timer repaints on its next tick; several frames between ticks cause only one repaint.
    frameDirty = true;
}

void FFmpegVideoComponent::resized()
{
    // The image keeps the video's size whatever the component's size is; paint scales it.
    rebuildPicture();
}

void FFmpegVideoComponent::rebuildPicture()
{
    const juce::ScopedLock sl (lock);

    if (currentReader == nullptr || ! currentReader->hasVideo())
        return;

    const int width = currentReader->getVideoWidth(), height = currentReader->getVideoHeight();
    const int format = currentReader->getVideoPixelFormat();

    if (width <= 0 || height <= 0)
        return;

    // Recreated, cleared, at the video's size, together with the scaler, so the two always match.
    frameImage = juce::Image (juce::Image::ARGB, width, height, true);
    sws_freeContext (scaler);
    scaler = nullptr;
    pictureError.clear();

    // Palettised frames need no scaler, so scaler stays null here while pictureError stays empty.
    if (format == AV_PIX_FMT_PAL8)
        return; // drawn through its palette

    pictureError = createPictureScaler (width, height, format, scaler);

    if (scaler == nullptr)
        return;

    // These are filled in, but convertFrameToImage writes with the image's own line stride
    // instead.
    destinationLineSizes[0] = width * 4;
    destinationLineSizes[1] = destinationLineSizes[2] = destinationLineSizes[3] = 0;
}

juce::String createPictureScaler (int width, int height, int pixelFormat, SwsContext*& scaler)
{
    scaler = nullptr;

    // An unknown pixel format is turned down before sws_getContext is tried.
    if (av_pix_fmt_desc_get ((AVPixelFormat) pixelFormat) == nullptr)
        return "The video's picture format is not known.";

    // BGRA (opaque) is the byte order of a JUCE ARGB image on this platform.
    scaler = sws_getContext (width, height, (AVPixelFormat) pixelFormat, width, height, AV_PIX_FMT_BGRA,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);

    if (scaler == nullptr)
        return "The video's picture format cannot be converted.";

    return {};
}

// Palettised frames are mapped to the image by nearest neighbour. For example, a 600-row frame
// drawn into a 300-row image takes row 20 for image row 10.
void convertFrameToImage (SwsContext* scaler, const int* destinationLineSizes, juce::Image& image, const AVFrame* frame)
{
    if (frame == nullptr || ! image.isValid() || frame->width <= 0 || frame->height <= 0)
        return;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (frame->format == AV_PIX_FMT_PAL8)
    {
        if (frame->data[0] == nullptr || frame->data[1] == nullptr)
            return;

        // Each palette entry is read as a 32-bit word with alpha in the top byte, then red, green
        // and blue.
        const auto* palette = reinterpret_cast<const uint32_t*> (frame->data[1]);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            const uint8_t* row = frame->data[0] + (size_t) ((juce::int64) y * frame->height / image.getHeight()) * (size_t) frame->linesize[0];

            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto argb = palette[row[(juce::int64) x * frame->width / image.getWidth()]];
                auto alpha = (uint8_t) (argb >> 24);

                // An entry with zero alpha is drawn opaque, so it is not left see-through.
                if (alpha == 0)
                    alpha = 255;

                pixels.setPixelColour (x, y, juce::Colour ((uint8_t) (argb >> 16), (uint8_t) (argb >> 8), (uint8_t) argb, alpha));
            }
        }

        return;
    }

    // The scaler was made for the video's size; a frame of another shape is not drawn.
    if (scaler == nullptr || frame->width != image.getWidth() || frame->height != image.getHeight())
        return;

    // Writes straight into the image's pixels, using its line stride, which need not be width x 4.
    uint8_t* destination[4] = { pixels.getLinePointer (0), nullptr, nullptr, nullptr };
    int lineSizes[4] = { pixels.lineStride, 0, 0, 0 };
    juce::ignoreUnused (destinationLineSizes);
    sws_scale (scaler, frame->data, frame->linesize, 0, frame->height, destination, lineSizes);
}

void FFmpegVideoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);

    const auto bounds = getLocalBounds();

    // Readers are swapped and sought only on this thread, so the reader stays put while painting.
    // The frame is taken under the lock and held in its ring, so the conversion can run without the
    // lock (the audio thread keeps rendering) and without the decoder writing into it.
    AVFrame* frame = nullptr;

    {
        const juce::ScopedLock sl (lock);

        if (currentReader == nullptr)
        {
            g.drawFittedText ("FFMpegVideoComponent: Video Reader not initialized.", bounds, juce::Justification::centred, 1);
            return;
        }

        // With no media open, only the black background is drawn.
        if (! currentReader->isMediaOpen())
            return;

        if (currentFrame == nullptr)
        {
            g.drawFittedText ("FFMpegVideoComponent: No frame loaded to display.", bounds, juce::Justification::centred, 1);
            return;
        }

        if (pictureError.isNotEmpty())
        {
            g.drawFittedText (pictureError, bounds, juce::Justification::centred, 2);
            return;
        }

        frame = currentFrame;
        // The hold keeps the decoder off this frame while it is converted outside the lock.
        currentReader->holdFrameForPaint (frame);
    }

    convertFrameToImage (scaler, destinationLineSizes, frameImage, frame);
    // Released right after the conversion, so the ring slot is free again.
    currentReader->releasePaintHold();

    if (! frameImage.isValid())
    {
        g.drawFittedText ("FFMpegVideoComponent: Current image is not valid.", bounds, juce::Justification::centred, 1);
        return;
    }

    // Centred and scaled to fit the bounds, with its proportions kept.
    g.drawImage (frameImage, bounds.toFloat(), juce::RectanglePlacement::centred);
}

void FFmpegVideoComponent::timerCallback()
{
    // The exchange clears the flag and tests it in one step, so a frame that arrives during a
    // repaint is not lost.
    if (frameDirty.exchange (false))
        repaint();
}
