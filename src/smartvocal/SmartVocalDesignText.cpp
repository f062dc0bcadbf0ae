#include "smartvocal/SmartVocalDesignText.h"
#include "smartvocal/DesignMath.h"
#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/Flow8FxDesign.h"
#include "smartvocal/XAirFxCatalogue.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

juce::String textFixed (double x, int decimals)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, x);
    return buffer;
}

// Six significant digits without trailing zeros, as a plain stream writes a number.
juce::String textGeneral (double x)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%g", x);
    return buffer;
}

juce::String pct0 (float x) { return textGeneral ((double) x * 100.0) + "%"; }
juce::String pct1 (float x) { return textFixed ((double) designClamp01 (x) * 100.0, 1) + "%"; }

struct Ranked
{
    int id;
    float score;
};

// The three best in descending order; an equal score keeps the earlier candidate first.
template <typename Scores>
std::vector<Ranked> topThree (const Scores& scores, int firstId)
{
    std::vector<Ranked> top;
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const Ranked candidate { firstId + (int) i, scores[i] };
        size_t at = 0;
        while (at < top.size() && ! (candidate.score > top[at].score))
            ++at;
        if (at < 3)
        {
            top.insert (top.begin() + (std::ptrdiff_t) at, candidate);
            if (top.size() > 3)
                top.pop_back();
        }
    }
    return top;
}

template <typename NameOf>
juce::String joinEntries (const std::vector<Ranked>& entries, int decimals, NameOf nameOf)
{
    juce::StringArray parts;
    for (const auto& e : entries)
        parts.add (nameOf (e.id) + " " + textFixed (e.score, decimals));
    return parts.joinIntoString (" > ");
}

juce::String describeFlow8 (const DazodSmartVocalFxRecipe& r)
{
    std::array<float, 16> fx1 {}, fx2 {};
    chooseFlow8Fx1Preset (r, &fx1);
    chooseFlow8Fx2Preset (r, &fx2);
    return "treatment " + treatmentClassName (chooseTreatmentClass (r))
           + " | score FX1 " + joinEntries (topThree (fx1, 1), 2, [] (int p) { return flow8FxPresetName (1, p); })
           + " | FX2 " + joinEntries (topThree (fx2, 1), 2, [] (int p) { return flow8FxPresetName (2, p); });
}

juce::String dominantTreatment (const std::array<float, 7>& t)
{
    if (t[4] > juce::jmax (t[0], t[1], t[2], t[3]))
        return "large live space";
    if (t[3] > juce::jmax (t[0], t[1], t[2]))
        return "long smooth tail";
    if (t[2] > juce::jmax (t[0], t[1]))
        return "polished tail";
    if (t[1] > t[0])
        return "natural room";
    return "subtle depth";
}

juce::String describeXAir (const DazodSmartVocalFxRecipe& r)
{
    std::array<float, 10> reverbScores {};
    std::array<float, 4> delayScores {};
    chooseAutoReverbType (r, &reverbScores);
    chooseAutoDelayType (r, &delayScores);
    const std::array<float, 3> threeDelays { delayScores[0], delayScores[1], delayScores[2] };
    const auto t = computeSoftTreatmentBlend (r);
    const auto typeName = [] (int id) { return xairFxTypeName (id); };

    juce::StringArray lines;
    lines.add ("soft reverb blend; dominant " + dominantTreatment (t)
               + " | score REV " + joinEntries (topThree (reverbScores, 0), 3, typeName)
               + " | DLY " + joinEntries (topThree (threeDelays, 10), 3, typeName));

    auto source = "SOURCE ANALYSIS: unified analysis mono | original source " + stereoLayoutName (r.stereoLayout)
                  + " | fullness " + pct1 (r.occupancy) + " | transient activity " + pct1 (r.transientActivity)
                  + " | dynamic movement " + pct1 (r.dynamicMovement) + " | sustain " + pct1 (r.sustain)
                  + " | vocal-band masking " + pct1 (r.vocalBandMasking)
                  + " | stereo-side L/R asymmetry " + pct1 (r.sideAsymmetry);
    if (r.stereoLayout == 6)
        source << " | active stems " << r.activeStems << " | arrangement source: rendered programme sum";
    lines.add (source);

    lines.add ("WHY THE TARGET: fullness " + pct1 (r.fullness) + " | openness " + pct1 (r.openness)
               + " | programme intensity " + pct1 (r.programmeIntensity) + " | clarity " + pct1 (r.clarity)
               + " | warmth " + pct1 (r.warmth) + " | source brightness " + pct1 (r.sourceBrightness)
               + " | sustain " + pct1 (r.sustain) + " | slow/mid/fast " + pct1 (r.slowFeel) + "/" + pct1 (r.midFeel)
               + "/" + pct1 (r.fastFeel));

    lines.add ("SOFT TREATMENT BLEND: subtle " + pct1 (t[0]) + " | natural " + pct1 (t[1]) + " | polished " + pct1 (t[2])
               + " | long-smooth " + pct1 (t[3]) + " | large-live " + pct1 (t[4]) + " | smooth-tail evidence "
               + pct1 (t[5]) + " | physical-space evidence " + pct1 (t[6]));

    lines.add ("REV CANDIDATES - all normal reverbs compete:");
    for (const auto& row : reverbCandidateTable())
    {
        auto line = "  " + xairFxTypeName (row.type) + ": ";
        if (row.type == 8 || row.type == 9)
            line << "special FX only; excluded from main-vocal Auto Reverb";
        else
        {
            const auto s = scoreReverbCandidate (row, r);
            line << textFixed (s.score, 3) << " [treatment fit " << pct1 (s.treatmentFit) << ", role evidence "
                 << pct1 (s.roleEvidence) << ", tail " << pct1 (s.tailFit) << ", size " << pct1 (s.sizeFit)
                 << ", bright " << pct1 (s.brightnessFit) << ", diffusion " << pct1 (s.diffusionFit) << "]";
        }
        lines.add (line);
    }

    const float complexity = computeDelayComplexity (r);
    lines.add ("DLY TARGET: width " + pct1 (r.delayWidth) + " | rhythmic-style " + pct1 (r.rhythmicStyle)
               + " | echo-character " + pct1 (r.echoCharacter) + " | desired complexity " + pct1 (complexity));

    lines.add ("DLY CANDIDATES:");
    for (const auto& row : delayCandidateTable())
    {
        const float wp = 1.15f * std::abs (row.widthTarget - r.delayWidth);
        const float cp = 1.1f * std::abs (row.complexityTarget - complexity);
        lines.add ("  " + xairFxTypeName (row.type) + ": " + textFixed (1.0f - wp - cp, 3) + " [width penalty "
                   + textFixed (wp, 3) + ", complexity penalty " + textFixed (cp, 3) + "]");
    }
    lines.add ("  " + xairFxTypeName (21) + ": not eligible in DELAYS ONLY; reserved for REVERB + DELAY");
    return lines.joinIntoString ("\n");
}
} // namespace

juce::String describeSourceAnalysis (const DazodSmartVocalFxRecipe& r, const juce::String& profileName)
{
    juce::String text = r.tempoValid ? textFixed (r.bpm, 1) + " BPM" : juce::String ("tempo unavailable");

    if (r.gridValid)
    {
        text << " | timing " << textFixed (r.gridBpm, 1) << " q-BPM";
        if (r.meterNumerator > 0 && r.meterDenominator > 0)
            text << " / " << r.meterNumerator << "/" << r.meterDenominator;
        else
            text << " / meter uncertain";
        if (r.tactusBpm >= 45.0f && std::abs (r.tactusBpm - r.gridBpm) >= 0.2f)
            text << " / tactus " << textFixed (r.tactusBpm, 1);
        text << " / meter conf " << pct0 (r.meterConfidence);
    }

    text << " | space " << pct0 (r.spaceAmount) << " / " << textFixed (r.spaceSeconds, 2) << " s";
    if (r.tempoValid)
        text << " tempo-anchored";

    text << " / pre " << textGeneral (r.preDelayMs) << " ms" << " / perceived reverb " << pct0 (r.perceivedReverb)
         << " / tail demand " << pct0 (r.sustain) << " / lush tail " << pct0 (r.lushTail) << " / live room "
         << pct0 (r.liveRoom);

    text << " | source " << stereoLayoutName (r.stereoLayout) << " / occupancy " << pct0 (r.occupancy) << " / masking "
         << pct0 (r.vocalBandMasking);
    if (r.stereoLayout == 6)
        text << " / stems " << r.activeStems;
    if (r.bedVocalResistanceValid)
        text << " / bed vocal resist " << pct0 (r.bedVocalResistance);

    text << " | delay " << delayNoteName (r.delayNoteType) << " " << textGeneral (r.delayMs) << " ms" << " / "
         << pct0 (r.delayLevel) << " / echo char " << pct0 (r.echoCharacter);

    text << " | profile ";
    const auto name = profileName.trim();
    if (! r.voiceProfileUsed)
        text << "Generic/song only";
    else
        text << (name.isNotEmpty() ? name : juce::String ("saved singer"));
    return text;
}

juce::String describeSmartVocalDesign (const DazodSmartVocalFxRecipe& r, int mode)
{
    if (mode == 1)
        return describeXAir (r);
    if (mode == 2)
        return describeFlow8 (r);
    return {};
}
