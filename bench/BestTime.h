#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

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

// The median, 95th percentile and worst of a set of timings.
struct TimingFigures
{
    double median = 0.0, p95 = 0.0, worst = 0.0;
};

inline TimingFigures timingFiguresOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    if (values.empty())
        return {};
    const auto at = [&] (double share) { return values[(size_t) (share * (double) (values.size() - 1))]; };
    return { at (0.5), at (0.95), values.back() };
}

inline double microsecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
}
