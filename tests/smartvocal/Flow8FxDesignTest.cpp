/*
 * Tests the Flow8 effect catalogue lookups and the design that turns a vocal FX recipe into preset
 * choices, parameter settings, tap tempo and send levels for the two FX slots. A recipe comes from
 * designSmartVocalFxRecipe: neutralRecipe uses empty inputs, and lushSong uses a measured slow
 * song. The chooser functions fill a 16-entry score array indexed by preset minus one and return
 * the winning preset. designFlow8FxSlot writes the preset, parameter 1 percent, switch and tap
 * tempo into a slot state, and designFlow8FxSendDb then reads that slot back to derive the send.
 * The expected numbers are worked by hand, as the comments beside them show.
 */
#include <gtest/gtest.h>

#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/Flow8FxDesign.h"

// Named rather than anonymous: the tests are compiled in batches, and helpers of the
// same name in two files must not meet.
namespace flow8FxDesignTests
{
// Both arguments are empty, so every measure takes its default.
DazodSmartVocalFxRecipe neutralRecipe() { return designSmartVocalFxRecipe ({}, {}); }

// A slow, lush song with a measured source: class 3 (long smooth tail).
DazodExternalMixerAnalysis lushSong (float bpm)
{
    DazodExternalMixerAnalysis a;
    // A bpm of 0 leaves tempoValid false, which is how the TapTempo test gets a song with no
    // tempo.
    a.tempoValid = bpm > 0.0f;
    a.bpm = bpm;
    a.sourceValid = true;
    a.occupancy = 0.1f;
    a.sourceTransient = 0.0f;
    a.sourceMovement = 0.9f;
    a.vocalBandMasking = 0.1f;
    a.sustain = 1.0f;
    return a;
}

TEST (Flow8FxCatalogue, NamesAndLabels)
{
    // The last rows show the out-of-range rule. Presets below 1 read as 1 and presets above 16
    // read as 16, and engines 0 and 3 read as engine 1: engine 3 with preset 10 gives "Cathedral",
    // not engine 2's "Ping Pong".
    const struct { int engine, preset; const char *name, *parameter1, *off, *on; } rows[] = {
        { 1, 1, "Ambience", "Decay", "Instrument", "Vocal" },
        { 1, 2, "Perc-Rev 1", "Decay", "Dull", "Bright" },
        { 1, 3, "Perc-Rev 2", "Decay", "Dull", "Bright" },
        { 1, 4, "Guit-Rev 1", "Decay", "Less Bass", "More Bass" },
        { 1, 5, "Guit-Rev 2", "Decay", "Less Bass", "More Bass" },
        { 1, 6, "Chamber", "Decay", "Pre-D Off", "Pre-D On" },
        { 1, 7, "Room", "Decay", "Instrument", "Vocal" },
        { 1, 8, "Concert", "Decay", "Instrument", "Vocal" },
        { 1, 9, "Church", "Decay", "Instrument", "Vocal" },
        { 1, 10, "Cathedral", "Decay", "Small", "Large" },
        { 1, 11, "Temple", "Decay", "Pre-D Off", "Pre-D On" },
        { 1, 12, "Stadium", "Decay", "Pre-D Off", "Pre-D On" },
        { 1, 13, "Flanger", "Mod Speed", "Mono", "Stereo" },
        { 1, 14, "Soft Chorus", "Density", "Trem Off", "Trem On" },
        { 1, 15, "Warm Chorus", "Density", "Trem Off", "Trem On" },
        { 1, 16, "Deep Chorus", "Density", "Trem Off", "Trem On" },
        { 2, 1, "Delay 1/1", "Feedback", "Dull", "Bright" },
        { 2, 2, "Delay 1/2", "Feedback", "Dull", "Bright" },
        { 2, 3, "Delay 1/3", "Feedback", "Dull", "Bright" },
        { 2, 4, "Delay 2/1", "Feedback", "Dull", "Bright" },
        { 2, 5, "Echo 1/1", "Feedback", "Soft", "Strong" },
        { 2, 6, "Echo 1/2", "Feedback", "Soft", "Strong" },
        { 2, 7, "Echo 1/3", "Feedback", "Soft", "Strong" },
        { 2, 8, "Echo 2/1", "Feedback", "Soft", "Strong" },
        { 2, 9, "Wide Echo", "Feedback", "Wide", "Narrow" },
        { 2, 10, "Ping Pong", "Feedback", "Wide", "Narrow" },
        { 2, 11, "Ping Pong 1/3", "Feedback", "Wide", "Narrow" },
        { 2, 12, "Ping Pong R>L", "Feedback", "Wide", "Narrow" },
        { 2, 13, "Flanger", "Mod Speed", "Mono", "Stereo" },
        { 2, 14, "Soft Chorus", "Density", "Trem Off", "Trem On" },
        { 2, 15, "Warm Chorus", "Density", "Trem Off", "Trem On" },
        { 2, 16, "Deep Chorus", "Density", "Trem Off", "Trem On" },
        // Out of range presets and engines.
        { 2, 0, "Delay 1/1", "Feedback", "Dull", "Bright" },
        { 2, -4, "Delay 1/1", "Feedback", "Dull", "Bright" },
        { 1, 20, "Deep Chorus", "Density", "Trem Off", "Trem On" },
        { 2, 20, "Deep Chorus", "Density", "Trem Off", "Trem On" },
        { 0, 6, "Chamber", "Decay", "Pre-D Off", "Pre-D On" },
        { 3, 10, "Cathedral", "Decay", "Small", "Large" },
        { 0, 0, "Ambience", "Decay", "Instrument", "Vocal" },
    };
    // The trace labels each failure with its engine/preset pair, since four lookups share one row.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.engine) + "/" + juce::String (row.preset));
        EXPECT_EQ (flow8FxPresetName (row.engine, row.preset), row.name);
        EXPECT_EQ (flow8FxParameter1Label (row.engine, row.preset), row.parameter1);
        EXPECT_EQ (flow8FxSwitchOffLabel (row.engine, row.preset), row.off);
        EXPECT_EQ (flow8FxSwitchOnLabel (row.engine, row.preset), row.on);
    }
}

TEST (Flow8FxDesign, FxOneOfTheNeutralSong)
{
    // Class 2 (polished tail) scores 1, 6, 8 and 9; tailGoal = 0.72 x 0.5094 + 0.28 x 0.3860 = 0.4748.
    const auto r = neutralRecipe();
    std::array<float, 16> scores {};
    // Chamber (preset 6) wins with 1.93324, the highest of the four scored presets.
    EXPECT_EQ (chooseFlow8Fx1Preset (r, &scores), 6);
    for (int p = 1; p <= 16; ++p)
    {
        if (p == 1 || p == 6 || p == 8 || p == 9)
            continue;
        // A preset outside the chosen tail class keeps the exclusion score of -1000.
        EXPECT_EQ (scores[(size_t) p - 1], -1000.0f) << p;
    }
    EXPECT_NEAR (scores[0], 1.43506f, 2e-4f);   // 2 - 1.05 |0.12 - 0.4748| - 0.72 |0.10 - 0.3672|
    EXPECT_NEAR (scores[5], 1.93324f, 2e-4f);
    EXPECT_NEAR (scores[7], 1.75074f, 2e-4f);
    EXPECT_NEAR (scores[8], 1.51734f, 2e-4f);

    DazodSmartVocalFxSlotState slot;
    designFlow8FxSlot (slot, 1, r);
    EXPECT_EQ (slot.fxSlot, 1);
    EXPECT_EQ (slot.flow8Preset, 6);
    // d = (2.5846 - 0.65) / 3.95, e = 0.72 x 0.52 + 0.14; 72 d + 18 - 12 e + 6 x 0.5955 + 11 x 0.3860.
    EXPECT_NEAR (slot.flow8Parameter1Percent, 54.9099f, 0.005f);
    EXPECT_TRUE (slot.flow8Parameter2B);   // pre-delay 46.9 ms is at least 38: "Pre-D On"
    // The neutral song has no tempo, so no tap tempo is set.
    EXPECT_EQ (slot.flow8TempoBpm, 0.0f);
    EXPECT_TRUE (slot.designedForTrack);
    // s = 0.72 x 0.52 + 0.28 x 0.5491, d = 10 (s - 0.38); 17 x 0.30325 - 22 - d - 1.2.
    EXPECT_NEAR (designFlow8FxSendDb (slot, 1, r), -19.5262f, 0.002f);
}

TEST (Flow8FxDesign, FxTwoOfTheNeutralSong)
{
    const auto r = neutralRecipe();
    std::array<float, 16> scores {};
    // Echo 1/1 (preset 5) wins with 0.58695, just ahead of Delay 2/1's 0.58695 minus about 0.09.
    EXPECT_EQ (chooseFlow8Fx2Preset (r, &scores), 5);
    const float expected[16] = { 0.43581f, 0.22402f, -0.52076f, -0.90357f, 0.58695f, 0.37516f, -0.36962f, -0.74643f,
                                 0.50086f, 0.50492f, -0.47886f, 0.40313f, -0.01842f, -0.01842f, -0.01842f, -0.01842f };
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (scores[i], expected[i], 2e-4f) << i + 1;

    DazodSmartVocalFxSlotState slot;
    designFlow8FxSlot (slot, 2, r);
    EXPECT_EQ (slot.fxSlot, 2);
    EXPECT_EQ (slot.flow8Preset, 5);
    EXPECT_NEAR (slot.flow8Parameter1Percent, 20.2426f, 0.002f);   // 48 x 0.25843 + 10 + 6 x 0.22465 - 6 x 0.585
    EXPECT_FALSE (slot.flow8Parameter2B);                          // delay level 0.22 below 0.34: "Soft"
    EXPECT_EQ (slot.flow8TempoBpm, 0.0f);                          // no tempo: no tap
    // Echo 1/1: e 0.4, g = 0.272 + 0.32 x 0.2024; b = -26.66 wins.
    EXPECT_NEAR (designFlow8FxSendDb (slot, 2, r), -26.6599f, 0.002f);
    // An index of 0 gives the same send as 2 here, where the slot was designed as FX2.
    EXPECT_NEAR (designFlow8FxSendDb (slot, 0, r), -26.6599f, 0.002f);
}

TEST (Flow8FxDesign, LongSmoothTailScoresOnlyTheLongPresets)
{
    const auto r = designSmartVocalFxRecipe (lushSong (45.0f), {});
    std::array<float, 16> scores {};
    // Temple (11) wins over Stadium by about 0.094.
    EXPECT_EQ (chooseFlow8Fx1Preset (r, &scores), 11);
    for (int p = 1; p <= 16; ++p)
        if (p < 9 || p > 12)
            EXPECT_EQ (scores[(size_t) p - 1], -1000.0f) << p;
    EXPECT_NEAR (scores[8], 2.20065f, 2e-4f);
    EXPECT_NEAR (scores[9], 2.27411f, 2e-4f);
    EXPECT_NEAR (scores[10], 2.51965f, 2e-4f);   // Temple gains 0.1 lushTail
    EXPECT_NEAR (scores[11], 2.42545f, 2e-4f);

    DazodSmartVocalFxSlotState slot;
    // Index 0 designs the FX1 slot, and index 3 below designs FX2.
    designFlow8FxSlot (slot, 0, r);
    EXPECT_EQ (slot.fxSlot, 1);
    EXPECT_EQ (slot.flow8Preset, 11);
    EXPECT_FLOAT_EQ (slot.flow8Parameter1Percent, 84.0f);
    EXPECT_FALSE (slot.flow8Parameter2B);   // pre-delay 24.6 ms
    EXPECT_NEAR (designFlow8FxSendDb (slot, 1, r), -17.744f, 0.002f);

    designFlow8FxSlot (slot, 3, r);
    EXPECT_EQ (slot.fxSlot, 2);
    EXPECT_EQ (slot.flow8Preset, 5);
    EXPECT_NEAR (slot.flow8Parameter1Percent, 33.5861f, 0.002f);
    // A 45 BPM song taps at double tempo, 90.
    EXPECT_FLOAT_EQ (slot.flow8TempoBpm, 90.0f);   // 45 doubled
    EXPECT_NEAR (designFlow8FxSendDb (slot, 2, r), -22.3683f, 0.002f);
}

TEST (Flow8FxDesign, TapTempo)
{
    // Tempos of 120 and 240 are kept, 45 is doubled, and 0 gives no tap. A valid grid of 48
    // replaces the bpm of 100 and is doubled as well, giving 96.
    const struct { float bpm, gridBpm, expected; } rows[] = {
        { 45.0f, 0.0f, 90.0f }, { 120.0f, 0.0f, 120.0f }, { 0.0f, 0.0f, 0.0f }, { 240.0f, 0.0f, 240.0f },
        { 100.0f, 48.0f, 96.0f },   // the grid tempo wins when valid
    };
    for (const auto& row : rows)
    {
        auto a = lushSong (row.bpm);
        if (row.gridBpm > 0.0f)
        {
            a.gridValid = true;
            a.gridBpm = row.gridBpm;
        }
        auto r = designSmartVocalFxRecipe (a, {});
        // The ASSERT then checks that a delay or echo preset was chosen, since only those carry a
        // tap tempo.
        r.delayLevel = 0.3f;   // keep a delay preset
        DazodSmartVocalFxSlotState slot;
        designFlow8FxSlot (slot, 2, r);
        ASSERT_LE (slot.flow8Preset, 12);
        EXPECT_FLOAT_EQ (slot.flow8TempoBpm, row.expected) << row.bpm;
    }
}

TEST (Flow8FxDesign, ModulationPresetsTieAndTheFirstWins)
{
    // Beats far from every delay preset leave the four modulation presets on equal scores.
    auto r = neutralRecipe();
    // Ten beats matches no delay preset's timing, so the delay and echo scores fall behind the
    // modulation scores.
    r.delayBeats = 10.0f;
    r.fastFeel = 1.0f;
    r.midFeel = 0.0f;
    r.fullness = 1.0f;
    r.delayLevel = 0.07f;
    r.sourceBrightness = 0.5f;
    r.delayWidth = 0.58f;
    r.tempoValid = true;
    r.bpm = 120.0f;
    std::array<float, 16> scores {};
    // Presets 13 to 16 tie, and the lowest-numbered one, 13 (Flanger), is returned.
    EXPECT_EQ (chooseFlow8Fx2Preset (r, &scores), 13);
    EXPECT_NEAR (scores[12], 0.6596f - 0.0448f, 1e-5f);   // clamp01 (0.45 + 0.26 - 0.0504) - 0.64 x 0.07
    EXPECT_EQ (scores[12], scores[15]);

    DazodSmartVocalFxSlotState slot;
    designFlow8FxSlot (slot, 2, r);
    EXPECT_EQ (slot.flow8Preset, 13);
    EXPECT_FLOAT_EQ (slot.flow8Parameter1Percent, 56.0f);   // 34 + 18 + 0 + 4
    EXPECT_TRUE (slot.flow8Parameter2B);                   // width 0.58: "Stereo"
    EXPECT_EQ (slot.flow8TempoBpm, 0.0f);                  // no tap for a modulation preset
    // e 0.28, g = 0.1904 + 0.32 x 0.56 = 0.3696: x1 0; a = 1.19 - 27 = -25.81; b = 5.1553 - 24 - 8.975.
    EXPECT_NEAR (designFlow8FxSendDb (slot, 2, r), 17.0f * r.perceivedReverb - 24.0f - 8.975f, 0.002f);
}

TEST (Flow8FxDesign, FxOneSendTable)
{
    // s = clamp01 (0.72 weight + 0.28 q); d = clamp (10 (s - 0.38), -0.8, 6.2);
    // send = clamp (17 perceived - 22 - d - 1.2, -32, -9.5), worked out by hand per row.
    const struct { int preset; float percent, perceived, expected; } rows[] = {
        { 9, 50.0f, 0.3f, -21.172f },   // s 0.6872, d 3.072
        { 0, 0.0f, 0.3f, -17.3f },      // preset 1: s 0.2016, d -1.784 -> -0.8
        { 1, 0.0f, 0.6f, -12.2f },
        { 1, 0.0f, 1.0f, -9.5f },       // -5.4 limited
        { 10, 100.0f, 0.0f, -28.752f }, // s 0.9352, d 5.552
        { 10, 100.0f, -1.0f, -32.0f },
        { 40, 250.0f, 0.3f, -19.404f }, // preset 16 (0.32), q 1: s 0.5104, d 1.304
    };
    for (const auto& row : rows)
    {
        DazodSmartVocalFxSlotState slot;
        slot.flow8Preset = row.preset;
        slot.flow8Parameter1Percent = row.percent;
        DazodSmartVocalFxRecipe r;
        r.perceivedReverb = row.perceived;
        // Index 1 applies the FX1 formula above to each row's preset and percent.
        EXPECT_NEAR (designFlow8FxSendDb (slot, 1, r), row.expected, 1e-4f) << row.preset;
    }

    // FX2 strength per preset: Delay 2/1 e 0.58, q 50: g 0.5544, x1 1.3952, a = 3.4 - 27 - 1.3952.
    DazodSmartVocalFxSlotState slot;
    slot.flow8Preset = 4;
    slot.flow8Parameter1Percent = 50.0f;
    DazodSmartVocalFxRecipe r;
    r.delayLevel = 0.2f;
    r.perceivedReverb = 0.6f;
    // An FX2 send depends on the preset's strength e. Delay 2/1 at 0.58 gives -24.9952 dB, and
    // Ping Pong R>L at 0.46 gives -24.3424 dB below.
    EXPECT_NEAR (designFlow8FxSendDb (slot, 2, r), -24.9952f, 1e-4f);
    slot.flow8Preset = 11;   // e 0.46: g 0.4728, x1 0.7424
    EXPECT_NEAR (designFlow8FxSendDb (slot, 2, r), -24.3424f, 1e-4f);
}

} // namespace flow8FxDesignTests
