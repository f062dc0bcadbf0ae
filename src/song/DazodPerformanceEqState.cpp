/*
 * Brings a stored Performance EQ back into range and compares two states over every field. The XML
 * reader calls clampToValidRanges after filling a state, so the state it returns holds only
 * in-range values even when the document held others.
 */
#include "song/DazodPerformanceEqState.h"

namespace
{
// Limits each element to -limit..limit, so with limit 6 a value of 7.5 becomes 6 and -9 becomes
// -6.
template <size_t N>
void clampAll (std::array<float, N>& values, float limit)
{
    for (auto& v : values)
        v = juce::jlimit (-limit, limit, v);
}
}

void DazodPerformanceEqState::clampToValidRanges()
{
    // The mode passes through int so that a number read from a document, such as 0 or 9, becomes 1
    // or 3.
    mode = static_cast<PerformanceEqMode> (juce::jlimit (1, 3, (int) mode));
    strengthPercent = juce::jlimit (0.0f, 100.0f, strengthPercent);
    vocalSpacePercent = juce::jlimit (0.0f, 100.0f, vocalSpacePercent);
    venuePercent = juce::jlimit (0.0f, 100.0f, venuePercent);
    clampAll (track, layerLimitDb);
    clampAll (voice, layerLimitDb);
    clampAll (venue, layerLimitDb);
    clampAll (trim, trimLimitDb);
    clampAll (touchTrim, trimLimitDb);
    // A version below 1 becomes 1; higher versions are kept.
    version = juce::jmax (1, version);
}

bool DazodPerformanceEqState::operator== (const DazodPerformanceEqState& o) const
{
    return enabled == o.enabled && designed == o.designed && mode == o.mode
        && strengthPercent == o.strengthPercent && vocalSpacePercent == o.vocalSpacePercent
        && venuePercent == o.venuePercent && spectrumValid == o.spectrumValid
        && spectrum == o.spectrum && track == o.track && voice == o.voice && venue == o.venue
        && trim == o.trim && touchTrim == o.touchTrim
        && usedVoice == o.usedVoice && usedVenue == o.usedVenue && usedMeasuredVenue == o.usedMeasuredVenue
        && venueName == o.venueName && designSourceSignature == o.designSourceSignature
        && designSummary == o.designSummary && version == o.version;
}
