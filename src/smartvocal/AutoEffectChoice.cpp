/*
 * Scores a vocal effects recipe to pick a treatment class, an XR/MR reverb type 0-7 and a delay
 * type 10-12, using only arithmetic on the recipe's measures and constant tables. tailNormOf feeds
 * the smooth-tail evidence, the soft treatment blend and the reverb fits. scoreReverbCandidate
 * adds four target fits from the candidate table, the blend weighted by treatmentWeights, and the
 * role evidence for that type; chooseAutoReverbType keeps the highest score. The delay choice
 * measures each delay row's width and complexity targets against the recipe. Nothing is shared but
 * read-only tables, so the functions can be called in any order.
 */
#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/DesignMath.h"

#include <cmath>

namespace
{

float smoothTailEvidence (const DazodSmartVocalFxRecipe& r, float tailNorm)
{
    // The weights sum to 1, so the evidence is a weighted mean; for example lushTail 0.6, sustain
    // 0.5 and tailNorm 0.4 give 0.27 + 0.15 + 0.1 = 0.52.
    return designClamp01 (0.45f * r.lushTail + 0.3f * r.sustain + 0.25f * tailNorm);
}

// How much each reverb type suits each of the five treatments.
constexpr float treatmentWeights[8][5] = {
    { 0.08f, 0.52f, 0.25f, 0.68f, 1.00f },
    { 1.00f, 0.62f, 0.38f, 0.12f, 0.06f },
    { 0.22f, 0.22f, 0.90f, 1.00f, 0.18f },
    { 0.48f, 1.00f, 0.30f, 0.16f, 0.60f },
    { 0.52f, 0.85f, 0.58f, 0.50f, 0.70f },
    { 0.30f, 0.25f, 0.95f, 0.78f, 0.16f },
    { 0.30f, 0.30f, 1.00f, 0.90f, 0.20f },
    { 0.86f, 0.76f, 0.44f, 0.28f, 0.18f },
};
} // namespace

float tailNormOf (const DazodSmartVocalFxRecipe& r)
{
    // 0.7 s maps to 0 and 4.4 s or more to 1; for example 2.55 s gives 1.85 / 3.7 = 0.5.
    return designClamp01 ((r.spaceSeconds - 0.7f) / 3.7f);
}

// The tests run in order and the first match wins, so a song that passes both the large-live and
// the natural-room tests becomes class 4.
int chooseTreatmentClass (const DazodSmartVocalFxRecipe& r)
{
    const float smooth = smoothTailEvidence (r, tailNormOf (r));
    const float room = designClamp01 (0.24f * r.spaceAmount + 0.58f * r.liveRoom + 0.18f * r.fullness);

    // Subtle depth needs all three at once: little perceived reverb, a space of 1.55 s or less,
    // and weak smooth-tail evidence.
    if (r.perceivedReverb <= 0.28f && r.spaceSeconds <= 1.55f && smooth < 0.52f)
        return 0;
    if (room >= 0.62f && r.spaceAmount >= 0.48f)
        return 4;
    if (r.liveRoom >= 0.36f && room >= 0.46f && smooth < 0.68f)
        return 1;
    // Anything left is a tail treatment: 3 when the smooth evidence reaches 0.63, otherwise 2.
    return smooth >= 0.63f ? 3 : 2;
}

juce::String treatmentClassName (int treatmentClass)
{
    switch (treatmentClass)
    {
        case 0: return "subtle depth";
        case 1: return "natural room";
        case 3: return "long smooth tail";
        case 4: return "large live space";
        // Class 2 and any out-of-range value share this name.
        default: return "polished tail";
    }
}

// Each of the five raw evidences is clamped to 0..1 and then divided by their total, so the shares
// sum to 1. Entries 5 and 6 carry the smooth and physical-space evidence without normalising.
std::array<float, 7> computeSoftTreatmentBlend (const DazodSmartVocalFxRecipe& r)
{
    const float tailNorm = tailNormOf (r);
    const float smooth = smoothTailEvidence (r, tailNorm);
    const float P = designClamp01 (0.58f * r.liveRoom + 0.24f * r.spaceAmount + 0.18f * r.fullness);

    const float raw[5] = {
        designClamp01 (0.35f * (1.0f - r.perceivedReverb) + 0.25f * (1.0f - tailNorm) + 0.2f * (1.0f - r.spaceAmount)
                 + 0.12f * r.clarity + 0.08f * (1.0f - r.lushTail)),
        designClamp01 (0.42f * r.liveRoom + 0.25f * P + 0.18f * r.fullness + 0.15f * (1.0f - r.lushTail)),
        designClamp01 (0.22f * r.lushTail + 0.28f * r.clarity + 0.18f * r.tailBrightness + 0.17f * r.midFeel
                 + 0.15f * (1.0f - r.liveRoom)),
        designClamp01 (0.25f * r.sustain + 0.34f * r.lushTail + 0.2f * tailNorm + 0.12f * r.tailDiffusion + 0.09f * r.slowFeel),
        designClamp01 (0.26f * r.spaceAmount + 0.38f * r.liveRoom + 0.18f * P + 0.1f * r.fullness + 0.08f * tailNorm),
    };
    // The 0.0001 floor stops a division by zero when every raw value is 0; all five shares are
    // then 0. If all five are 0.5, the sum is 2.5 and each share is 0.2.
    const float sum = juce::jmax (0.0001f, raw[0] + raw[1] + raw[2] + raw[3] + raw[4]);

    std::array<float, 7> blend {};
    for (int i = 0; i < 5; ++i)
        blend[(size_t) i] = raw[i] / sum;
    blend[5] = smooth;
    blend[6] = P;
    return blend;
}

// In every case except 2 the weights sum to 1. Case 2 is scaled down by up to 35% as fastFeel
// rises. Types 8, 9 and any other value get 0.
float computeRoleEvidence (int type, const DazodSmartVocalFxRecipe& r, float tailNorm)
{
    float v = 0.0f;
    switch (type)
    {
        case 0: v = 0.5f * r.liveRoom + 0.25f * r.spaceAmount + 0.15f * r.sustain + 0.1f * r.slowFeel; break;
        case 1:
            v = 0.4f * (1.0f - r.perceivedReverb) + 0.25f * r.clarity + 0.2f * (1.0f - r.spaceAmount)
                + 0.15f * (1.0f - tailNorm);
            break;
        case 2:
            v = (1.0f - 0.35f * r.fastFeel)
                * designClamp01 (0.24f * r.sustain + 0.38f * r.lushTail + 0.2f * r.tailDiffusion + 0.1f * (1.0f - r.liveRoom)
                           + 0.08f * (1.0f - r.fastFeel));
            break;
        case 3:
            v = 0.24f * r.fullness + 0.42f * r.liveRoom + 0.18f * (1.0f - r.spaceAmount) + 0.16f * (1.0f - r.lushTail);
            break;
        case 4: v = 0.3f * r.liveRoom + 0.22f * r.warmth + 0.18f * r.lushTail + 0.16f * r.clarity + 0.14f * r.midFeel; break;
        case 5:
            v = 0.22f * r.fastFeel + 0.3f * r.clarity + 0.18f * r.fullness + 0.16f * r.tailBrightness
                + 0.14f * (1.0f - r.lushTail);
            break;
        case 6:
            v = 0.22f * r.lushTail + 0.32f * r.clarity + 0.18f * r.warmth + 0.16f * r.midFeel + 0.12f * r.tailBrightness;
            break;
        case 7:
            v = 0.24f * (1.0f - r.perceivedReverb) + 0.28f * r.warmth + 0.18f * r.liveRoom
                + 0.16f * (1.0f - r.spaceAmount) + 0.14f * r.openness;
            break;
        default: v = 0.0f; break;
    }
    return designClamp01 (v);
}

// Columns: type, sizeTarget, tailTarget, brightnessTarget, diffusionTarget. chooseAutoReverbType
// uses type as the index into its ten scores, so the types must stay 0-9.
const std::array<ReverbCandidateRow, 10>& reverbCandidateTable()
{
    static constexpr std::array<ReverbCandidateRow, 10> table { {
        { 0, 0.68f, 0.72f, 0.44f, 0.78f },
        { 1, 0.12f, 0.16f, 0.60f, 0.42f },
        { 2, 0.50f, 0.62f, 0.64f, 0.90f },
        { 3, 0.22f, 0.24f, 0.48f, 0.58f },
        { 4, 0.38f, 0.43f, 0.52f, 0.78f },
        { 5, 0.44f, 0.56f, 0.70f, 0.86f },
        { 6, 0.58f, 0.70f, 0.62f, 0.68f },
        { 7, 0.34f, 0.48f, 0.32f, 0.62f },
        { 8, 0.24f, 0.18f, 0.64f, 0.82f },
        { 9, 0.46f, 0.42f, 0.60f, 0.56f },
    } };
    return table;
}

ReverbCandidateScore scoreReverbCandidate (const ReverbCandidateRow& row, const DazodSmartVocalFxRecipe& r)
{
    ReverbCandidateScore s;
    // Gated and reverse reverbs are special effects, never the main vocal space.
    if (row.type == 8 || row.type == 9)
    {
        s.score = -1000.0f;
        s.excluded = true;
        return s;
    }

    const float tailNorm = tailNormOf (r);
    // Each fit is 1 minus the distance to the target; a tailTarget of 0.72 against a tailNorm of
    // 0.5 gives 0.78.
    s.tailFit = designClamp01 (1.0f - std::abs (row.tailTarget - tailNorm));
    s.sizeFit = designClamp01 (1.0f - std::abs (row.sizeTarget - r.spaceAmount));
    s.brightnessFit = designClamp01 (1.0f - std::abs (row.brightnessTarget - r.tailBrightness));
    s.diffusionFit = designClamp01 (1.0f - std::abs (row.diffusionTarget - r.tailDiffusion));

    float fit = 0.0f;
    // This guard keeps treatmentWeights indexed only by types 0-7.
    if (row.type >= 0 && row.type < 8)
    {
        const auto blend = computeSoftTreatmentBlend (r);
        for (int i = 0; i < 5; ++i)
            fit += treatmentWeights[row.type][i] * blend[(size_t) i];
    }
    s.treatmentFit = designClamp01 (fit);
    s.roleEvidence = computeRoleEvidence (row.type, r, tailNorm);
    s.computed = true;

    // The weights above the base add up to 1.46, so a scored row lies between 1.0 and 2.46. It is
    // therefore always above the -1000 given to excluded rows.
    s.score = 1.0f + 0.26f * s.tailFit + 0.22f * s.sizeFit + 0.18f * s.brightnessFit + 0.22f * s.diffusionFit
              + 0.4f * s.treatmentFit + 0.18f * s.roleEvidence;
    return s;
}

int chooseAutoReverbType (const DazodSmartVocalFxRecipe& r, std::array<float, 10>* scoresOut)
{
    int best = 0;
    float bestScore = -1000.0f;
    // Because the comparison is strict, a tie keeps the earlier row. Excluded rows never beat the
    // starting -1000, so the result is always 0-7.
    for (const auto& row : reverbCandidateTable())
    {
        const float score = scoreReverbCandidate (row, r).score;
        if (scoresOut != nullptr)
            (*scoresOut)[(size_t) row.type] = score;
        if (score > bestScore)
        {
            best = row.type;
            bestScore = score;
        }
    }
    return best;
}

const std::array<DelayCandidateRow, 3>& delayCandidateTable()
{
    static constexpr std::array<DelayCandidateRow, 3> table { {
        { 10, 0.62f, 0.20f },
        { 11, 0.74f, 0.55f },
        { 12, 0.86f, 0.78f },
    } };
    return table;
}

float computeDelayComplexity (const DazodSmartVocalFxRecipe& r)
{
    return designClamp01 (0.46f * r.rhythmicStyle + 0.16f + 0.12f * r.echoCharacter - 0.08f * r.fastFeel
                    + 0.14f * (r.transientActivity - 0.3f) + 0.08f * (r.dynamicMovement - 0.5f)
                    + 0.3f * designClamp01 ((r.transientActivity - 0.35f) / 0.35f)
                    + 0.08f * designClamp01 ((r.rhythmicStyle - 0.6f) / 0.3f));
}

int chooseAutoDelayType (const DazodSmartVocalFxRecipe& r, std::array<float, 4>* scoresOut)
{
    const float complexity = computeDelayComplexity (r);
    std::array<float, 4> scores {};
    for (size_t i = 0; i < 3; ++i)
    {
        const auto& row = delayCandidateTable()[i];
        // Scores can go below 0 when the width and complexity both miss their targets.
        scores[i] = 1.0f - (1.15f * std::abs (row.widthTarget - r.delayWidth)
                            + 1.1f * std::abs (row.complexityTarget - complexity));
    }
    // The fourth entry is never a candidate.
    scores[3] = -1000.0f;
    if (scoresOut != nullptr)
        *scoresOut = scores;

    // On equal scores 10 beats 11, and 12 must strictly beat the better of the two.
    int choice = scores[1] > scores[0] ? 11 : 10;
    const float better = juce::jmax (scores[0], scores[1]);
    if (scores[2] > better)
        choice = 12;
    return choice;
}
