#pragma once

#include "common/JuceHeaders.h"

// The set of ticked output channels, written by the message thread and read by the audio
// thread once per block. A reader always sees one whole published set, never a mix of two.
class OutputChannelSelection
{
public:
    static constexpr int maxChannels = 256;

    struct Snapshot
    {
        int numToggles = 0; // toggles that exist (one per device output)
        std::array<juce::uint64, maxChannels / 64> ticked {};

        bool isTicked (int channel) const noexcept
        {
            return juce::isPositiveAndBelow (channel, numToggles)
                   && (ticked[(size_t) channel / 64] >> (channel % 64) & 1u) != 0;
        }

        bool anyTicked() const noexcept
        {
            for (int i = 0; i < numToggles; ++i)
                if (isTicked (i))
                    return true;
            return false;
        }
    };

    // Message thread.
    void publish (int numToggles, const juce::BigInteger& tickedChannels) noexcept
    {
        Snapshot s;
        s.numToggles = juce::jlimit (0, maxChannels, numToggles);
        for (int i = 0; i < s.numToggles; ++i)
            if (tickedChannels[i])
                s.ticked[(size_t) i / 64] |= (juce::uint64) 1 << (i % 64);

        sequence.fetch_add (1, std::memory_order_acq_rel); // odd: writing
        count.store (s.numToggles, std::memory_order_relaxed);
        for (size_t w = 0; w < words.size(); ++w)
            words[w].store (s.ticked[w], std::memory_order_relaxed);
        sequence.fetch_add (1, std::memory_order_release); // even: complete
    }

    // Audio thread (the one reader): never waits. A read that meets a publish in flight is
    // retried a few times; should the writer stay stalled mid-publish (pre-empted by the audio
    // thread itself on a busy core) the set read last is used again, so the block gets the
    // old set rather than spinning on a thread that cannot run.
    Snapshot read() const noexcept
    {
        for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            Snapshot s;
            s.numToggles = count.load (std::memory_order_relaxed);
            for (size_t w = 0; w < words.size(); ++w)
                s.ticked[w] = words[w].load (std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_acquire);
            if (sequence.load (std::memory_order_relaxed) == before)
            {
                lastRead = s;
                return s;
            }
        }
        return lastRead;
    }

    static constexpr int maxReadAttempts = 64;

private:
    mutable Snapshot lastRead; // the reader's own copy of the last whole set it saw
    std::atomic<juce::uint32> sequence { 0 };
    std::atomic<int> count { 0 };
    std::array<std::atomic<juce::uint64>, maxChannels / 64> words {};
};
