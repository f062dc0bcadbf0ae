#pragma once

#include "common/JuceHeaders.h"
#include "playback/FFmpegMediaDecodeThread.h"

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

    /** Number of readers alive in the process, for leak checks. */
    static int getLiveReaderCount() noexcept;

    // PositionableAudioSource
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    /** Audio thread: never blocks or allocates; a shortfall is silence and the position moves on. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    /** Blocks while the decoder seeks and refills; not while another thread reads this reader. */
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return readPosition.load(); }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return false; }
    void setLooping (bool) override {}

private:
    double clockRate() const;

    const int fifoCapacity;
    MediaAudioFifo audioFifo;
    std::atomic<juce::int64> readPosition { 0 };
    std::atomic<bool> endPosted { false };

    JUCE_DECLARE_NON_COPYABLE (FFmpegMediaReader)
};
