#include <gtest/gtest.h>

#include "song/XAirFxCatalogue.h"
#include "smartvocal/XAirFxDesign.h"

// Named rather than anonymous: the tests are compiled in batches, and helpers of the
// same name in two files must not meet.
namespace xairFxDesignTests
{
DazodSmartVocalSpaceState fixedSlot (int algorithm)
{
    DazodSmartVocalSpaceState s;
    s.autoChooseEffect = false;
    s.algorithm = algorithm;
    s.vocalChannel = 7;
    s.fxSlot = 3;
    s.enabled = true;
    return s;
}

// The neutral recipe (nothing measured, Generic voice) gives, worked out by hand:
// loCut = 115 x 0.42 + 90 + 55 x 0.50543 = 166.10 Hz; hiCut = 10000 x 0.51406 + 4300 = 9440.6 Hz;
// damp = 9800 x 0.51406 + 3000 = 8037.8 Hz; feedback = 58 x 0.25843 + 8 + 7 x 0.22465 - 5 x 0.585 = 21.64 %.
constexpr float neutralLoCut = 166.0986f, neutralHiCut = 9440.58f, neutralDamp = 8037.77f, neutralFeedback = 21.6366f;

DazodSmartVocalFxRecipe recipeWith (float spaceSeconds, float tailBrightness)
{
    auto r = designSmartVocalFxRecipe ({}, {});
    r.spaceSeconds = spaceSeconds;
    r.tailBrightness = tailBrightness;
    return r;
}

TEST (XAirFxDesign, HallReverbOfTheNeutralSong)
{
    const auto s = mapRecipeToXAirFxParameters (fixedSlot (0), DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    EXPECT_EQ (s.algorithm, 0);
    EXPECT_TRUE (s.designedForTrack);
    EXPECT_EQ (s.vocalChannel, 7);
    EXPECT_EQ (s.fxSlot, 3);
    EXPECT_TRUE (s.enabled);

    // PRE DELAY, DECAY, SIZE 2 + 98 x 0.36721, DAMP, DIFF 1 + 29 x 0.59553, LEVEL, LO CUT, HI CUT, then defaults.
    const float expected[16] = { 46.864f, 2.58461f, 37.9864f, neutralDamp, 18.2703f, 0.0f, neutralLoCut, neutralHiCut,
                                 0.95f, 25.0f, 50.0f, 30.0f, 0, 0, 0, 0 };
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (s.effectParam[i], expected[i], juce::jmax (0.002f, 1e-4f * std::abs (expected[i]))) << i;
    // k = 2.8908; 17 x 0.30325 - 22 - 2.8908.
    EXPECT_NEAR (s.sendDb, -19.7355f, 0.002f);
}

TEST (XAirFxDesign, HallSendAtAPerceivedReverbOf30Percent)
{
    // k = 9 (0.48 x 0.72 + 0.3 x 0.68 + 0.22 x 0.78 - 0.4) = 2.8908; 17 x 0.3 - 22 - 2.8908 = -19.79 dB.
    auto r = designSmartVocalFxRecipe ({}, {});
    r.perceivedReverb = 0.3f;
    EXPECT_NEAR (mapRecipeToXAirFxParameters (fixedSlot (0), r).sendDb, -19.7908f, 0.0005f);
}

TEST (XAirFxDesign, AutomaticChoice)
{
    DazodSmartVocalSpaceState s;   // chooses automatically by default
    const auto reverb = mapRecipeToXAirFxParameters (s, DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    EXPECT_EQ (reverb.algorithm, 4);   // Chamber Reverb

    s.autoDelayOnly = true;
    EXPECT_EQ (mapRecipeToXAirFxParameters (s, DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {}).algorithm, 12);

    // May use a delay: always the combined effect, whatever the scores.
    s.autoDelayOnly = false;
    s.autoMayUseDelay = true;
    DazodExternalMixerAnalysis busy;
    busy.tempoValid = true;
    busy.bpm = 180.0f;
    busy.sourceValid = true;
    busy.occupancy = 0.95f;
    busy.sourceTransient = 0.9f;
    for (const auto& a : { DazodExternalMixerAnalysis {}, busy })
        EXPECT_EQ (mapRecipeToXAirFxParameters (s, a, DazodExternalMixerGlobalSettings {}).algorithm, 21);

    // Without the automatic choice the algorithm stays, also an unknown one.
    auto unknown = fixedSlot (15);
    const auto kept = mapRecipeToXAirFxParameters (unknown, DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    EXPECT_EQ (kept.algorithm, 15);
    EXPECT_EQ (kept.effectParam, SmartVocalFxParams {});
    EXPECT_NEAR (kept.sendDb, -19.7355f, 0.002f);   // the first row of the reverb table
}

TEST (XAirFxDesign, StereoDelaySetsOnlyItsOwnParameters)
{
    const auto s = mapRecipeToXAirFxParameters (fixedSlot (10), DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    // MIX, TIME, MODE (width 0.6096 -> "X"), FACTOR L/R "1", OFFSET 28 x 0.60964 + 6, LO CUT, HI CUT,
    // FEED LO CUT, FEED L, FEED R, FEED HI CUT; nothing at 13-16.
    const float expected[16] = { 100.0f, 322.66f, 1.0f, 4.0f, 4.0f, 23.07f, neutralLoCut, neutralHiCut,
                                 neutralLoCut, neutralFeedback, neutralFeedback, neutralHiCut, 0, 0, 0, 0 };
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (s.effectParam[i], expected[i], juce::jmax (0.01f, 1e-4f * std::abs (expected[i]))) << i;
    // x = 0.28 x 0.25843 + 0.38; a = -23.76, b = 17 x 0.30325 - 24 - 7.8151 = -26.66.
    EXPECT_NEAR (s.sendDb, -26.6599f, 0.002f);

    auto narrow = designSmartVocalFxRecipe ({}, {});
    narrow.delayWidth = 0.5f;
    EXPECT_EQ (mapRecipeToXAirFxParameters (fixedSlot (10), narrow).effectParam[2], 0.0f);   // "ST"
}

TEST (XAirFxDesign, TapDelaysUseTheNearestFactors)
{
    EXPECT_EQ (nearestXAirDelayFactor (2.0f / 3.0f), 3);   // "2/3"
    EXPECT_EQ (nearestXAirDelayFactor (1.5f), 6);          // "3/2"
    EXPECT_EQ (nearestXAirDelayFactor (0.5f), 2);          // "1/2"
    EXPECT_EQ (nearestXAirDelayFactor (1.0f), 4);          // "1"
    EXPECT_EQ (nearestXAirDelayFactor (0.1f), 0);
    EXPECT_EQ (nearestXAirDelayFactor (9.0f), 8);

    const auto three = mapRecipeToXAirFxParameters (fixedSlot (11), DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    // TIME BASE, GAIN BASE, PAN BASE, FEED, LO CUT, HI CUT, FACTOR A, GAIN A 24 x 0.22465 + 38, PAN A,
    // FACTOR B, GAIN B 22 x 0.22465 + 34, PAN B, X-FEED (width below 0.6), MONO, DRY.
    const float expectedThree[15] = { 322.66f, 100.0f, 0.0f, neutralFeedback, neutralLoCut, neutralHiCut, 3.0f,
                                      43.3916f, -100.0f, 6.0f, 38.9423f, 100.0f, 1.0f, 0.0f, 0.0f };
    for (size_t i = 0; i < 15; ++i)
        EXPECT_NEAR (three.effectParam[i], expectedThree[i], juce::jmax (0.01f, 1e-4f * std::abs (expectedThree[i]))) << i;
    EXPECT_NEAR (three.sendDb, -26.6599f, 0.002f);

    const auto four = mapRecipeToXAirFxParameters (fixedSlot (12), DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    // ... SPREAD 5 x 0.60964 + 1, FACTOR A "1/2", GAIN A, FACTOR B "1", GAIN B, FACTOR C "3/2", GAIN C, X-FEED on.
    const float expectedFour[15] = { 322.66f, 100.0f, neutralFeedback, neutralLoCut, neutralHiCut, 4.0482f, 2.0f,
                                     36.9423f, 4.0f, 43.3916f, 6.0f, 32.0437f, 1.0f, 0.0f, 0.0f };
    for (size_t i = 0; i < 15; ++i)
        EXPECT_NEAR (four.effectParam[i], expectedFour[i], juce::jmax (0.01f, 1e-4f * std::abs (expectedFour[i]))) << i;
}

TEST (XAirFxDesign, DelayPlusChamber)
{
    const auto s = mapRecipeToXAirFxParameters (fixedSlot (21), DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    // TIME, PATTERN "1", FEED HI CUT, FEEDBACK, X-FEED 55 x 0.60964 + 18, BALANCE, PRE DELAY,
    // DECAY 0.62 x 2.58461, SIZE 2 + 98 x 0.82 x 0.36721, DAMP, LO CUT, MIX.
    const float expected[12] = { 322.66f, 6.0f, neutralHiCut, neutralFeedback, 51.5301f, 0.0f, 46.864f, 1.60246f,
                                 31.5088f, neutralDamp, neutralLoCut, 100.0f };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR (s.effectParam[i], expected[i], juce::jmax (0.01f, 1e-4f * std::abs (expected[i]))) << i;

    // DECAY is 0.62 x seconds limited to 0.35..2.6 s.
    EXPECT_FLOAT_EQ (mapRecipeToXAirFxParameters (fixedSlot (21), recipeWith (4.6f, 0.5f)).effectParam[7], 2.6f);
    EXPECT_NEAR (mapRecipeToXAirFxParameters (fixedSlot (21), recipeWith (0.65f, 0.5f)).effectParam[7], 0.403f, 1e-5f);
    EXPECT_FLOAT_EQ (mapRecipeToXAirFxParameters (fixedSlot (21), recipeWith (0.5f, 0.5f)).effectParam[7], 0.35f);
}

TEST (XAirFxDesign, VintageReverbKeepsItsOwnRanges)
{
    // No SIZE, DIFF or DAMP: positions 3-5 and 9-10 keep their defaults; DECAY 4.6 s -> 4.5 s;
    // HI CUT 10000 x 0.5 + 4300 = 9300 Hz -> 10000 Hz.
    const auto s = mapRecipeToXAirFxParameters (fixedSlot (6), recipeWith (4.6f, 0.5f));
    const auto defaults = xairFxDefaultParameters (6);
    EXPECT_NEAR (s.effectParam[0], 46.864f, 0.001f);
    EXPECT_FLOAT_EQ (s.effectParam[1], 4.5f);
    EXPECT_EQ (s.effectParam[2], defaults[2]);
    EXPECT_EQ (s.effectParam[3], defaults[3]);
    EXPECT_EQ (s.effectParam[4], defaults[4]);
    EXPECT_EQ (s.effectParam[5], 0.0f);
    EXPECT_NEAR (s.effectParam[6], neutralLoCut, 0.01f);
    EXPECT_FLOAT_EQ (s.effectParam[7], 10000.0f);
    EXPECT_EQ (s.effectParam[8], defaults[8]);
    EXPECT_EQ (s.effectParam[9], defaults[9]);

    const auto shortTail = mapRecipeToXAirFxParameters (fixedSlot (6), recipeWith (0.65f, 0.8f));
    EXPECT_FLOAT_EQ (shortTail.effectParam[1], 0.65f);
    EXPECT_FLOAT_EQ (shortTail.effectParam[7], 12300.0f);
}

TEST (XAirFxDesign, GatedAndReverseReverbsUseMillisecondDecays)
{
    // DECAY 610 x 0.36721 + 220 = 444.0 ms; PRE DELAY 0.45 x 46.864; DENSITY 1 + 49 x 0.59553.
    const auto gated = mapRecipeToXAirFxParameters (fixedSlot (8), DazodExternalMixerAnalysis {}, DazodExternalMixerGlobalSettings {});
    EXPECT_NEAR (gated.effectParam[0], 21.0888f, 0.001f);
    EXPECT_NEAR (gated.effectParam[1], 443.997f, 0.01f);
    EXPECT_NEAR (gated.effectParam[3], 30.1808f, 0.001f);
    EXPECT_NEAR (gated.effectParam[7], neutralHiCut, 0.05f);   // HI SV FREQ
    EXPECT_NEAR (gated.effectParam[9], 18.2703f, 0.001f);      // DIFF by position
    // Gated: k = 9 (0.48 x 0.18 + 0.3 x 0.24 + 0.22 x 0.82 - 0.4) = -0.5508.
    EXPECT_NEAR (gated.sendDb, 17.0f * 0.30325f - 22.0f + 0.5508f, 0.002f);

    auto small = designSmartVocalFxRecipe ({}, {});
    small.spaceAmount = 0.0f;
    EXPECT_FLOAT_EQ (mapRecipeToXAirFxParameters (fixedSlot (9), small).effectParam[1], 220.0f);
    small.spaceAmount = 1.2f;
    EXPECT_FLOAT_EQ (mapRecipeToXAirFxParameters (fixedSlot (9), small).effectParam[1], 920.0f);
}

TEST (XAirFxDesign, DelaySendTable)
{
    // Worked out by hand: x1 = clamp (8 (x - 0.38), 0, 4.5); a = clamp (17 level - 27 - x1, -36, -12);
    // c = clamp (9.5 - 7.5 level, 5.5, 9.5); b = 17 perceived - 24 - c; the lower of a and b in -36..-12.
    const struct { float level, perceived, x, expected; } rows[] = {
        { 0.2f, 0.6f, 0.38f, -23.6f },     // a -23.6; b = 10.2 - 24 - 8 = -21.8
        { 0.2f, 0.6f, 0.5f, -24.56f },     // x1 0.96
        { 0.2f, 0.6f, 1.0f, -28.1f },      // x1 4.96 -> 4.5
        { 0.54f, 0.6f, 0.9f, -21.98f },    // x1 4.16, a -21.98; c 5.45 -> 5.5, b -19.3
        { 0.07f, 0.12f, 0.0f, -30.935f },  // a -25.81; c 8.975, b -30.935
        { 0.0f, 0.0f, 1.0f, -33.5f },      // a -31.5; b -33.5
        { -1.0f, 0.0f, 1.0f, -36.0f },     // a below -36
        { 2.0f, 2.0f, 0.0f, -12.0f },      // a 7 -> -12; b 4.5
    };
    for (const auto& row : rows)
    {
        DazodSmartVocalFxRecipe r;
        r.delayLevel = row.level;
        r.perceivedReverb = row.perceived;
        EXPECT_NEAR (designDelaySendDb (r, row.x), row.expected, 1e-4f) << row.level << " " << row.x;
    }
}

} // namespace xairFxDesignTests
