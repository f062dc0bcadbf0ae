/*
 * Designs the FLOW 8's two effect slots from a recipe. The two choosers score catalogue rows, and
 * designFlow8FxSlot writes the chosen preset, parameter 1 percent, switch state and tap tempo into
 * the slot. designFlow8FxSendDb then derives the vocal's send from what the slot holds, so the
 * slot must be designed first. FX1 picks only among presets in the recipe's treatment class; FX2
 * compares all 16.
 */
#include "smartvocal/Flow8FxDesign.h"
#include "smartvocal/DesignMath.h"
#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/XAirFxDesign.h"

#include <cmath>

namespace
{

// The song's tempo brought into the range the FLOW 8 taps: doubled or halved, never bent.
float flow8TapTempo (const DazodSmartVocalFxRecipe& r)
{
    // With no valid tempo, the tap tempo is 0, the same as a modulation preset gets.
    if (! r.tempoValid)
        return 0.0f;
    float tempo = r.gridValid ? r.gridBpm : r.bpm;
    // The tempo > 0 test stops the loop spinning on 0. For example 45 bpm becomes 90 and 300
    // becomes 150.
    while (tempo > 0.0f && tempo < 50.0f)
        tempo *= 2.0f;
    while (tempo > 250.0f)
        tempo *= 0.5f;
    return designClamp (tempo, 50.0f, 250.0f);
}

void designFlow8Fx2 (DazodSmartVocalFxSlotState& slot, const DazodSmartVocalFxRecipe& r)
{
    const int p = chooseFlow8Fx2Preset (r);
    slot.flow8Preset = p;
    // Presets 13-16 are the modulation rows; they take a speed value and no tap tempo.
    if (p > 12)
    {
        slot.flow8Parameter1Percent = designClamp (34.0f * r.fastFeel + 18.0f + 18.0f * r.midFeel + 8.0f * r.sourceBrightness,
                                               18.0f, 68.0f);
        slot.flow8Parameter2B = r.delayWidth >= 0.58f;
        slot.flow8TempoBpm = 0.0f;
        return;
    }

    // The delay feedback percent stays within 10-38.
    slot.flow8Parameter1Percent = designClamp (48.0f * r.delayFeedback + 10.0f + 6.0f * r.delayLevel - 6.0f * r.fullness,
                                           10.0f, 38.0f);
    // The switch is set by the same preset groups that the FX2 labels use.
    if (p <= 4)
        slot.flow8Parameter2B = r.tailBrightness >= 0.52f;
    else if (p <= 8)
        slot.flow8Parameter2B = r.delayLevel >= 0.34f && r.fullness < 0.68f;
    else
        slot.flow8Parameter2B = r.delayWidth < 0.56f || r.clarity > 0.72f;
    slot.flow8TempoBpm = flow8TapTempo (r);
}

void designFlow8Fx1 (DazodSmartVocalFxSlotState& slot, const DazodSmartVocalFxRecipe& r)
{
    const int p = chooseFlow8Fx1Preset (r);
    slot.flow8Preset = p;
    slot.flow8TempoBpm = 0.0f;
    if (p > 12)
    {
        slot.flow8Parameter1Percent = designClamp (34.0f * r.fastFeel + 20.0f + 18.0f * r.midFeel + 10.0f * r.sourceBrightness,
                                               18.0f, 70.0f);
        slot.flow8Parameter2B = r.delayWidth >= 0.56f;
        return;
    }

    // d maps 0.65 s to 4.6 s onto 0..1. e rises with the preset's space weight and lowers the
    // decay: for preset 8, e = 0.72 × 0.63 + 0.14 ≈ 0.59.
    const float d = designClamp01 ((r.spaceSeconds - 0.65f) / 3.95f);
    const float e = designClamp01 (0.72f * flow8Fx1SpaceWeight (p) + 0.14f);
    slot.flow8Parameter1Percent = designClamp (72.0f * d + 18.0f - 12.0f * e + 6.0f * r.tailDiffusion + 11.0f * r.lushTail,
                                           18.0f, 84.0f);
    // These cases follow the FX1 switch label groups, so each switch answers its own label.
    switch (p)
    {
        case 1: case 7: case 8: case 9: slot.flow8Parameter2B = r.voiceProfileUsed || r.clarity >= 0.46f; break;
        case 2: case 3: slot.flow8Parameter2B = r.tailBrightness >= 0.5f; break;
        case 4: case 5: slot.flow8Parameter2B = r.warmth < 0.42f && r.clarity < 0.52f; break;
        case 6: case 11: case 12: slot.flow8Parameter2B = r.preDelayMs >= 38.0f; break;
        case 10: slot.flow8Parameter2B = r.spaceAmount >= 0.66f; break;
        default: break;
    }
}
} // namespace

int chooseFlow8Fx1Preset (const DazodSmartVocalFxRecipe& r, std::array<float, 16>* scoresOut)
{
    const int treatment = chooseTreatmentClass (r);
    // The tail goal leans on the space length but lets a lush tail pull it longer.
    const float tailGoal = designClamp01 (0.72f * tailNormOf (r) + 0.28f * r.lushTail);

    std::array<float, 16> scores;
    scores.fill (-1000.0f);
    int best = 1;
    bool any = false;
    float bestScore = 0.0f;
    for (const auto& row : flow8Fx1DesignTable())
    {
        // A row outside the class keeps its -1000 in scoresOut.
        if (! row.inClass[(size_t) treatment])
            continue;
        float score = 2.0f - 1.05f * std::abs (row.tailTarget - tailGoal) - 0.72f * std::abs (row.spaceTarget - r.spaceAmount);
        if (treatment == 3)
        {
            score += 0.18f * r.sustain + 0.34f * r.lushTail;
            if (row.preset == 11 || row.preset == 12)
                score += 0.1f * r.lushTail;
        }
        else if (treatment == 4)
            score += 0.3f * r.liveRoom + 0.18f * r.spaceAmount;
        else if (treatment == 0)
            score += 0.24f * (1.0f - r.perceivedReverb);

        scores[(size_t) row.preset - 1] = score;
        // The any flag makes the first eligible row win even when its score is negative; later
        // rows must beat it strictly.
        if (! any || score > bestScore)
        {
            best = row.preset;
            bestScore = score;
            any = true;
        }
    }
    if (scoresOut != nullptr)
        *scoresOut = scores;
    return best;
}

int chooseFlow8Fx2Preset (const DazodSmartVocalFxRecipe& r, std::array<float, 16>* scoresOut)
{
    const float modulationGoal = designClamp01 (0.45f * r.fastFeel + 0.26f * r.fullness - 0.72f * r.delayLevel);

    std::array<float, 16> scores {};
    int best = 1;
    float bestScore = -1000.0f;
    for (int preset = 1; preset <= 16; ++preset)
    {
        const auto& row = flow8Fx2DesignTable()[(size_t) preset - 1];
        float score;
        if (row.modulation)
            score = modulationGoal - 0.64f * r.delayLevel;
        else
            score = 1.35f
                    - (1.9f * std::abs (std::log (juce::jmax (row.beats, 0.001f) / juce::jmax (r.delayBeats, 0.001f)))
                       + 0.68f * std::abs (row.widthTarget - r.delayWidth)
                       + 0.42f * std::abs (row.echoTarget - r.echoCharacter)
                       + 0.3f * std::abs (row.feedbackTarget - r.delayFeedback));
        scores[(size_t) preset - 1] = score;
        // Because the comparison is strict, ties keep the lower preset.
        if (score > bestScore)
        {
            best = preset;
            bestScore = score;
        }
    }
    if (scoresOut != nullptr)
        *scoresOut = scores;
    return best;
}

void designFlow8FxSlot (DazodSmartVocalFxSlotState& slot, int slotNumber, const DazodSmartVocalFxRecipe& r)
{
    // Slot numbers of 2 and above all go to FX2.
    const bool fx2 = slotNumber >= 2;
    slot.fxSlot = fx2 ? 2 : 1;
    if (fx2)
        designFlow8Fx2 (slot, r);
    else
        designFlow8Fx1 (slot, r);
    slot.designedForTrack = true;
}

float designFlow8FxSendDb (const DazodSmartVocalFxSlotState& slot, int engine, const DazodSmartVocalFxRecipe& r)
{
    // The preset and parameter are clamped again, so a slot that was not designed still yields a
    // finite send.
    const int p = juce::jlimit (1, 16, slot.flow8Preset);
    const float q = designClamp01 (slot.flow8Parameter1Percent / 100.0f);
    if (engine == 1)
    {
        // Preset 8 with q 0.5 gives s ≈ 0.59 and d ≈ 2.14. A perceivedReverb of 0.5 then gives
        // about 8.5 - 25.34 ≈ -16.8 dB.
        const float s = designClamp01 (0.72f * flow8Fx1SpaceWeight (p) + 0.28f * q);
        const float d = designClamp (10.0f * (s - 0.38f), -0.8f, 6.2f);
        return designClamp (17.0f * r.perceivedReverb - 22.0f - d - 1.2f, -32.0f, -9.5f);
    }

    // FX2's echo weight e depends on the preset group and is blended with parameter 1 before the
    // shared delay send design uses it.
    float e = 0.4f;
    if (p == 4 || p == 8)
        e = 0.58f;
    else if (p == 9 || p == 10 || p == 12)
        e = 0.52f;
    else if (p == 11)
        e = 0.46f;
    else if (p >= 13)
        e = 0.28f;
    return designDelaySendDb (r, designClamp01 (0.68f * e + 0.32f * q));
}
