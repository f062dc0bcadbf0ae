#include <gtest/gtest.h>

#include "smartvocal/VocalDynamicsDesign.h"

// Named rather than anonymous: the tests are compiled in batches, and helpers of the
// same name in two files must not meet.
namespace vocalDynamicsDesignTests
{
DazodSmartVocalDynamicsState bothEnabled()
{
    DazodSmartVocalDynamicsState d;
    d.enabled = true;
    d.vocalChannel = 9;
    d.gateEnabled = true;
    d.compressorEnabled = true;
    return d;
}

struct Targets
{
    float gateThreshold, gateRange, gateAttack, gateHold, gateRelease;
    float compThreshold;
    int ratio;
    float knee, makeup, compAttack, compHold, compRelease;
};

void expectTargets (const DazodSmartVocalDynamicsState& d, const Targets& t, const char* row)
{
    SCOPED_TRACE (row);
    EXPECT_NEAR (d.gateThresholdDb, t.gateThreshold, 1e-4f);
    EXPECT_NEAR (d.gateRangeDb, t.gateRange, 1e-4f);
    EXPECT_NEAR (d.gateAttackMs, t.gateAttack, 1e-4f);
    EXPECT_NEAR (d.gateHoldMs, t.gateHold, 1e-3f);
    EXPECT_NEAR (d.gateReleaseMs, t.gateRelease, 1e-3f);
    EXPECT_NEAR (d.compressorThresholdDb, t.compThreshold, 1e-4f);
    EXPECT_EQ (d.compressorRatioIndex, t.ratio);
    EXPECT_FLOAT_EQ (d.compressorKnee, t.knee);
    EXPECT_FLOAT_EQ (d.compressorMakeupDb, t.makeup);
    EXPECT_NEAR (d.compressorAttackMs, t.compAttack, 1e-4f);
    EXPECT_NEAR (d.compressorHoldMs, t.compHold, 1e-3f);
    EXPECT_NEAR (d.compressorReleaseMs, t.compRelease, 1e-3f);
    EXPECT_FLOAT_EQ (d.compressorMixPercent, 100.0f);
    EXPECT_TRUE (d.designedForTrack);
}

DazodExternalMixerAnalysis song (float peakMinusLufs, float bpm)
{
    DazodExternalMixerAnalysis a;
    if (peakMinusLufs > 0.0f)
    {
        a.loudnessValid = a.peakValid = true;
        a.integratedLufs = -10.0f;
        a.peakDb = -10.0f + peakMinusLufs;
    }
    a.tempoValid = bpm > 0.0f;
    a.bpm = bpm;
    return a;
}

TEST (VocalDynamicsDesign, TableOfSingersAndSongs)
{
    DazodExternalMixerGlobalSettings calibrated;
    calibrated.levelProfileValid = true;
    calibrated.performancePeakDb = -6.0f;
    calibrated.performanceRmsDb = -26.0f;
    calibrated.noiseFloorDb = -50.0f;
    calibrated.voice.valid = true;
    calibrated.voice.bands = { 0.2f, 0.2f, 0.2f, 0.3f, 0.1f };

    // Uncalibrated fields are ignored without the valid flag.
    DazodExternalMixerGlobalSettings stale = calibrated;
    stale.levelProfileValid = false;
    stale.voice.valid = false;

    const struct { const char* row; DazodExternalMixerAnalysis analysis; DazodExternalMixerGlobalSettings voice; Targets t; } rows[] = {
        // No calibration, no analysis: r = (14 - 12) / 8 = 0.25; gate clamp (min (max (-61.5, -58), -46)) = -58;
        // range 16; attack 6 - 1.6; beat 500: hold 0.26 x 500, release 0.456 x 500; compressor -22 - 1 + 0.625;
        // spread 12, r 0.25: ratio 3 ("2.0:1"), knee 3, makeup 1; attack 22 - 5.6 + 1.25; hold 40; release 190.
        { "uncalibrated", {}, {}, { -58.0f, 16.0f, 4.4f, 130.0f, 228.0f, -22.375f, 3, 3.0f, 1.0f, 17.65f, 40.0f, 190.0f } },
        { "stale calibration", {}, stale, { -58.0f, 16.0f, 4.4f, 130.0f, 228.0f, -22.375f, 3, 3.0f, 1.0f, 17.65f, 40.0f, 190.0f } },
        // Peak - LUFS 4 dB: r = 1; range 22, knee 4, threshold -22 + 1.5; r above 0.65 gives ratio 4, makeup 1.5;
        // compressor attack 22 - 5.6 + 5.
        { "dense song", song (4.0f, 0.0f), {}, { -58.0f, 22.0f, 4.4f, 130.0f, 228.0f, -20.5f, 4, 4.0f, 1.5f, 21.4f, 40.0f, 190.0f } },
        // 240 BPM: beat 250; gate hold 65 -> 70, release 114 -> 120; compressor hold 20, release 95.
        { "240 bpm", song (0.0f, 240.0f), {}, { -58.0f, 16.0f, 4.4f, 70.0f, 120.0f, -22.375f, 3, 3.0f, 1.0f, 17.65f, 20.0f, 95.0f } },
        // 30 BPM is no tempo: a 500 ms beat.
        { "30 bpm", song (0.0f, 30.0f), {}, { -58.0f, 16.0f, 4.4f, 130.0f, 228.0f, -22.375f, 3, 3.0f, 1.0f, 17.65f, 40.0f, 190.0f } },
        // Calibrated singer (spread 20), song range 9 (r 0.625), 100 BPM (beat 600), voice t 0.3 u 0.1:
        // gate min (max (-40.75, -58), -50) = -50; range 19; attack 3.6; hold 0.25 x 600; release 0.438 x 600;
        // compressor -27 + 1.5625; ratio 5 ("3.0:1"), knee 4, makeup 2; attack 22 - 8.4 + 3.125; hold 48; release 228.
        { "calibrated", song (9.0f, 100.0f), calibrated,
          { -50.0f, 19.0f, 3.6f, 150.0f, 262.8f, -25.4375f, 5, 4.0f, 2.0f, 16.725f, 48.0f, 228.0f } },
    };
    for (const auto& row : rows)
        expectTargets (computeVocalDynamicsTargets (bothEnabled(), row.analysis, row.voice), row.t, row.row);
}

TEST (VocalDynamicsDesign, ValuesAreLimited)
{
    // A loud, noisy room and a quiet singer: gate max (-40 + 8 + 0.5, -58) = -31.5, rms - 24 = -16: -31.5;
    // a very quiet singer and a silent room: min (max (-92, -58), -84) -> -68.
    DazodExternalMixerGlobalSettings v;
    v.levelProfileValid = true;
    v.performancePeakDb = -2.0f;
    v.performanceRmsDb = 8.0f;
    v.noiseFloorDb = -40.0f;
    auto d = computeVocalDynamicsTargets (bothEnabled(), {}, v);
    EXPECT_FLOAT_EQ (d.gateThresholdDb, -31.5f);
    EXPECT_FLOAT_EQ (d.compressorThresholdDb, -8.0f);   // 8 - 1 + 0.625 -> -8

    v.performancePeakDb = -50.0f;
    v.performanceRmsDb = -60.0f;
    v.noiseFloorDb = -100.0f;
    d = computeVocalDynamicsTargets (bothEnabled(), {}, v);
    EXPECT_FLOAT_EQ (d.gateThresholdDb, -68.0f);
    EXPECT_FLOAT_EQ (d.compressorThresholdDb, -36.0f);

    // A bright voice: gate attack 6 - 8 x 0.9 -> 2; compressor attack 22 - 25.2 + 1.25 -> 8; slow song
    // (45 BPM, beat 1333 ms) with u 0.9: hold 0.33 x 1333 = 440 -> 220, release 0.582 x 1333 -> 480.
    DazodExternalMixerGlobalSettings bright;
    bright.voice.valid = true;
    bright.voice.bands = { 0.0f, 0.0f, 0.0f, 0.9f, 0.9f };
    d = computeVocalDynamicsTargets (bothEnabled(), song (0.0f, 45.0f), bright);
    EXPECT_FLOAT_EQ (d.gateAttackMs, 2.0f);
    EXPECT_FLOAT_EQ (d.compressorAttackMs, 8.0f);
    EXPECT_FLOAT_EQ (d.gateHoldMs, 220.0f);
    EXPECT_FLOAT_EQ (d.gateReleaseMs, 480.0f);
    EXPECT_FLOAT_EQ (d.compressorHoldMs, 90.0f);   // 106.7 limited
    EXPECT_FLOAT_EQ (d.compressorReleaseMs, 360.0f);
}

TEST (VocalDynamicsDesign, ADisabledPartIsLeftExactlyAsItWas)
{
    DazodSmartVocalDynamicsState in;
    in.enabled = true;
    in.recallOnPlay = false;
    in.vocalChannel = 12;
    in.gateEnabled = false;
    in.gateThresholdDb = -33.3f;
    in.gateRangeDb = 41.0f;
    in.gateAttackMs = 77.0f;
    in.gateHoldMs = 1.5f;
    in.gateReleaseMs = 3333.0f;
    in.compressorEnabled = true;

    auto out = computeVocalDynamicsTargets (in, song (4.0f, 120.0f), {});
    EXPECT_EQ (out.gateThresholdDb, -33.3f);
    EXPECT_EQ (out.gateRangeDb, 41.0f);
    EXPECT_EQ (out.gateAttackMs, 77.0f);
    EXPECT_EQ (out.gateHoldMs, 1.5f);
    EXPECT_EQ (out.gateReleaseMs, 3333.0f);
    EXPECT_FALSE (out.gateEnabled);
    EXPECT_TRUE (out.enabled);
    EXPECT_FALSE (out.recallOnPlay);
    EXPECT_EQ (out.vocalChannel, 12);
    EXPECT_TRUE (out.designedForTrack);
    EXPECT_FLOAT_EQ (out.compressorThresholdDb, -20.5f);

    // The compressor off: its values stay, the gate is designed.
    in.gateEnabled = true;
    in.compressorEnabled = false;
    in.compressorThresholdDb = -44.0f;
    in.compressorRatioIndex = 11;
    in.compressorMixPercent = 35.0f;
    out = computeVocalDynamicsTargets (in, {}, {});
    EXPECT_EQ (out.compressorThresholdDb, -44.0f);
    EXPECT_EQ (out.compressorRatioIndex, 11);
    EXPECT_EQ (out.compressorMixPercent, 35.0f);
    EXPECT_FLOAT_EQ (out.gateThresholdDb, -58.0f);

    // Neither enabled: only the designed flag changes.
    in.gateEnabled = false;
    auto expected = in;
    expected.designedForTrack = true;
    EXPECT_EQ (computeVocalDynamicsTargets (in, {}, {}), expected);
}

} // namespace vocalDynamicsDesignTests
