#pragma once

#include "common/JuceHeaders.h"

#include <array>

// A song's seven-point Performance EQ: the user's choices plus the last design.
// Plain value type; every copy and move form copies or moves all fields.
// The layers the performance EQ lays over the song; stored in the song documents as its number.
enum class PerformanceEqMode { backingOnly = 1, withSinger = 2, withSingerAndVenue = 3 };

struct DazodPerformanceEqState
{
    static constexpr int numPoints = 7;
    static constexpr int numSpectrumBands = 24;
    static constexpr int numBroadTrims = 5;

    static constexpr float layerLimitDb = 6.0f;
    static constexpr float trimLimitDb = 3.0f;

    bool enabled = false;
    bool designed = false;
    PerformanceEqMode mode = PerformanceEqMode::backingOnly;
    float strengthPercent = 100.0f;
    float vocalSpacePercent = 100.0f;
    float venuePercent = 100.0f;
    bool spectrumValid = false;
    std::array<float, numSpectrumBands> spectrum {};
    std::array<float, numPoints> track {};
    std::array<float, numPoints> voice {};
    std::array<float, numPoints> venue {};
    std::array<float, numBroadTrims> trim {};
    std::array<float, numPoints> touchTrim {};
    bool usedVoice = false;
    bool usedVenue = false;
    bool usedMeasuredVenue = false;
    juce::String venueName;
    juce::String designSourceSignature;
    juce::String designSummary;
    int version = 1;

    // Brings every field into the range a stored state may hold; used when a state is read back.
    void clampToValidRanges();

    bool operator== (const DazodPerformanceEqState&) const;
    bool operator!= (const DazodPerformanceEqState& other) const { return ! (*this == other); }
};
