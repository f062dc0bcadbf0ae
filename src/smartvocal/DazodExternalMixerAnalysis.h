#pragma once

#include "common/JuceHeaders.h"
#include "settings/DazodSpectralProfile.h"

#include <array>
#include <functional>
#include <vector>

/*  Everything the vocal and EQ designs know about one song's backing, as measured by the
    whole-song analysis and the tempo estimate. A plain value copied between threads; never
    stored in a file.
*/
struct DazodExternalMixerAnalysis
{
    bool multitrack = false;

    bool loudnessValid = false;
    float integratedLufs = 0.0f;
    float targetLufs = -15.0f;
    float songGainDb = 0.0f;

    bool peakValid = false;
    float peakDb = -100.0f;

    bool tempoValid = false;
    float bpm = 0.0f;               ///< only 45..240 is ever stored
    bool gridValid = false;
    float gridBpm = 0.0f;
    float tactusBpm = 0.0f;
    float tempoConfidence = 0.0f;
    float meterConfidence = 0.0f;
    int meterNumerator = 0;
    int meterDenominator = 0;

    bool programmeScoresValid = false;
    float transient = 0.5f;
    float movement = 0.5f;
    float stereoSpread = 0.5f;
    float sustain = 0.45f;
    DazodSpectralProfile programmeBands;

    bool bedValid = false;
    float bedVocalResistance = 0.0f;
    float bedTransient = 0.5f;
    float bedMovement = 0.5f;
    float bedStereoSpread = 0.5f;
    float bedSustain = 0.45f;
    DazodSpectralProfile bedBands;

    bool sourceValid = false;
    int stereoLayout = 0;
    float occupancy = 0.5f;
    float sourceTransient = 0.5f;
    float sourceMovement = 0.45f;
    float vocalBandMasking = 0.45f;
    float sideAsymmetry = 0.0f;
    float balance = 0.0f;           ///< -1..+1
    int activeStems = 0;

    bool tonalMapValid = false;
    std::array<float, 24> tonalMap {};

    juce::String mediaSignature;

    // Why the whole-song analysis could not measure the song (a missing or unreadable file);
    // empty when it measured it.
    juce::String failure;

    /** A tempo estimate as the track tempo analysis reports it. */
    struct TempoEstimate
    {
        double bpm = 0.0;
        double gridBpm = 0.0;
        double tactusBpm = 0.0;
        double tempoConfidence = 0.0;
        double meterConfidence = 0.0;
        int meterNumerator = 0;
        int meterDenominator = 0;
    };

    /** Beat-grid check of a candidate tempo: true when the song moves in threes at that
        tempo, with a certainty 0..1. */
    using BeatGridCheck = std::function<bool (double candidateBpm, float& certainty)>;

    /** The triple-meter check on the block levels of the song's whole-song analysis. */
    static BeatGridCheck tripleMeterCheck (std::vector<float> blockLevelsDb);

    /** Folds a tempo estimate into the record. When the estimate brings no confident meter,
        the beat-grid check (none: no grid is added) may add a 3/4 grid. */
    void mergeTempoEstimate (const TempoEstimate& estimate, const BeatGridCheck& check = {});

    /** Clamps every score and level into its range (values read from elsewhere). */
    void clampToValidRanges();
};

/** "unknown", "mono", "true stereo", "split / dual-mono stereo", "one-sided stereo",
    "duplicated mono in stereo" or "multitrack"; any other value is "unknown". */
juce::String stereoLayoutName (int layout);
