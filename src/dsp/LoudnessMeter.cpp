/*
 * Measures integrated loudness with libebur128. LoudnessMeter maps each channel of a JUCE layout
 * to a library channel role, opens an integrated-mode meter, and interleaves planar float buffers
 * into frames for it. LoudnessFeed puts a ring of at least two buffers between a producer and a
 * second thread: the producer takes a buffer from nextBuffer, fills it and calls submit with its
 * frame count, and the thread measures chunks in the order they were handed over. finish closes
 * the feed and joins the thread, and a failed chunk makes nextBuffer return null and finish return
 * false. If the thread never starts, submit measures each chunk itself.
 */
#include "dsp/LoudnessMeter.h"
#include "common/WorkerThread.h"

#include <ebur128.h>

#include <cstring>

// Owns the library handle; ebur128_destroy takes the handle's address and is called once, when the
// state goes.
struct LoudnessMeter::State
{
    explicit State (ebur128_state* s) : meter (s) {}
    ~State() { ebur128_destroy (&meter); }

    ebur128_state* meter;
};

namespace
{
// Compiler vector extension types used to interleave four stereo frames at once.
typedef float StereoFourFloats __attribute__ ((vector_size (4 * sizeof (float))));
typedef int StereoFourInts __attribute__ ((vector_size (4 * sizeof (int))));

// Shuffle indices 0-3 pick from a and 4-7 from b, so with a = L0..L3 and b = R0..R3 the lower half
// is L0 R0 L1 R1 and the upper half L2 R2 L3 R3.
inline StereoFourFloats interleavedHalf (StereoFourFloats a, StereoFourFloats b, bool upper)
{
   #if defined (__clang__)
    return upper ? __builtin_shufflevector (a, b, 2, 6, 3, 7) : __builtin_shufflevector (a, b, 0, 4, 1, 5);
   #else
    return upper ? __builtin_shuffle (a, b, StereoFourInts { 2, 6, 3, 7 }) : __builtin_shuffle (a, b, StereoFourInts { 0, 4, 1, 5 });
   #endif
}

// The most common case (a stereo song) four frames at a time: in the whole-song analysis it
// runs on the loudness thread, which is usually the one the analysis waits for.
void interleaveStereo (const float* left, const float* right, float* dest, int numFrames)
{
    int i = 0;
    for (; i + 4 <= numFrames; i += 4)
    {
        StereoFourFloats l, r;
        // Loaded through memcpy, so the channel pointers need no vector alignment.
        std::memcpy (&l, left + i, sizeof l);
        std::memcpy (&r, right + i, sizeof r);
        const auto low = interleavedHalf (l, r, false), high = interleavedHalf (l, r, true);
        std::memcpy (dest + 2 * i, &low, sizeof low);
        std::memcpy (dest + 2 * i + 4, &high, sizeof high);
    }

    // Frames past the last multiple of four: with 10 frames the vector loop covers 0-7 and this
    // loop writes frames 8 and 9.
    for (; i < numFrames; ++i)
    {
        dest[2 * i] = left[i];
        dest[2 * i + 1] = right[i];
    }
}
} // namespace

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;

// LFE maps to the library's unused role, which keeps it out of the measurement. Any type without a
// role gives nullopt, and open then fails.
std::optional<int> loudnessChannelFor (juce::AudioChannelSet::ChannelType type)
{
    using CS = juce::AudioChannelSet;

    switch (type)
    {
        case CS::left:               return EBUR128_LEFT;
        case CS::right:              return EBUR128_RIGHT;
        case CS::centre:             return EBUR128_CENTER;
        case CS::LFE:                return EBUR128_UNUSED;
        case CS::leftSurround:
        case CS::leftSurroundSide:
        case CS::leftSurroundRear:   return EBUR128_LEFT_SURROUND;
        case CS::rightSurround:
        case CS::rightSurroundSide:
        case CS::rightSurroundRear:  return EBUR128_RIGHT_SURROUND;
        case CS::centreSurround:     return EBUR128_Mp180;
        default:                     return std::nullopt;
    }
}

bool LoudnessMeter::open (const juce::AudioChannelSet& layout, int numChannels, double sampleRate)
{
    // Any earlier meter is dropped first, so a failed open leaves no meter behind.
    state.reset();
    channels = 0;

    // Written as a negated comparison so that a NaN rate fails as well.
    if (numChannels < 1 || layout.size() != numChannels || ! (sampleRate > 0.0))
        return false;

    std::vector<int> roles;
    for (int c = 0; c < numChannels; ++c)
    {
        const auto role = loudnessChannelFor (layout.getTypeOfChannel (c));
        if (! role.has_value())
            return false;
        roles.push_back (*role);
    }

    // The library takes a whole rate, e.g. 44100.4 Hz becomes 44100.
    auto* meter = ebur128_init ((unsigned int) numChannels, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I);
    if (meter == nullptr)
        return false;

    state = std::make_unique<State> (meter);

    for (int c = 0; c < numChannels; ++c)
        if (ebur128_set_channel (state->meter, (unsigned int) c, roles[(size_t) c]) != EBUR128_SUCCESS)
            return false;

    channels = numChannels;
    return true;
}

bool LoudnessMeter::addFrames (const juce::AudioBuffer<float>& audio, int numFrames)
{
    if (state == nullptr || audio.getNumChannels() < channels || numFrames > audio.getNumSamples())
        return false;

    // An empty chunk succeeds without touching the meter.
    if (numFrames <= 0)
        return true;

    // Reused between calls and grown to frames × channels, e.g. 512 stereo frames need 1024
    // floats.
    interleaved.resize ((size_t) numFrames * (size_t) channels);

    if (channels == 2)
        interleaveStereo (audio.getReadPointer (0), audio.getReadPointer (1), interleaved.data(), numFrames);
    else
        for (int c = 0; c < channels; ++c)
        {
            const float* source = audio.getReadPointer (c);
            float* dest = interleaved.data() + c;
            // Channel c goes to slots c, c + channels, c + 2·channels and so on.
            for (int i = 0; i < numFrames; ++i, dest += channels)
                *dest = source[i];
        }

    return ebur128_add_frames_float (state->meter, interleaved.data(), (size_t) numFrames) == EBUR128_SUCCESS;
}

bool LoudnessMeter::integratedLoudness (double& lufs) const
{
    double value = 0.0;
    // On failure lufs is left as it was.
    if (state == nullptr || ebur128_loudness_global (state->meter, &value) != EBUR128_SUCCESS || ! isAcceptedLoudness (value))
        return false;

    lufs = value;
    return true;
}

//==============================================================================
LoudnessFeed::LoudnessFeed (LoudnessMeter& m, int numChannels, int chunkFrames, int numBuffers)
    : meter (m), frames ((size_t) juce::jmax (2, numBuffers), 0)
{
    // Every buffer is at least one channel by one frame, so a chunk always has a buffer to go in.
    buffers.reserve (frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        buffers.emplace_back (juce::jmax (1, numChannels), juce::jmax (1, chunkFrames));

    thread = std::make_unique<WorkerThread> ("Loudness feed", WorkerThread::Overrun::waitForIt, [this] { measureChunks(); });
    thread->start();

    // The body only returns when told to, so a thread that is not running never started.
    if (! thread->isThreadRunning())
        thread.reset();
}

LoudnessFeed::~LoudnessFeed()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock so the thread sees it when it wakes and returns without measuring the
        // chunks still queued.
        abandoned = true;
    }

    stopThread();
}

juce::AudioBuffer<float>* LoudnessFeed::nextBuffer()
{
    const auto count = (juce::int64) buffers.size();

    // Without a thread, submit measures each chunk before it returns, so the next slot is already
    // free and nothing waits.
    if (thread == nullptr)
        return failed ? nullptr : &buffers[(size_t) (submitted % count)];

    std::unique_lock<std::mutex> guard (lock);
    // Waits while every buffer holds a chunk not yet measured, e.g. with 3 buffers, 5 submitted
    // and 2 measured, until chunk 2 is done and slot 5 % 3 = 2 is free.
    changed.wait (guard, [&] { return failed || submitted - measured < count; });
    return failed ? nullptr : &buffers[(size_t) (submitted % count)];
}

void LoudnessFeed::submit (int numFrames)
{
    // The same slot nextBuffer handed out, because submitted has not moved since then.
    const auto index = (size_t) (submitted % (juce::int64) buffers.size());

    if (thread == nullptr)
    {
        // After the first failure later chunks are still counted but no longer measured.
        if (! failed && ! meter.addFrames (buffers[index], numFrames))
            failed = true;

        ++submitted;
        return;
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        // The frame count is stored under the lock before submitted grows, so the thread reads the
        // count that belongs to this chunk.
        frames[index] = numFrames;
        ++submitted;
    }

    changed.notify_all();
}

bool LoudnessFeed::finish()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        closed = true;
    }

    stopThread();
    return ! failed;
}

void LoudnessFeed::stopThread()
{
    if (thread == nullptr)
        return;

    // Wakes a thread waiting on changed so that it sees closed or abandoned.
    changed.notify_all();
    thread->stopAndJoin();
    thread.reset();
}

// The second thread: takes the chunks in the order they were handed over, until the feed is
// closed and every chunk is taken, or abandoned.
void LoudnessFeed::measureChunks()
{
    const auto count = (juce::int64) buffers.size();

    for (;;)
    {
        size_t index = 0;
        int numFrames = 0;

        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [&] { return abandoned || closed || measured < submitted; });

            // A closed feed keeps going until measured catches up with submitted; an abandoned one
            // stops at once.
            if (abandoned || measured == submitted)
                return;

            // The chunk is measured outside the lock; the producer cannot refill this slot because
            // nextBuffer waits until measured moves past it.
            index = (size_t) (measured % count);
            numFrames = frames[index];
        }

        // The thread's runner would swallow an exception and leave the analysis waiting for
        // a chunk that is never measured: it counts as a failed chunk instead.
        bool ok = false;
        try
        {
            ok = meter.addFrames (buffers[index], numFrames);
        }
        catch (...)
        {
        }

        {
            const std::lock_guard<std::mutex> guard (lock);
            // Raising measured frees the slot for the producer. failed only ever goes from false
            // to true.
            ++measured;
            failed = failed || ! ok;
        }

        changed.notify_all();

        // After a failure the thread stops, and nextBuffer then returns null instead of waiting.
        if (! ok)
            return;
    }
}
