/*
 * Tests the song analysis record: its unmeasured defaults, merging a tempo estimate with an
 * optional beat-grid check, clamping values set from elsewhere, the stereo layout names, and the
 * left/right balance that measuring a file writes. The check is a callback that receives a
 * candidate tempo, fills in a certainty and answers whether a triple meter fits. The `answering`
 * helper builds that callback with a fixed answer, so each test controls it. A test can also pass
 * a pointer to see which tempo the merge asked about.
 */
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "analysis/AudioIntelligence.h"
#include "analysis/AnalysisTestSignals.h"
#include "smartvocal/AnalysisMeasures.h"

#include <gtest/gtest.h>

namespace
{
using Estimate = DazodExternalMixerAnalysis::TempoEstimate;

// Captures by value, including the pointer, so the callback stays valid after this helper returns.
// The certainty is written only for a triple answer and is 0 otherwise.
DazodExternalMixerAnalysis::BeatGridCheck answering (bool triple, float certainty, double* askedFor = nullptr)
{
    return [=] (double candidate, float& c)
    {
        if (askedFor != nullptr)
            *askedFor = candidate;
        c = triple ? certainty : 0.0f;
        return triple;
    };
}
} // namespace

TEST (DazodExternalMixerAnalysis, DefaultsAreTheUnmeasuredRecord)
{
    const DazodExternalMixerAnalysis a;
    EXPECT_FALSE (a.loudnessValid);
    EXPECT_EQ (a.targetLufs, -15.0f);
    EXPECT_EQ (a.peakDb, -100.0f);
    EXPECT_EQ (a.sustain, 0.45f);
    EXPECT_EQ (a.bedSustain, 0.45f);
    EXPECT_EQ (a.sourceMovement, 0.45f);
    EXPECT_EQ (a.vocalBandMasking, 0.45f);
    EXPECT_EQ (a.occupancy, 0.5f);
    EXPECT_FALSE (a.programmeBands.valid);
    EXPECT_FALSE (a.tonalMapValid);
    EXPECT_TRUE (a.mediaSignature.isEmpty());
}

TEST (DazodExternalMixerAnalysis, TempoOutsideTheRangeIsNotStored)
{
    // Both ends of the 45 to 240 BPM range are kept, and values just outside them are dropped. The
    // check answers no each time, so only the range decides.
    for (auto [bpm, valid] : { std::pair { 44.9, false }, { 240.0, true }, { 240.1, false }, { 45.0, true } })
    {
        DazodExternalMixerAnalysis a;
        Estimate e;
        e.bpm = bpm;
        a.mergeTempoEstimate (e, answering (false, 0.0f));
        EXPECT_EQ (a.tempoValid, valid) << bpm;
    }
}

TEST (DazodExternalMixerAnalysis, ConfidentGridIsKeptAsEstimated)
{
    DazodExternalMixerAnalysis a;
    // Tempo confidence is 0.7 with a 4/4 meter and a tactus of 60.
    Estimate e { 120.0, 120.0, 60.0, 0.7, 0.5, 4, 4 };
    bool asked = false;
    // The callback would answer "triple" if it were asked. The test expects it is never consulted
    // when the estimate is already confident.
    a.mergeTempoEstimate (e, [&] (double, float&) { asked = true; return true; });

    EXPECT_FALSE (asked);
    EXPECT_TRUE (a.gridValid);
    EXPECT_EQ (a.meterNumerator, 4);
    EXPECT_EQ (a.meterDenominator, 4);
    EXPECT_EQ (a.tactusBpm, 60.0f);
    EXPECT_FLOAT_EQ (a.tempoConfidence, 0.7f);
}

TEST (DazodExternalMixerAnalysis, BeatGridCheckAddsThreeFour)
{
    struct Case { double bpm; float tactus; };
    // At confidence 0.2 the check is asked about the bpm itself. The tactus then follows the
    // triple grid: 150 gives 150 / 3 = 50, and 120 keeps 120.
    for (auto c : { Case { 150.0, 50.0f }, Case { 120.0, 120.0f } })
    {
        DazodExternalMixerAnalysis a;
        Estimate e;
        e.bpm = c.bpm;
        e.tempoConfidence = 0.2;
        double askedFor = 0.0;
        a.mergeTempoEstimate (e, answering (true, 0.6f, &askedFor));

        EXPECT_EQ (askedFor, c.bpm);
        EXPECT_TRUE (a.gridValid);
        EXPECT_EQ (a.meterNumerator, 3);
        EXPECT_EQ (a.meterDenominator, 4);
        EXPECT_FLOAT_EQ (a.meterConfidence, 0.6f);
        EXPECT_FLOAT_EQ (a.gridBpm, (float) c.bpm);
        EXPECT_FLOAT_EQ (a.tactusBpm, c.tactus);
        // Confidence is raised from the check's certainty: 0.58 + 0.35 x 0.6 = 0.79.
        EXPECT_FLOAT_EQ (a.tempoConfidence, 0.58f + 0.35f * 0.6f);
    }
}

TEST (DazodExternalMixerAnalysis, FailedCheckLeavesTheGridAsItWas)
{
    DazodExternalMixerAnalysis a;
    // The grid tempo is 75 with a 2/4 meter and meter confidence 0.2. A "no" answer must leave all
    // three unchanged.
    Estimate e { 150.0, 75.0, 75.0, 0.4, 0.2, 2, 4 };
    double askedFor = 0.0;
    a.mergeTempoEstimate (e, answering (false, 0.0f, &askedFor));

    EXPECT_EQ (askedFor, 75.0); // the grid tempo is the candidate when it is usable
    EXPECT_EQ (a.meterNumerator, 2);
    EXPECT_FLOAT_EQ (a.meterConfidence, 0.2f);
    EXPECT_FLOAT_EQ (a.gridBpm, 75.0f);
}

TEST (DazodExternalMixerAnalysis, WithoutABeatGridCheckNoGridIsAdded)
{
    DazodExternalMixerAnalysis a;
    Estimate e;
    e.bpm = 150.0;
    // With no check argument the tempo is still stored, but no meter is set, so the numerator
    // stays 0.
    a.mergeTempoEstimate (e);
    EXPECT_TRUE (a.tempoValid);
    EXPECT_FALSE (a.gridValid);
    EXPECT_EQ (a.meterNumerator, 0);
}

TEST (DazodExternalMixerAnalysis, ValuesFromElsewhereAreClamped)
{
    DazodExternalMixerAnalysis a;
    a.sustain = 1.7f;
    a.bedVocalResistance = -0.2f;
    a.balance = -3.0f;
    a.peakDb = -300.0f;
    a.stereoLayout = 9;
    a.tempoValid = true;
    a.bpm = 300.0f;
    a.tonalMap[0] = 2.0f;
    // Each field is pulled back into its range: 1.7 falls to 1, -3 rises to -1 and -300 dB rises
    // to the -100 floor. Layout 9 becomes 0, and a tempo of 300 clears tempoValid rather than
    // being limited.
    a.clampToValidRanges();

    EXPECT_EQ (a.sustain, 1.0f);
    EXPECT_EQ (a.bedVocalResistance, 0.0f);
    EXPECT_EQ (a.balance, -1.0f);
    EXPECT_EQ (a.peakDb, -100.0f);
    EXPECT_EQ (a.stereoLayout, 0);
    EXPECT_FALSE (a.tempoValid);
    EXPECT_EQ (a.tonalMap[0], 1.0f);
}

TEST (DazodExternalMixerAnalysis, StereoLayoutNames)
{
    const char* names[] = { "unknown", "mono", "true stereo", "split / dual-mono stereo", "one-sided stereo",
                            "duplicated mono in stereo", "multitrack" };
    // Indices 0 to 6 have names, and any index outside them, such as 7 or -1, reads as "unknown".
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (stereoLayoutName (i), names[i]);
    EXPECT_EQ (stereoLayoutName (7), "unknown");
    EXPECT_EQ (stereoLayoutName (-1), "unknown");
}

// The record's balance is the left/right balance of the song's energy: -1 all left, 0 centred,
// +1 all right; silence has no source measures and keeps 0.
TEST (AnalysisMeasures, BalanceIsTheLeftRightBalanceOfTheSongsEnergy)
{
    using namespace analysistest;
    constexpr double rate = 44100.0;
    ScratchFolder scratch;

    struct Case
    {
        const char* name;
        std::function<float (int channel, int i)> sample;
        bool measured;
    };

    // Different notes on the two sides, so no case reads as one channel copied.
    const auto tone = [] (int channel, int i, float amplitude)
    {
        return sine (channel == 0 ? 220.0 : 330.0, rate, i, amplitude);
    };
    const Case cases[] {
        { "centred", [&] (int c, int i) { return tone (c, i, 0.5f); }, true },
        { "hard left", [&] (int c, int i) { return c == 0 ? tone (c, i, 0.5f) : 0.0f; }, true },
        { "hard right", [&] (int c, int i) { return c == 1 ? tone (c, i, 0.5f) : 0.0f; }, true },
        { "partly left", [&] (int c, int i) { return tone (c, i, c == 0 ? 0.6f : 0.2f); }, true },
        { "partly right", [&] (int c, int i) { return tone (c, i, c == 0 ? 0.25f : 0.5f); }, true },
        { "left clipped", [&] (int c, int i) { return c == 0 ? juce::jlimit (-1.0f, 1.0f, tone (c, i, 1.8f)) : tone (c, i, 0.3f); }, true },
        { "silence", [] (int, int) { return 0.0f; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two channels of four seconds each, built sample by sample from the case's function.
        const auto audio = makeSignal (2, rate, 4.0, c.sample);
        double left = 0.0, right = 0.0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            left += audio.getSample (0, i) * (double) audio.getSample (0, i);
            right += audio.getSample (1, i) * (double) audio.getSample (1, i);
        }
        // The expected balance is the energy difference over the energy total. For "partly left",
        // amplitudes 0.6 and 0.2 give energies in the ratio 0.36 : 0.04, so the balance is (0.04 -
        // 0.36) / 0.40, about -0.8. Silence has a total of 0, so the expected value is 0.
        const double expected = left + right > 0.0 ? (right - left) / (right + left) : 0.0;

        // Each case writes its own file, named after the case with spaces replaced by underscores.
        const auto file = scratch.file (juce::String (c.name).replaceCharacter (' ', '_') + ".wav");
        ASSERT_TRUE (writeWav (file, audio, rate));
        DazodExternalMixerAnalysis a;
        // For silence the measure fails and sourceValid stays false, so the balance keeps its
        // default of 0.
        const auto measure = measureAnalysisFile (makeBasicAudioReaderFactory(), file, a, true);

        EXPECT_EQ (measure.ok, c.measured);
        EXPECT_EQ (a.sourceValid, c.measured);
        EXPECT_NEAR (a.balance, expected, 0.002);
    }
}
