#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

// Time stamps at the ends of the audio callback's phases, for the callback benchmark. Nothing is
// recorded unless a recorder is installed (on the thread that runs the callback); without one a
// mark costs a single load.
struct CallbackPhases
{
    enum Phase
    {
        begin,           // the callback starts
        song,            // the song's engines rendered
        shifterIn,       // the shifter's reset, ramps and delay ring
        shifterHandOver, // the block handed to the worker (worker mode)
        shifterTake,     // the shifted sound taken back, or shifted in place
        shifterMix,      // dry and shifted sound mixed
        shifterWake,     // the worker woken
        eq,
        gainAndLimiter,
        meters,
        numPhases
    };

    static constexpr const char* names[numPhases] = { "begin", "song", "shifter in", "hand-over", "take", "mix",
                                                      "wake", "eq", "gain+limiter", "meters" };

    std::int64_t stampNs[numPhases] {};

    static std::int64_t nowNs() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_MONOTONIC, &t);
        return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
    }

    static void mark (Phase phase) noexcept
    {
        if (auto* r = installed.load (std::memory_order_relaxed))
            r->stampNs[phase] = nowNs();
    }

    static inline std::atomic<CallbackPhases*> installed { nullptr };
};
