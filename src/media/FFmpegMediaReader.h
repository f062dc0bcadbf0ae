#pragma once

#include "common/JuceHeaders.h"
#include "media/FFmpegMediaDecodeThread.h"

// The rate positions are counted in for media without sound.
inline constexpr double rateWithoutAudio = 44100.0;

/** Any file FFmpeg can demux as a positionable audio source: planar float at the media's own rate,
    fed by its own decode thread. Each block it delivers also ticks the clock of its video frames.

    Sizes: 192000 samples and 102 frames for songs, videos, the duration scan and intermission decks;
    192000 and 8 with audioOnly set for waveforms; 4096 and 2 for a format probe. */
class FFmpegMediaReader : public juce::PositionableAudioSource,
                          public FFmpegMediaDecodeThread
{
public:
    FFmpegMediaReader (int audioFifoCapacity = 192000, int videoRingSize = 102);
    ~FFmpegMediaReader() override;

    /** Opens the file (the decode thread starts with the first setNextReadPosition). Returns false
        for a missing or unreadable file; getLastError() says why. Message or worker thread. */
    bool loadFile (const juce::File& file);

    /** Returns once the FIFO holds the block's sample count or the time limit has passed.
        For whole-file reads on a worker thread, never on the audio thread. */
    void waitForAudio (const juce::AudioSourceChannelInfo& info, int timeLimitMs);

    /** For a reader played on the audio thread (set before loadFile): seeks become requests that
        the decode thread carries out, and the reader plays silence from the new position until
        its audio is decoded. Makes the reader audio only. The first positioning still starts
        the thread and waits for it (message thread, at attach). */
    void setSeeksOnDecodeThread (bool shouldSeekThere);

    /** A seek whose audio has not been decoded yet (seeks on the decode thread only). */
    bool isAwaitingSeekAudio() const noexcept { return seekRequests.isAwaitingAudio(); }

    /** Number of readers alive in the process, for leak checks. */
    static int getLiveReaderCount() noexcept;

    // PositionableAudioSource
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    /** Audio thread: never blocks or allocates; a shortfall is silence and the position moves on. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    /** Blocks while the decoder seeks and refills; not while another thread reads this reader.
        With seeks on the decode thread, a request that never blocks once the thread runs. */
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return seekRequests.getPosition(); }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}

private:
    double clockRate() const;

    const int fifoCapacity;
    MediaAudioFifo audioFifo;
    std::atomic<bool> endPosted { false };

    JUCE_DECLARE_NON_COPYABLE (FFmpegMediaReader)
};

/** Destroys a reader once its decode thread has stopped within its bound. A thread stuck in a read
    that never returns is let go, and the reader it decodes into is kept until the process ends. */
void destroyReaderWithinBound (std::unique_ptr<FFmpegMediaReader> reader);

/** A reader owned where it is used (a job's own reader), destroyed by destroyReaderWithinBound. */
struct BoundedReaderDeleter
{
    void operator() (FFmpegMediaReader* reader) const { destroyReaderWithinBound (std::unique_ptr<FFmpegMediaReader> (reader)); }
};
using BoundedFFmpegReader = std::unique_ptr<FFmpegMediaReader, BoundedReaderDeleter>;
