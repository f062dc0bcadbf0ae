#pragma once

#include "song/DazodPerformanceEqState.h"
#include "settings/LiveSpaceSettings.h"

// The layers a Performance EQ design holds, as its summary names them ("Track + Voice + Venue
// Preset"). The venue curve itself is DazodLiveSpaceSettings::applyVenueCurve.
juce::String describePerformanceEqLayers (const DazodPerformanceEqState& state);

// What a measured venue's own band decays add to its venue curve, per band (low to air), in dB:
// a band that falls less than the venue's average rings longer and is pulled down (at most
// 2.2 dB), a band that falls more is lifted a little (at most 0.75 dB), in proportion to the
// venue's confidence. Zero for a venue that was not measured.
std::array<double, 5> measuredVenueBandTweaksDb (const DazodLiveSpaceVenue& venue);
