#pragma once

#include "smartvocal/SmartVocalFxRecipe.h"

#include <array>

/*  The automatic choice of an XR/MR effect type for a recipe, and the treatment class that
    the FLOW 8 design and the texts share. Pure functions of the recipe; any thread.
*/

/** 0 "subtle depth", 1 "natural room", 2 "polished tail", 3 "long smooth tail", 4 "large live space". */
int chooseTreatmentClass (const DazodSmartVocalFxRecipe& recipe);

/** "subtle depth", "natural room", "long smooth tail", "large live space"; any other "polished tail". */
juce::String treatmentClassName (int treatmentClass);

/** clamp01 ((spaceSeconds - 0.7) / 3.7): the tail length as a 0..1 measure. */
float tailNormOf (const DazodSmartVocalFxRecipe& recipe);

/** The shares subtle, natural, polished, long smooth and large live (summing to 1), then the
    smooth-tail evidence and the physical-space evidence. */
std::array<float, 7> computeSoftTreatmentBlend (const DazodSmartVocalFxRecipe& recipe);

/** How well the song asks for the role of a reverb type 0-7, 0..1; 0 for any other type. */
float computeRoleEvidence (int type, const DazodSmartVocalFxRecipe& recipe, float tailNorm);

/** One row of the reverb candidate table: what each reverb type sounds like. */
struct ReverbCandidateRow
{
    int type;
    float sizeTarget, tailTarget, brightnessTarget, diffusionTarget;
};

/** The rows of types 0-9, in type order. */
const std::array<ReverbCandidateRow, 10>& reverbCandidateTable();

struct ReverbCandidateScore
{
    float score = 0.0f;
    float tailFit = 0.0f;
    float sizeFit = 0.0f;
    float brightnessFit = 0.0f;
    float diffusionFit = 0.0f;
    float treatmentFit = 0.0f;
    float roleEvidence = 0.0f;
    bool computed = false;
    bool excluded = false;
};

ReverbCandidateScore scoreReverbCandidate (const ReverbCandidateRow& row, const DazodSmartVocalFxRecipe& recipe);

/** A reverb type 0-7; the scores of types 0-9 go to scoresOut when given. */
int chooseAutoReverbType (const DazodSmartVocalFxRecipe& recipe, std::array<float, 10>* scoresOut = nullptr);

/** One row of the delay candidate table. */
struct DelayCandidateRow
{
    int type;
    float widthTarget, complexityTarget;
};

/** "Stereo Delay", "3-Tap Delay", "4-Tap Delay" (types 10, 11, 12) in that order. */
const std::array<DelayCandidateRow, 3>& delayCandidateTable();

/** How many taps and how much echo pattern the song can carry, 0..1. */
float computeDelayComplexity (const DazodSmartVocalFxRecipe& recipe);

/** 10, 11 or 12; the scores of 10, 11, 12 and -1000 go to scoresOut when given. */
int chooseAutoDelayType (const DazodSmartVocalFxRecipe& recipe, std::array<float, 4>* scoresOut = nullptr);
