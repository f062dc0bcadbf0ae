#pragma once

#include "common/JuceHeaders.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class WorkerThread;

/*  Integrated loudness (EBU R 128 / ITU-R BS.1770) of planar float audio through
    libebur128. One meter per measurement; not shared between threads.
*/
class LoudnessMeter
{
public:
    LoudnessMeter();
    ~LoudnessMeter();

    /** Sets up a meter for the channel layout; false when the layout has a channel that
        the loudness channel table does not know (top, wide, discrete ...) or setup fails. */
    bool open (const juce::AudioChannelSet& layout, int numChannels, double sampleRate);

    /** Adds the first numFrames frames of every channel of the buffer. */
    bool addFrames (const juce::AudioBuffer<float>& audio, int numFrames);

    /** The integrated loudness; false unless it is finite and within -100..+10 LUFS. */
    bool integratedLoudness (double& lufs) const;

private:
    struct State;
    std::unique_ptr<State> state;
    int channels = 0;
    std::vector<float> interleaved;

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeter)
};

/*  Feeds a LoudnessMeter from a second thread, so that its filtering overlaps the decoding and
    the caller's own measurements. The caller reads each chunk into the buffer nextBuffer()
    gives, hands it over with submit() and may go on reading it while the meter does; the meter
    sees the same frames in the same order as when fed directly. The buffers are a small ring
    made up front: nothing is allocated per chunk. When the thread cannot start, chunks are fed
    on the calling thread. The thread is always joined, never left behind: by finish(), or by
    the destructor, which drops the chunks not yet measured (a stop request, a read error).
*/
class LoudnessFeed
{
public:
    LoudnessFeed (LoudnessMeter& meter, int numChannels, int chunkFrames, int numBuffers = 4);
    ~LoudnessFeed();

    /** The buffer (numChannels x chunkFrames) for the next chunk, once the meter is done with
        it; null after the meter has failed. */
    juce::AudioBuffer<float>* nextBuffer();

    /** Hands the first numFrames frames of the buffer nextBuffer() gave to the meter. */
    void submit (int numFrames);

    /** Waits until the meter has taken every chunk and joins the thread; false when the meter
        failed on any of them. No chunk may be handed over after this. */
    bool finish();

private:
    void measureChunks();
    void stopThread();

    LoudnessMeter& meter;
    std::vector<juce::AudioBuffer<float>> buffers;
    std::vector<int> frames;

    std::mutex lock;
    std::condition_variable changed;
    juce::int64 submitted = 0, measured = 0; // chunks handed over, chunks the meter has taken
    bool closed = false, abandoned = false, failed = false;

    std::unique_ptr<WorkerThread> thread;

    JUCE_DECLARE_NON_COPYABLE (LoudnessFeed)
};

/** The loudness channel (libebur128's channel enum) for a speaker position, or none when
    the position is outside the table. The LFE maps to the unused channel. */
std::optional<int> loudnessChannelFor (juce::AudioChannelSet::ChannelType type);

/** Accepts a measured integrated loudness only when it is finite and within -100..+10. */
inline bool isAcceptedLoudness (double lufs) { return std::isfinite (lufs) && lufs > -100.0 && lufs < 10.0; }
