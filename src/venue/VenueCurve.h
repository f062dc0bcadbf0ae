#pragma once

#include "song/DazodPerformanceEqState.h"
#include "settings/LiveSpaceSettings.h"

// The layers a Performance EQ design holds, as its summary names them ("Track + Voice + Venue
// Preset"). The venue curve itself is DazodLiveSpaceSettings::applyVenueCurve.
juce::String describePerformanceEqLayers (const DazodPerformanceEqState& state);
