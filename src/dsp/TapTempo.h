#pragma once

#include "common/JuceHeaders.h"

#include <vector>

/*  Tap tempo: a BPM from taps on a button. The caller passes the time of each tap (milliseconds
    of a high-resolution counter); the estimate comes from the median-agreeing intervals of the
    current series, folded into 70..190 BPM. Message thread; no clock of its own, so tests give
    the times.
*/
class TapTempo
{
public:
    static constexpr int maxTaps = 10;
    static constexpr double seriesGapMs = 2500.0;      ///< a longer pause starts a new series
    static constexpr double shortestIntervalMs = 250.0;
    static constexpr double longestIntervalMs = 2000.0;
    static constexpr double agreement = 0.18;           ///< |interval - median| / median
    static constexpr double steadySpread = 0.055;

    struct Estimate
    {
        int taps = 0;             ///< taps in the current series
        bool hasBpm = false;      ///< false: only the first tap, or no usable interval yet
        double bpm = 0.0;         ///< to one decimal, 45..240
        int agreeingIntervals = 0;
        double spread = 0.0;      ///< RMS deviation of the agreeing intervals / their mean
        bool steady = false;      ///< more than four agreeing intervals within the steady spread

        /** The confidence a tapped tempo is stored with. */
        double confidence() const noexcept { return steady ? 1.0 : 0.5; }

        /** The tap status line; empty when a tap changes nothing. */
        juce::String statusText() const;
    };

    /** Adds a tap at nowMs and estimates from the series. */
    Estimate tap (double nowMs);

    void reset() { taps.clear(); }
    const std::vector<double>& getTaps() const noexcept { return taps; }

    /** BPM of a mean beat interval: doubled while below 70, halved while above 190, then to
        the nearest tenth and clamped to 45..240. */
    static double bpmFromInterval (double meanIntervalMs);

private:
    std::vector<double> taps;
};
