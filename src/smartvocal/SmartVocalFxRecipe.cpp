/*
 * Turns one song's mixer analysis and a voice's band profiles into the 0..1 descriptors and effect
 * targets of a vocal-FX recipe. designSmartVocalFxRecipe takes its source measures from the
 * measured source, else the musical bed, else the whole programme. It then derives each descriptor
 * as a bounded weighted sum of earlier ones, so the steps must stay in the order in which each
 * value reads the others. With a usable tempo, the space length is pulled toward a bar multiple
 * and the delay note is chosen from the tempo. The helpers in the anonymous namespace serve that
 * function and the record's equality operator.
 */
#include "smartvocal/SmartVocalFxRecipe.h"
#include "smartvocal/DesignMath.h"

#include <cmath>
#include <tuple>

namespace
{
// Tempos outside 45..240 BPM count as unknown in every tempo and grid test in this file, including
// the tempo chosen for bar snapping.
bool isRecipeTempo (float bpm) { return bpm >= 45.0f && bpm <= 240.0f; }

// Low-mid (bands 1 and 2) and high (bands 4 and 5) shares of a profile, or the neutral pair.
void recipeBandSums (const DazodSpectralProfile& p, float& lowMid, float& high)
{
    // An invalid profile gives the fixed pair 0.42 / 0.32 without reading its bands, so a missing
    // voice or source profile still yields usable warmth and brightness.
    if (! p.valid)
    {
        lowMid = 0.42f;
        high = 0.32f;
        return;
    }
    lowMid = designClamp01 (p.bands[0] + p.bands[1]);
    high = designClamp01 (p.bands[3] + p.bands[4]);
}

// Absolute log ratio, so doubling and halving count as equally far: 2 against 1 and 0.5 against 1
// both give about 0.693. Each side is floored at 0.001 so a zero or negative value never reaches
// the log or a division by zero.
float recipeLogDistance (float a, float b)
{
    return std::abs (std::log (juce::jmax (a, 0.001f) / juce::jmax (b, 0.001f)));
}

// Ties every field of the recipe into one tuple so that equality compares them all, floats
// exactly; a field added to the struct but not listed here is ignored by operator==.
auto recipeFields (const DazodSmartVocalFxRecipe& r)
{
    return std::tie (r.voiceProfileUsed, r.tempoValid, r.bpm, r.gridValid, r.gridBpm, r.tactusBpm, r.tempoConfidence,
                     r.meterConfidence, r.meterNumerator, r.meterDenominator, r.fullness, r.openness,
                     r.programmeIntensity, r.sourceBrightness, r.warmth, r.clarity, r.slowFeel, r.fastFeel, r.midFeel,
                     r.sustain, r.stereoLayout, r.sourceValid, r.occupancy, r.transientActivity, r.dynamicMovement,
                     r.vocalBandMasking, r.sideAsymmetry, r.balance, r.activeStems, r.bedVocalResistanceValid,
                     r.bedVocalResistance, r.spaceAmount, r.spaceSeconds, r.preDelayMs, r.tailBrightness,
                     r.tailDiffusion, r.perceivedReverb, r.liveRoom, r.lushTail, r.rhythmicStyle, r.echoCharacter,
                     r.delayLevel, r.delayFeedback, r.delayWidth, r.delayNoteType, r.delayBeats, r.delayMs);
}
} // namespace

bool DazodSmartVocalFxRecipe::operator== (const DazodSmartVocalFxRecipe& o) const
{
    return recipeFields (*this) == recipeFields (o);
}

// Index 2 has no case and falls to the default "dotted 1/8", which matches 0.75 beats, the third
// entry of the beat table in designSmartVocalFxRecipe; any unknown index also reads as dotted 1/8.
juce::String delayNoteName (int delayNoteType)
{
    switch (delayNoteType)
    {
        case 0: return "1/8 triplet";
        case 1: return "1/8";
        case 3: return "1/4";
        case 4: return "dotted 1/4";
        case 5: return "1/2";
        default: return "dotted 1/8";
    }
}

DazodSmartVocalFxRecipe designSmartVocalFxRecipe (const DazodExternalMixerAnalysis& a,
                                                  const DazodExternalMixerGlobalSettings& voice)
{
    // The delay starts from the struct's defaults; the tempo branch below overwrites them and the
    // no-tempo branch restores the note and beats.
    DazodSmartVocalFxRecipe r;
    r.delayNoteType = 2;
    r.delayBeats = 0.75f;
    r.delayMs = 375.0f;

    // Density: a small crest factor means a dense, compressed programme.
    const float crest = (a.loudnessValid && a.peakValid) ? designClamp (a.peakDb - a.integratedLufs, 4.0f, 24.0f) : 10.0f;
    // The crest (peak minus integrated LUFS, bounded to 4..24 dB) maps linearly: 5 dB or less
    // gives D = 1 and 19 dB or more gives 0. For example, peak -1 with LUFS -14 gives crest 13 and
    // D = 1 - 8/14 ≈ 0.43; without both measures, crest 10 gives D ≈ 0.64.
    const float D = designClamp01 (1.0f - (crest - 5.0f) / 14.0f);

    r.sourceValid = a.sourceValid;
    r.stereoLayout = a.stereoLayout;
    r.activeStems = a.activeStems;

    // Source measures: the measured source, else the musical bed, else the whole programme.
    const bool bedUsed = ! a.sourceValid && a.bedValid && a.bedBands.valid && a.bedVocalResistance >= 0.06f;
    float O, T, M, K, S;
    if (a.sourceValid)
    {
        O = designClamp01 (a.occupancy);
        T = designClamp01 (a.sourceTransient);
        M = designClamp01 (a.sourceMovement);
        K = designClamp01 (a.vocalBandMasking);
        S = designClamp01 (a.sustain);
        r.sideAsymmetry = designClamp01 (a.sideAsymmetry);
        r.balance = designClamp (a.balance, -1.0f, 1.0f);
        r.bedVocalResistanceValid = false;
        r.bedVocalResistance = 0.0f;
    }
    else
    {
        // Without a measured source, masking is fixed at 0.45 and asymmetry and balance at 0, and
        // occupancy is estimated from density and X1.
        float X1, X2;
        if (bedUsed)
        {
            r.bedVocalResistanceValid = true;
            r.bedVocalResistance = designClamp01 (a.bedVocalResistance);
            X1 = designClamp01 (a.bedTransient);
            X2 = designClamp01 (a.bedMovement);
            S = designClamp01 (a.bedSustain);
        }
        else
        {
            r.bedVocalResistanceValid = false;
            r.bedVocalResistance = 0.0f;
            if (a.programmeScoresValid)
            {
                X1 = designClamp01 (a.transient);
                X2 = designClamp01 (a.movement);
                S = designClamp01 (a.sustain);
            }
            else
            {
                // With no programme scores either, density doubles as the transient measure, and
                // movement and sustain take a neutral 0.45.
                X1 = D;
                X2 = 0.45f;
                S = 0.45f;
            }
        }
        // For example, D 0.43 and X1 0.6 give O = 0.206 + 0.312 ≈ 0.52.
        O = designClamp01 (0.48f * D + 0.52f * X1);
        T = X1;
        M = X2;
        K = 0.45f;
        r.sideAsymmetry = 0.0f;
        r.balance = 0.0f;
    }
    r.occupancy = O;
    r.transientActivity = T;
    r.dynamicMovement = M;
    r.vocalBandMasking = K;
    r.sustain = S;

    const float F = designClamp01 (0.3f * K + 0.55f * O + 0.15f * D);
    r.fullness = F;
    // Openness is defined as the complement of fullness, so the two always sum to 1.
    r.openness = 1.0f - F;
    r.programmeIntensity = designClamp01 (0.42f * D + 0.3f * T + 0.18f * O + 0.1f * (1.0f - M));

    // A tempo outside 45..240 is dropped and bpm is stored as 0; grid fields are copied only when
    // the grid tempo passes the same test, and otherwise they keep their zero defaults.
    r.tempoValid = a.tempoValid && isRecipeTempo (a.bpm);
    r.bpm = r.tempoValid ? a.bpm : 0.0f;
    r.gridValid = a.gridValid && isRecipeTempo (a.gridBpm);
    if (r.gridValid)
    {
        r.gridBpm = a.gridBpm;
        r.tactusBpm = a.tactusBpm;
        r.meterNumerator = a.meterNumerator;
        r.meterDenominator = a.meterDenominator;
        r.tempoConfidence = designClamp01 (a.tempoConfidence);
        r.meterConfidence = designClamp01 (a.meterConfidence);
    }

    if (r.tempoValid)
    {
        // Piecewise-linear feels: at 120 BPM, slowFeel = 0, fastFeel = 28/72 ≈ 0.39 and midFeel =
        // 1 - 8/60 ≈ 0.87; at 80 BPM, slowFeel = 0.5, fastFeel = 0 and midFeel ≈ 0.47.
        r.slowFeel = designClamp01 ((112.0f - r.bpm) / 64.0f);
        r.fastFeel = designClamp01 ((r.bpm - 92.0f) / 72.0f);
        r.midFeel = designClamp01 (1.0f - std::abs (r.bpm - 112.0f) / 60.0f);
    }
    else
    {
        r.slowFeel = 0.3f;
        r.fastFeel = 0.3f;
        r.midFeel = 0.45f;
    }

    float srcLowMid, srcHigh, vLowMid, vHigh;
    // The source bands follow bedUsed, so the bed's spectrum is used exactly when its dynamics
    // were.
    recipeBandSums (bedUsed ? a.bedBands : a.programmeBands, srcLowMid, srcHigh);
    recipeBandSums (voice.voice, vLowMid, vHigh);
    r.voiceProfileUsed = voice.voice.valid;
    float tilt = 0.0f;
    // tilt is the high-band share of the HIGH profile minus that of the LOW profile, kept within
    // ±0.35; it stays 0 unless both profiles are valid.
    if (voice.voiceLow.valid && voice.voiceHigh.valid)
    {
        const auto& H = voice.voiceHigh.bands;
        const auto& L = voice.voiceLow.bands;
        tilt = designClamp (designClamp01 (H[3] + H[4]) - designClamp01 (L[3] + L[4]), -0.35f, 0.35f);
    }

    const float B = designClamp01 (0.34f * vHigh + 0.6f * srcHigh + 0.12f * tilt);
    const float W = designClamp01 (0.42f * vLowMid + 0.58f * srcLowMid);
    r.sourceBrightness = B;
    r.warmth = W;

    const float Cl = designClamp01 (0.24f * O + 0.32f * K + 0.14f * T + 0.1f * r.fastFeel + 0.08f * srcHigh
                              + 0.07f * vLowMid + 0.05f * D);
    r.clarity = Cl;

    // Each later value reads earlier ones (R subtracts L, X and A use R, the length uses A and L),
    // so these steps must keep this order.
    const float L = designClamp01 (0.48f * S + 0.1f + 0.2f * (1.0f - K) + 0.12f * r.slowFeel + 0.08f * M + 0.07f * W
                             - 0.14f * T - 0.08f * O);
    r.lushTail = L;

    const float R = designClamp01 (0.12f * T + 0.02f + 0.14f * M + 0.14f * (1.0f - S) + 0.06f * O + 0.08f * r.midFeel
                             + 0.08f * (1.0f - K) - 0.12f * L);
    r.liveRoom = R;

    const float X = designClamp01 (0.28f * (1.0f - O) + 0.18f * M + 0.12f * r.slowFeel + 0.1f * R + 0.1f * (1.0f - K)
                             + 0.1f * S + 0.07f * (1.0f - srcHigh) + 0.05f * (1.0f - Cl));
    const float A = designClamp (0.76f * X + 0.1f - 0.14f * Cl + 0.06f * R, 0.08f, 0.86f);
    r.spaceAmount = A;

    // This is the initial length before bar snapping, bounded to 0.65..4.6 s; the snap step below
    // keeps the same bounds.
    float sec = designClamp (1.4f * A + 1.15f + 2.2f * L + 0.35f * S + 0.16f * r.slowFeel - 0.08f * T - 0.1f * Cl
                             - 0.05f * O,
                         0.65f, 4.6f);

    // A reverb that dies with the bar sits better than one that runs across it.
    if (r.tempoValid && r.bpm > 0.0f)
    {
        // A valid grid tempo takes precedence over the detected tempo.
        const float b = r.gridValid ? r.gridBpm : r.bpm;
        if (isRecipeTempo (b))
        {
            const float multipliers[] = { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };
            float best = 0.0f, bestDistance = 0.0f;
            bool first = true;
            for (float m : multipliers)
            {
                // 240/b is four beats in seconds, so at 120 BPM the candidates are 1, 1.5, 2, 2.5,
                // 3 and 4 s. The candidate nearest in log distance wins, and on a tie the earlier
                // one wins.
                const float t = designClamp (240.0f / b * m, 0.65f, 4.6f);
                const float distance = recipeLogDistance (t, sec);
                if (first || distance < bestDistance)
                {
                    best = t;
                    bestDistance = distance;
                    first = false;
                }
            }
            // The pull strength is 0.6, rising to 0.85 with a confident grid, and each step is
            // limited to ±0.55 s. For example, sec 2.8 at 120 BPM without a grid finds 3 s
            // (distance 0.069, against 0.113 for 2.5) and moves by 0.6 × 0.2 to 2.92 s.
            const float w = r.gridValid ? designClamp (0.6f + 0.25f * r.tempoConfidence, 0.6f, 0.85f) : 0.6f;
            sec = designClamp (sec + designClamp (w * (best - sec), -0.55f, 0.55f), 0.65f, 4.6f);
        }
    }
    r.spaceSeconds = sec;

    r.preDelayMs = designClamp (46.0f * Cl + 18.0f + 8.0f * r.fastFeel + 5.0f * T, 14.0f, 92.0f);
    r.tailBrightness = designClamp (0.63f - 0.3f * B - 0.1f * K + 0.09f * W - 0.08f * L + 0.04f * R, 0.18f, 0.8f);
    r.tailDiffusion = designClamp (0.28f * L + 0.44f + 0.16f * S + 0.08f * O - 0.1f * T - 0.08f * B + 0.04f * R, 0.3f, 0.94f);
    r.perceivedReverb = designClamp (0.27f * A + 0.19f + 0.12f * (1.0f - K) + 0.08f * L + 0.06f * S - 0.1f * O - 0.09f * Cl,
                                 0.12f, 0.6f);

    float Wd = 0.5f;
    // Stereo spread feeds the delay width only for layouts 2 and 6; any other layout keeps 0.5.
    if (r.stereoLayout == 2 || r.stereoLayout == 6)
        Wd = bedUsed ? designClamp01 (a.bedStereoSpread) : (a.programmeScoresValid ? designClamp01 (a.stereoSpread) : 0.45f);

    const float Y = designClamp01 (0.24f * T + 0.27f + 0.18f * M + 0.14f * r.midFeel + 0.12f * r.fastFeel + 0.08f * O
                             + 0.07f * r.slowFeel - 0.1f * S);
    r.rhythmicStyle = Y;
    const float E = designClamp01 (0.3f * L + 0.24f + 0.18f * M + 0.12f * r.slowFeel + 0.08f * r.midFeel + 0.08f * (1.0f - K));
    r.echoCharacter = E;

    r.delayLevel = designClamp (0.18f * r.midFeel + 0.1f + 0.1f * M + 0.09f * (1.0f - K) + 0.08f * Cl + 0.06f * r.fastFeel
                                - 0.1f * O - 0.07f * T,
                            0.07f, 0.54f);
    r.delayFeedback = designClamp (0.18f * A + 0.12f + 0.12f * E + 0.08f * M + 0.06f * (1.0f - O) - 0.08f * T, 0.1f, 0.48f);
    r.delayWidth = designClamp (0.12f * (1.0f - Wd) + 0.16f * Y + 0.42f + 0.08f * B + 0.06f * M - 0.05f * K, 0.3f, 0.88f);

    // Delay note: the note value nearest the song's rhythmic feel, nudged by the tempo feel.
    const float nv = designClamp (0.74f * Y + 0.36f, 1.0f / 3.0f, 1.5f);
    // nv = 0.74·Y + 0.36, held within 1/3..1.5 beats, is the target note length; for example, Y
    // 0.5 gives 0.73, whose nearest entry is 0.75.
    if (r.tempoValid && r.bpm > 0.0f)
    {
        const float b = r.gridValid ? r.gridBpm : r.bpm;
        const float beatsOf[] = { 1.0f / 3.0f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f };
        int bestType = 0;
        float bestScore = 0.0f;
        for (int type = 0; type < 6; ++type)
        {
            const float beats = beatsOf[type];
            // The score is minus the log distance to nv plus small bonuses: notes up to 1/8 favour
            // fast songs and transients, the dotted 1/8 favours mid tempos, and notes of a beat or
            // more favour slow, lush songs. Type 0 seeds the best, and later types win only when
            // strictly higher.
            float score = -recipeLogDistance (beats, nv);
            if (beats <= 0.5f)
                score += 0.08f * r.fastFeel + 0.05f * T;
            if (beats == 0.75f)
                score += 0.08f * r.midFeel;
            if (beats >= 1.0f)
                score += 0.08f * r.slowFeel + 0.04f * L - 0.05f * r.fastFeel;
            if (type == 0 || score > bestScore)
            {
                bestType = type;
                bestScore = score;
            }
        }
        r.delayNoteType = bestType;
        r.delayBeats = beatsOf[bestType];
        // Beats convert to milliseconds at the chosen tempo: 0.75 beats at 120 BPM gives 375 ms.
        r.delayMs = r.delayBeats * 60000.0f / b;
    }
    else
    {
        r.delayNoteType = 2;
        r.delayBeats = 0.75f;
        // Without a tempo, the note stays dotted 1/8 and its time follows the rhythmic style: Y
        // 0.5 gives 295 ms, within 160..620.
        r.delayMs = designClamp (210.0f * Y + 190.0f, 160.0f, 620.0f);
    }
    // The final bound is 80..1200 ms; for example, 2 beats at 45 BPM would be 2667 ms and is cut
    // to 1200.
    r.delayMs = designClamp (r.delayMs, 80.0f, 1200.0f);
    return r;
}
