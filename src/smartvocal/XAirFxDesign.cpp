#include "smartvocal/XAirFxDesign.h"
#include "smartvocal/DesignMath.h"
#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/XAirFxCatalogue.h"

#include <cmath>

namespace
{

bool isDelayType (int type) { return type == 10 || type == 11 || type == 12 || type == 21; }

// Stores the value, limited to the range, in the first of the first 16 parameters with that name.
void setByName (const XAirFxParameterCatalogue& catalogue, SmartVocalFxParams& params, const char* name, float value)
{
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

void designDelayParameters (int type, const DazodSmartVocalFxRecipe& r, const XAirFxParameterCatalogue& c,
                            SmartVocalFxParams& p, float loCut, float hiCut, float damp)
{
    const float fb = designClamp (58.0f * r.delayFeedback + 8.0f + 7.0f * r.delayLevel - 5.0f * r.fullness, 8.0f, 38.0f);

    setByName (c, p, "MIX", 100.0f);
    setByName (c, p, "TIME", r.delayMs);
    setByName (c, p, "TIME BASE", r.delayMs);
    for (auto* name : { "FEEDBACK", "FEED", "FEED L", "FEED R" })
        setByName (c, p, name, fb);
    setByName (c, p, "LO CUT", loCut);
    setByName (c, p, "FEED LO CUT", loCut);
    setByName (c, p, "HI CUT", hiCut);
    setByName (c, p, "FEED HI CUT", hiCut);
    setByName (c, p, "PRE DELAY", r.preDelayMs);
    setByName (c, p, "DECAY", designClamp (0.62f * r.spaceSeconds, 0.35f, 2.6f));
    setParameterByPosition (c, p, "SIZE", 0.82f * r.spaceAmount);
    setByName (c, p, "DAMP", damp);

    if (type == 10)
    {
        setByName (c, p, "MODE", r.delayWidth >= 0.58f ? 1.0f : 0.0f);
        setByName (c, p, "FACTOR L", 4.0f);
        setByName (c, p, "FACTOR R", 4.0f);
        setByName (c, p, "OFFSET L/R", designClamp (28.0f * r.delayWidth + 6.0f, -45.0f, 45.0f));
    }
    else if (type == 11)
    {
        setByName (c, p, "FACTOR A", (float) nearestXAirDelayFactor (2.0f / 3.0f));
        setByName (c, p, "FACTOR B", (float) nearestXAirDelayFactor (1.5f));
        setByName (c, p, "GAIN A", 24.0f * r.delayLevel + 38.0f);
        setByName (c, p, "GAIN B", 22.0f * r.delayLevel + 34.0f);
        setByName (c, p, "X-FEED", r.delayWidth >= 0.6f ? 1.0f : 0.0f);
        setByName (c, p, "MONO", 0.0f);
        setByName (c, p, "DRY", 0.0f);
    }
    else if (type == 12)
    {
        setByName (c, p, "FACTOR A", (float) nearestXAirDelayFactor (0.5f));
        setByName (c, p, "FACTOR B", (float) nearestXAirDelayFactor (1.0f));
        setByName (c, p, "FACTOR C", (float) nearestXAirDelayFactor (1.5f));
        setByName (c, p, "GAIN A", 22.0f * r.delayLevel + 32.0f);
        setByName (c, p, "GAIN B", 24.0f * r.delayLevel + 38.0f);
        setByName (c, p, "GAIN C", 18.0f * r.delayLevel + 28.0f);
        setByName (c, p, "SPREAD", designClamp (5.0f * r.delayWidth + 1.0f, 1.0f, 6.0f));
        setByName (c, p, "X-FEED", r.delayWidth >= 0.58f ? 1.0f : 0.0f);
        setByName (c, p, "MONO", 0.0f);
        setByName (c, p, "DRY", 0.0f);
    }
    else if (type == 21)
    {
        setByName (c, p, "PATTERN", 6.0f);
        setByName (c, p, "X-FEED", designClamp (55.0f * r.delayWidth + 18.0f, 15.0f, 70.0f));
        setByName (c, p, "BALANCE", 0.0f);
        setByName (c, p, "MIX", 100.0f);
    }
}

void designReverbParameters (int type, const DazodSmartVocalFxRecipe& r, const XAirFxParameterCatalogue& c,
                             SmartVocalFxParams& p, float loCut, float hiCut, float damp)
{
    if (type == 8 || type == 9)
    {
        setByName (c, p, "PRE DELAY", 0.45f * r.preDelayMs);
        setByName (c, p, "DECAY", designClamp (610.0f * r.spaceAmount + 220.0f, 160.0f, 920.0f));
    }
    else
    {
        setByName (c, p, "PRE DELAY", r.preDelayMs);
        setByName (c, p, "REV DELAY", r.preDelayMs);
        setByName (c, p, "DECAY", r.spaceSeconds);
    }
    setParameterByPosition (c, p, "SIZE", r.spaceAmount);
    setParameterByPosition (c, p, "DIFF", r.tailDiffusion);
    setParameterByPosition (c, p, "DENSITY", r.tailDiffusion);
    setByName (c, p, "DAMP", damp);
    setByName (c, p, "LO CUT", loCut);
    setByName (c, p, "HI CUT", hiCut);
    setByName (c, p, "HI SV FREQ", hiCut);
    setByName (c, p, "LEVEL", 0.0f);
}

float reverbSendDb (int type, const DazodSmartVocalFxRecipe& r)
{
    const auto& table = reverbCandidateTable();
    const auto& row = (type >= 0 && type < (int) table.size()) ? table[(size_t) type] : table[0];
    // Long, large, dense reverbs carry more energy, so they get less send.
    const float k = designClamp (9.0f * (0.48f * row.tailTarget + 0.3f * row.sizeTarget + 0.22f * row.diffusionTarget - 0.4f),
                             -1.0f, 5.5f);
    return designClamp (17.0f * r.perceivedReverb - 22.0f - k, -32.0f, -9.0f);
}
} // namespace

int nearestXAirDelayFactor (float ratio)
{
    static constexpr float values[] = { 0.25f, 0.375f, 0.5f, 2.0f / 3.0f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f, 3.0f };
    int best = 0;
    for (int i = 1; i < 9; ++i)
        if (std::abs (values[i] - ratio) < std::abs (values[best] - ratio))
            best = i;
    return best;
}

float designDelaySendDb (const DazodSmartVocalFxRecipe& r, float x)
{
    const float x1 = designClamp (8.0f * (x - 0.38f), 0.0f, 4.5f);
    const float a = designClamp (17.0f * r.delayLevel - 27.0f - x1, -36.0f, -12.0f);
    const float c = designClamp (9.5f - 7.5f * r.delayLevel, 5.5f, 9.5f);
    const float b = 17.0f * r.perceivedReverb - 24.0f - c;
    return designClamp (juce::jmin (a, b), -36.0f, -12.0f);
}

DazodSmartVocalSpaceState mapRecipeToXAirFxParameters (const DazodSmartVocalSpaceState& slot,
                                                       const DazodExternalMixerAnalysis& analysis,
                                                       const DazodExternalMixerGlobalSettings& voice)
{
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
        out.algorithm = slot.autoDelayOnly ? delay : (slot.autoMayUseDelay ? 21 : reverb);
    }

    const int type = out.algorithm;
    const auto catalogue = buildXAirFxParameterCatalogue (type);
    out.effectParam = xairFxDefaultParameters (type);

    const float loCut = designClamp (115.0f * r.warmth + 90.0f + 55.0f * r.clarity, 70.0f, 280.0f);
    const float hiCut = designClamp (10000.0f * r.tailBrightness + 4300.0f, 4200.0f, 15000.0f);
    const float damp = designClamp (9800.0f * r.tailBrightness + 3000.0f, 2600.0f, 14000.0f);

    if (isDelayType (type))
    {
        designDelayParameters (type, r, catalogue, out.effectParam, loCut, hiCut, damp);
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
        designReverbParameters (type, r, catalogue, out.effectParam, loCut, hiCut, damp);
        out.sendDb = reverbSendDb (type, r);
    }

    out.designedForTrack = true;
    return out;
}
