/*
 * Tests tempo and meter scoring on synthetic beat tracks. Click tracks become onset envelopes, and
 * a tempo candidate's score is checked against related tempos. Triple-meter detection is checked
 * on the block levels the whole-song analysis reports. Edge cases cover tempos out of range, a
 * zero frame rate, short or flat envelopes, and too little material.
 */
#include "analysis/TempoMeterScoring.h"
#include "analysis/AudioIntelligence.h"
#include "analysis/AnalysisTestSignals.h"

#include <gtest/gtest.h>

using namespace analysistest;

namespace
{
// Onset envelope as an onset detector would give it at 50 frames per second: rises of
// the 20 ms frame level, smoothed over about 60 ms.
std::vector<double> onsetEnvelope (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // At 22050 Hz this gives 441 samples, so each frame is the 20 ms named above.
    const int hop = (int) std::lround (sampleRate / 50.0);
    std::vector<double> rises;
    double previous = 0.0;

    for (int start = 0; start + hop <= audio.getNumSamples(); start += hop)
    {
        const double level = audio.getRMSLevel (0, start, hop);
        // Only rises are kept; a falling level is clipped to zero so a decay never counts as an
        // onset.
        rises.push_back (std::max (level - previous, 0.0));
        previous = level;
    }

    // Five weights centred on frame i, covering frames i-2 to i+2; they sum to 3, so the envelope
    // is not normalised.
    static constexpr double kernel[] = { 1.0 / 3.0, 2.0 / 3.0, 1.0, 2.0 / 3.0, 1.0 / 3.0 };
    std::vector<double> envelope (rises.size(), 0.0);
    for (size_t i = 0; i < rises.size(); ++i)
        for (int k = -2; k <= 2; ++k)
            if (i + (size_t) k < rises.size())
                envelope[i] += kernel[k + 2] * rises[i + (size_t) k];
    return envelope;
}

// Block levels of a beat track as the whole-song analysis reports them.
std::vector<float> analysedBlockLevels (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("beats.wav");
    EXPECT_TRUE (writeWav (file, audio, sampleRate));

    AudioIntelligenceRequest request { file };
    request.stereoWidth = true;
    const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), request);
    EXPECT_TRUE (r.ok);
    EXPECT_TRUE (r.details.valid);
    return r.details.blockLevels;
}
} // namespace

TEST (TempoMeterScoring, ClickTracksScoreTheirTrueTempoHighest)
{
    const double rate = 22050.0;

    for (double bpm : { 90.0, 120.0, 174.0 })
    {
        SCOPED_TRACE (bpm);
        // Every fourth beat is accented (0.8 against 0.4), which is why the true tempo is expected
        // to score meter 4.
        const auto clicks = makeBeatTrack (bpm, 30.0, rate, [] (int beat) { return beat % 4 == 0 ? 0.8f : 0.4f; });
        const auto envelope = onsetEnvelope (clicks, rate);

        // 50.0 is the envelope's frame rate; false leaves out the current-estimate bonus that the
        // short-envelope test shows to be 0.02.
        const auto truth = scoreTempoCandidate (envelope, 50.0, bpm, false);
        EXPECT_GT (truth.periodicity, 0.7);
        EXPECT_EQ (truth.meter, 4);

        // For 120 BPM the rivals are 60, 240, 180, 80 and 160: the octave and the 3:2 and 4:3
        // relations a scorer most easily confuses.
        for (double alternative : { bpm / 2.0, bpm * 2.0, bpm * 1.5, bpm * 2.0 / 3.0, bpm * 4.0 / 3.0 })
        {
            SCOPED_TRACE (alternative);
            EXPECT_GT (truth.total, scoreTempoCandidate (envelope, 50.0, alternative, false).total);
        }
    }
}

TEST (TempoMeterScoring, CandidatesOutsideTheRangeOrWithoutFrameRateScoreNothing)
{
    const std::vector<double> envelope (500, 1.0);

    // Each case is rejected outright, yet the requested bpm is still echoed back in the result.
    for (auto [fps, bpm] : { std::pair { 50.0, 44.9 }, { 50.0, 240.1 }, { 0.0, 120.0 } })
    {
        const auto s = scoreTempoCandidate (envelope, fps, bpm, true);
        EXPECT_EQ (s.bpm, bpm);
        EXPECT_EQ (s.total, 0.0);
        EXPECT_EQ (s.periodicity, 0.0);
        EXPECT_EQ (s.meter, 0);
        EXPECT_FALSE (s.compound);
    }
}

TEST (TempoMeterScoring, ShortEnvelopeScoresOnlyTheCurrentEstimateBonus)
{
    const std::vector<double> envelope (15, 1.0);

    const auto current = scoreTempoCandidate (envelope, 50.0, 120.0, true);
    EXPECT_EQ (current.periodicity, 0.0);
    EXPECT_EQ (current.meter, 0);
    // Fifteen frames give no periodicity or meter, so the total is the current-estimate bonus
    // alone.
    EXPECT_DOUBLE_EQ (current.total, 0.02);
    EXPECT_EQ (scoreTempoCandidate (envelope, 50.0, 120.0, false).total, 0.0);
}

TEST (TempoMeterScoring, EqualGroupingScoresPickTwoWithNoMargin)
{
    // A flat envelope gives a flat beat series: every grouping scores the same.
    const std::vector<double> envelope (2000, 1.0);
    const auto s = scoreTempoCandidate (envelope, 50.0, 100.0, false);
    // With all groupings tied, 2 wins and the gap to the runner-up is zero.
    EXPECT_EQ (s.meter, 2);
    EXPECT_EQ (s.meterMargin, 0.0);
}

TEST (TempoMeterScoring, SharedRoutinesStayInsideShortInputs)
{
    EXPECT_EQ (envelopeAutocorrelation ({ 1, 2, 3 }, 1.0), 0.0);
    EXPECT_EQ (lagCorrelation (std::vector<double> { 1, 2, 3, 4, 5, 6 }, 1), 0.0);  // needs lag + 6 values
    EXPECT_EQ (lagCorrelation (std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 8 }, 1), 0.0); // needs lag + 8 values
    EXPECT_EQ (meterWindowScore ({ 1, 2, 3 }, 0, 30, 3), 0.0);
    EXPECT_EQ (meterWindowScore (std::vector<float> (40, 1.0f), 20, 30, 3), 0.0);
    EXPECT_EQ (medianOf ({}), 0.0);
    EXPECT_EQ (medianOf ({ 3, 1, 2 }), 2.0);
    EXPECT_EQ (medianOf ({ 4, 1, 3, 2 }), 2.5);

    double salience = 1.0;
    // When no series comes back, salience is overwritten with 0 rather than left at its earlier
    // value.
    EXPECT_TRUE (beatGridSeries (std::vector<double> (100, 1.0), 1.5, salience).empty());
    EXPECT_EQ (salience, 0.0);
}

TEST (TempoMeterScoring, TripleMeterNeedsTheTempoFloor)
{
    const double rate = 22050.0;
    const auto inThrees = [] (int beat) { return beat % 3 == 0 ? 0.9f : 0.25f; };

    struct Case { double bpm; bool triple; };
    for (auto c : { Case { 150.0, true }, Case { 120.0, false } })
    {
        SCOPED_TRACE (c.bpm);
        // Accents fall on every third beat in 40 s of audio; only the tempo differs between the
        // two cases.
        const auto levels = analysedBlockLevels (makeBeatTrack (c.bpm, 40.0, rate, inThrees, 0.08), rate);

        float confidence = -1.0f;
        // The same accents count as triple at 150 BPM but not at 120, so a tempo floor decides.
        EXPECT_EQ (detectTripleMeter (levels, c.bpm, confidence), c.triple);
        EXPECT_GT (confidence, 0.5f); // enough beats were tracked either way
    }
}

TEST (TempoMeterScoring, EvenAccentsAreNotTriple)
{
    const double rate = 22050.0;
    const auto levels = analysedBlockLevels (
        makeBeatTrack (150.0, 40.0, rate, [] (int beat) { return beat % 4 == 0 ? 0.9f : 0.25f; }, 0.08), rate);

    float confidence = -1.0f;
    EXPECT_FALSE (detectTripleMeter (levels, 150.0, confidence));
}

TEST (TempoMeterScoring, TripleMeterRefusesTooLittleMaterial)
{
    float confidence = -1.0f;
    // Too few blocks: the result is false, and confidence is reset from -1 to 0.
    EXPECT_FALSE (detectTripleMeter (std::vector<float> (299, -10.0f), 150.0, confidence));
    EXPECT_EQ (confidence, 0.0f);

    // Long enough, but silent apart from a short stretch: the audible span is under 160 blocks.
    std::vector<float> levels (1000, -60.0f);
    // Only blocks 100 to 199 are audible, with a peak every 20 blocks over a -20 dB bed.
    for (int i = 100; i < 200; ++i)
        levels[(size_t) i] = (i % 20 == 0) ? -6.0f : -20.0f;
    EXPECT_FALSE (detectTripleMeter (levels, 150.0, confidence));
    EXPECT_EQ (confidence, 0.0f);

    // 44 BPM is refused even with plenty of steady level.
    EXPECT_FALSE (detectTripleMeter (std::vector<float> (1000, -10.0f), 44.0, confidence));
}
