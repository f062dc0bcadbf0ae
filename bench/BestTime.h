#pragma once

#include <algorithm>
#include <chrono>

// The shortest of several runs of a piece of work, in seconds: the run least disturbed by the
// rest of the machine.
template <typename Fn>
double bestSeconds (int repetitions, Fn&& fn)
{
    double best = 1.0e9;
    for (int r = 0; r < repetitions; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
