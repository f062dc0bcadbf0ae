/*
 * Keeps the whole-song analysis record within its ranges and folds a tempo estimate into it. When
 * the estimate gives no confident meter, a beat-grid check may add a 3/4 grid. tripleMeterCheck
 * wraps the block levels into the check that mergeTempoEstimate calls with its candidate tempo.
 * clampToValidRanges forces scores, levels, the layout code and the tonal map back into range.
 */
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "analysis/AudioIntelligence.h"
#include "analysis/TempoMeterScoring.h"

namespace
{
// The range is inclusive; it also rejects the 0 that an empty estimate carries.
bool isStorableTempo (double bpm) { return bpm >= 45.0 && bpm <= 240.0; }

float clamp01 (float x) { return juce::jlimit (0.0f, 1.0f, x); }

void clampProfile (DazodSpectralProfile& p)
{
    for (auto& b : p.bands)
        b = clamp01 (b);
}
} // namespace

DazodExternalMixerAnalysis::BeatGridCheck DazodExternalMixerAnalysis::tripleMeterCheck (std::vector<float> blockLevelsDb)
{
    // The levels are moved into the lambda, so the check owns them and still works after the
    // caller's vector is gone.
    return [levels = std::move (blockLevelsDb)] (double candidateBpm, float& certainty)
    {
        return detectTripleMeter (levels, candidateBpm, certainty);
    };
}

void DazodExternalMixerAnalysis::mergeTempoEstimate (const TempoEstimate& estimate, const BeatGridCheck& check)
{
    // An unstorable estimate leaves any earlier bpm untouched rather than clearing it.
    if (isStorableTempo (estimate.bpm))
    {
        tempoValid = true;
        bpm = (float) estimate.bpm;
    }

    // All grid and meter fields are taken together, so they never mix values from two estimates.
    if (isStorableTempo (estimate.gridBpm))
    {
        gridValid = true;
        gridBpm = (float) estimate.gridBpm;
        tactusBpm = (float) estimate.tactusBpm;
        tempoConfidence = (float) estimate.tempoConfidence;
        meterConfidence = (float) estimate.meterConfidence;
        meterNumerator = estimate.meterNumerator;
        meterDenominator = estimate.meterDenominator;
    }

    if (! tempoValid || ! isStorableTempo (bpm))
        return;

    // A meter with confidence of 0.45 or more, from this estimate or an earlier merge, is kept.
    if (meterNumerator > 0 && meterDenominator > 0 && meterConfidence >= 0.45f)
        return;

    const double candidate = (gridValid && isStorableTempo (gridBpm)) ? gridBpm : bpm;

    float certainty = 0.0f;
    // With an empty check, no grid is added.
    const bool triple = check != nullptr && check (candidate, certainty);
    if (! triple)
        return;

    meterConfidence = certainty;
    gridValid = true;
    meterNumerator = 3;
    meterDenominator = 4;
    gridBpm = (float) candidate;
    // The confidence is only ever raised; a certainty of 0.6 gives at least 0.58 + 0.21 = 0.79.
    tempoConfidence = std::max (tempoConfidence, juce::jlimit (0.0f, 1.0f, 0.58f + 0.35f * certainty));
    // A fast triple candidate is given a tactus a third of its speed: 150 bpm gives 50. 120 bpm
    // fails the 135 test and keeps its own value.
    tactusBpm = (candidate >= 135.0 && candidate / 3.0 >= 45.0 && candidate / 3.0 <= 90.0) ? (float) (candidate / 3.0)
                                                                                          : (float) candidate;
}

void DazodExternalMixerAnalysis::clampToValidRanges()
{
    peakDb = juce::jmax (-100.0f, peakDb);

    // gridBpm is not checked here; only bpm and tempoValid are reset.
    if (! isStorableTempo (bpm))
    {
        tempoValid = false;
        bpm = 0.0f;
    }

    tempoConfidence = clamp01 (tempoConfidence);
    meterConfidence = clamp01 (meterConfidence);

    for (auto* score : { &transient, &movement, &stereoSpread, &sustain,
                         &bedVocalResistance, &bedTransient, &bedMovement, &bedStereoSpread, &bedSustain,
                         &occupancy, &sourceTransient, &sourceMovement, &vocalBandMasking, &sideAsymmetry })
        *score = clamp01 (*score);

    balance = juce::jlimit (-1.0f, 1.0f, balance);
    activeStems = juce::jmax (0, activeStems);

    // Codes 0-6 are the ones stereoLayoutName names; any other becomes 0, "unknown".
    if (stereoLayout < 0 || stereoLayout > 6)
        stereoLayout = 0;

    clampProfile (programmeBands);
    clampProfile (bedBands);
    for (auto& share : tonalMap)
        share = clamp01 (share);
}

juce::String stereoLayoutName (int layout)
{
    switch (layout)
    {
        case 1:  return "mono";
        case 2:  return "true stereo";
        case 3:  return "split / dual-mono stereo";
        case 4:  return "one-sided stereo";
        case 5:  return "duplicated mono in stereo";
        case 6:  return "multitrack";
        default: return "unknown";
    }
}
