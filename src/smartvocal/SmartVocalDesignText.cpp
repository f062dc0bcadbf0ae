/*
 * Turns a Smart Vocal FX recipe into readable text. describeSourceAnalysis gives a one-line
 * summary of tempo, space, source, delay and profile, and describeSmartVocalDesign gives the
 * ranked reasoning for mode 1 or mode 2. Mode 1 reruns the reverb and delay choosers, the soft
 * treatment blend and every candidate's score; mode 2 reruns both FX preset choosers. The choosers
 * are called here only to fill their score arrays, and their return values are not used. All
 * numbers go through snprintf helpers for fixed decimals or %g.
 */
#include "smartvocal/SmartVocalDesignText.h"
#include "smartvocal/DesignMath.h"
#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/Flow8FxDesign.h"
#include "song/XAirFxCatalogue.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

juce::String textFixed (double x, int decimals)
{
    char buffer[64];
    // Rounds to the given decimals: 120.0 with 1 gives "120.0".
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, x);
    return buffer;
}

// Six significant digits without trailing zeros, as a plain stream writes a number.
juce::String textGeneral (double x)
{
    char buffer[64];
    // For example 12.5 gives "12.5", 20.0 gives "20" and 1234567 gives "1.23457e+06".
    std::snprintf (buffer, sizeof (buffer), "%g", x);
    return buffer;
}

juce::String textPct0 (float x) { return textGeneral ((double) x * 100.0) + "%"; }
juce::String textPct1 (float x) { return textFixed ((double) designClamp01 (x) * 100.0, 1) + "%"; }

struct RankedDesignScore
{
    // The candidate's id is firstId plus its index in the score array.
    int id;
    float score;
};

// The three best in descending order; an equal score keeps the earlier candidate first.
template <typename Scores>
std::vector<RankedDesignScore> topThreeScores (const Scores& scores, int firstId)
{
    std::vector<RankedDesignScore> top;
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const RankedDesignScore candidate { firstId + (int) i, scores[i] };
        size_t at = 0;
        // The search walks past every equal score, so ties keep their input order. With firstId 0,
        // scores 0.5, 0.7, 0.5, 0.9 rank ids 3, 1, 0.
        while (at < top.size() && ! (candidate.score > top[at].score))
            ++at;
        // A position of 3 or more cannot enter the top three. After an insert, pop_back trims the
        // list back to three.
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
juce::String joinRankedScores (const std::vector<RankedDesignScore>& entries, int decimals, NameOf nameOf)
{
    juce::StringArray parts;
    for (const auto& e : entries)
        parts.add (nameOf (e.id) + " " + textFixed (e.score, decimals));
    return parts.joinIntoString (" > ");
}

juce::String describeFlow8Design (const DazodSmartVocalFxRecipe& r)
{
    // The arrays start at zero and the choosers fill them through the pointer. Preset ids are
    // ranked from 1.
    std::array<float, 16> fx1 {}, fx2 {};
    chooseFlow8Fx1Preset (r, &fx1);
    chooseFlow8Fx2Preset (r, &fx2);
    return "treatment " + treatmentClassName (chooseTreatmentClass (r))
           + " | score FX1 " + joinRankedScores (topThreeScores (fx1, 1), 2, [] (int p) { return flow8FxPresetName (1, p); })
           + " | FX2 " + joinRankedScores (topThreeScores (fx2, 1), 2, [] (int p) { return flow8FxPresetName (2, p); });
}

juce::String dominantTreatment (const std::array<float, 7>& t)
{
    // Each level wins only when strictly above every lower index, so a tie falls to the lower
    // index. For {0.2, 0.3, 0.3, 0.1, 0.1} this gives "natural room". Indices 5 and 6 are never
    // consulted.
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

juce::String describeXAirDesign (const DazodSmartVocalFxRecipe& r)
{
    std::array<float, 10> reverbScores {};
    std::array<float, 4> delayScores {};
    chooseAutoReverbType (r, &reverbScores);
    chooseAutoDelayType (r, &delayScores);
    // Only the first three of the four delay scores are ranked, numbered from 10 for
    // xairFxTypeName.
    const std::array<float, 3> threeDelays { delayScores[0], delayScores[1], delayScores[2] };
    const auto t = computeSoftTreatmentBlend (r);
    const auto typeName = [] (int id) { return xairFxTypeName (id); };

    juce::StringArray lines;
    lines.add ("soft reverb blend; dominant " + dominantTreatment (t)
               + " | score REV " + joinRankedScores (topThreeScores (reverbScores, 0), 3, typeName)
               + " | DLY " + joinRankedScores (topThreeScores (threeDelays, 10), 3, typeName));

    auto source = "SOURCE ANALYSIS: unified analysis mono | original source " + stereoLayoutName (r.stereoLayout)
                  + " | fullness " + textPct1 (r.occupancy) + " | transient activity " + textPct1 (r.transientActivity)
                  + " | dynamic movement " + textPct1 (r.dynamicMovement) + " | sustain " + textPct1 (r.sustain)
                  + " | vocal-band masking " + textPct1 (r.vocalBandMasking)
                  + " | stereo-side L/R asymmetry " + textPct1 (r.sideAsymmetry);
    // Layout 6 also lists the active stems and the rendered programme source.
    if (r.stereoLayout == 6)
        source << " | active stems " << r.activeStems << " | arrangement source: rendered programme sum";
    lines.add (source);

    lines.add ("WHY THE TARGET: fullness " + textPct1 (r.fullness) + " | openness " + textPct1 (r.openness)
               + " | programme intensity " + textPct1 (r.programmeIntensity) + " | clarity " + textPct1 (r.clarity)
               + " | warmth " + textPct1 (r.warmth) + " | source brightness " + textPct1 (r.sourceBrightness)
               + " | sustain " + textPct1 (r.sustain) + " | slow/mid/fast " + textPct1 (r.slowFeel) + "/" + textPct1 (r.midFeel)
               + "/" + textPct1 (r.fastFeel));

    lines.add ("SOFT TREATMENT BLEND: subtle " + textPct1 (t[0]) + " | natural " + textPct1 (t[1]) + " | polished " + textPct1 (t[2])
               + " | long-smooth " + textPct1 (t[3]) + " | large-live " + textPct1 (t[4]) + " | smooth-tail evidence "
               + textPct1 (t[5]) + " | physical-space evidence " + textPct1 (t[6]));

    lines.add ("REV CANDIDATES - all normal reverbs compete:");
    for (const auto& row : reverbCandidateTable())
    {
        auto line = "  " + xairFxTypeName (row.type) + ": ";
        // Types 8 and 9 print an exclusion note instead of a score.
        if (row.type == 8 || row.type == 9)
            line << "special FX only; excluded from main-vocal Auto Reverb";
        else
        {
            const auto s = scoreReverbCandidate (row, r);
            line << textFixed (s.score, 3) << " [treatment fit " << textPct1 (s.treatmentFit) << ", role evidence "
                 << textPct1 (s.roleEvidence) << ", tail " << textPct1 (s.tailFit) << ", size " << textPct1 (s.sizeFit)
                 << ", bright " << textPct1 (s.brightnessFit) << ", diffusion " << textPct1 (s.diffusionFit) << "]";
        }
        lines.add (line);
    }

    const float complexity = computeDelayComplexity (r);
    lines.add ("DLY TARGET: width " + textPct1 (r.delayWidth) + " | rhythmic-style " + textPct1 (r.rhythmicStyle)
               + " | echo-character " + textPct1 (r.echoCharacter) + " | desired complexity " + textPct1 (complexity));

    lines.add ("DLY CANDIDATES:");
    for (const auto& row : delayCandidateTable())
    {
        // The score is recomputed here as 1 minus both penalties. A width gap of 0.3 gives 0.345,
        // a complexity gap of 0.2 gives 0.22, and the score is 0.435; it can fall below zero.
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
        // The meter is printed only when both parts are positive.
        if (r.meterNumerator > 0 && r.meterDenominator > 0)
            text << " / " << r.meterNumerator << "/" << r.meterDenominator;
        else
            text << " / meter uncertain";
        // The tactus is shown only when it is at least 45 and at least 0.2 away from the grid.
        // Grid 120.0 with tactus 60.0 shows it; 120.1 does not.
        if (r.tactusBpm >= 45.0f && std::abs (r.tactusBpm - r.gridBpm) >= 0.2f)
            text << " / tactus " << textFixed (r.tactusBpm, 1);
        text << " / meter conf " << textPct0 (r.meterConfidence);
    }

    text << " | space " << textPct0 (r.spaceAmount) << " / " << textFixed (r.spaceSeconds, 2) << " s";
    if (r.tempoValid)
        text << " tempo-anchored";

    text << " / pre " << textGeneral (r.preDelayMs) << " ms" << " / perceived reverb " << textPct0 (r.perceivedReverb)
         << " / tail demand " << textPct0 (r.sustain) << " / lush tail " << textPct0 (r.lushTail) << " / live room "
         << textPct0 (r.liveRoom);

    text << " | source " << stereoLayoutName (r.stereoLayout) << " / occupancy " << textPct0 (r.occupancy) << " / masking "
         << textPct0 (r.vocalBandMasking);
    if (r.stereoLayout == 6)
        text << " / stems " << r.activeStems;
    if (r.bedVocalResistanceValid)
        text << " / bed vocal resist " << textPct0 (r.bedVocalResistance);

    text << " | delay " << delayNoteName (r.delayNoteType) << " " << textGeneral (r.delayMs) << " ms" << " / "
         << textPct0 (r.delayLevel) << " / echo char " << textPct0 (r.echoCharacter);

    text << " | profile ";
    const auto name = profileName.trim();
    // The name is used only when the voice profile was applied; a blank name prints "saved
    // singer".
    if (! r.voiceProfileUsed)
        text << "Generic/song only";
    else
        text << (name.isNotEmpty() ? name : juce::String ("saved singer"));
    return text;
}

juce::String describeSmartVocalDesign (const DazodSmartVocalFxRecipe& r, int mode)
{
    if (mode == 1)
        return describeXAirDesign (r);
    if (mode == 2)
        return describeFlow8Design (r);
    // Any mode other than 1 or 2 gives an empty string.
    return {};
}
