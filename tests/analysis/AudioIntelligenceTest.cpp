/*
 * Writes synthetic WAV files into a scratch folder, runs analyseAudioIntelligence on them through
 * the basic reader factory, and checks the loudness, audible range, layout, band and score outputs
 * against values derived from the signals. Small helpers reduce a result to its loudness fields or
 * switch on every optional measurement. Threaded tests run the analysis on a juce::Thread and
 * check that a stop request or a failing read ends it with default values. A separate test checks
 * that a LoudnessMeter fed chunk by chunk through LoudnessFeed gives exactly the integrated
 * loudness of one fed all at once.
 */
#include "analysis/AudioIntelligence.h"
#include "dsp/LoudnessMeter.h"
#include "common/WorkerThread.h"
#include "analysis/AnalysisTestSignals.h"
#include "support/PassThroughReader.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

using namespace analysistest;

namespace
{
// The loudness-related part of an analysis result, so several tests can compare just these fields.
struct Measurement
{
    bool ok = false;
    // Zeroed defaults; a failed analysis is still copied field by field, so the tests see the
    // analysis's own defaults here.
    double lufs = 0, peakDb = 0, start = 0, end = 0, duration = 0;
};

Measurement measureLoudness (const juce::File& file)
{
    // The request is built from the file alone, so every optional measurement keeps its default
    // setting.
    const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), { file });
    // The braces fill Measurement in field order: the audible start and end land in start and end,
    // and the duration lands last.
    return { r.ok, r.lufs, r.peakDb, r.audibleStartSeconds, r.audibleEndSeconds, r.durationSeconds };
}

// Every optional measurement asked for.
AudioIntelligenceRequest everythingOf (const juce::File& file)
{
    // Every per-song and bed measurement, plus the tonal map, is switched on, so one pass fills
    // every optional output.
    AudioIntelligenceRequest request { file };
    request.bandBalance = request.transientActivity = request.dynamicMovement = request.stereoWidth = request.sustain = true;
    request.bedBandBalance = request.bedTransientActivity = request.bedDynamicMovement = request.bedStereoWidth = true;
    request.bedSustain = request.bedVocalResistance = request.tonalMap = true;
    return request;
}

// Noise whose level changes every half second, so blocks differ.
float movingNoise (juce::Random& random, int i, double rate)
{
    // The section index counts half seconds. At 22050 Hz a half second is 11025 frames, so frame
    // 11025 falls in section 1 (level 0.15) and frame 33075 in section 3 (level 0.5 again): one
    // loud half second, then two quiet ones.
    const int section = (int) (i / (rate * 0.5));
    const float level = (section % 3 == 0) ? 0.5f : 0.15f;
    // nextFloat is in [0, 1), so this maps it to [-1, 1) before scaling.
    return level * (random.nextFloat() * 2.0f - 1.0f);
}
} // namespace

TEST (AudioIntelligence, StereoSineAtMinus23DbfsReadsMinus23Lufs)
{
    ScratchFolder scratch;
    const double rate = 48000.0;
    // A sine whose peak is -23 dBFS, so the expected peak reading is -23 dB as well.
    const float amplitude = dbToGain (-23.0);
    const auto file = scratch.file ("ebu.wav");
    // A 997 Hz sine at -23 dBFS on both channels is the usual reference that a loudness meter must
    // read as -23 LUFS.
    ASSERT_TRUE (writeWav (file, makeSignal (2, rate, 10.0, [&] (int, int i) { return sine (997.0, rate, i, amplitude); }), rate));

    const auto m = measureLoudness (file);
    ASSERT_TRUE (m.ok);
    EXPECT_NEAR (m.lufs, -23.0, 0.1);
    EXPECT_NEAR (m.peakDb, -23.0, 0.01);
    EXPECT_NEAR (m.duration, 10.0, 1e-9);
    // The tone sounds from the first frame, so the pre-roll margin would reach before zero and the
    // start is exactly 0.
    EXPECT_EQ (m.start, 0.0);
    EXPECT_NEAR (m.end, 10.0, 1e-9);
}

TEST (AudioIntelligence, SilenceAndShortFilesFailWithDefaults)
{
    ScratchFolder scratch;
    const double rate = 44100.0;
    const float loud = dbToGain (-10.0);

    struct Case { const char* name; double seconds; bool silent; };
    // One silent file and one loud but only 0.3 s long; the test expects both to fail with the
    // same defaults.
    for (auto c : { Case { "silence.wav", 5.0, true }, Case { "burst.wav", 0.3, false } })
    {
        SCOPED_TRACE (c.name);
        const auto file = scratch.file (c.name);
        ASSERT_TRUE (writeWav (file, makeSignal (2, rate, c.seconds, [&] (int, int i)
                                                 { return c.silent ? 0.0f : sine (440.0, rate, i, loud); }), rate));

        AudioIntelligenceRequest request { file };
        // Asking for band balance and transients shows that requested measurements also fall back
        // to their defaults when the analysis fails.
        request.bandBalance = request.transientActivity = true;
        const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), request);
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.lufs, 0.0);
        EXPECT_EQ (r.peakDb, -100.0);
        EXPECT_EQ (r.durationSeconds, 0.0);
        EXPECT_FALSE (r.bandBalance.valid);
        // The transient default is 0.5, not zero.
        EXPECT_EQ (r.transientActivity, 0.5f);
        EXPECT_FALSE (r.details.valid);
    }

    // A path with no file behind it.
    EXPECT_FALSE (measureLoudness (scratch.file ("missing.wav")).ok);

    const auto notAudio = scratch.file ("notes.wav");
    // Text under a .wav name, so opening it as audio fails.
    ASSERT_TRUE (notAudio.replaceWithText ("not a wave file"));
    EXPECT_FALSE (measureLoudness (notAudio).ok);
}

TEST (AudioIntelligence, AudibleRangeFollowsTheSoundWithMargins)
{
    ScratchFolder scratch;
    const double rate = 44100.0;
    const float loud = dbToGain (-12.0);

    // Tones sound from `from` to `to`, and again from `from2` to `to2` when that is set.
    struct Case { int channels; double from, to, from2, to2, fileSeconds, expectStart, expectEnd; };
    // In the last case, an expected start of 0.9 is 0.2 s before the second tone at 1.1. The lone
    // 50 ms tone at 1.0 therefore does not count, while in the case before, two 50 ms tones joined
    // by a 5 ms gap do (1.11 + 0.25 = 1.36).
    for (auto c : { Case { 2, 2.0, 3.0, 0, 0, 5.0, 1.8, 3.25 },    // margins of 0.2 s before and 0.25 s after
                    Case { 2, 0.0, 0.1, 0, 0, 3.0, 0.0, 3.0 },     // too short even with margins: the whole file
                    Case { 1, 2.0, 3.0, 0, 0, 5.0, 1.8, 3.25 },    // mono: its zero crossings are no silence
                    Case { 1, 1.0, 1.05, 1.055, 1.11, 3.0, 0.8, 1.36 },  // a 5 ms gap joins two 50 ms tones
                    Case { 1, 1.0, 1.05, 1.1, 2.0, 3.0, 0.9, 2.25 } })   // a 50 ms gap does not
    {
        // The label tells cases apart when an expectation fails.
        SCOPED_TRACE (juce::String (c.channels) + " channels from " + juce::String (c.from));
        const auto file = scratch.file ("range.wav");
        // In stereo, sine left and cosine right: the frame peak never dips towards zero while the tone sounds.
        ASSERT_TRUE (writeWav (file, makeSignal (c.channels, rate, c.fileSeconds, [&] (int ch, int i)
        {
            const double t = i / rate;
            // Both ranges are half-open. When from2 and to2 are both 0, the second range is empty.
            const bool sounding = (t >= c.from && t < c.to) || (t >= c.from2 && t < c.to2);
            // The phase offset is a quarter turn per channel, so channel 1 is a cosine and
            // max(|sin|, |cos|) stays at or above 0.707 of the amplitude. Mono has only channel 0,
            // so it crosses zero.
            return sounding ? loud * (float) std::sin (twoPi * 440.0 * t + ch * twoPi / 4.0) : 0.0f;
        }), rate));

        const auto m = measureLoudness (file);
        ASSERT_TRUE (m.ok);
        EXPECT_NEAR (m.start, c.expectStart, 0.002);
        EXPECT_NEAR (m.end, c.expectEnd, 0.002);
    }
}

TEST (AudioIntelligence, SurroundChannelsAreWeightedAndLfeIsNotMeasured)
{
    ScratchFolder scratch;
    const double rate = 48000.0;
    const float amplitude = dbToGain (-23.0);
    // One channel of the pair carries half the power of the stereo case: -23 - 3.01, about -26.01
    // LUFS.
    const double oneChannel = -23.0 - 10.0 * std::log10 (2.0); // one front channel of the stereo case

    // 5.1 in WAV order: L R C LFE Ls Rs.
    // A file without speaker positions is read in the usual 5.1 order.
    struct Case { const char* name; std::vector<int> sineChannels; bool loudLfe; double expected; bool withPositions; };
    // The surround case adds 10·log10(1.41), about +1.49 dB, to the single-channel value, giving
    // about -24.52 LUFS.
    const Case cases[] = {
        { "front pair with loud LFE", { 0, 1 }, true, -23.0, true },
        { "centre", { 2 }, false, oneChannel, true },
        { "left surround", { 4 }, false, oneChannel + 10.0 * std::log10 (1.41), true },
        { "no speaker positions", { 3, 5 }, false, oneChannel + 10.0 * std::log10 (1.41), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = scratch.file ("surround.wav");
        ASSERT_TRUE (writeWav (file, makeSignal (6, rate, 6.0, [&] (int ch, int i)
        {
            // Channel 3 takes this branch first, so in the case listing channels 3 and 5 only
            // channel 5 carries the sine. In the first case a loud 50 Hz tone here must leave the
            // reading at -23, because the LFE is not measured.
            if (ch == 3)
                return c.loudLfe ? sine (50.0, rate, i, 0.9f) : 0.0f;
            return std::find (c.sineChannels.begin(), c.sineChannels.end(), ch) != c.sineChannels.end()
                       ? sine (997.0, rate, i, amplitude) : 0.0f;
        }), rate, c.withPositions ? juce::AudioChannelSet::create5point1() : juce::AudioChannelSet::discreteChannels (6)));

        const auto m = measureLoudness (file);
        ASSERT_TRUE (m.ok);
        EXPECT_NEAR (m.lufs, c.expected, 0.1);
    }
}

TEST (AudioIntelligence, LayoutsOutsideTheChannelTableFail)
{
    ScratchFolder scratch;
    const double rate = 44100.0;

    // A three-channel layout of left, right and top middle.
    juce::AudioChannelSet withTop;
    withTop.addChannel (juce::AudioChannelSet::left);
    withTop.addChannel (juce::AudioChannelSet::right);
    withTop.addChannel (juce::AudioChannelSet::topMiddle);

    // A top channel is outside the table; seven channels are more than the analysis takes.
    for (const auto& layout : { withTop, juce::AudioChannelSet::discreteChannels (7) })
    {
        SCOPED_TRACE (layout.getDescription());
        const auto file = scratch.file ("layout.wav");
        ASSERT_TRUE (writeWav (file, makeSignal (layout.size(), rate, 2.0, [&] (int, int i) { return sine (440.0, rate, i, 0.3f); }),
                               rate, layout));
        // Both layouts must fail rather than measure.
        EXPECT_FALSE (measureLoudness (file).ok);
    }
}

TEST (AudioIntelligence, StereoLayoutIsClassified)
{
    ScratchFolder scratch;
    const double rate = 22050.0;

    // Each case fills one frame (left, right) from two independent noise sources.
    using Frame = std::function<void (float a, float b, float* frame)>;
    // Each case pairs a channel count with the layout the analysis should report and the way it
    // fills a frame.
    struct Case { const char* name; int channels; AudioSourceLayout layout; Frame fill; };
    const Case cases[] = {
        { "mono", 1, AudioSourceLayout::mono, [] (float a, float, float* f) { f[0] = a; } },
        { "duplicated mono", 2, AudioSourceLayout::duplicatedMono, [] (float a, float, float* f) { f[0] = f[1] = a; } },
        { "one-sided", 2, AudioSourceLayout::oneSided, [] (float a, float, float* f) { f[0] = a; f[1] = 0.0f; } },
        { "true stereo", 2, AudioSourceLayout::trueStereo, [] (float a, float b, float* f) { f[0] = a; f[1] = b; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Fixed, distinct seeds give two independent noise streams that are the same in every
        // case.
        juce::Random left (1), right (2);

        // A four-second buffer of the case's channel count.
        juce::AudioBuffer<float> audio (c.channels, (int) (rate * 4.0));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // The frame starts at zero; the mono case writes only its first slot.
            float frame[2] {};
            // Both sources advance on every frame even when a case ignores one, so the noise it
            // keeps matches across cases.
            c.fill (movingNoise (left, i, rate), movingNoise (right, i, rate), frame);
            for (int ch = 0; ch < c.channels; ++ch)
                audio.setSample (ch, i, frame[ch]);
        }

        const auto file = scratch.file ("layout.wav");
        ASSERT_TRUE (writeWav (file, audio, rate));

        AudioIntelligenceRequest request { file };
        request.stereoWidth = true;
        const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), request);
        ASSERT_TRUE (r.ok);
        const auto width = r.stereoWidth;

        const auto& details = r.details;
        ASSERT_TRUE (details.valid);
        EXPECT_EQ (details.sourceLayout, c.layout);

        if (c.layout == AudioSourceLayout::mono || c.layout == AudioSourceLayout::duplicatedMono)
        {
            // Mono and duplicated mono report no width and no asymmetry.
            EXPECT_EQ (width, 0.0f);
            EXPECT_EQ (details.channelAsymmetry, 0.0f);
        }
        if (c.layout == AudioSourceLayout::mono)
            EXPECT_EQ (details.channelCorrelation, 0.0f);
        if (c.layout == AudioSourceLayout::duplicatedMono)
            EXPECT_NEAR (details.channelCorrelation, 1.0f, 1e-6);
        if (c.layout == AudioSourceLayout::trueStereo)
            EXPECT_NEAR (width, 1.0f, 0.05f); // independent noise: as much side as mid
    }
}

TEST (AudioIntelligence, BlockLevelsCoverEveryTwentyMillisecondsIncludingTheLastPartialBlock)
{
    ScratchFolder scratch;
    const double rate = 48000.0;
    const auto file = scratch.file ("blocks.wav");
    // 1.01 s at 48 kHz is 48480 frames: 50 blocks of 960 plus one of 480. The sine stops at frame
    // 24000, so the last block is silent.
    ASSERT_TRUE (writeWav (file, makeSignal (2, rate, 1.01, [&] (int, int i)
                                             { return i < (int) (rate * 0.5) ? sine (440.0, rate, i, 1.0f) : 0.0f; }), rate));

    AudioIntelligenceRequest request { file };
    request.transientActivity = true;
    const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), request);
    ASSERT_TRUE (r.ok);

    const auto& levels = r.details.blockLevels;
    ASSERT_EQ (levels.size(), 51u); // 50 full blocks of 960 frames and one of 480
    // A full-scale sine has an RMS of 1/√2, which is 20·log10(0.707), or -3.01 dB.
    EXPECT_NEAR (levels.front(), -3.01f, 0.05f); // a full-scale sine
    // A silent block reads at the -60 dB floor.
    EXPECT_EQ (levels.back(), -60.0f);
    // The width was not requested, so details keep this default value.
    EXPECT_EQ (r.details.stereoWidth, 0.45f); // not asked for
}

TEST (AudioIntelligence, BandBalanceAndTonalMapFollowTheFrequency)
{
    ScratchFolder scratch;
    const double rate = 44100.0;

    struct Case { double frequency; int fiveBand; };
    double previousCentroid = -1.0;
    // A low, a middle and a high tone should peak in bands 0, 2 and 4 of the five.
    for (auto c : { Case { 100.0, 0 }, Case { 1000.0, 2 }, Case { 12000.0, 4 } })
    {
        SCOPED_TRACE (c.frequency);
        const auto file = scratch.file ("tone.wav");
        ASSERT_TRUE (writeWav (file, makeSignal (1, rate, 2.0, [&] (int, int i) { return sine (c.frequency, rate, i, 0.5f); }), rate));

        AudioIntelligenceRequest request { file };
        request.bandBalance = request.tonalMap = true;
        const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), request);
        ASSERT_TRUE (r.ok);
        const auto& bands = r.bandBalance;
        const auto& tonal = r.tonalMap;
        ASSERT_TRUE (bands.valid);
        ASSERT_TRUE (tonal.valid);

        // The index of the largest share.
        const auto biggest = [] (const auto& shares) { return (int) (std::max_element (shares.begin(), shares.end()) - shares.begin()); };
        EXPECT_EQ (biggest (bands.share), c.fiveBand);

        // The gentle one-pole splits spread a tone over neighbouring bands, so compare where the
        // tonal map's weight sits rather than its single largest band.
        double centroid = 0.0;
        // The shares sum to 1, so this is the mean band index weighted by share.
        for (int k = 0; k < AudioTonalMap::numBands; ++k)
            centroid += k * tonal.share[(size_t) k];
        // previousCentroid starts at -1, so the first tone always passes and each higher tone must
        // move the weight upward.
        EXPECT_GT (centroid, previousCentroid);
        previousCentroid = centroid;

        // Shares are fractions of the whole, so each set sums to 1.
        EXPECT_NEAR (std::accumulate (bands.share.begin(), bands.share.end(), 0.0), 1.0, 1e-5);
        EXPECT_NEAR (std::accumulate (tonal.share.begin(), tonal.share.end(), 0.0), 1.0, 1e-5);
    }
}

TEST (AudioIntelligence, TonalMapEdgesAreGeometricMeansOfTheCentres)
{
    const auto& edges = tonalMapBandEdges();
    // The first, fourteenth and last edges are checked against fixed values.
    EXPECT_NEAR (edges.front(), 56.1, 0.05);
    EXPECT_NEAR (edges[13], 1118.0, 0.05);
    EXPECT_NEAR (edges.back(), 9798.0, 0.05);
}

TEST (AudioIntelligence, AllScoresStayInRangeAndDetailsAreFilled)
{
    ScratchFolder scratch;
    const double rate = 22050.0;
    juce::Random random (7);
    const auto file = scratch.file ("song.wav");
    ASSERT_TRUE (writeWav (file, makeSignal (2, rate, 8.0, [&] (int ch, int i)
    {
        // The period is rate / 2 = 11025 frames. The first 1102 frames of each period are a loud
        // 0.6 pulse, and the rest sit at 0.1.
        const float pulse = (i % (int) (rate / 2.0)) < (int) (rate * 0.05) ? 0.6f : 0.1f; // a beat every 0.5 s
        // Noise plus a steady tone: 220 Hz on the left and 330 Hz on the right.
        return pulse * (random.nextFloat() * 2.0f - 1.0f) + sine (220.0 + 110.0 * ch, rate, i, 0.2f);
    }), rate));

    const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), everythingOf (file));
    ASSERT_TRUE (r.ok);

    EXPECT_TRUE (r.bandBalance.valid);
    EXPECT_TRUE (r.bedBandBalance.valid);
    EXPECT_TRUE (r.tonalMap.valid);
    // The scores are copied here so that they can be compared with their copies in details.
    const auto transient = r.transientActivity, sustain = r.sustain, width = r.stereoWidth;
    for (float score : { r.transientActivity, r.dynamicMovement, r.stereoWidth, r.sustain, r.bedTransientActivity,
                         r.bedDynamicMovement, r.bedStereoWidth, r.bedSustain, r.bedVocalResistance })
    {
        EXPECT_GE (score, 0.0f);
        EXPECT_LE (score, 1.0f);
    }
    EXPECT_GT (transient, 0.0f); // the beats rise sharply

    const auto& d = r.details;
    EXPECT_TRUE (d.valid);
    EXPECT_EQ (d.transientActivity, transient);
    EXPECT_EQ (d.sustain, sustain);
    EXPECT_EQ (d.stereoWidth, width);
    // 8 s in 20 ms blocks is 400 levels.
    EXPECT_EQ (d.blockLevels.size(), 400u);
    for (float score : { d.fullness, d.vocalBandMasking })
    {
        EXPECT_GE (score, 0.0f);
        EXPECT_LE (score, 1.0f);
    }
}

TEST (AudioIntelligence, AnalysisStopsWhenItsThreadIsAskedToExit)
{
    ScratchFolder scratch;
    const double rate = 44100.0;
    const auto file = scratch.file ("long.wav");
    ASSERT_TRUE (writeWav (file, makeSignal (2, rate, 5.0, [&] (int, int i) { return sine (440.0, rate, i, 0.3f); }), rate));

    struct Job : juce::Thread
    {
        explicit Job (juce::File f) : juce::Thread ("test"), file (std::move (f)) {}
        void run() override
        {
            // The exit request comes before the analysis starts, so the analysis sees it at its
            // first check.
            signalThreadShouldExit();
            ok = analyseAudioIntelligence (makeBasicAudioReaderFactory(), { file }).ok;
        }
        juce::File file;
        // Atomic because the test thread reads it after the worker finishes. It starts true, so
        // the expectation fails if the analysis never ran.
        std::atomic<bool> ok { true };
    } job (file);

    job.startThread();
    // A 10 s bound keeps a hung analysis from blocking the test run.
    ASSERT_TRUE (job.waitForThreadToExit (10000));
    EXPECT_FALSE (job.ok);
}

TEST (AudioIntelligence, TemporaryFileGuardDeletesOnScopeExit)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("decoded.wav");
    ASSERT_TRUE (file.replaceWithText ("x"));
    {
        // The guard removes the file when the inner scope closes.
        auto guard = deleteTemporaryFileIfExists (file);
    }
    EXPECT_FALSE (file.exists());

    // A file that is already gone is fine.
    auto guard = deleteTemporaryFileIfExists (file);
}

// Every output of a full analysis of a song-like signal, as measured when the analysis was a
// plain per-frame loop. Reworking how the pass runs must not move a stored value.
TEST (AudioIntelligence, EveryOutputKeepsItsMeasuredValue)
{
    ScratchFolder scratch;
    const double rate = 44100.0;

    struct Expected
    {
        int channels;
        double lufs, peakDb, start, end;
        std::array<float, 5> bands, bedBands;
        std::array<float, 9> scores; // transient, movement, width, sustain, bed transient, bed movement, bed width, bed sustain, resistance
        std::array<float, 24> tonal;
        AudioSourceLayout layout;
        std::array<float, 4> details; // fullness, vocal-band masking, channel asymmetry, channel correlation
    };

    // Mono, stereo and six-channel versions of one song. The start of 0.3 is the 0.5 s lead-in
    // less the 0.2 s margin, and the end stays at the 6 s file end.
    const Expected cases[] = {
        { 1, -17.8561657377, -2.75255017832, 0.3, 6,
          { 0.799955189f, 0.12997134f, 0.0514299944f, 0.0119039072f, 0.00673959311f },
          { 0.799955189f, 0.12997134f, 0.0514299944f, 0.0119039072f, 0.00673959311f },
          { 0.262773722f, 0.488490373f, 0.0f, 0.798140764f, 0.266666681f, 1.0f, 0.0f, 0.764476538f, 0.0f },
          { 0.719279349f, 0.0287235677f, 0.0316422023f, 0.0312131364f, 0.0339259431f, 0.0309440922f, 0.0241542161f, 0.0209359135f, 0.0181665458f, 0.013814142f, 0.0102035301f, 0.0080382321f, 0.00554265548f, 0.0036797123f, 0.00293463725f, 0.00218536844f, 0.00157464331f, 0.00138656376f, 0.00129993679f, 0.00110795384f, 0.000941677252f, 0.000878844294f, 0.00136651134f, 0.00606060447f },
          AudioSourceLayout::mono, { 0.599099398f, 0.0f, 0.0f, 0.0f } },
        { 2, -14.6182436965, -2.41729698385, 0.3, 6,
          { 0.82535702f, 0.114269257f, 0.043659322f, 0.00987371244f, 0.00684067374f },
          { 0.825469255f, 0.114201814f, 0.0436280482f, 0.00986586045f, 0.00683504576f },
          { 0.262773722f, 0.491537362f, 0.199241892f, 0.766991675f, 0.268267304f, 1.0f, 0.199130088f, 0.752054095f, 0.0118346289f },
          { 0.738506377f, 0.0292344578f, 0.0319745429f, 0.0311884824f, 0.033284083f, 0.0294760428f, 0.0220709927f, 0.0181868486f, 0.0149966758f, 0.0110151637f, 0.0080808131f, 0.00648595579f, 0.00461650081f, 0.00314905704f, 0.00253325747f, 0.00185172586f, 0.00128302292f, 0.00108940783f, 0.00101194263f, 0.000887747738f, 0.000797323766f, 0.000792215113f, 0.00131034188f, 0.00617700629f },
          AudioSourceLayout::trueStereo, { 0.63323313f, 0.0f, 0.0f, 0.800869763f } },
        { 6, -8.34198664314, -1.05349217597, 0.3, 6,
          { 0.843027294f, 0.102671757f, 0.0332106464f, 0.0106743351f, 0.0104159601f },
          { 0.843079448f, 0.102639914f, 0.0331993178f, 0.0106698563f, 0.0104114581f },
          { 0.262773722f, 0.493576229f, 0.199241892f, 0.75259316f, 0.267824531f, 1.0f, 0.199196458f, 0.734193981f, 0.00857501011f },
          { 0.748409092f, 0.0295360293f, 0.0321963914f, 0.0312315673f, 0.0330105126f, 0.0287377294f, 0.0209238026f, 0.0165206529f, 0.0128178718f, 0.00874996465f, 0.00599658769f, 0.00461256644f, 0.00328926463f, 0.0023575495f, 0.00206126086f, 0.00165380607f, 0.00123363652f, 0.00109930267f, 0.00106214511f, 0.000981247984f, 0.000946682005f, 0.00102256692f, 0.00185318734f, 0.00969659351f },
          AudioSourceLayout::trueStereo, { 0.711266816f, 0.0f, 0.0f, 0.800869763f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        // The noise is reseeded for each case, so every channel count starts from the same stream.
        juce::Random random (11);
        const auto file = scratch.file ("song.wav");
        ASSERT_TRUE (writeWav (file, makeSignal (c.channels, rate, 6.0, [&] (int ch, int i)
        {
            // A silent lead-in, then a beat, a bass line, a pad per channel and noise, quieter in the middle.
            const double t = i / rate;
            // The silent lead-in that sets the audible start.
            if (t < 0.5)
                return 0.0f;
            // The time within the current half-second beat.
            const double inBeat = std::fmod (t, 0.5);
            // A 60 Hz kick that decays with a 50 ms time constant from each beat.
            const float kick = (float) (std::exp (-inBeat / 0.05) * std::sin (twoPi * 60.0 * inBeat));
            // The quieter middle section, from 2.5 s to 4.0 s, at 0.3 of the level.
            const float section = (t > 2.5 && t < 4.0) ? 0.3f : 1.0f;
            // The noise level grows per channel: 0.04 on channel 0, 0.07 on channel 1, and so on.
            const float noise = (0.04f + 0.03f * (float) ch) * (random.nextFloat() * 2.0f - 1.0f);
            // The bass is shared, while the pad and high tone shift up with each channel, so the
            // channels differ.
            return section * (0.5f * kick + sine (110.0, rate, i, 0.2f) + sine (330.0 + 220.0 * ch, rate, i, 0.1f)
                              + sine (3000.0 + 1500.0 * ch, rate, i, 0.03f) + noise);
        }), rate));

        const auto r = analyseAudioIntelligence (makeBasicAudioReaderFactory(), everythingOf (file));
        ASSERT_TRUE (r.ok);
        const auto& d = r.details;
        const std::array<float, 9> scores { r.transientActivity, r.dynamicMovement, r.stereoWidth, r.sustain,
                                            r.bedTransientActivity, r.bedDynamicMovement, r.bedStereoWidth, r.bedSustain,
                                            r.bedVocalResistance };

        // Double outputs must match to 1e-9.
        EXPECT_NEAR (r.lufs, c.lufs, 1e-9);
        EXPECT_NEAR (r.peakDb, c.peakDb, 1e-9);
        EXPECT_NEAR (r.audibleStartSeconds, c.start, 1e-9);
        EXPECT_NEAR (r.audibleEndSeconds, c.end, 1e-9);
        EXPECT_NEAR (r.durationSeconds, 6.0, 1e-9);
        EXPECT_EQ (d.sourceLayout, c.layout);
        // 6 s in 20 ms blocks is 300 levels.
        EXPECT_EQ (d.blockLevels.size(), 300u);

        // Single-precision outputs: at most a last-bit rounding apart.
        auto expectClose = [] (const auto& actual, const auto& expected, const char* what)
        {
            SCOPED_TRACE (what);
            // An absolute tolerance of 1e-6 per element, with the index reported on a miss.
            for (size_t k = 0; k < expected.size(); ++k)
                EXPECT_NEAR (actual[k], expected[k], 1e-6f) << "index " << k;
        };
        expectClose (r.bandBalance.share, c.bands, "band balance");
        expectClose (r.bedBandBalance.share, c.bedBands, "bed band balance");
        expectClose (scores, c.scores, "scores");
        expectClose (r.tonalMap.share, c.tonal, "tonal map");
        expectClose (std::array<float, 4> { d.fullness, d.vocalBandMasking, d.channelAsymmetry, d.channelCorrelation }, c.details,
                     "details");
    }
}

namespace
{
// Reads through another reader; on its failAt-th read it asks its thread to exit (when stopThere)
// or fails, as a stop request or a damaged file does in the middle of a song.
class InterruptingReader : public PassThroughReader
{
public:
    // failAtRead counts reads from 1. stopThere chooses a stop request over a read failure.
    InterruptingReader (std::unique_ptr<juce::AudioFormatReader> source, int failAtRead, bool stopThere)
        : PassThroughReader (std::move (source)), failAt (failAtRead), stop (stopThere)
    {
    }

    bool readSamples (int* const* dest, int numDest, int destOffset, juce::int64 start, int num) override
    {
        // The counter is increased before the comparison, so a failAt of 4 acts on the fourth call
        // only; later calls pass straight through.
        if (++reads == failAt)
        {
            // A read error fails this one call without touching the wrapped reader.
            if (! stop)
                return false;
            // A stop request is signalled only when the call runs on a juce::Thread. The read
            // still completes, so only the exit flag ends the analysis.
            if (auto* thread = juce::Thread::getCurrentThread())
                thread->signalThreadShouldExit();
        }
        // Every other call, and the stop case, goes to the wrapped reader unchanged.
        return inner->readSamples (dest, numDest, destOffset, start, num);
    }

    const int failAt;
    const bool stop;
    // This counter is not atomic, so each reader is used by the one analysis that opened it.
    int reads = 0;
};
} // namespace

// The meter fed through the second thread in chunks (the last one short, a ring of two forcing the
// caller to wait) measures exactly what it measures fed directly: the same frames in the same order.
TEST (LoudnessFeed, MeasuresExactlyWhatTheMeterMeasuresFedDirectly)
{
    const double rate = 48000.0;
    struct Case { int channels, chunkFrames, buffers; };

    // 3.3 s at 48 kHz is 158400 frames. With chunks of 777 that is 203 full chunks and a short one
    // of 669, and with chunks of 1000 it is 158 full chunks and one of 400.
    for (auto c : { Case { 1, 4096, 2 }, Case { 2, 1000, 2 }, Case { 2, 16384, 4 }, Case { 6, 777, 3 } })
    {
        SCOPED_TRACE (c.channels);
        SCOPED_TRACE (c.chunkFrames);
        juce::Random random (7);
        const auto audio = makeSignal (c.channels, rate, 3.3, [&] (int ch, int i)
        {
            // Noise that switches between 0.4 and 0.05 every 12000 frames (0.25 s), plus a sine at
            // 300 Hz times the channel number.
            return (i / 12000 % 2 == 0 ? 0.4f : 0.05f) * (random.nextFloat() * 2.0f - 1.0f) + sine (300.0 * (ch + 1), rate, i, 0.1f);
        });
        // Both meters open with the standard layout for the channel count.
        const auto layout = juce::AudioChannelSet::canonicalChannelSet (c.channels);

        LoudnessMeter direct, fed;
        ASSERT_TRUE (direct.open (layout, c.channels, rate));
        ASSERT_TRUE (fed.open (layout, c.channels, rate));
        ASSERT_TRUE (direct.addFrames (audio, audio.getNumSamples()));

        // The feed owns the given number of chunk buffers and drives the fed meter from its own
        // thread.
        LoudnessFeed feed (fed, c.channels, c.chunkFrames, c.buffers);
        for (int start = 0; start < audio.getNumSamples(); start += c.chunkFrames)
        {
            const int n = std::min (c.chunkFrames, audio.getNumSamples() - start);
            // With few buffers this call waits until the feed's thread has used one up. A null
            // return would mean no buffer was handed out.
            auto* chunk = feed.nextBuffer();
            ASSERT_NE (chunk, nullptr);
            for (int ch = 0; ch < c.channels; ++ch)
                chunk->copyFrom (ch, 0, audio, ch, start, n);
            // Only n frames count, so the short last chunk adds no stale frames.
            feed.submit (n);
        }
        // This waits for the feed to process every submitted chunk before the meter is read.
        ASSERT_TRUE (feed.finish());

        double expected = 0, measured = 0;
        ASSERT_TRUE (direct.integratedLoudness (expected));
        ASSERT_TRUE (fed.integratedLoudness (measured));
        // Exact equality: the same frames in the same order must give a bit-identical result.
        EXPECT_EQ (measured, expected);
    }
}

// A stop request or a read error in the middle of a song ends the analysis with its defaults, and
// the loudness thread is joined on the way out: the next analysis on the same thread measures again.
TEST (AudioIntelligence, StopOrReadErrorMidSongJoinsTheLoudnessThread)
{
    ScratchFolder scratch;
    const double rate = 44100.0;
    const auto file = scratch.file ("song.wav");
    ASSERT_TRUE (writeWav (file, makeSignal (2, rate, 5.0, [&] (int, int i) { return sine (440.0, rate, i, 0.3f); }), rate));

    struct Job : juce::Thread
    {
        Job (juce::File f, bool stopThere) : juce::Thread ("test"), file (std::move (f)), stop (stopThere) {}
        void run() override
        {
            auto basic = makeBasicAudioReaderFactory();
            // Wraps each reader the basic factory opens, and passes null straight through when a
            // file cannot be opened.
            const AudioReaderFactory interrupted = [&] (const juce::File& f) -> std::unique_ptr<juce::AudioFormatReader>
            {
                auto inner = basic (f);
                // The fourth read interrupts, which lands mid-song in this 5 s file.
                return inner == nullptr ? nullptr : std::make_unique<InterruptingReader> (std::move (inner), 4, stop);
            };

            AudioIntelligenceRequest request { file };
            request.bandBalance = true;
            const auto first = analyseAudioIntelligence (interrupted, request);
            firstOk = first.ok;
            firstLufs = first.lufs;
            firstDuration = first.durationSeconds;

            // After a stop request the thread stays asked to exit, so the second analysis runs
            // only after a read error.
            if (! stop)
            {
                const auto again = analyseAudioIntelligence (basic, request);
                againOk = again.ok;
                againLufs = again.lufs;
                againDuration = again.durationSeconds;
            }
        }
        juce::File file;
        const bool stop;
        bool firstOk = true, againOk = false;
        // These starting values are the opposite of what the test expects, so a result that is
        // never written fails the test.
        double firstLufs = -1, firstDuration = -1, againLufs = 0, againDuration = 0;
    };

    // The overrun counter must not change across both runs.
    const int overrunsBefore = WorkerThread::getOverrunCount();

    for (bool stop : { true, false })
    {
        SCOPED_TRACE (stop ? "stop request" : "read error");
        Job job (file, stop);
        job.startThread();
        // A 20 s bound covers the interrupted run and the second analysis.
        ASSERT_TRUE (job.waitForThreadToExit (20000));

        EXPECT_FALSE (job.firstOk);
        EXPECT_EQ (job.firstLufs, 0.0);
        EXPECT_EQ (job.firstDuration, 0.0);

        if (! stop)
        {
            EXPECT_TRUE (job.againOk);
            EXPECT_NEAR (job.againDuration, 5.0, 1e-9);
            // A 0.3-amplitude sine must measure clearly below -5 LUFS; zero would mean the default
            // was returned.
            EXPECT_LT (job.againLufs, -5.0);
        }
    }

    EXPECT_EQ (WorkerThread::getOverrunCount(), overrunsBefore);
}
