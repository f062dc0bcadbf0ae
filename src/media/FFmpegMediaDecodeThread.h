#pragma once

#include "common/JuceHeaders.h"
#include "media/MediaAudioFifo.h"
#include "media/SeekHandOver.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace ffmpeg
{
class PlanarFloatConverter;
class AudioFrameTimeline;
}

/** Events of a media reader. Every operation defaults to doing nothing. */
class FFmpegVideoListener
{
public:
    virtual ~FFmpegVideoListener() = default;

    /** After a successful load of media that has a video stream; on the loading thread. */
    virtual void mediaOpened (const juce::File&) {}
    /** Right after mediaOpened: the video's size and FFmpeg pixel format (0, 0, -1 without video). */
    virtual void videoSizeChanged (int width, int height, int pixelFormat) {}
    /** A frame that is due, borrowed from the reader's frame ring; on the clock's thread. */
    virtual void newFrame (AVFrame* frame) {}
    /** Media time of every clock tick and seek; on the clock's thread. */
    virtual void positionChanged (double seconds) {}
    /** The stream has ended and playback reached the end; once per play-through, on the audio thread. */
    virtual void mediaFinished() {}
};

struct VideoFrameSlot
{
    double pts = 0.0;
    AVFrame* frame = nullptr;
};

/** Decoded video frames, received straight into preallocated slots. The decode thread is the only
    writer of writeIndex, the clock the only mover of readIndex. */
class VideoFrameRing
{
public:
    explicit VideoFrameRing (juce::uint32 ringSize);
    ~VideoFrameRing();

    juce::uint32 getCapacity() const noexcept { return capacity; }
    juce::uint32 getNumBuffered() const noexcept;
    VideoFrameSlot& slot (juce::uint32 index) noexcept { return slots[index % capacity]; }

    /** Only while the decode thread is parked, stopped or not started. */
    void reset() noexcept;

    /** Slots from the oldest one a consumer may still read (the held slot, else the one presented
        last) up to writeIndex: the decoder may receive into writeIndex only while this leaves room. */
    juce::uint32 getNumInUse() const noexcept;

    /** Finds the slot of a frame handed out by this ring; -1 when it is not one of them. */
    int findSlot (const AVFrame* frame) const noexcept;

    std::atomic<juce::uint32> readIndex { 0 }, writeIndex { 0 };

    // Presented frames a consumer still reads, -1 for none: the frame on show, and one being drawn.
    std::atomic<int> heldSlot { -1 }, paintSlot { -1 };

private:
    juce::uint32 capacity;
    std::vector<VideoFrameSlot> slots;

    JUCE_DECLARE_NON_COPYABLE (VideoFrameRing)
};

/** The background worker behind a media reader: demuxes one file, decodes its audio into the
    reader's audio FIFO as planar float and its video into a frame ring. A flushing seek parks the
    thread, moves the demuxer and waits for the buffers to refill; the same call without flushing
    is the presentation clock that hands due frames to the listeners. */
class FFmpegMediaDecodeThread : public juce::Thread
{
public:
    FFmpegMediaDecodeThread (MediaAudioFifo& audioFifoToFill, juce::uint32 ringSize);
    ~FFmpegMediaDecodeThread() override;

    /** Opens a file and its decoders; the thread is not started. On failure the object is closed
        and getLastError() says why. Message or worker thread. */
    bool openMedia (const juce::File& file);

    /** Stops the thread (bounded) and frees everything; the object can be opened again. */
    void closeMedia();

    /** Asks the thread to stop and waits for it up to its bound: true once it has stopped. False
        for a thread stuck in a read that never returns (logged): the owner must then keep this
        object until the process ends rather than destroy it (see destroyReaderWithinBound). */
    bool stopDecodingWithinBound();

    /** flush true: the seek (starts the thread when needed, returns once refilled or the waits ran
        out). flush false: the clock tick that presents the frame due at `seconds`; never blocks. */
    void seekAndSelectFrame (double seconds, bool flush);

    /** How far the picture stays behind the clock ticks, in media seconds: the sound of a tick is
        heard that much later (the key and tempo stage delays it). Flushing seeks show the frame
        at their target at once. Any thread. */
    void setPictureDelaySeconds (double seconds) noexcept { pictureDelaySeconds.store (juce::jmax (0.0, seconds)); }
    /** The media time the picture was last asked to show (clock tick, follow or seek). */
    double getPictureTimeSeconds() const noexcept { return pictureTimeSeconds.load(); }

    double getDurationSeconds() const;
    double getFrameRate() const;
    double getSampleRate() const;
    int getNumChannels() const;
    int getVideoWidth() const;
    int getVideoHeight() const;
    int getVideoPixelFormat() const;
    bool hasAudio() const noexcept { return audioCodecContext != nullptr; }
    bool hasVideo() const noexcept { return videoCodecContext != nullptr; }
    bool isMediaOpen() const noexcept { return mediaOpen; }
    bool hasReachedEndOfStream() const noexcept { return endOfStream.load(); }
    juce::String getMediaPath() const { return mediaPath; }

    /** Why the last openMedia failed, or why audio stopped converting; empty when all is well. */
    juce::String getLastError() const;

    /** Keeps the decoder from receiving into the slot of a frame handed out by newFrame, so that a
        consumer can read it later (a repaint): until the next hold, a release or a flushing seek.
        Never blocks; any thread. */
    void holdFrame (const AVFrame* frame) noexcept;
    void releaseHeldFrame() noexcept { frameRing.heldSlot = -1; }

    /** A second hold for a frame being drawn outside the consumer's lock. */
    void holdFrameForPaint (const AVFrame* frame) noexcept;
    void releasePaintHold() noexcept { frameRing.paintSlot = -1; }

    void addListener (FFmpegVideoListener* listener) { listeners.add (listener); }
    void removeListener (FFmpegVideoListener* listener) { listeners.remove (listener); }

    /** Set by the owner before opening: no video decoder, video packets ignored. */
    std::atomic<bool> audioOnly { false };

    /** Tests: parks the running decode thread until resumeDecodingForTest (false when it did not
        park in time), to stand for a decoder that is slow to answer. */
    bool parkDecodingForTest() { return isThreadRunning() && requestPause (pauseWaitMsForTest); }
    void resumeDecodingForTest() { releasePause(); }
    bool isDecodingParkedForTest() const noexcept { return paused.load(); }

    void run() override;

protected:
    /** Calls the listeners; the list itself has no lock (see the owners). */
    juce::ListenerList<FFmpegVideoListener> listeners;

    /** Parks the running thread for `work` (which may reset the buffers); runs it at once when the
        thread is not running. Returns false when the thread did not park in time. */
    bool runWhileParked (const std::function<void()>& work);

    /** After the owner emptied the FIFO: the next decoded samples start a new run. Only while parked. */
    void restartAudioRun() noexcept { audioWriteEnd = -1; }

    /** Seeks the owner hands over; the running thread moves the demuxer itself (audio only: the
        frame ring is not reset there). Set seeksOnDecodeThread before the thread starts. */
    SeekHandOver seekRequests;
    std::atomic<bool> seeksOnDecodeThread { false };

    void setError (const juce::String& text);

    MediaAudioFifo& audioFifo;

    // Whole-file reads: the reader waits on this event for the sample count it stored, rather than
    // polling; the decoder signals it once that many are ready, the buffers are full or the stream ended.
    std::atomic<int> readerWantsSamples { 0 };
    juce::WaitableEvent audioArrived;

    AVCodecContext* audioCodecContext = nullptr;
    AVCodecContext* videoCodecContext = nullptr;

private:
    static int decodeInterruptCallback (void* opaque);

    void decodeAudioPacket (AVPacket* packet);
    void decodeVideoPacket (AVPacket* packet);
    void writeAudio (const float* const* samples, int numChannels, int numAvailable, int start, int num, juce::int64 startSample);
    bool waitForRoom (const std::function<bool()>& hasRoom);
    bool shouldStopWork() const;
    bool ringHasRoom() const noexcept;
    bool audioFifoHasRoom() const noexcept;
    void resetProgressCounters() noexcept;
    void freeDecoders();
    void askToStop();
    void shutDown();

    // Seeks taken by the thread itself (seeksOnDecodeThread).
    void takeSeekRequest();
    void idleWait (int ms);
    void noteAudioWritten (int num) noexcept;
    juce::int64 samplesSinceSeek = 0;
    static constexpr int pauseWaitMsForTest = 1500;

    // Pause handshake: the thread parks while pauseRequested is set.
    bool requestPause (int timeoutMs);
    void releasePause();
    void parkIfRequested();

    AVFormatContext* formatContext = nullptr;
    std::unique_ptr<ffmpeg::PlanarFloatConverter> resampler;
    std::unique_ptr<ffmpeg::AudioFrameTimeline> audioTimeline;
    int videoStreamIndex = -1, audioStreamIndex = -1;

    std::atomic<bool> pauseRequested { false }, paused { false };
    std::mutex pauseMutex;
    std::condition_variable pauseCondition;

    int videoFramesDropped = 0, audioFramesDropped = 0;
    int audioFrameRun = 0, videoFrameRun = 0, audioToVideoSwitches = 0, videoToAudioSwitches = 0;

    void wakeWaitingReader() noexcept;

    AVFrame* scratchFrame = nullptr;
    juce::AudioBuffer<float> conversionBuffer;
    VideoFrameRing frameRing;
    juce::String mediaPath;

    juce::WaitableEvent firstDataEvent, bufferedEvent;
    std::atomic<double> seekTarget { 0.0 };
    std::atomic<double> pictureDelaySeconds { 0.0 };
    std::atomic<double> pictureTimeSeconds { 0.0 };
    bool mediaOpen = false;
    std::atomic<bool> endOfStream { false };
    double audioTimeBase = 0.0, videoTimeBase = 1.0 / 1000000.0;
    juce::int64 audioWriteEnd = -1; // decode thread: sample after the last one written, -1 after a reset

    mutable juce::CriticalSection errorLock;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFmpegMediaDecodeThread)
};
