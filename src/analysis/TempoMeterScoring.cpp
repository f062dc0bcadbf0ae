/*
 * Scores rhythm from envelopes. scoreTempoCandidate turns a tempo into a period in envelope frames
 * and combines three things: the envelope's autocorrelation at that period, the best-phase beat
 * grid whose strengths rankMeters groups into bars of 2, 3 or 4, and a compound check at 1.5 × the
 * period. detectTripleMeter works on 20 ms dB levels instead. It normalises them against their
 * 90th percentile, derives an onset curve, finds the beat phase in the song's opening and tracks
 * beats with a slowly adapting period. It then z-scores the beat strengths and votes over 30-beat
 * windows for bars of three.
 */
#include "analysis/TempoMeterScoring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace
{

// Keeps every score within 0..1, so a negative correlation counts as 0.
double unitClamp (double x) { return std::clamp (x, 0.0, 1.0); }

// Nearest integer, halves away from zero.
long nint (double x) { return std::lround (x); }

// Returns 0 for an empty vector, so callers never divide by a zero count here.
template <typename T>
double meanOf (const std::vector<T>& v)
{
    if (v.empty())
        return 0.0;

    double sum = 0.0;
    for (auto x : v)
        sum += (double) x;
    return sum / (double) v.size();
}

// Subtracts the mean of the whole series, not of each overlapping part. The series must hold at
// least lag + minExtra values: lag 4 with minExtra 6 needs 10. A constant series gives 0 through
// the 1e-12 guard.
template <typename T>
double lagCorrelationImpl (const std::vector<T>& x, int lag, int minExtra)
{
    if (lag < 1 || (long) x.size() < (long) lag + minExtra)
        return 0.0;

    const double m = meanOf (x);
    double sab = 0.0, saa = 0.0, sbb = 0.0;

    for (size_t i = 0; i + (size_t) lag < x.size(); ++i)
    {
        const double a = (double) x[i] - m;
        const double b = (double) x[i + (size_t) lag] - m;
        sab += a * b;
        saa += a * a;
        sbb += b * b;
    }

    return unitClamp (sab / (std::sqrt (saa * sbb) + 1e-12));
}

// margin is how far the winning bar length leads the runner-up.
struct RankedMeter
{
    int meter = 0;
    double score = 0.0;
    double margin = 0.0;
};

// Ranks bars of 2, 3 and 4 beats; equal scores keep the order 2, 3, 4. Without a beat
// series nothing is scored (meter 0).
RankedMeter rankMeters (const std::vector<double>& series)
{
    if (series.empty())
        return {};

    // Descending stable sort: scores 0.5, 0.7, 0.7 for 2, 3, 4 give meter 3, score 0.7 and margin
    // 0.
    std::array<std::pair<int, double>, 3> scores { { { 2, meterScore (series, 2) },
                                                     { 3, meterScore (series, 3) },
                                                     { 4, meterScore (series, 4) } } };
    std::stable_sort (scores.begin(), scores.end(),
                      [] (const auto& a, const auto& b) { return a.second > b.second; });

    return { scores[0].first, scores[0].second, std::max (scores[0].second - scores[1].second, 0.0) };
}

// Index of the p-th fraction of the sorted values, as the level statistics use it.
template <typename T>
T percentileOfSorted (const std::vector<T>& sorted, double fraction)
{
    // Takes the index floor((k - 1) × fraction), so 101 values at 0.9 give index 90. Callers here
    // pass vectors of at least 161 values.
    const auto k = sorted.size();
    const auto index = std::min ((size_t) ((double) (k - 1) * fraction), k - 1);
    return sorted[index];
}
} // namespace

// Without mean removal, a non-negative envelope scores high at most lags. The lag is rounded and
// must stay below half the length, so 100 values allow lags 1..49.
double envelopeAutocorrelation (const std::vector<double>& e, double lagFrames)
{
    if (e.size() < 16 || lagFrames < 1.0)
        return 0.0;

    const long k = nint (lagFrames);
    if (! (k > 0 && k < (long) (e.size() / 2)))
        return 0.0;

    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (size_t i = (size_t) k; i < e.size(); ++i)
    {
        const double a = e[i - (size_t) k];
        const double b = e[i];
        sab += a * b;
        saa += a * a;
        sbb += b * b;
    }

    return unitClamp (sab / (std::sqrt (saa * sbb) + 1e-12));
}

std::vector<double> beatGridSeries (const std::vector<double>& e, double periodFrames, double& salience)
{
    salience = 0.0;

    if (e.size() < 16 || periodFrames < 2.0)
        return {};

    const long length = (long) e.size();
    const long phases = std::clamp (nint (periodFrames), 2L, 256L);
    const long tolerance = std::clamp (nint (0.07 * periodFrames), 1L, 4L);
    const double envelopeMean = meanOf (e);

    std::vector<double> best, current;
    double bestMean = 0.0;
    bool haveBest = false;

    for (long p = 0; p < phases; ++p)
    {
        current.clear();

        for (double f = (double) p; f < (double) length; f += periodFrames)
        {
            // Rounding can push the last position onto length itself.
            const long h = nint (f);
            if (h >= length)
                break;

            double strength = 0.0;
            for (long i = std::max (h - tolerance, 0L); i <= std::min (h + tolerance, length - 1); ++i)
                strength = std::max (strength, e[(size_t) i]);

            current.push_back (strength);
        }

        // Phases with fewer than 8 beats are skipped, so a short envelope returns empty with
        // salience 0.
        if (current.size() < 8)
            continue;

        const double m = meanOf (current);
        // A strict > keeps the earliest phase on ties.
        if (! haveBest || m > bestMean)
        {
            haveBest = true;
            bestMean = m;
            best = current;
        }
    }

    if (haveBest && bestMean > 0.0 && envelopeMean > 1e-12)
        salience = unitClamp ((bestMean / envelopeMean - 1.0) / 3.0);

    return best;
}

// The double overload needs 6 values beyond the lag, the float overload 8.
double lagCorrelation (const std::vector<double>& x, int lag) { return lagCorrelationImpl (x, lag, 6); }
double lagCorrelation (const std::vector<float>& x, int lag) { return lagCorrelationImpl (x, lag, 8); }

// For each phase j, lift is the mean of every nth beat minus the mean of the rest, relative to the
// overall mean. Lift reaching 0.9 saturates. Example for n = 4 with accented beats at 1.6 and the
// rest at 0.8: the mean is 1.0 and the lift 0.8, so the accent part is 0.65 × 0.889 = 0.578, plus
// 0.35 × the autocorrelation at lag 4.
double meterScore (const std::vector<double>& s, int n)
{
    if (n <= 1 || s.size() < (size_t) (4 * n))
        return 0.0;

    const double mean = meanOf (s);
    if (mean <= 1e-12)
        return 0.0;

    const double ac = lagCorrelation (s, n);
    double best = 0.0;

    for (int j = 0; j < n; ++j)
    {
        double accented = 0.0, others = 0.0;
        int accentedCount = 0, otherCount = 0;

        for (size_t i = 0; i < s.size(); ++i)
        {
            if ((int) (i % (size_t) n) == j) { accented += s[i]; ++accentedCount; }
            else                             { others += s[i];   ++otherCount; }
        }

        if (accentedCount == 0 || otherCount == 0)
            continue;

        const double lift = (accented / accentedCount - others / otherCount) / mean;
        best = std::max (best, 0.65 * unitClamp (std::max (lift, 0.0) / 0.9) + 0.35 * ac);
    }

    return std::min (best, 1.0);
}

// Unlike meterScore, lift is measured in standard deviations of the window and saturates at 0.65.
// The result blends the correlation at lag n, at lag 2n, and that lift.
double meterWindowScore (const std::vector<float>& z, int start, int length, int n)
{
    if (n < 2 || length < 4 * n || start < 0 || (size_t) start + (size_t) length > z.size())
        return 0.0;

    const std::vector<float> w (z.begin() + start, z.begin() + start + length);
    const double mean = meanOf (w);

    double variance = 0.0;
    for (auto x : w)
        variance += ((double) x - mean) * ((double) x - mean);
    const double sd = std::sqrt (variance / (double) w.size());

    const double a = lagCorrelation (w, n);
    const double a2 = lagCorrelation (w, 2 * n);

    double f = 0.0;
    for (int j = 0; j < n; ++j)
    {
        double accented = 0.0, others = 0.0;
        int accentedCount = 0, otherCount = 0;

        for (int i = 0; i < length; ++i)
        {
            if (i % n == j) { accented += w[(size_t) i]; ++accentedCount; }
            else            { others += w[(size_t) i];   ++otherCount; }
        }

        if (accentedCount <= 2 || otherCount <= 2)
            continue;

        const double lift = (accented / accentedCount - others / otherCount) / (sd + 1e-12);
        f = std::max (f, unitClamp (std::max (lift, 0.0) / 0.65));
    }

    return unitClamp (0.48 * a + 0.22 * a2 + 0.3 * f);
}

// Takes a copy and sorts it. An even count averages the middle pair: {1, 3, 5, 7} gives 4.
double medianOf (std::vector<double> v)
{
    if (v.empty())
        return 0.0;

    std::sort (v.begin(), v.end());
    const auto mid = v.size() / 2;
    return (v.size() % 2 == 1) ? v[mid] : 0.5 * (v[mid - 1] + v[mid]);
}

TempoCandidateScore scoreTempoCandidate (const std::vector<double>& e, double fps, double bpm, bool isCurrentEstimate)
{
    TempoCandidateScore result;
    result.bpm = bpm;

    if (bpm < minTempoBpm || bpm > maxTempoBpm || fps <= 0.0)
        return result;

    // The beat period in envelope frames: 100 frames per second at 120 bpm gives 50.
    const double period = fps * 60.0 / bpm;

    result.periodicity = envelopeAutocorrelation (e, period);

    const auto series = beatGridSeries (e, period, result.beatSalience);
    const auto ranked = rankMeters (series);
    result.meter = ranked.meter;
    result.meterScore = ranked.score;
    result.meterMargin = ranked.margin;

    // Correlations at half the beat and at a dotted beat, which are the evidence for a compound
    // reading.
    const double doubled = envelopeAutocorrelation (e, 0.5 * period);
    const double dotted = envelopeAutocorrelation (e, 1.5 * period);

    double unusedSalience = 0.0;
    const auto dottedRanked = rankMeters (beatGridSeries (e, 1.5 * period, unusedSalience));

    // Compound needs the dotted lag to correlate more than 0.1 better than the beat lag, a
    // half-period correlation above 0.2, and a dotted-grid meter score above 0.45. compoundBeats
    // is 3 × the dotted meter, so 2, 3 and 4 become 6, 9 and 12. Otherwise compoundConfidence
    // stays 0.
    if (result.periodicity + 0.1 < dotted && doubled > 0.2 && dottedRanked.score > 0.45)
    {
        const double u = 0.15 * unitClamp ((doubled - 0.2) / 0.55)
                       + 0.5 * unitClamp ((dotted - result.periodicity - 0.08) / 0.3)
                       + 0.35 * dottedRanked.score;

        if (u > 0.5)
        {
            result.compound = true;
            result.compoundBeats = 3 * dottedRanked.meter;
            result.compoundConfidence = unitClamp (u);
        }
    }

    // Periodicity dominates. The 0.02 bonus only settles near-ties in favour of the current
    // estimate.
    result.total = 0.07 * result.beatSalience
                 + 0.78 * result.periodicity
                 + 0.15 * std::max (result.compoundConfidence, result.meterScore)
                 + (isCurrentEstimate ? 0.02 : 0.0);
    return result;
}

bool detectTripleMeter (const std::vector<float>& levels, double bpm, float& confidence)
{
    confidence = 0.0f;

    // 300 levels of 20 ms blocks is 6 s.
    if (levels.size() < 300 || bpm < minTempoBpm || bpm > maxTempoBpm)
        return false;

    const long k = (long) levels.size();

    auto sortedLevels = levels;
    std::sort (sortedLevels.begin(), sortedLevels.end());
    const double p90 = percentileOfSorted (sortedLevels, 0.9);

    // A p90 of -12 dB gives a floor of -42 and a range of 30, so a -27 dB block normalises to 0.5.
    // A p90 of -55 dB hits the -60 floor, and the range is raised to 8.
    const double floorDb = std::max (p90 - 30.0, -60.0);
    const double range = std::max (p90 - floorDb, 8.0);

    std::vector<double> norm ((size_t) k);
    for (long i = 0; i < k; ++i)
        norm[(size_t) i] = unitClamp (((double) levels[(size_t) i] - floorDb) / range);

    // Three-point moving average. The first and last values stay unsmoothed.
    auto smoothed = norm;
    for (long i = 1; i + 1 < k; ++i)
        smoothed[(size_t) i] = (norm[(size_t) i - 1] + norm[(size_t) i] + norm[(size_t) i + 1]) / 3.0;

    const double gate = std::max (p90 - 24.0, -60.0);

    // An onset is a rise over one and over two blocks, quartered when the block sits more than 24
    // dB under p90. onset[0] and onset[1] stay 0.
    std::vector<double> onset ((size_t) k, 0.0);
    for (long i = 2; i < k; ++i)
    {
        const auto u = (size_t) i;
        double o = 0.45 * std::max (smoothed[u] - smoothed[u - 2], 0.0)
                 + 0.55 * std::max (smoothed[u] - smoothed[u - 1], 0.0);
        if ((double) levels[u] < gate)
            o *= 0.25;
        onset[u] = o;
    }

    // The span runs from the first block to the last block at or above the gate, and must exceed
    // 160 blocks (3.2 s).
    long first = -1, last = -1;
    for (long i = 0; i < k; ++i)
    {
        if ((double) levels[(size_t) i] >= gate)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    }

    // 50 blocks per second × 60 / bpm: 120 bpm gives 25 blocks.
    const double period = 3000.0 / bpm;
    if (first < 0 || last - first < 160 || period < 8.0 || period > 70.0)
        return false;

    auto maxOver = [] (const std::vector<double>& v, long from, long to)
    {
        double m = 0.0;
        for (long i = from; i <= to; ++i)
            m = std::max (m, v[(size_t) i]);
        return m;
    };

    // Phase search over the opening of the song.
    const double windowEnd = std::min ((double) first + 80.0 * period, (double) last);
    const long searchTolerance = std::max (1L, nint (0.12 * period));
    long bestStart = -1;
    double bestMean = 0.0;

    // Each start within the first period is scored by the mean peak onset within ±12 % of the
    // period around up to 80 predicted beats. At least 12 beats are needed.
    for (long t = first; t < first + nint (period) && (double) t <= windowEnd; ++t)
    {
        double sum = 0.0;
        int beats = 0;

        for (double u = (double) t; u <= windowEnd; u += period)
        {
            const long lo = std::max (first, nint (u) - searchTolerance);
            const long hi = std::min (nint (u) + searchTolerance, last);
            sum += lo <= hi ? maxOver (onset, lo, hi) : 0.0;
            ++beats;
        }

        if (beats < 12)
            continue;

        const double m = sum / beats;
        if (bestStart < 0 || m > bestMean)
        {
            bestStart = t;
            bestMean = m;
        }
    }

    if (bestStart < 0)
        return false;

    std::vector<double> spanOnsets (onset.begin() + first, onset.begin() + last + 1);
    std::sort (spanOnsets.begin(), spanOnsets.end());
    // Beats snap to a peak only when it reaches 45 % of the span's 60th-percentile onset.
    const double reference = percentileOfSorted (spanOnsets, 0.6);

    // Beat tracking that follows small drifts of the tempo.
    std::vector<double> strengths;
    strengths.reserve (1024);

    double e = (double) bestStart;
    double m = period;
    double previousBeat = 0.0;
    bool havePrevious = false;

    // At 120 bpm (period 25) the search tolerance is nint(4.5) = 5 blocks. An observed step of 27
    // moves m to 0.88 × 25 + 0.12 × 27 = 25.24. Steps outside 72..128 % of the nominal period are
    // ignored, and m stays within 78..130 % of it.
    while (e <= (double) last)
    {
        const long tolerance = std::max (1L, nint (0.18 * m));
        const long lo = std::max (first, nint (e) - tolerance);
        const long hi = std::min (nint (e) + tolerance, last);
        if (lo > hi)
            break;

        long peakIndex = lo;
        for (long i = lo; i <= hi; ++i)
            if (onset[(size_t) i] > onset[(size_t) peakIndex])
                peakIndex = i;

        if (onset[(size_t) peakIndex] >= 0.45 * reference)
            e = (double) peakIndex;

        const long centre = std::clamp (nint (e), first, last);
        const long from = std::max (centre - 2, first);
        const long to = std::min (centre + 2, last);
        // Strength blends the onset peak and the smoothed level peak within ±2 blocks of the beat.
        strengths.push_back (0.68 * maxOver (onset, from, to) + 0.32 * maxOver (smoothed, from, to));

        if (havePrevious)
        {
            const double step = e - previousBeat;
            if (step >= 0.72 * period && step <= 1.28 * period)
                m = std::clamp (0.88 * m + 0.12 * step, 0.78 * period, 1.3 * period);
        }

        previousBeat = e;
        havePrevious = true;
        e += m;
    }

    if (strengths.size() < 48)
        return false;

    // Z-scoring lets the window scores compare accents in standard-deviation units.
    const double mean = meanOf (strengths);
    double variance = 0.0;
    for (auto s : strengths)
        variance += (s - mean) * (s - mean);
    const double sd = std::sqrt (variance / (double) strengths.size());

    std::vector<float> z (strengths.size());
    for (size_t i = 0; i < strengths.size(); ++i)
        z[i] = (float) ((strengths[i] - mean) / (sd + 1e-12));

    std::vector<double> s2, s3, s4;
    int votesForThree = 0;

    // Windows of 30 beats start every 10 beats. At least 4 windows need 60 beats: 48 beats give
    // only starts 0 and 10, and the function returns false with confidence 0.
    for (int start = 0; (size_t) start + 30 <= z.size(); start += 10)
    {
        const double a = meterWindowScore (z, start, 30, 2);
        const double b = meterWindowScore (z, start, 30, 3);
        const double c = meterWindowScore (z, start, 30, 4);
        s2.push_back (a);
        s3.push_back (b);
        s4.push_back (c);
        // A window votes for three only when three strictly beats both two and four.
        if (b > a && b > c)
            ++votesForThree;
    }

    if (s3.size() < 4)
        return false;

    const double windows = (double) s3.size();
    const double med2 = medianOf (s2), med3 = medianOf (s3), med4 = medianOf (s4);
    const double margin = med3 - std::max (med2, med4);
    const double voteShare = votesForThree / windows;

    // The margin saturates at 0.25. confidence is set even when the call returns false.
    confidence = (float) unitClamp (0.35 * voteShare + 0.45 * med3 + 0.2 * unitClamp (4.0 * margin));

    // Only tempos of 135 bpm or more can be reported as triple.
    return bpm >= 135.0 && voteShare >= 0.55 && med3 >= 0.28 && margin >= 0.025;
}
