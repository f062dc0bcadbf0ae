#include "venue/VenueDecayEstimate.h"

#include "venue/VenueEstimate.h"

#include <algorithm>
#include <cmath>

namespace
{
    float medianOfThree (float a, float b, float c)
    {
        return std::max (std::min (a, b), std::min (std::max (a, b), c));
    }

    // Middle value of a sorted copy; the mean of the two middle values for an even count.
    float medianOf (std::vector<float> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        if (n == 0)
            return 0.0f;
        return n % 2 == 1 ? values[n / 2] : 0.5f * (values[n / 2 - 1] + values[n / 2]);
    }

    struct DecayLineFit
    {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        void add (double x, double y) { n += 1; sx += x; sy += y; sxx += x * x; sxy += x * y; }
        double denominator() const { return n * sxx - sx * sx; }
        double slope() const { return (n * sxy - sx * sy) / denominator(); }
    };

    // The first clap of a level: peak level and time within the first 420 ms.
    struct ClapPeak { float level = -120.0f; double timeMs = 0.0; };

    ClapPeak simplePeak (const std::vector<DazodVenueDecayFrame>& frames)
    {
        ClapPeak peak;
        for (const auto& f : frames)
        {
            if (f.timeMs > 420.0)
                break;
            if (f.levelDb > peak.level)
                peak = { f.levelDb, f.timeMs };
        }
        return peak;
    }

    // T20, then T10, then a line fit; 0.9 s when none gives a usable time.
    float simpleRt60 (const std::vector<DazodVenueDecayFrame>& frames)
    {
        const auto peak = simplePeak (frames);

        double floorSum = 0.0;
        int floorCount = 0;
        for (const auto& f : frames)
            if (f.timeMs >= 1700.0)
            {
                floorSum += f.levelDb;
                ++floorCount;
            }
        const float floor = floorCount > 0 ? (float) (floorSum / floorCount) : -100.0f;

        const auto crossing = [&] (float dropDb, double multiplier) -> double
        {
            for (const auto& f : frames)
                if (f.timeMs > peak.timeMs + 70.0 && f.levelDb <= peak.level - dropDb && f.levelDb >= floor + 2.0f)
                    return (f.timeMs - peak.timeMs) / 1000.0 * multiplier;
            return 0.0;
        };

        double rt = crossing (20.0f, 3.0);
        if (! (rt > 0.0))
            rt = crossing (10.0f, 6.0);
        if (! (rt > 0.0))
        {
            DecayLineFit fit;
            for (const auto& f : frames)
                if (f.timeMs >= peak.timeMs + 120.0 && f.timeMs <= 1500.0 && f.levelDb > floor + 3.0f)
                    fit.add ((f.timeMs - peak.timeMs) / 1000.0, f.levelDb);
            rt = 0.0;
            if (fit.n >= 4 && std::abs (fit.denominator()) > 1e-9)
                if (const auto slope = fit.slope(); slope < -2.0)
                    rt = -60.0 / slope;
        }

        if (! std::isfinite (rt) || rt <= 0.0)
            return 0.9f;
        return juce::jlimit (0.15f, 4.5f, (float) rt);
    }

    // Mean of a level over the frames in a time window; -120 when none falls in it.
    template <typename Level>
    float decayWindowMean (const std::vector<DazodVenueDecayFrame>& frames, double fromMs, double toMs, Level level)
    {
        double sum = 0.0;
        int count = 0;
        for (const auto& f : frames)
            if (f.timeMs >= fromMs && f.timeMs <= toMs)
            {
                sum += level (f);
                ++count;
            }
        return count > 0 ? (float) (sum / count) : -120.0f;
    }

    struct DecayFitCandidate { float weight, rt; };
}

DazodClapDecayEstimate estimateClapDecayRt60 (const std::vector<DazodVenueDecayFrame>& frames)
{
    const DazodClapDecayEstimate none;
    if (frames.empty())
        return none;

    // The first frame with the highest level in the first 420 ms.
    int peakIndex = -1;
    for (int i = 0; i < (int) frames.size() && frames[(size_t) i].timeMs <= 420.0; ++i)
        if (peakIndex < 0 || frames[(size_t) i].levelDb > frames[(size_t) peakIndex].levelDb)
            peakIndex = i;
    if (peakIndex < 0)
        return none;
    const float peak = frames[(size_t) peakIndex].levelDb;
    const double tPeak = frames[(size_t) peakIndex].timeMs;

    // Two passes of a three-point median take out single-frame bumps and drops.
    std::vector<float> s;
    s.reserve (frames.size());
    for (const auto& f : frames)
        s.push_back (f.levelDb);
    for (int pass = 0; pass < 2 && s.size() >= 3; ++pass)
    {
        auto previous = s;
        for (size_t i = 1; i + 1 < s.size(); ++i)
            s[i] = medianOfThree (previous[i - 1], previous[i], previous[i + 1]);
    }

    const double tLast = frames.back().timeMs;
    std::vector<float> tail;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].timeMs >= std::max (tLast - 450.0, 1500.0))
            tail.push_back (s[i]);
    const float floor = tail.empty() ? *std::min_element (s.begin(), s.end()) : medianOf (tail);

    std::vector<DecayFitCandidate> candidates;
    for (const float range : { 12.0f, 15.0f, 20.0f, 25.0f, 30.0f })
    {
        DecayLineFit fit;
        std::vector<std::pair<double, double>> points;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const double x = (frames[i].timeMs - tPeak) / 1000.0;
            const float y = s[i];
            if (x >= 0.06 && x <= 1.95 && y >= peak - range && y <= peak - 3.0f && y >= floor + 4.0f)
            {
                fit.add (x, y);
                points.emplace_back (x, y);
            }
        }
        if (fit.n < 4 || std::abs (fit.denominator()) <= 1e-9)
            continue;
        const double slope = fit.slope();
        if (! (slope < -2.0))
            continue;
        const double intercept = (fit.sy - slope * fit.sx) / fit.n;
        const float rt = (float) (-60.0 / slope);
        if (! (rt >= 0.12f && rt <= 6.0f))
            continue;

        const double meanY = fit.sy / fit.n;
        double ssRes = 0.0, ssTot = 0.0;
        double yMin = points.front().second, yMax = yMin;
        for (const auto& [x, y] : points)
        {
            const double residual = y - (intercept + slope * x);
            ssRes += residual * residual;
            ssTot += (y - meanY) * (y - meanY);
            yMin = std::min (yMin, y);
            yMax = std::max (yMax, y);
        }
        const double r2 = 1.0 - ssRes / std::max (ssTot, 1e-9);
        const double weight = juce::jlimit (0.0, 1.0, (fit.n - 3.0) * 0.125)
                            * juce::jlimit (0.0, 1.0, (yMax - yMin) / 15.0)
                            * juce::jlimit (0.0, 1.0, (r2 - 0.65) / 0.3);
        candidates.push_back ({ (float) weight, rt });
    }

    if (candidates.empty())
        return none;

    std::stable_sort (candidates.begin(), candidates.end(), [] (const DecayFitCandidate& a, const DecayFitCandidate& b)
    {
        return a.weight != b.weight ? a.weight > b.weight : a.rt > b.rt;
    });

    double weightSum = 0.0, weighted = 0.0;
    int used = 0;
    for (const auto& c : candidates)
        if (c.weight > 0.0f && used < 3)
        {
            weightSum += c.weight;
            weighted += (double) c.weight * c.rt;
            ++used;
        }
    if (used == 0)
        return { candidates.front().rt, 0.0f };
    return { juce::jlimit (0.15f, 4.5f, (float) (weighted / weightSum)), std::min (candidates.front().weight, 1.0f) };
}

DazodLiveSpaceVenue measureVenueDecay (const std::vector<std::vector<DazodVenueDecayFrame>>& clapDecays,
                                       int clapCount, const DazodLiveSpaceSettings& settings, juce::int64 nowMs)
{
    DazodLiveSpaceVenue venue;
    venue.name = settings.venueName.trim();
    if (venue.name.isEmpty())
        venue.name = "Measured Venue";
    venue.measured = true;
    venue.micInputChannel = settings.measurementInputChannel;
    venue.micProfileId = settings.micProfileId;
    venue.wirelessProfileId = settings.wirelessProfileId;
    venue.clapCount = clapCount;
    venue.measuredAt = juce::String (nowMs);

    std::vector<float> clapRts;
    int totalFrames = 0;
    double dropSum = 0.0;
    int dropCount = 0;
    std::array<double, 5> bandSum {};
    std::array<int, 5> bandCount {};

    const int claps = juce::jmin (clapCount, (int) clapDecays.size());
    for (int i = 0; i < claps; ++i)
    {
        const auto& frames = clapDecays[(size_t) i];
        if (frames.size() < 5)
            continue;
        totalFrames += (int) frames.size();

        const auto overall = [] (const DazodVenueDecayFrame& f) { return f.levelDb; };
        const float early = decayWindowMean (frames, 100.0, 320.0, overall);
        const float late = decayWindowMean (frames, 750.0, 1200.0, overall);
        if (early > -119.0f && late > -119.0f)
        {
            dropSum += late - early;
            ++dropCount;
        }
        for (size_t k = 0; k < 5; ++k)
        {
            const auto band = [k] (const DazodVenueDecayFrame& f) { return f.bandDb[k]; };
            const float bandEarly = decayWindowMean (frames, 100.0, 320.0, band);
            const float bandLate = decayWindowMean (frames, 750.0, 1200.0, band);
            if (bandEarly > -119.0f && bandLate > -119.0f)
            {
                bandSum[k] += bandLate - bandEarly;
                ++bandCount[k];
            }
        }

        const float simple = simpleRt60 (frames);
        const auto robust = estimateClapDecayRt60 (frames);
        const float w = juce::jlimit (0.0f, 1.0f, robust.weight);
        clapRts.push_back (juce::jlimit (0.15f, 4.5f, (1.0f - w) * simple + w * robust.rt60Seconds));
    }

    venue.estimatedRt60Seconds = clapRts.empty() ? 0.9f : medianOf (clapRts);
    venue.tailDropDb = dropCount > 0 ? (float) (dropSum / dropCount) : -18.0f;
    for (size_t k = 0; k < 5; ++k)
        venue.bandDecay[k] = bandCount[k] > 0 ? (float) (bandSum[k] / bandCount[k]) : venue.tailDropDb;
    venue.confidence = juce::jlimit (0.0f, 0.95f, 0.2f + 0.48f * juce::jlimit (0.0f, 1.0f, clapCount / 3.0f)
                                                      + 0.27f * juce::jlimit (0.0f, 1.0f, totalFrames / 45.0f));
    venue.reverbCompDb = reverbCompensationDbForRt60 (venue.estimatedRt60Seconds);
    venue.delayCompDb = delayCompensationDbForRt60 (venue.estimatedRt60Seconds);
    return venue;
}
