/*
 * Designs a song's Performance EQ as separate layers of per-point gains on a fixed 7-point
 * frequency grid, computed from a 24-band third-octave tonal map. trackLayer flattens local humps
 * against the spectrum's own fitted tilt and its broad surroundings. voiceLayer cuts where the
 * song's musical bed and the singers' voice share the same band. performanceEqVoiceProfile picks
 * which voice counts. designPerformanceEq builds all the layers on a copy of the state and hands
 * the copy to the Live Space settings last. The state is written only when every step has
 * succeeded, so a failure returns with the caller's state untouched.
 */
#include "smartvocal/PerformanceEqDesign.h"

#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "settings/GlobalMixerSettings.h"
#include "song/SmartVocalSongState.h"
#include "venue/VenueCurve.h"
#include "venue/VenueEstimate.h"

#include <cmath>

namespace
{
    constexpr int tonalBands = DazodPerformanceEqState::numSpectrumBands;
    constexpr int eqPoints = DazodPerformanceEqState::numPoints;

    // Third-octave centres without 10 kHz; the last band is centred at 12 kHz.
    constexpr double tonalBandHz[tonalBands] = { 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000,
                                          1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 12000 };
    // EQ point centres in hertz; the index here is the point index used by gains and by the two
    // voice tables below.
    constexpr double eqPointHz[eqPoints] = { 80, 180, 400, 1000, 2500, 6000, 12000 };

    // The voice band (0-based) of points 2..6 and how much of the voice cut each takes.
    constexpr int voiceBandOfPoint[eqPoints] = { 0, 1, 1, 2, 3, 3, 4 };
    constexpr double voicePointWeight[eqPoints] = { 0, 0.78, 0.88, 1.0, 1.0, 0.72, 0 };

    double octaveGaussian (double d, double width) { return std::exp (-0.5 * (d / width) * (d / width)); }

    std::array<float, eqPoints> trackLayer (const std::array<float, tonalBands>& shares)
    {
        // Converts each share to dB, with a floor of 1e-9 so an empty band reads -90 dB instead of
        // -infinity.
        std::array<double, tonalBands> level {};
        for (int k = 0; k < tonalBands; ++k)
            level[(size_t) k] = 10.0 * std::log10 (std::max ((double) shares[(size_t) k], 1e-9));

        // The tilt of the spectrum, 63 Hz to 8 kHz, by least squares against octaves from 1 kHz.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        constexpr double n = 22;
        // Bands 1..22 run from 63 Hz to 8 kHz, which matches n = 22; the 50 Hz and 12 kHz ends are
        // left out of the fit.
        for (int k = 1; k <= 22; ++k)
        {
            const double x = std::log2 (tonalBandHz[k] / 1000.0);
            const double y = level[(size_t) k];
            sx += x; sy += y; sxx += x * x; sxy += x * y;
        }
        const double denominator = n * sxx - sx * sx;
        // A degenerate fit falls back to a flat trend at the mean level.
        const double slope = std::abs (denominator) > 1e-9 ? (n * sxy - sx * sy) / denominator : 0.0;
        const double intercept = (sy - slope * sx) / n;

        std::array<float, eqPoints> gains {};
        for (int p = 0; p < eqPoints; ++p)
        {
            double localSum = 0, localWeight = 0, broadSum = 0, broadWeight = 0;
            for (int k = 0; k < tonalBands; ++k)
            {
                const double d = std::log2 (tonalBandHz[k] / eqPointHz[p]);
                // Two weightings per point: a narrow one (0.46 octave) for what the point itself
                // hears, and a wide one (1.45 octave) for its surroundings.
                const double lw = octaveGaussian (d, 0.46);
                // The broad view leaves the point's own neighbourhood mostly out.
                const double bw = octaveGaussian (d, 1.45) * (std::abs (d) < 0.42 ? 0.16 : 1.0);
                localSum += lw * level[(size_t) k];
                localWeight += lw;
                broadSum += bw * level[(size_t) k];
                broadWeight += bw;
            }
            const double local = localWeight > 1e-9 ? localSum / localWeight : 0.0;
            const double broad = broadWeight > 1e-9 ? broadSum / broadWeight : local;
            const double trend = slope * std::log2 (eqPointHz[p] / 1000.0) + intercept;
            // m is how far the point stands above what is expected there, blending the fitted tilt
            // and the broad surroundings.
            const double m = local - (0.38 * trend + 0.62 * broad);

            // Cut humps harder than dips are filled: a dip is often just the arrangement.
            double g = 0.0;
            // Example: m = 2.45 dB gives a cut of 0.72 × 2 = 1.44 dB, at most 3 dB; m = -3.45 dB
            // gives a boost of 0.2 × 2 = 0.4 dB, at most 0.75 dB. Between -1.45 and 0.45 nothing
            // changes.
            if (m > 0.45)
                g = -std::min (0.72 * (m - 0.45), 3.0);
            else if (m < -1.45)
                g = std::min (0.2 * (-m - 1.45), 0.75);

            // The two edge points are held within -2.6..+0.65 dB, and the lowest point first takes
            // only 60 % of its gain.
            if (p == 0)
                g = juce::jlimit (-2.6, 0.65, 0.6 * g);
            else if (p == eqPoints - 1)
                g = juce::jlimit (-2.6, 0.65, g);
            gains[(size_t) p] = (float) g;
        }
        return gains;
    }

    std::array<float, eqPoints> voiceLayer (const DazodExternalMixerAnalysis& analysis,
                                             const DazodSpectralProfile& voice, const DazodSpectralProfile& bed)
    {
        std::array<double, 5> mask {};
        double maxMask = 0.0;
        for (size_t b = 0; b < 5; ++b)
        {
            // The overlap in each of the five bands is the geometric mean of the bed's and the
            // voice's share, so it is large only where both are present.
            mask[b] = std::sqrt (std::max ((double) bed.bands[b], 0.0) * std::max ((double) voice.bands[b], 0.0));
            maxMask = std::max (maxMask, mask[b]);
        }

        // When the source analysis is invalid, middling occupancy and masking defaults are used,
        // keeping the scale factors kD (0.65..1) and kC (0.82..1) mid-range.
        double c = 0.5, d = 0.45;
        if (analysis.sourceValid)
        {
            c = juce::jlimit (0.0, 1.0, (double) analysis.occupancy);
            d = juce::jlimit (0.0, 1.0, (double) analysis.vocalBandMasking);
        }
        const double kD = 0.65 + 0.35 * d;
        const double kC = 0.82 + 0.18 * c;

        std::array<float, eqPoints> gains {};
        // Only points 1..5 get a voice cut; the two edge points stay at 0 dB.
        for (int p = 1; p <= 5; ++p)
        {
            double shareSum = 0, weightSum = 0;
            for (int k = 0; k < tonalBands; ++k)
            {
                const double w = octaveGaussian (std::log2 (tonalBandHz[k] / eqPointHz[p]), 0.32);
                shareSum += std::max ((double) analysis.tonalMap[(size_t) k], 0.0) * w;
                weightSum += w;
            }
            const double share = weightSum > 1e-9 ? shareSum / weightSum : 0.0;

            const double m = mask[(size_t) voiceBandOfPoint[p]];
            // Mixes the absolute overlap (a1) with the overlap relative to the strongest band
            // (a2), mostly the absolute one.
            const double a1 = juce::jlimit (0.0, 1.0, (m - 0.04) / 0.45);
            const double r = maxMask > 1e-6 ? m / maxMask : 0.0;
            const double a2 = juce::jlimit (0.0, 1.0, (r - 0.15) / 0.85);
            const double base = 0.85 * a1 + 0.15 * a2;
            // The track's share near the point, times 24, is 1 for an even map; a busier region
            // scales the cut up to 1.35 and a quieter one down to 0.65.
            const double tilt = juce::jlimit (0.65, 1.35, std::pow (std::max (share * tonalBands, 1e-6), 0.35));
            double s = tilt * base;
            if (s < 0.0)
                continue;
            s = std::min (s, 1.0);
            // Overlaps below 0.04 give no cut, avoiding tiny gains.
            if (s < 0.04)
                continue;
            // Example: s = 1 with kD, kC and weight all 1 gives 4.15 + 0.18 = 4.33 dB, clipped to
            // a 4 dB cut.
            gains[(size_t) p] = (float) -std::min ((4.15 * std::pow (s, 0.62) + 0.18) * kD * kC * voicePointWeight[p], 4.0);
        }
        return gains;
    }

    // Shares of the summed profiles, or an invalid profile when nothing was summed.
    DazodSpectralProfile sharesOfSums (const std::array<double, 5>& sums)
    {
        double total = 0.0;
        for (const auto v : sums)
            total += v;
        DazodSpectralProfile profile;
        // The negated test also rejects a NaN total.
        if (! (total > 1e-9))
            return profile;
        profile.valid = true;
        for (size_t b = 0; b < 5; ++b)
            profile.bands[b] = (float) (sums[b] / total);
        return profile;
    }

    void addShares (std::array<double, 5>& sums, const DazodSpectralProfile& profile)
    {
        for (size_t b = 0; b < 5; ++b)
            sums[b] += profile.bands[b];
    }
}

DazodSpectralProfile performanceEqVoiceProfile (const DazodExternalMixerSongState& song,
                                                const DazodExternalMixerGlobalSettings& globalSettings)
{
    // The song's singers: each saved profile counts once, however many slots it voices.
    std::array<bool, numSingerProfiles> met {};
    std::array<double, 5> sums {};
    int profiles = 0;
    bool anySingerConfigured = false;
    for (const auto& singer : song.singers)
    {
        if (! singer.configured)
            continue;
        anySingerConfigured = true;
        // profileSourceChannel is 1-based; the met flags make a profile shared by several slots
        // count once in the mean.
        const int n = singer.profileSourceChannel;
        if (n < 1 || n > numSingerProfiles || met[(size_t) n - 1])
            continue;
        met[(size_t) n - 1] = true;
        const auto& saved = globalSettings.singers[(size_t) n - 1];
        if (saved.configured && saved.voice.valid)
        {
            addShares (sums, saved.voice);
            ++profiles;
        }
    }
    if (profiles > 0)
        if (const auto mean = sharesOfSums (sums); mean.valid)
            return mean;

    // Without a mixer the song's own singers are the only voices that may count.
    if (song.kind == DazodExternalMixerKind::none && anySingerConfigured)
        return {};

    // The selected channel is clamped into 1..numSingerProfiles; a configured slot that points to
    // a profile source uses that source instead.
    int n = juce::jlimit (1, numSingerProfiles, song.selectedVocalChannel);
    if (const auto& slot = song.singers[(size_t) n - 1]; slot.configured && slot.profileSourceChannel > 0)
        n = std::min (slot.profileSourceChannel, numSingerProfiles);
    if (const auto& saved = globalSettings.singers[(size_t) n - 1]; saved.configured && saved.voice.valid)
        return saved.voice;
    if (globalSettings.voice.valid)
        return globalSettings.voice;

    std::array<double, 5> parts {};
    bool anyPart = false;
    // The last fallback pools whichever of the low, mid and high parts are valid, renormalised to
    // shares.
    for (const auto* part : { &globalSettings.voiceLow, &globalSettings.voiceMid, &globalSettings.voiceHigh })
        if (part->valid)
        {
            addShares (parts, *part);
            anyPart = true;
        }
    return anyPart ? sharesOfSums (parts) : DazodSpectralProfile();
}

juce::Result designPerformanceEq (const DazodExternalMixerAnalysis& analysis,
                                  const DazodExternalMixerGlobalSettings& globalSettings,
                                  const DazodExternalMixerSongState& song,
                                  const DazodLiveSpaceSettings& liveSpace,
                                  DazodPerformanceEqState& state)
{
    if (! analysis.tonalMapValid)
        return juce::Result::fail ("Track tonal analysis is not ready yet. Analyse the song first.");

    // All work happens on this copy. The user's mode, amounts and trims carry over, while the
    // layer, venue and summary fields are cleared for a fresh design.
    auto design = state;
    design.track = {};
    design.voice = {};
    design.venue = {};
    design.spectrumValid = true;
    design.spectrum = analysis.tonalMap;
    design.usedVoice = design.usedVenue = design.usedMeasuredVenue = false;
    design.venueName = {};
    design.version = 4;

    design.track = trackLayer (analysis.tonalMap);

    // Backing-only mode needs no voice, so it succeeds even when no profile exists.
    if (design.mode != PerformanceEqMode::backingOnly)
    {
        const auto voice = performanceEqVoiceProfile (song, globalSettings);
        if (! voice.valid)
            return juce::Result::fail ("This mode needs a Vocal Profile. Create or import it in SMART SINGER + VENUE SETUP first, or choose Backing only.");
        // The bed analysis is preferred; the whole programme's bands are the fallback.
        const auto& bed = analysis.bedBands.valid ? analysis.bedBands : analysis.programmeBands;
        if (! bed.valid)
            return juce::Result::fail ("Vocal-aware EQ needs the song's musical-bed analysis. Analyse the song again.");
        design.voice = voiceLayer (analysis, voice, bed);
        design.usedVoice = true;
    }

    // Called after the track and voice layers are in place; its result is part of the copy that
    // may be stored.
    liveSpace.applyVenueCurve (design);

    design.enabled = true;
    design.designed = true;
    design.designSourceSignature = analysis.mediaSignature;
    // The summary is built last, so it describes the finished layers.
    design.designSummary = describePerformanceEqLayers (design);
    // Reached only after every check has passed, so failures above leave the caller's state
    // untouched.
    state = std::move (design);
    return juce::Result::ok();
}
