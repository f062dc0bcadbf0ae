/*
 * Turns a series of tap times into a tempo estimate: tap trims the series, keeps intervals in the
 * usable range that lie near their median, and derives the BPM from their mean and steadiness from
 * their relative spread. statusText then turns that estimate into the tap status line.
 */
#include "dsp/TapTempo.h"

#include <algorithm>
#include <cmath>

juce::String TapTempo::Estimate::statusText() const
{
    // A single tap has no interval yet, so it only prompts for more taps.
    if (taps == 1)
        return "Keep tapping in time with the beat...";
    if (! hasBpm)
        return {};

    const auto value = juce::String (bpm, 1);
    // Agreeing intervals plus one counts the taps that bound them.
    if (steady)
        return "Tap BPM confirmed: " + value + " BPM | " + juce::String (agreeingIntervals + 1) + " steady taps";
    return "Tap estimate: " + value + " BPM | keep tapping to settle (" + juce::String (agreeingIntervals + 1) + " taps)";
}

double TapTempo::bpmFromInterval (double meanIntervalMs)
{
    double bpm = 60000.0 / std::max (meanIntervalMs, 1.0);
    // Folding by octaves: a 1000 ms mean gives 60 BPM, doubled to 120; a 300 ms mean gives 200,
    // halved to 100.
    while (bpm < 70.0)
        bpm *= 2.0;
    while (bpm > 190.0)
        bpm *= 0.5;
    bpm = std::round (bpm * 10.0) / 10.0;
    return juce::jlimit (45.0, 240.0, bpm);
}

TapTempo::Estimate TapTempo::tap (double nowMs)
{
    // A pause longer than seriesGapMs drops the old series, so this tap starts a new one.
    if (! taps.empty() && nowMs - taps.back() > seriesGapMs)
        taps.clear();

    taps.push_back (nowMs);
    // Only the latest maxTaps taps are kept.
    if ((int) taps.size() > maxTaps)
        taps.erase (taps.begin(), taps.end() - maxTaps);

    Estimate e;
    e.taps = (int) taps.size();
    if (taps.size() < 2)
        return e;

    std::vector<double> intervals;
    for (size_t i = 1; i < taps.size(); ++i)
    {
        const double interval = taps[i] - taps[i - 1];
        if (interval >= shortestIntervalMs && interval <= longestIntervalMs)
            intervals.push_back (interval);
    }
    if (intervals.empty())
        return e;

    auto sorted = intervals;
    std::sort (sorted.begin(), sorted.end());
    const size_t mid = sorted.size() / 2;
    // Example: intervals 500, 510 and 900 give a median of 510; 900 is off by 390/510, about 0.76,
    // so it is dropped, and the mean of 500 and 510 gives 118.8 BPM.
    const double median = sorted.size() % 2 == 1 ? sorted[mid] : 0.5 * (sorted[mid - 1] + sorted[mid]);

    std::vector<double> agreeing;
    for (auto interval : intervals)
        if (std::abs (interval - median) / std::max (median, 1.0) <= agreement)
            agreeing.push_back (interval);
    if (agreeing.empty())
        return e;

    double mean = 0.0;
    for (auto interval : agreeing)
        mean += interval;
    mean /= (double) agreeing.size();

    double squares = 0.0;
    for (auto interval : agreeing)
        squares += (interval - mean) * (interval - mean);

    e.agreeingIntervals = (int) agreeing.size();
    e.spread = std::sqrt (squares / (double) agreeing.size()) / std::max (mean, 1.0);
    e.bpm = bpmFromInterval (mean);
    e.hasBpm = true;
    // Steady needs at least five agreeing intervals, that is six taps or more.
    e.steady = e.agreeingIntervals > 4 && e.spread <= steadySpread;
    return e;
}
