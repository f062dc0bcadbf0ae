/*
 * Derives one song's vocal gate and compressor settings from the singer's level calibration, two
 * voice bands, the song's loudness range and its tempo. The function copies the incoming state and
 * overwrites only the sections that are enabled.
 */
#include "smartvocal/VocalDynamicsDesign.h"
#include "smartvocal/DesignMath.h"

namespace
{
} // namespace

DazodSmartVocalDynamicsState computeVocalDynamicsTargets (const DazodSmartVocalDynamicsState& dynamics,
                                                          const DazodExternalMixerAnalysis& analysis,
                                                          const DazodExternalMixerGlobalSettings& voice)
{
    auto out = dynamics;

    // Without a level profile, fixed levels are used instead: peak -10, RMS -22 and noise -70 dB,
    // which gives a spread of 12 dB.
    const bool calibrated = voice.levelProfileValid;
    const float peak = calibrated ? voice.performancePeakDb : -10.0f;
    const float rms = calibrated ? voice.performanceRmsDb : -22.0f;
    const float noise = calibrated ? voice.noiseFloorDb : -70.0f;
    const float spread = designClamp (peak - rms, 4.0f, 28.0f);

    // Peak minus integrated loudness. For example, a peak of -1 dB over -9 LUFS gives 8, so r =
    // (14 - 8) / 8 = 0.75. A range of 14 dB or more gives r = 0, and 6 dB or less gives 1.
    const float songRange = (analysis.loudnessValid && analysis.peakValid)
                                ? designClamp (analysis.peakDb - analysis.integratedLufs, 4.0f, 24.0f)
                                : 12.0f;
    // How dense and compressed the song is: a dense song needs a firmer vocal.
    const float r = designClamp01 ((14.0f - songRange) / 8.0f);

    const float t = voice.voice.valid ? voice.voice.bands[3] : 0.2f;
    const float u = voice.voice.valid ? voice.voice.bands[4] : 0.2f;
    // Beat length in ms. 120 BPM gives 500, the same value used when the tempo is missing or 30
    // BPM or slower.
    const float beat = (analysis.tempoValid && analysis.bpm > 30.0f) ? 60000.0f / analysis.bpm : 500.0f;

    if (dynamics.gateEnabled)
    {
        // The threshold sits above the noise floor but is at least -58 dB, then is held at least
        // 24 dB under RMS. Uncalibrated, -62 + 2r is lifted to -58 and stays under -46, so the
        // result is -58.
        out.gateThresholdDb = designClamp (juce::jmin (juce::jmax (noise + 8.0f + 2.0f * r, -58.0f), rms - 24.0f), -68.0f, -24.0f);
        out.gateRangeDb = designClamp (14.0f + 8.0f * r, 3.0f, 60.0f);
        out.gateAttackMs = designClamp (6.0f - 8.0f * t, 2.0f, 10.0f);
        // Hold and release follow the beat. With a 500 ms beat and u = 0.2, hold is 0.26 x 500 =
        // 130 ms.
        out.gateHoldMs = designClamp ((0.24f + 0.1f * u) * beat, 70.0f, 220.0f);
        out.gateReleaseMs = designClamp ((0.42f + 0.18f * u) * beat, 120.0f, 480.0f);
    }

    if (dynamics.compressorEnabled)
    {
        out.compressorThresholdDb = designClamp (rms - 1.0f + 2.5f * r, -36.0f, -8.0f);
        int ratio = 3;
        // A wide spread in a dense song gets index 5. A wide spread alone, or a very dense song
        // alone, gets 4. For example, spread 12 with r 0.75 gives 4, makeup 1.5 dB and knee 4.
        if (spread > 17.0f && r > 0.45f)
            ratio = 5;
        else if (spread > 13.0f || r > 0.65f)
            ratio = 4;
        out.compressorRatioIndex = ratio;
        out.compressorKnee = r > 0.55f ? 4.0f : 3.0f;
        out.compressorMakeupDb = ratio == 5 ? 2.0f : (ratio == 4 ? 1.5f : 1.0f);
        out.compressorAttackMs = designClamp (22.0f - 28.0f * t + 5.0f * r, 8.0f, 28.0f);
        out.compressorHoldMs = designClamp (0.08f * beat, 20.0f, 90.0f);
        out.compressorReleaseMs = designClamp (0.38f * beat, 90.0f, 360.0f);
        out.compressorMixPercent = 100.0f;
    }

    out.designedForTrack = true;
    return out;
}
