#pragma once

#include "media/MediaAudioFifo.h"

#include <atomic>

// Audio a reader holds of a seek's new position before the player plays it.
inline constexpr int seekReadySamples = 8192;

/** The read position of a source whose samples another thread (a decoder, a disk reader) puts
    into a MediaAudioFifo, and the seeks handed from the player to that thread. Wait-free on both
    sides, so the audio thread can seek.

    A seek gets a number. The filling thread takes the newest request, starts a run of samples
    tagged with its number at the asked-for sample, and marks the number ready once enough of it has
    arrived (or the stream has ended). Until then the player plays silence and its position stays
    where the seek put it, so the position always says what is heard; should the filler never
    deliver, the position moves on again after the hold limit. */
class SeekHandOver
{
public:
    //==============================================================================
    // Player side (the audio thread, or any one thread at a time).

    /** Asks for `sample`; the position is there at once, the audio follows. Never blocks. */
    void requestPosition (juce::int64 sample) noexcept
    {
        requestedSample.store (sample);
        position.store (sample);
        heldSamples.store (0, std::memory_order_relaxed);
        requestNumber.fetch_add (1);
    }

    /** Moves the position without a seek (the filler carries on where it is). */
    void setPosition (juce::int64 sample) noexcept { position.store (sample); }
    juce::int64 getPosition() const noexcept { return position.load(); }

    /** A seek whose audio has not arrived yet. */
    bool isAwaitingAudio() const noexcept { return readyNumber.load() != requestNumber.load(); }

    /** Fills the block from the position and moves the position on by the block; while a seek's
        audio is awaited, silence and the position holds. Returns false while holding. */
    bool read (MediaAudioFifo& fifo, const juce::AudioSourceChannelInfo& info) noexcept
    {
        const auto wanted = requestNumber.load();
        auto pos = position.load();

        if (readyNumber.load() != wanted && heldSamples.load (std::memory_order_relaxed) < holdLimitSamples.load())
        {
            fifo.discardOtherGenerations (wanted); // room for the seek's samples
            info.clearActiveBufferRegion();
            heldSamples.fetch_add (info.numSamples, std::memory_order_relaxed);
            return false;
        }

        fifo.read (info, pos, wanted);
        // A seek from another thread meanwhile wins over this block's advance.
        position.compare_exchange_strong (pos, pos + info.numSamples);
        return true;
    }

    /** How long a seek may hold the position without audio (samples of the source). */
    void setHoldLimit (juce::int64 samples) noexcept { holdLimitSamples.store (juce::jmax ((juce::int64) 0, samples)); }

    //==============================================================================
    // Filler side (one thread).

    /** True when a seek came since the last take; gives its number and sample. */
    bool takeRequest (juce::uint32& number, juce::int64& sample) noexcept
    {
        const auto n = requestNumber.load();
        if (n == takenNumber)
            return false;

        // Stored before the number, so the sample is at least as new as the number.
        takenNumber = n;
        number = n;
        sample = requestedSample.load();
        return true;
    }

    bool hasNewRequest() const noexcept { return requestNumber.load() != takenNumber; }
    juce::uint32 getTakenNumber() const noexcept { return takenNumber; }

    /** Enough of seek `number`'s audio is in the FIFO (or nothing more will come). */
    void markReady (juce::uint32 number) noexcept { readyNumber.store (number); }

private:
    std::atomic<juce::int64> position { 0 }, requestedSample { 0 }, heldSamples { 0 }, holdLimitSamples { 48000 };
    std::atomic<juce::uint32> requestNumber { 0 }, readyNumber { 0 };
    juce::uint32 takenNumber = 0; // filler only
};
