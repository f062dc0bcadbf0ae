#pragma once

#include "settings/LiveSpaceSettings.h"

#include <array>
#include <vector>

// One reading of a clap's decay.
struct DazodVenueDecayFrame
{
    double timeMs = 0.0;                 // since the clap was detected
    float levelDb = -120.0f;             // overall level
    std::array<float, 5> bandDb {};      // the five measurement bands, low to air
};

// The reverberation time of one clap from a robust line fit; weight 0 means no usable fit.
struct DazodClapDecayEstimate
{
    float rt60Seconds = 0.9f;
    float weight = 0.0f;
};

// Fits lines to the median-smoothed decay over five level ranges below the peak and blends
// the best three fits by their weight. Frames in time order. Pure; any thread.
DazodClapDecayEstimate estimateClapDecayRt60 (const std::vector<DazodVenueDecayFrame>& frames);

// One measured venue from the stored clap decays (the first clapCount of them): the median of
// the claps' reverberation times, the tail drop overall and per band, the confidence and the
// send compensation. The name and the measurement set-up come from the Live Space settings;
// nowMs (milliseconds since 1970) becomes the measurement time. Pure; any thread.
DazodLiveSpaceVenue measureVenueDecay (const std::vector<std::vector<DazodVenueDecayFrame>>& clapDecays,
                                       int clapCount, const DazodLiveSpaceSettings& settings, juce::int64 nowMs);
