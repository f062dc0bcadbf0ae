/*
 * Turns a smart-vocal effect recipe into an X-Air rack slot: the effect type (chosen automatically
 * when the slot asks for it), its parameter values and the designed send level.
 * mapRecipeToXAirFxParameters starts from the type's default parameters and derives shared cut and
 * damping frequencies from the recipe. It then calls the delay or the reverb helper. These helpers
 * write values by catalogue parameter name, so each type only receives the names it actually has.
 * Delays and reverbs get their send level from separate formulas, and the slot is then marked as
 * designed for the track.
 */
#include "smartvocal/XAirFxDesign.h"
#include "smartvocal/DesignMath.h"
#include "smartvocal/AutoEffectChoice.h"
#include "song/XAirFxCatalogue.h"

#include <cmath>

namespace
{

// Only these four types count as delays. Every other type gets reverb parameters and the reverb
// send formula.
bool isXAirDelayType (int type) { return type == 10 || type == 11 || type == 12 || type == 21; }

// Stores the value, limited to the range, in the first of the first 16 parameters with that name.
void setXAirParameterByName (const XAirFxParameterCatalogue& catalogue, SmartVocalFxParams& params, const char* name, float value)
{
    // A name that is not found leaves that parameter at its default. If a catalogue range is
    // inverted, the upper limit is raised to the minimum so the clamp still has a valid range.
    for (int i = 0; i < juce::jmin (catalogue.size(), smartVocalNumFxParams); ++i)
    {
        const auto& d = catalogue.getReference (i);
        if (d.name == name)
        {
            params[(size_t) i] = designClamp (value, d.min, juce::jmax (d.min, d.max));
            return;
        }
    }
}

void designXAirDelayParameters (int type, const DazodSmartVocalFxRecipe& r, const XAirFxParameterCatalogue& c,
                            SmartVocalFxParams& p, float loCut, float hiCut, float damp)
{
    // Feedback value. For example, feedback, level and fullness all at 0.5 give 29 + 8 + 3.5 - 2.5
    // = 38, the top of the range.
    const float fb = designClamp (58.0f * r.delayFeedback + 8.0f + 7.0f * r.delayLevel - 5.0f * r.fullness, 8.0f, 38.0f);

    setXAirParameterByName (c, p, "MIX", 100.0f);
    setXAirParameterByName (c, p, "TIME", r.delayMs);
    setXAirParameterByName (c, p, "TIME BASE", r.delayMs);
    // Delay types name their feedback parameter differently, so each of these names that exists
    // gets the same value.
    for (auto* name : { "FEEDBACK", "FEED", "FEED L", "FEED R" })
        setXAirParameterByName (c, p, name, fb);
    setXAirParameterByName (c, p, "LO CUT", loCut);
    setXAirParameterByName (c, p, "FEED LO CUT", loCut);
    setXAirParameterByName (c, p, "HI CUT", hiCut);
    setXAirParameterByName (c, p, "FEED HI CUT", hiCut);
    setXAirParameterByName (c, p, "PRE DELAY", r.preDelayMs);
    setXAirParameterByName (c, p, "DECAY", designClamp (0.62f * r.spaceSeconds, 0.35f, 2.6f));
    setParameterByPosition (c, p, "SIZE", 0.82f * r.spaceAmount);
    setXAirParameterByName (c, p, "DAMP", damp);

    if (type == 10)
    {
        setXAirParameterByName (c, p, "MODE", r.delayWidth >= 0.58f ? 1.0f : 0.0f);
        setXAirParameterByName (c, p, "FACTOR L", 4.0f);
        setXAirParameterByName (c, p, "FACTOR R", 4.0f);
        // A width of 0.5 gives 28 x 0.5 + 6 = 20.
        setXAirParameterByName (c, p, "OFFSET L/R", designClamp (28.0f * r.delayWidth + 6.0f, -45.0f, 45.0f));
    }
    else if (type == 11)
    {
        // The factor parameters receive the index into nearestXAirDelayFactor's fixed ratio list,
        // not the ratio itself.
        setXAirParameterByName (c, p, "FACTOR A", (float) nearestXAirDelayFactor (2.0f / 3.0f));
        setXAirParameterByName (c, p, "FACTOR B", (float) nearestXAirDelayFactor (1.5f));
        setXAirParameterByName (c, p, "GAIN A", 24.0f * r.delayLevel + 38.0f);
        setXAirParameterByName (c, p, "GAIN B", 22.0f * r.delayLevel + 34.0f);
        setXAirParameterByName (c, p, "X-FEED", r.delayWidth >= 0.6f ? 1.0f : 0.0f);
        setXAirParameterByName (c, p, "MONO", 0.0f);
        setXAirParameterByName (c, p, "DRY", 0.0f);
    }
    else if (type == 12)
    {
        setXAirParameterByName (c, p, "FACTOR A", (float) nearestXAirDelayFactor (0.5f));
        setXAirParameterByName (c, p, "FACTOR B", (float) nearestXAirDelayFactor (1.0f));
        setXAirParameterByName (c, p, "FACTOR C", (float) nearestXAirDelayFactor (1.5f));
        setXAirParameterByName (c, p, "GAIN A", 22.0f * r.delayLevel + 32.0f);
        setXAirParameterByName (c, p, "GAIN B", 24.0f * r.delayLevel + 38.0f);
        setXAirParameterByName (c, p, "GAIN C", 18.0f * r.delayLevel + 28.0f);
        // A width of 0.5 gives 5 x 0.5 + 1 = 3.5.
        setXAirParameterByName (c, p, "SPREAD", designClamp (5.0f * r.delayWidth + 1.0f, 1.0f, 6.0f));
        setXAirParameterByName (c, p, "X-FEED", r.delayWidth >= 0.58f ? 1.0f : 0.0f);
        setXAirParameterByName (c, p, "MONO", 0.0f);
        setXAirParameterByName (c, p, "DRY", 0.0f);
    }
    else if (type == 21)
    {
        setXAirParameterByName (c, p, "PATTERN", 6.0f);
        setXAirParameterByName (c, p, "X-FEED", designClamp (55.0f * r.delayWidth + 18.0f, 15.0f, 70.0f));
        setXAirParameterByName (c, p, "BALANCE", 0.0f);
        setXAirParameterByName (c, p, "MIX", 100.0f);
    }
}

void designXAirReverbParameters (int type, const DazodSmartVocalFxRecipe& r, const XAirFxParameterCatalogue& c,
                             SmartVocalFxParams& p, float loCut, float hiCut, float damp)
{
    // Types 8 and 9 get a pre-delay scaled by 0.45 and a decay on a 160..920 scale driven by space
    // amount (0.5 gives 525). Other reverbs take the recipe's pre-delay and its decay in seconds
    // directly.
    if (type == 8 || type == 9)
    {
        setXAirParameterByName (c, p, "PRE DELAY", 0.45f * r.preDelayMs);
        setXAirParameterByName (c, p, "DECAY", designClamp (610.0f * r.spaceAmount + 220.0f, 160.0f, 920.0f));
    }
    else
    {
        setXAirParameterByName (c, p, "PRE DELAY", r.preDelayMs);
        setXAirParameterByName (c, p, "REV DELAY", r.preDelayMs);
        setXAirParameterByName (c, p, "DECAY", r.spaceSeconds);
    }
    setParameterByPosition (c, p, "SIZE", r.spaceAmount);
    setParameterByPosition (c, p, "DIFF", r.tailDiffusion);
    setParameterByPosition (c, p, "DENSITY", r.tailDiffusion);
    setXAirParameterByName (c, p, "DAMP", damp);
    setXAirParameterByName (c, p, "LO CUT", loCut);
    setXAirParameterByName (c, p, "HI CUT", hiCut);
    setXAirParameterByName (c, p, "HI SV FREQ", hiCut);
    setXAirParameterByName (c, p, "LEVEL", 0.0f);
}

float designReverbSendDb (int type, const DazodSmartVocalFxRecipe& r)
{
    const auto& table = reverbCandidateTable();
    // A type outside the candidate table falls back to row 0.
    const auto& row = (type >= 0 && type < (int) table.size()) ? table[(size_t) type] : table[0];
    // Long, large, dense reverbs carry more energy, so they get less send.
    const float k = designClamp (9.0f * (0.48f * row.tailTarget + 0.3f * row.sizeTarget + 0.22f * row.diffusionTarget - 0.4f),
                             -1.0f, 5.5f);
    // With k = 0 and a perceived reverb of 0.5, the send is 8.5 - 22 = -13.5 dB.
    return designClamp (17.0f * r.perceivedReverb - 22.0f - k, -32.0f, -9.0f);
}
} // namespace

int nearestXAirDelayFactor (float ratio)
{
    // Returns the index 0..8 of the closest ratio. Because the comparison is strict, the earlier
    // entry wins a tie. For example, 0.3 maps to index 0, since 0.25 is nearer than 0.375.
    static constexpr float values[] = { 0.25f, 0.375f, 0.5f, 2.0f / 3.0f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 3.0f };
    int best = 0;
    for (int i = 1; i < 9; ++i)
        if (std::abs (values[i] - ratio) < std::abs (values[best] - ratio))
            best = i;
    return best;
}

float designDelaySendDb (const DazodSmartVocalFxRecipe& r, float x)
{
    // Values of x above 0.38 lower the send, by up to 4.5 dB.
    const float x1 = designClamp (8.0f * (x - 0.38f), 0.0f, 4.5f);
    const float a = designClamp (17.0f * r.delayLevel - 27.0f - x1, -36.0f, -12.0f);
    const float c = designClamp (9.5f - 7.5f * r.delayLevel, 5.5f, 9.5f);
    // b limits the delay by the perceived reverb, and the lower of a and b is used. For example,
    // with level and perceived reverb at 0.5 and x at 0.52: x1 = 1.12, a = -19.62, c = 5.75 and b
    // = -21.25, so the send is -21.25 dB.
    const float b = 17.0f * r.perceivedReverb - 24.0f - c;
    return designClamp (juce::jmin (a, b), -36.0f, -12.0f);
}

DazodSmartVocalSpaceState mapRecipeToXAirFxParameters (const DazodSmartVocalSpaceState& slot,
                                                       const DazodExternalMixerAnalysis& analysis,
                                                       const DazodExternalMixerGlobalSettings& voice)
{
    // Builds the recipe from the analysis and voice, then hands it to the recipe overload.
    return mapRecipeToXAirFxParameters (slot, designSmartVocalFxRecipe (analysis, voice));
}

DazodSmartVocalSpaceState mapRecipeToXAirFxParameters (const DazodSmartVocalSpaceState& slot,
                                                       const DazodSmartVocalFxRecipe& r)
{
    auto out = slot;
    if (slot.autoChooseEffect)
    {
        const int reverb = chooseAutoReverbType (r);
        const int delay = chooseAutoDelayType (r);
        // Both candidates are always computed. Delay-only takes the chosen delay, "may use delay"
        // fixes type 21, and plain auto takes the reverb. Without autoChooseEffect, the stored
        // algorithm is kept.
        out.algorithm = slot.autoDelayOnly ? delay : (slot.autoMayUseDelay ? 21 : reverb);
    }

    const int type = out.algorithm;
    const auto catalogue = buildXAirFxParameterCatalogue (type);
    // Because this starts from the defaults, any parameter that no helper names keeps the type's
    // default value.
    out.effectParam = xairFxDefaultParameters (type);

    // For example, warmth and clarity at 0.5 give 57.5 + 90 + 27.5 = 175 Hz.
    const float loCut = designClamp (115.0f * r.warmth + 90.0f + 55.0f * r.clarity, 70.0f, 280.0f);
    const float hiCut = designClamp (10000.0f * r.tailBrightness + 4300.0f, 4200.0f, 15000.0f);
    const float damp = designClamp (9800.0f * r.tailBrightness + 3000.0f, 2600.0f, 14000.0f);

    if (isXAirDelayType (type))
    {
        designXAirDelayParameters (type, r, catalogue, out.effectParam, loCut, hiCut, damp);
        // x rises with feedback and shifts by type, and designDelaySendDb turns it into a send
        // cut. For example, a feedback of 0.5 gives 0.52 before the type adjustment.
        float x = 0.28f * r.delayFeedback + 0.38f;
        if (type == 11)
            x += 0.06f;
        else if (type == 12)
            x += 0.1f;
        else if (type == 21)
            x += 0.12f * r.spaceAmount;
        out.sendDb = designDelaySendDb (r, x);
    }
    else
    {
        designXAirReverbParameters (type, r, catalogue, out.effectParam, loCut, hiCut, damp);
        out.sendDb = designReverbSendDb (type, r);
    }

    out.designedForTrack = true;
    return out;
}
