#include <gtest/gtest.h>

#include "smartvocal/SmartVocalFxRecipe.h"

// Named rather than anonymous: the tests are compiled in batches, and helpers of the
// same name in two files must not meet.
namespace fxRecipeTests
{
DazodSpectralProfile profile (float b1, float b2, float b3, float b4, float b5)
{
    DazodSpectralProfile p;
    p.valid = true;
    p.bands = { b1, b2, b3, b4, b5 };
    return p;
}

DazodExternalMixerAnalysis measuredSource (float occupancy, float transient, float movement, float masking, float sustain)
{
    DazodExternalMixerAnalysis a;
    a.sourceValid = true;
    a.occupancy = occupancy;
    a.sourceTransient = transient;
    a.sourceMovement = movement;
    a.vocalBandMasking = masking;
    a.sustain = sustain;
    return a;
}

DazodExternalMixerAnalysis withTempo (DazodExternalMixerAnalysis a, float bpm)
{
    a.tempoValid = true;
    a.bpm = bpm;
    return a;
}

// The expected values of every row were worked out by hand from the formulas, step by step;
// the intermediate values that decide a row are written beside it.
struct Expected
{
    float occupancy, transient, movement, masking, sustain;
    float fullness, clarity, lushTail, liveRoom, spaceAmount, spaceSeconds, preDelayMs;
    float tailBrightness, tailDiffusion, perceivedReverb, rhythmicStyle, echoCharacter;
    float delayLevel, delayFeedback, delayWidth;
    int noteType;
    float delayMs;
};

void expectRecipe (const DazodSmartVocalFxRecipe& r, const Expected& e, const char* row)
{
    SCOPED_TRACE (row);
    constexpr float tol = 0.0015f;
    EXPECT_NEAR (r.occupancy, e.occupancy, tol);
    EXPECT_NEAR (r.transientActivity, e.transient, tol);
    EXPECT_NEAR (r.dynamicMovement, e.movement, tol);
    EXPECT_NEAR (r.vocalBandMasking, e.masking, tol);
    EXPECT_NEAR (r.sustain, e.sustain, tol);
    EXPECT_NEAR (r.fullness, e.fullness, tol);
    EXPECT_NEAR (r.openness, 1.0f - e.fullness, tol);
    EXPECT_NEAR (r.clarity, e.clarity, tol);
    EXPECT_NEAR (r.lushTail, e.lushTail, tol);
    EXPECT_NEAR (r.liveRoom, e.liveRoom, tol);
    EXPECT_NEAR (r.spaceAmount, e.spaceAmount, tol);
    EXPECT_NEAR (r.spaceSeconds, e.spaceSeconds, 0.003f);
    EXPECT_NEAR (r.preDelayMs, e.preDelayMs, 0.01f);
    EXPECT_NEAR (r.tailBrightness, e.tailBrightness, tol);
    EXPECT_NEAR (r.tailDiffusion, e.tailDiffusion, tol);
    EXPECT_NEAR (r.perceivedReverb, e.perceivedReverb, tol);
    EXPECT_NEAR (r.rhythmicStyle, e.rhythmicStyle, tol);
    EXPECT_NEAR (r.echoCharacter, e.echoCharacter, tol);
    EXPECT_NEAR (r.delayLevel, e.delayLevel, tol);
    EXPECT_NEAR (r.delayFeedback, e.delayFeedback, tol);
    EXPECT_NEAR (r.delayWidth, e.delayWidth, tol);
    EXPECT_EQ (r.delayNoteType, e.noteType);
    EXPECT_NEAR (r.delayMs, e.delayMs, 0.05f);
}

TEST (SmartVocalFxRecipe, NothingValidAndTheGenericVoiceGiveTheNeutralDesign)
{
    // Steps 2-26: crest 10 so D = 1 - 5/14 = 0.643; O = 0.48 D + 0.52 D = D, T = D, M 0.45,
    // K 0.45, S 0.45; slow/fast/mid 0.3/0.3/0.45; band sums 0.42/0.32 for song and voice;
    // no tempo snap; delay dotted 1/8 at 210 Y + 190 with Y = 0.6317.
    const auto r = designSmartVocalFxRecipe ({}, {});
    expectRecipe (r, { 0.64286f, 0.64286f, 0.45f, 0.45f, 0.45f, 0.585f, 0.50543f, 0.38597f, 0.30940f, 0.36721f,
                       2.58461f, 46.864f, 0.51406f, 0.59553f, 0.30325f, 0.63171f, 0.55279f, 0.22465f, 0.25843f,
                       0.60964f, 2, 322.66f },
                  "nothing valid");
    EXPECT_FALSE (r.tempoValid);
    EXPECT_FALSE (r.gridValid);
    EXPECT_FALSE (r.voiceProfileUsed);
    EXPECT_FALSE (r.bedVocalResistanceValid);
    EXPECT_EQ (r.bpm, 0.0f);
    EXPECT_EQ (r.meterNumerator, 0);
    EXPECT_FLOAT_EQ (r.slowFeel, 0.3f);
    EXPECT_FLOAT_EQ (r.fastFeel, 0.3f);
    EXPECT_FLOAT_EQ (r.midFeel, 0.45f);
    EXPECT_NEAR (r.programmeIntensity, 0.63357f, 0.001f);
    EXPECT_NEAR (r.sourceBrightness, 0.3008f, 0.001f);   // 0.34 x 0.32 + 0.6 x 0.32
    EXPECT_NEAR (r.warmth, 0.42f, 0.001f);
    EXPECT_FLOAT_EQ (r.delayBeats, 0.75f);
}

TEST (SmartVocalFxRecipe, TableOfSongs)
{
    struct Row
    {
        const char* name;
        DazodExternalMixerAnalysis analysis;
        DazodExternalMixerGlobalSettings voice;
        Expected expected;
    };

    // a) measured source, 120 BPM on a 120 q-BPM grid with tempo confidence 0.8, crest 11 dB:
    //    D = 0.5714; raw decay 2.6069 s; bar 2 s, nearest of 1/1.5/2/2.5/3/4 s is 2.5 s;
    //    w = 0.6 + 0.25 x 0.8 = 0.8, pull -0.0855 s -> 2.5214 s; dotted 1/8 = 0.75 x 500 = 375 ms.
    auto source120 = measuredSource (0.6f, 0.5f, 0.4f, 0.5f, 0.55f);
    source120 = withTempo (source120, 120.0f);
    source120.loudnessValid = source120.peakValid = true;
    source120.peakDb = -1.0f;
    source120.integratedLufs = -12.0f;
    source120.gridValid = true;
    source120.gridBpm = 120.0f;
    source120.tempoConfidence = 0.8f;
    source120.stereoLayout = 2;
    source120.programmeScoresValid = true;
    source120.stereoSpread = 0.7f;
    source120.programmeBands = profile (0.2f, 0.25f, 0.25f, 0.2f, 0.1f);
    DazodExternalMixerGlobalSettings singer;
    singer.voice = profile (0.1f, 0.3f, 0.3f, 0.2f, 0.1f);

    // b) musical bed (resistance 0.3, bands valid) instead of the programme scores: X1 0.7,
    //    X2 0.2, S 0.6 from the bed, O = 0.48 D + 0.52 X1 = 0.6726; bed bands 0.6/0.2; width
    //    evidence from the bed spread 0.8 (multitrack layout).
    DazodExternalMixerAnalysis bed;
    bed.bedValid = true;
    bed.bedBands = profile (0.3f, 0.3f, 0.2f, 0.15f, 0.05f);
    bed.bedVocalResistance = 0.3f;
    bed.bedTransient = 0.7f;
    bed.bedMovement = 0.2f;
    bed.bedSustain = 0.6f;
    bed.bedStereoSpread = 0.8f;
    bed.stereoLayout = 6;
    bed.programmeScoresValid = true;
    bed.transient = 0.1f;
    bed.movement = 0.9f;
    bed.sustain = 0.1f;
    bed.stereoSpread = 0.1f;
    bed.programmeBands = profile (0.1f, 0.1f, 0.2f, 0.3f, 0.3f);

    // c) 240 BPM, no grid: slow/fast/mid 0/1/0; raw decay 2.3886 s pulled 0.6 x (2 - 2.3886)
    //    to 2.1554 s; dotted 1/8 at 240 = 0.75 x 250 = 187.5 ms.
    const auto fast240 = withTempo ({}, 240.0f);

    // d) 240 BPM with a long lush source: raw decay 4.1972 s, nearest bar multiple 2 s,
    //    0.6 x (2 - 4.1972) = -1.318 limited to -0.55 -> 3.6472 s.
    const auto limitedPull = withTempo (measuredSource (0.1f, 0.0f, 0.9f, 0.1f, 1.0f), 240.0f);

    // e) 45 BPM with a busy source: Y 0.84, nv 0.9816; 1/4 scores -0.0186 + 0.08 + 0.04 x 0.2094
    //    against dotted 1/8 -0.2695, so 1/4 = 60000 / 45 = 1333.3 ms, limited to 1200 ms.
    const auto slow45 = withTempo (measuredSource (1.0f, 1.0f, 1.0f, 0.5f, 0.0f), 45.0f);

    // f) tempo 118 on a grid of 120 with confidence 0.8: the grid tempo drives the snap (target 2.5 s,
    //    w 0.8: 2.4247 -> 2.4849 s) and the delay (375 ms), the tempo drives the feel.
    auto grid120 = withTempo ({}, 118.0f);
    grid120.gridValid = true;
    grid120.gridBpm = 120.0f;
    grid120.tempoConfidence = 0.8f;

    const Row rows[] = {
        { "a source 120", source120, singer,
          { 0.6f, 0.5f, 0.4f, 0.5f, 0.55f, 0.56571f, 0.49346f, 0.40803f, 0.29537f, 0.34721f, 2.52138f, 46.31029f,
            0.51318f, 0.6295f, 0.30498f, 0.623f, 0.54374f, 0.30881f, 0.26375f, 0.57724f, 2, 375.0f } },
        { "b bed", bed, {},
          { 0.67257f, 0.7f, 0.2f, 0.45f, 0.6f, 0.60134f, 0.51096f, 0.4349f, 0.25617f, 0.33624f, 2.6948f, 47.40416f,
            0.53901f, 0.63352f, 0.30433f, 0.58781f, 0.52247f, 0.19312f, 0.22287f, 0.54585f, 2, 313.4392f } },
        { "c 240 bpm", fast240, {},
          { 0.64286f, 0.64286f, 0.45f, 0.45f, 0.45f, 0.585f, 0.57543f, 0.34997f, 0.27772f, 0.32308f, 2.15545f, 55.684f,
            0.51567f, 0.58418f, 0.28215f, 0.63171f, 0.46999f, 0.19125f, 0.24055f, 0.60964f, 2, 187.5f } },
        { "d limited pull", limitedPull, {},
          { 0.1f, 0.0f, 0.9f, 0.1f, 1.0f, 0.18143f, 0.24314f, 0.8534f, 0.12159f, 0.60647f, 3.64723f, 37.18457f,
            0.50415f, 0.82775f, 0.55814f, 0.46f, 0.73002f, 0.34045f, 0.44277f, 0.62666f, 2, 187.5f } },
        { "e 45 bpm", slow45, {},
          { 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.79643f, 0.62714f, 0.2094f, 0.49487f, 0.39585f, 2.45286f, 51.84857f,
            0.5306f, 0.47436f, 0.21719f, 0.84f, 0.64282f, 0.12517f, 0.26839f, 0.67346f, 3, 1200.0f } },
        { "f grid 120", grid120, {},
          { 0.64286f, 0.64286f, 0.45f, 0.45f, 0.45f, 0.585f, 0.51154f, 0.34997f, 0.34972f, 0.34424f, 2.48493f, 47.634f,
            0.51855f, 0.58706f, 0.29362f, 0.68105f, 0.54199f, 0.3098f, 0.253f, 0.61753f, 2, 375.0f } },
    };
    for (const auto& row : rows)
        expectRecipe (designSmartVocalFxRecipe (row.analysis, row.voice), row.expected, row.name);

    const auto a = designSmartVocalFxRecipe (source120, singer);
    EXPECT_TRUE (a.voiceProfileUsed);
    EXPECT_TRUE (a.tempoValid && a.gridValid && a.sourceValid);
    EXPECT_FLOAT_EQ (a.tempoConfidence, 0.8f);
    EXPECT_EQ (a.stereoLayout, 2);

    const auto b = designSmartVocalFxRecipe (bed, {});
    EXPECT_TRUE (b.bedVocalResistanceValid);
    EXPECT_FLOAT_EQ (b.bedVocalResistance, 0.3f);
    EXPECT_EQ (b.balance, 0.0f);

    const auto e = designSmartVocalFxRecipe (slow45, {});
    EXPECT_FLOAT_EQ (e.delayBeats, 1.0f);
    EXPECT_FLOAT_EQ (e.slowFeel, 1.0f);
}

TEST (SmartVocalFxRecipe, BedBelowItsThresholdFallsBackToTheProgramme)
{
    // A resistance under 0.06 or invalid bed bands leave the bed out (case c of step 4).
    DazodExternalMixerAnalysis a;
    a.bedValid = true;
    a.bedBands = profile (0.3f, 0.3f, 0.2f, 0.15f, 0.05f);
    a.bedVocalResistance = 0.05f;
    a.bedTransient = 0.9f;
    a.programmeScoresValid = true;
    a.transient = 0.2f;
    a.movement = 0.6f;
    a.sustain = 0.7f;
    auto r = designSmartVocalFxRecipe (a, {});
    EXPECT_FALSE (r.bedVocalResistanceValid);
    EXPECT_FLOAT_EQ (r.transientActivity, 0.2f);
    EXPECT_FLOAT_EQ (r.dynamicMovement, 0.6f);
    EXPECT_FLOAT_EQ (r.sustain, 0.7f);
    EXPECT_NEAR (r.occupancy, 0.48f * (9.0f / 14.0f) + 0.52f * 0.2f, 1e-5f);

    a.bedVocalResistance = 0.5f;
    a.bedBands.valid = false;
    EXPECT_FALSE (designSmartVocalFxRecipe (a, {}).bedVocalResistanceValid);
}

TEST (SmartVocalFxRecipe, SourceMeasuresAreLimitedAndTheSideMeasuresKept)
{
    auto a = measuredSource (1.4f, -0.2f, 0.5f, 2.0f, 0.5f);
    a.sideAsymmetry = 0.3f;
    a.balance = -2.0f;
    a.activeStems = 5;
    a.bedValid = true;                        // a measured source wins over the bed
    a.bedBands = profile (0.2f, 0.2f, 0.2f, 0.2f, 0.2f);
    a.bedVocalResistance = 0.5f;
    const auto r = designSmartVocalFxRecipe (a, {});
    EXPECT_EQ (r.occupancy, 1.0f);
    EXPECT_EQ (r.transientActivity, 0.0f);
    EXPECT_EQ (r.vocalBandMasking, 1.0f);
    EXPECT_FLOAT_EQ (r.sideAsymmetry, 0.3f);
    EXPECT_EQ (r.balance, -1.0f);
    EXPECT_EQ (r.activeStems, 5);
    EXPECT_FALSE (r.bedVocalResistanceValid);
}

TEST (SmartVocalFxRecipe, ATempoOrGridOutside45To240ReadsAsNone)
{
    auto a = withTempo ({}, 30.0f);
    a.gridValid = true;
    a.gridBpm = 30.0f;
    a.tactusBpm = 30.0f;
    a.tempoConfidence = 1.0f;
    a.meterConfidence = 1.0f;
    a.meterNumerator = 4;
    a.meterDenominator = 4;
    const auto r = designSmartVocalFxRecipe (a, {});
    EXPECT_FALSE (r.tempoValid);
    EXPECT_FALSE (r.gridValid);
    EXPECT_EQ (r.gridBpm, 0.0f);
    EXPECT_EQ (r.tactusBpm, 0.0f);
    EXPECT_EQ (r.tempoConfidence, 0.0f);
    EXPECT_EQ (r.meterNumerator, 0);
    EXPECT_EQ (r, designSmartVocalFxRecipe ({}, {}));

    // A grid alone (no tempo) is copied but neither snaps the decay nor times the delay.
    DazodExternalMixerAnalysis gridOnly;
    gridOnly.gridValid = true;
    gridOnly.gridBpm = 100.0f;
    gridOnly.tactusBpm = 50.0f;
    gridOnly.meterNumerator = 3;
    gridOnly.meterDenominator = 4;
    gridOnly.meterConfidence = 1.5f;
    const auto g = designSmartVocalFxRecipe (gridOnly, {});
    EXPECT_TRUE (g.gridValid);
    EXPECT_EQ (g.meterNumerator, 3);
    EXPECT_EQ (g.meterConfidence, 1.0f);
    EXPECT_NEAR (g.spaceSeconds, 2.58461f, 0.003f);
    EXPECT_NEAR (g.delayMs, 322.66f, 0.05f);
}

TEST (SmartVocalFxRecipe, RegisterTiltNeedsBothLowAndHighCaptures)
{
    // HIGH 0.3 + 0.3 minus LOW 0.05 + 0.05 = 0.5, limited to 0.35: B = 0.34 x 0.4 + 0.6 x 0.32 + 0.12 x 0.35.
    DazodExternalMixerGlobalSettings voice;
    voice.voice = profile (0.2f, 0.2f, 0.2f, 0.2f, 0.2f);
    voice.voiceHigh = profile (0.1f, 0.1f, 0.2f, 0.3f, 0.3f);
    voice.voiceLow = profile (0.4f, 0.3f, 0.2f, 0.05f, 0.05f);
    EXPECT_NEAR (designSmartVocalFxRecipe ({}, voice).sourceBrightness, 0.37f, 1e-4f);

    voice.voiceLow.valid = false;
    EXPECT_NEAR (designSmartVocalFxRecipe ({}, voice).sourceBrightness, 0.328f, 1e-4f);
    voice.voiceLow.valid = true;
    voice.voiceHigh.valid = false;
    EXPECT_NEAR (designSmartVocalFxRecipe ({}, voice).sourceBrightness, 0.328f, 1e-4f);
}

TEST (SmartVocalFxRecipe, DelayNoteNames)
{
    const char* names[] = { "1/8 triplet", "1/8", "dotted 1/8", "1/4", "dotted 1/4", "1/2" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (delayNoteName (i), names[i]);
    EXPECT_EQ (delayNoteName (-1), "dotted 1/8");
    EXPECT_EQ (delayNoteName (9), "dotted 1/8");
}

} // namespace fxRecipeTests
