/*
 * Builds the venue layer of a Performance EQ state and the summary text that names its layers.
 * applyVenueCurve first clears the venue fields. In the singer-and-venue mode it then either
 * reuses a measured venue's cached curve for the current audience load or derives a seven-point
 * curve from the estimate. keepVenueLayer writes the state's current venue curve back onto the
 * active custom venue, which is how that cache gets filled.
 */
#include "venue/VenueCurve.h"
#include "venue/VenueEstimate.h"

#include <array>

juce::String describePerformanceEqLayers (const DazodPerformanceEqState& state)
{
    juce::String summary ("Track");
    if (state.usedVoice)
        summary << " + Voice";
    if (state.usedVenue)
        summary << (state.usedMeasuredVenue ? " + Measured Live Space" : " + Venue Preset");
    return summary;
}

void DazodLiveSpaceSettings::keepVenueLayer (const DazodPerformanceEqState& state)
{
    // With no active custom venue nothing is cached; only the first venue with that name is
    // updated.
    if (activeCustomName.isEmpty())
        return;
    for (auto& venue : venues)
    {
        if (venue.name == activeCustomName)
        {
            venue.programmeEqValid = true;
            venue.programmeEqAudienceLoadId = audienceLoadId;
            venue.programmeEq = state.venue;
            return;
        }
    }
}

std::array<double, 5> measuredVenueBandTweaksDb (const DazodLiveSpaceVenue& venue)
{
    std::array<double, 5> t {};
    if (! venue.measured)
        return t;
    double mean = 0.0;
    for (const auto decay : venue.bandDecay)
        mean += decay / 5.0;
    // Confidence scales the tweaks from 0.7 (none) to 1.0 (full).
    const double q = 0.7 + 0.3 * juce::jlimit (0.0, 1.0, (double) venue.confidence);
    for (size_t j = 0; j < 5; ++j)
    {
        const double dev = venue.bandDecay[j] - mean;
        // With q = 1, a band 5 above the mean gives -min(1.4, 2.2) = -1.4 dB, and a band 3 below
        // it gives +min(0.33, 0.75) = 0.33 dB.
        t[j] = q * (dev > 0.0 ? -std::min (0.28 * dev, 2.2) : std::min (0.11 * -dev, 0.75));
    }
    return t;
}

void DazodLiveSpaceSettings::applyVenueCurve (DazodPerformanceEqState& state) const
{
    // The reset comes before the mode check, so any other mode leaves no stale venue layer behind.
    state.venue = {};
    state.usedVenue = state.usedMeasuredVenue = false;
    state.venueName = {};
    if (state.mode != PerformanceEqMode::withSingerAndVenue)
        return;

    const auto estimate = estimateActiveVenue (*this);
    state.usedVenue = true;
    state.usedMeasuredVenue = estimate.measured;
    state.venueName = estimate.name;

    // A measured venue keeps the layer it cached for tonight's audience.
    if (estimate.measured && estimate.programmeEqValid && estimate.programmeEqAudienceLoadId == audienceLoadId)
    {
        state.venue = estimate.programmeEq;
    }
    else
    {
        const double rt = juce::jlimit (0.15, 4.5, (double) estimate.estimatedRt60Seconds);
        // Both weights are zero at 0.9 s; dry reaches 1 at 0.2 s or less, and live reaches 1 at
        // 2.55 s or more.
        const double dry = juce::jlimit (0.0, 1.0, (0.9 - rt) / 0.7);
        const double live = juce::jlimit (0.0, 1.0, (rt - 0.9) / 1.65);
        const double a = absorptionScore (estimate);
        const double c = juce::jlimit (0.0, 1.0, (double) estimate.confidence);
        const double u = estimate.measured ? 0.72 + 0.28 * c : 0.48 + 0.42 * c;

        std::array<double, DazodPerformanceEqState::numPoints> curve {
            0.0,
            -0.45 * live * u,
            (-1.05 * live + 0.18 * dry) * u,
            (-0.82 * live + 0.38 * dry + 0.24 * a) * u,
            (-0.42 * live + 0.58 * dry + 0.58 * a) * u,
            (0.34 * dry + a) * u,
            1.08 * a * u,
        };

        const auto t = measuredVenueBandTweaksDb (estimate);
        // Five bands feed seven points: points 1 and 2 share band 1, and points 4 and 5 share band
        // 3.
        curve[0] += t[0];
        curve[1] += t[1];
        curve[2] += t[1];
        curve[3] += t[2];
        curve[4] += t[3];
        curve[5] += t[3];
        curve[6] += t[4];

        for (int p = 0; p < DazodPerformanceEqState::numPoints; ++p)
            state.venue[(size_t) p] = (float) juce::jlimit (-2.6, 1.6, curve[(size_t) p]);
    }

    if (state.designed)
        state.designSummary = describePerformanceEqLayers (state);
}
