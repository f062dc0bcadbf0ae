// Prints the cost of computing what the mixer window shows for one page change (every
// combination of page, EQ view and kind in turn) and the heap allocations it makes.
#include "mixerui/MixerWindowVisibility.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "AllocationCounter.h"

namespace
{
constexpr int rounds = 20000;

MixerVisibilityInput combination (int i)
{
    MixerVisibilityInput in;
    in.page = (MixerPage) (i % 6);
    in.advancedEqOpen = (i & 8) != 0;
    in.mixerKind = static_cast<DazodExternalMixerKind> ((i >> 5) % 3);
    in.parallelRouting = (i & 64) != 0;
    in.reverbWetEqPreset = 1 + (i & 3);
    return in;
}
} // namespace

int main()
{
    constexpr int combinations = 32 * 3;
    std::size_t shown = 0;
    long allocations = 0;
    double best = 1.0e9;

    for (int repetition = 0; repetition < 5; ++repetition)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            allocation_counter::count = 0;
            allocation_counter::Scope counting;
            for (int r = 0; r < rounds; ++r)
                for (int i = 0; i < combinations; ++i)
                    shown += computeMixerVisibility (combination (i + r)).visible.count();
        }
        allocations = allocation_counter::count;
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    const double calls = (double) rounds * combinations;
    std::printf ("mixer window visibility: %.1f ns per call (best of 5 x %.0f calls), %.3f heap allocations per call "
                 "(checksum %zu)\n",
                 best / calls * 1.0e9, calls, (double) allocations / calls, shown);
    return allocations == 0 ? 0 : 1;
}
