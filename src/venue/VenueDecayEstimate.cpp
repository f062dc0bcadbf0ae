#include "venue/VenueDecayEstimate.h"

#include "common/SettingsXml.h"
#include "venue/VenueEstimate.h"

#include <algorithm>
#include <cmath>

namespace
{
    float medianOf (std::vector<float> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        if (n == 0)
            return 0.0f;
        return n % 2 == 1 ? values[n / 2] : 0.5f * (values[n / 2 - 1] + values[n / 2]);
    }
}

namespace
{
    // Mean time of the frames in a window; < 0 when none falls in it.
    double windowMeanTime (const std::vector<DazodVenueDecayFrame>& frames, double fromMs, double toMs)
    {
        double sum = 0.0;
        int count = 0;
        for (const auto& f : frames)
            if (f.timeMs >= fromMs && f.timeMs <= toMs)
            {
                sum += f.timeMs;
                ++count;
            }
        return count > 0 ? sum / count : -1.0;
    }

    template <typename Level>
    VenueDecayFit fitFrames (const std::vector<DazodVenueDecayFrame>& frames, double noisePower, Level level,
                             double noiseBeforePower = 0.0, double noiseAfterPower = 0.0)
    {
        std::vector<double> times;
        std::vector<float> levels;
        times.reserve (frames.size());
        levels.reserve (frames.size());
        for (const auto& f : frames)
        {
            times.push_back (f.timeMs);
            levels.push_back (level (f));
        }
        return fitNoiseAwareDecay (times, levels, noisePower, noiseBeforePower, noiseAfterPower);
    }

    // The order in which a refusal names its reason: what the user can most easily change.
    int problemRank (VenueDecayProblem p)
    {
        switch (p)
        {
            case VenueDecayProblem::clipped:        return 6;
            case VenueDecayProblem::levelStays:     return 5;
            case VenueDecayProblem::neverFalls:     return 4;
            case VenueDecayProblem::noTail:         return 3;
            case VenueDecayProblem::tooLittleRange: return 2;
            case VenueDecayProblem::noReadings:     return 1;
            case VenueDecayProblem::none:           break;
        }
        return 0;
    }
}

namespace
{
    // How many independent fluctuations a second of each band's decay holds (Hz), as read off
    // generated rooms of known decay through the capture: the three middle bands, differences of
    // two low-passes, stray about half as far as their nominal widths would say.
    constexpr double measurementBandwidthHz[5] = { 283.0, 650.0, 2600.0, 7300.0, 6853.0 };

    // How far one clap's reading of a band strays from the band's own decay, as a variance of
    // the logarithm of its T20: a decay of few fluctuations (a narrow band, a short room) strays
    // more.
    double clapReadingVariance (const VenueDecayFit& fit, size_t band)
    {
        return 0.6 / (measurementBandwidthHz[band] * std::max ((double) fit.rt60Seconds, 0.05));
    }

    struct BandAgainstRoom
    {
        double logRatio = 0.0;   // ln (band RT60 / room RT60)
        float rangeDb = 60.0f;   // how far the band's decay was read down to its noise
    };

    // A band's decay as the claps read it, against the room's: the mean of its usable claps
    // (two at least), moved toward the room's by what the readings leave uncertain (2.5 standard
    // errors, from the band's fluctuations or from how far the claps disagree, whichever is
    // more; a clap that strays far makes the claps disagree, so it cannot carry the mean). A
    // band whose difference from the room lies within that uncertainty decays as the room does;
    // a band that really rings longer or dies sooner keeps the part of its difference that the
    // readings show for certain.
    BandAgainstRoom bandDecayAgainstRoom (const std::vector<VenueDecayFit>& fits, size_t band, float room)
    {
        BandAgainstRoom result;
        std::vector<float> logs;
        double variance = 0.0;
        for (const auto& fit : fits)
            // A bent decay, or one read over 10 dB only, is no reading of the band (as it counts
            // for little in the room's).
            if (fit.usable() && fit.straightness >= 0.5f && fit.spanDb >= 20)
            {
                logs.push_back (std::log (fit.rt60Seconds / room));
                variance += clapReadingVariance (fit, band);
                result.rangeDb = std::min (result.rangeDb, 5.0f + fit.rangeDb);
            }
        const auto n = (double) logs.size();
        if (logs.size() < 2)
            return { 0.0, 60.0f };
        double mean = 0.0, spread = 0.0;
        for (const auto v : logs)
            mean += v / n;
        for (const auto v : logs)
            spread += (v - mean) * (v - mean) / (n - 1.0);
        const double fromFluctuation = variance / n / n;
        const double standardError = std::sqrt (std::max (fromFluctuation, spread / n));
        const double certain = std::max (std::abs (mean) - 2.5 * standardError, 0.0);
        result.logRatio = mean < 0.0 ? -certain : certain;
        return result;
    }
}

namespace
{
    // A decay whose T30 differs from its T20 by less than this hardly bends.
    constexpr float hardlyBends = 0.05f;

    // How far the reading could move between the claps' T20 and T30: the middle of what the
    // usable claps show, so one clap's stray does not carry it.
    float bendShareOf (const std::vector<VenueDecayFit>& claps)
    {
        std::vector<float> shares;
        for (const auto& clap : claps)
            if (clap.usable())
                shares.push_back (clap.bendShare);
        return shares.empty() ? 0.0f : medianOf (shares);
    }

    // The error a confidence word allows: High 5 %, Good 10 %, Basic 15 %; Low anything.
    float errorAllowedFor (float confidence)
    {
        return confidence >= 0.82f ? 0.05f : (confidence >= 0.58f ? 0.10f : (confidence >= 0.35f ? 0.15f : 1.0e9f));
    }

    // A decay that bends (a coupled space: a hall and its stage house, a nave and its chapels)
    // has no one reverberation time: any between its T20 and its T30 is the room's, so the word
    // must allow what it allowed plus what the bend could move the reading.
    float withinTheBend (float confidence, float bendShare)
    {
        if (bendShare < hardlyBends)
            return confidence;
        const float needed = errorAllowedFor (confidence) + bendShare;
        if (needed <= 0.10f)
            return std::min (confidence, 0.8f);
        if (needed <= 0.15f)
            return std::min (confidence, 0.5f);
        return std::min (confidence, 0.3f);
    }
}

VenueMeasurement measureVenueFromClaps (const std::vector<std::vector<DazodVenueDecayFrame>>& clapDecays,
                                        const std::vector<bool>& clipped, int clapCount, const VenueNoiseFloor& noise,
                                        const DazodLiveSpaceSettings& settings, juce::int64 nowMs)
{
    VenueMeasurement result;
    auto& venue = result.venue;
    venue.name = storedNameText (settings.venueName);
    if (venue.name.isEmpty())
        venue.name = "Measured Venue";
    venue.measured = true;
    venue.micInputChannel = settings.measurementInputChannel;
    venue.micProfileId = settings.micProfileId;
    venue.wirelessProfileId = settings.wirelessProfileId;
    venue.clapCount = clapCount;
    venue.measuredAt = juce::String (nowMs);
    venue.confidence = 0.0f;

    std::vector<float> rts;
    float scoreSum = 0.0f;
    bool doubtful = false;
    VenueDecayProblem worst = VenueDecayProblem::noReadings;
    double windowSecondsSum = 0.0;
    int windowCount = 0;
    std::array<std::vector<VenueDecayFit>, 5> bandFits;
    std::vector<float> rangesRead;

    const int claps = juce::jmin (clapCount, (int) clapDecays.size());
    for (int i = 0; i < claps; ++i)
    {
        const auto& frames = clapDecays[(size_t) i];
        const auto beforeClap = [&noise] (int clap)
        { return (size_t) clap < noise.beforeClaps.size() ? noise.beforeClaps[(size_t) clap] : VenueNoiseFloor::BeforeClap(); };
        // What stood before the next clap may have come in during this one's decay.
        const auto before = beforeClap (i), after = beforeClap (i + 1);
        auto fit = fitDecayLevel (frames, noise.levelPower, before.levelPower, after.levelPower);
        if ((size_t) i < clipped.size() && clipped[(size_t) i])
            fit.problem = VenueDecayProblem::clipped;
        result.claps.push_back (fit);
        if (! fit.usable())
        {
            doubtful = true;
            if (problemRank (fit.problem) > problemRank (worst))
                worst = fit.problem;
            continue;
        }
        doubtful = doubtful || fit.floorRose;
        rts.push_back (fit.rt60Seconds);
        scoreSum += fit.score();
        rangesRead.push_back (5.0f + fit.rangeDb);

        // The time between the early and the late readings.
        const double early = windowMeanTime (frames, 100.0, 320.0);
        const double late = windowMeanTime (frames, 750.0, 1200.0);
        if (early >= 0.0 && late > early)
        {
            windowSecondsSum += (late - early) / 1000.0;
            ++windowCount;
        }
        for (size_t k = 0; k < 5; ++k)
            bandFits[k].push_back (fitFrames (frames, noise.bandPower[k], [k] (const DazodVenueDecayFrame& f) { return f.bandDb[k]; },
                                              before.bandPower[k], after.bandPower[k]));
    }

    // Two usable claps at least, once two were stored (a single clap stands for itself).
    if (rts.empty() || (claps >= 2 && rts.size() < 2))
    {
        result.refused = true;
        result.message = venueDecayProblemText (worst);
        venue.estimatedRt60Seconds = 0.9f;
        venue.reverbCompDb = reverbCompensationDbForRt60 (venue.estimatedRt60Seconds);
        venue.delayCompDb = delayCompensationDbForRt60 (venue.estimatedRt60Seconds);
        return result;
    }

    // Each clap is held to what a venue stores before the median is taken; the drops and the
    // notes go by what the claps measured.
    std::vector<float> heldRts;
    for (const auto rt : rts)
        heldRts.push_back (juce::jlimit (minimumVenueRt60, maximumVenueRt60, rt));
    const float room = medianOf (rts);
    venue.estimatedRt60Seconds = medianOf (heldRts);

    // The drops are what the decays fall between the early and the late readings, but never
    // further than the room's decay was read above its noise: a dry room is long gone into its
    // noise by the late readings, and a line carried past that says nothing of the room.
    if (windowCount > 0)
    {
        const double drop = std::min (60.0 * windowSecondsSum / windowCount / room, (double) medianOf (rangesRead));
        venue.tailDropDb = (float) -drop;
        for (size_t k = 0; k < 5; ++k)
        {
            const auto band = bandDecayAgainstRoom (bandFits[k], k, room);
            const double bandRt = room * std::exp (band.logRatio);
            // A band that dies sooner than the room falls no further than its own decay was read.
            venue.bandDecay[k] = (float) std::max (-drop * room / bandRt, -std::max (drop, (double) band.rangeDb));
        }
    }

    // Claps that agree within 5 % count fully; a spread of 35 % or more counts for nothing.
    const auto [lo, hi] = std::minmax_element (rts.begin(), rts.end());
    const float spread = (*hi - *lo) / std::max (room, 1.0e-3f);
    const float agreement = juce::jlimit (0.0f, 1.0f, 1.0f - (spread - 0.05f) / 0.3f);
    float confidence = 0.2f + 0.75f * (scoreSum / (float) rts.size()) * agreement;
    if (doubtful || rts.size() < 3)
        confidence = std::min (confidence, 0.8f);
    // A room drier than the floor or livelier than the ceiling is stored there: everything the
    // venue sets treats it so, but the number is not the room's own, so it is not High; where
    // that moved it by more than 5 % the note says what was measured.
    const float stored = venue.estimatedRt60Seconds;
    if (room < minimumVenueRt60 || room > maximumVenueRt60)
        confidence = std::min (confidence, 0.8f);
    if (std::abs (stored - room) > 0.05f * room)
    {
        // The room itself beyond a limit, or (claps that disagree) one clap beyond it.
        const bool rings = stored < room;
        const bool roomBeyond = rings ? room > maximumVenueRt60 : room < minimumVenueRt60;
        const auto [shortest, longest] = std::minmax_element (rts.begin(), rts.end());
        const float measured = roomBeyond ? room : (rings ? *longest : *shortest);
        const auto seconds = [] (float value, int decimals) { return juce::String (value, decimals) + " s"; };
        // "4.5", "4.25", "0.15": no trailing zero.
        const auto storedText = juce::String (stored, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".") + " s";
        const juce::String who = roomBeyond ? "The room" : "A clap";
        result.note = rings ? who + (roomBeyond ? " rings on for " : " rang on for ") + seconds (measured, 1) + ", longer than the "
                                  + seconds (maximumVenueRt60, 1)
                            : who + (roomBeyond ? " dies away in " : " died away in ") + seconds (measured, 2) + ", faster than the "
                                  + seconds (minimumVenueRt60, 2);
        result.note << " the effects are set for; " << (roomBeyond ? "it" : "the room") << " is stored as " << storedText << ".";
    }

    // A room stored at the floor or the ceiling is no reading between its T20 and T30.
    if (room >= minimumVenueRt60 && room <= maximumVenueRt60)
        confidence = withinTheBend (confidence, bendShareOf (result.claps));
    venue.confidence = juce::jlimit (0.0f, 0.95f, confidence);
    venue.reverbCompDb = reverbCompensationDbForRt60 (venue.estimatedRt60Seconds);
    venue.delayCompDb = delayCompensationDbForRt60 (venue.estimatedRt60Seconds);
    return result;
}

VenueDecayFit fitDecayLevel (const std::vector<DazodVenueDecayFrame>& frames, double noisePower, double noiseBeforePower,
                             double noiseAfterPower)
{
    return fitFrames (frames, noisePower, [] (const DazodVenueDecayFrame& f) { return f.levelDb; }, noiseBeforePower,
                      noiseAfterPower);
}

DazodClapDecayEstimate estimateClapDecayRt60 (const std::vector<DazodVenueDecayFrame>& frames)
{
    const auto fit = fitDecayLevel (frames, 0.0);
    if (! fit.usable())
        return {};
    return { juce::jlimit (minimumVenueRt60, maximumVenueRt60, fit.rt60Seconds), std::max (fit.score(), 0.01f) };
}

DazodLiveSpaceVenue measureVenueDecay (const std::vector<std::vector<DazodVenueDecayFrame>>& clapDecays,
                                       int clapCount, const DazodLiveSpaceSettings& settings, juce::int64 nowMs)
{
    return measureVenueFromClaps (clapDecays, {}, clapCount, {}, settings, nowMs).venue;
}
