#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "media/FFmpegMediaReader.h"

#include <atomic>

struct SwsContext;
class FFmpegVideoComponent;

/** Makes the converter of a video's pictures (width x height, FFmpeg pixel format) to 32-bit
    images. Returns an error text and leaves `scaler` null when there can be none. */
juce::String createPictureScaler (int width, int height, int pixelFormat, SwsContext*& scaler);

/** The listener the video component puts on each reader: forwards the reader's events only while
    that reader is still the component's current one (same generation) and the component exists. */
class FFmpegReaderListenerProxy : public FFmpegVideoListener
{
public:
    FFmpegReaderListenerProxy (FFmpegVideoComponent& owner, juce::int64 generation);

    void mediaOpened (const juce::File&) override;
    void videoSizeChanged (int width, int height, int pixelFormat) override;
    void newFrame (AVFrame* frame) override;
    void mediaFinished() override;

    juce::int64 getGeneration() const noexcept { return generation; }

private:
    FFmpegVideoComponent* resolve() const;

    juce::WeakReference<juce::Component> owner;
    const juce::int64 generation;
};

/** Shows a video (or the CDG graphics of a karaoke song) and plays the video's sound.

    Own clock: the component's transport plays the reader; the main audio callback pulls the sound
    with renderAudioBlock, and those blocks tick the picture. Outside clock (CDG over an audio file
    that the main transport plays): no sound; followExternalClock moves the picture.

    Replaced readers are closed and deleted on a background pool 250 ms after the swap, so a swap
    never waits for a decode thread and never frees a reader the audio thread may still be in.

    The component has no audio device of its own: the main device prepares it (prepareToPlay) and
    pulls its sound (renderAudioBlock). */
class FFmpegVideoComponent : public juce::Component,
                             private juce::Timer,
                             public FFmpegVideoListener
{
public:
    FFmpegVideoComponent();
    ~FFmpegVideoComponent() override;

    //==============================================================================
    // Message thread.

    /** Opens the file on a fresh reader beside the current one. Returns an error text, empty on success. */
    juce::String prepareVideo (const juce::File& file, bool outsideClock);
    /** Swaps the prepared reader in; false without one. */
    bool commitPreparedVideo();
    void discardPreparedVideo();
    /** prepareVideo (own clock) and commit. Returns an error text, empty on success. */
    juce::String load (const juce::File& file);
    void unload();

    void play();
    void stop();
    bool isPlaying() const;
    bool isMediaOpen() const noexcept;
    double getCurrentPositionSeconds() const;
    double getDurationSeconds() const;
    double getPlaybackSpeed() const noexcept { return playbackSpeed; }
    void seek (double seconds);
    void setPlaybackSpeed (double speed);

    void setExternalClockMode (bool on) noexcept { followOutsideClock = on; }
    void setExternalClockTime (double seconds) noexcept { outsideClockTime = seconds; }
    double getExternalClockTime() const noexcept { return outsideClockTime; }
    void followExternalClock (double seconds);

    /** The delay between the audio blocks the component renders and their sound reaching the
        speakers (the key and tempo stage), in seconds of playback: with its own clock the picture
        stays that far behind the blocks, so it shows what is heard. Outside-clock mode is given
        the heard time already. */
    void setPictureDelaySeconds (double playedSeconds);
    /** The media time the picture was last asked to show. */
    double getPictureTimeSeconds() const;

    /** The block size and rate of the device that pulls the sound (the main device). */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate);

    /** Why the picture cannot be shown (a picture format that cannot be converted), or empty. */
    juce::String getPictureError() const;

    //==============================================================================
    // Audio thread: the video's sound into the block (silence in outside-clock mode or while the
    // component is busy swapping). Never waits.
    void renderAudioBlock (const juce::AudioSourceChannelInfo& info);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    // Listener slots, called through the current reader's proxy.
    void mediaOpened (const juce::File&) override;
    void videoSizeChanged (int width, int height, int pixelFormat) override;
    void newFrame (AVFrame* frame) override;
    void mediaFinished() override {}

private:
    friend class FFmpegReaderListenerProxy;
    class RetirementJob;
    class StopPullJob;

    void timerCallback() override;
    void attachListenerProxy();
    void attachReaderToTransport();
    void retireReader (std::unique_ptr<FFmpegMediaReader> oldReader, std::unique_ptr<FFmpegReaderListenerProxy> oldProxy);
    void detachCurrentReader (std::unique_ptr<FFmpegMediaReader>& oldReader, std::unique_ptr<FFmpegReaderListenerProxy>& oldProxy);
    void dropCurrentFrame();
    void stopTransport();
    void rebuildPicture();
    void setRepaintRate (int hz);
    double readerClockRate() const;
    void applyPictureDelay();

    juce::CriticalSection lock;
    juce::AudioTransportSource transport;
    std::unique_ptr<FFmpegMediaReader> currentReader;
    std::unique_ptr<FFmpegReaderListenerProxy> listenerProxy;
    std::atomic<juce::int64> currentGeneration { 0 };
    juce::int64 nextGeneration = 1;

    std::unique_ptr<FFmpegMediaReader> pendingReader;
    juce::String pendingFile;
    bool pendingOutsideClock = false;

    std::atomic<bool> stopReturned { true };

    // Retires readers and pulls a stop's fade-out block; two threads, so that a stop does not
    // wait behind a retirement.
    JobPool retirementPool { 2 };

    AVFrame* currentFrame = nullptr;
    juce::Image frameImage;
    juce::AudioBuffer<float> renderBuffer;
    SwsContext* scaler = nullptr;
    int destinationLineSizes[4] {};
    juce::String pictureError;
    std::atomic<bool> frameDirty { false };

    double playbackSpeed = 1.0;
    bool paused = false;
    bool outsideClock = false;
    int repaintRateHz = 30;
    int currentTimerHz = 0;
    std::atomic<bool> followOutsideClock { false };
    std::atomic<double> outsideClockTime { 0.0 };
    double pictureDelaySeconds = 0.0;
    std::atomic<juce::uint32> lastPullMs { 0 };
    int deviceBlockSize = 512;
    double deviceSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFmpegVideoComponent)
};

/** Draws a decoded frame into an ARGB image of the video's size: palettised frames (CDG graphics)
    through their palette, others through the scaler. Does nothing without a frame or a valid image. */
void convertFrameToImage (SwsContext* scaler, const int* destinationLineSizes, juce::Image& image, const AVFrame* frame);
