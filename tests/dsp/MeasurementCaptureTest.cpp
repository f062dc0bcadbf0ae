/*
 * Tests the measurement capture path and its free helpers by pushing synthetic blocks through
 * processBlock and checking what the reader methods report. Most tests first call
 * deviceAboutToStart with a rate and then beginMeasurement or beginVoiceCapture, because the
 * measured results depend on that order. The first group checks the band filters, the whole-block
 * levels, the edge cases of processBlock and the per-step levels of queued blocks. The voice tests
 * check the fixed-length recording, which is split by time into three segments and filtered by a
 * gate. The last tests check the analyser fold, the mapping from device channels to packed inputs,
 * and a reader thread that runs concurrently with an audio thread.
 */
#include <gtest/gtest.h>

#include "dsp/MeasurementCapture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
    const double pi = juce::MathConstants<double>::pi;

    // Feeds one mono signal block by block; the channel array may hold null pointers around it.
    struct Feeder
    {
        MeasurementCapture& capture;
        int blockSize = 512;

        // Splits the signal into blocks of blockSize, and the last block carries the remainder.
        // For example, 4096 samples at 480 per block give eight blocks of 480 and one block of
        // 256. Only the entry at channelIndex is set, so every other input stays null. No outputs
        // are passed.
        void feed (const std::vector<float>& signal, int channelIndex = 0, int numChannels = 1)
        {
            std::vector<const float*> inputs ((size_t) numChannels, nullptr);
            for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
            {
                inputs[(size_t) channelIndex] = signal.data() + start;
                const auto n = (int) std::min ((size_t) blockSize, signal.size() - start);
                capture.processBlock (inputs.data(), numChannels, nullptr, 0, n);
            }
        }
    };

    // Produces amplitude * sin(2πf·i/fs) starting at phase zero. The mean square over whole
    // periods is amplitude²/2, which the level tests rely on.
    std::vector<float> sineWave (double hz, double fs, int samples, float amplitude = 1.0f)
    {
        std::vector<float> s ((size_t) samples);
        for (int i = 0; i < samples; ++i)
            s[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / fs);
        return s;
    }

    // The device rate is set before beginMeasurement. The EdgeBlocks test shows that this pairing
    // also resets the frame counter to zero.
    void startMeasuring (MeasurementCapture& capture, double fs = 48000.0)
    {
        capture.deviceAboutToStart (fs);
        capture.beginMeasurement();
    }
}

TEST (MeasurementCapture, FilterCoefficientsAt48kHz)
{
    // Only the coefficients at 48 kHz are pinned here, to a tolerance of 5e-6. At a rate of zero,
    // every coefficient must come back as exactly zero.
    const auto c = measurementBandCoefficients (48000.0);
    const double expected[] = { 0.02329, 0.06335, 0.20992, 0.54406 };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR (c[k], expected[k], 0.000005) << k;

    for (const auto none : measurementBandCoefficients (0.0))
        EXPECT_EQ (none, 0.0);
}

// Whatever the coefficients are, the five band outputs must sum back to each input sample within
// 1e-12. The fixed seed makes the noise repeatable.
TEST (MeasurementCapture, TheFiveBandsAddUpToTheInput)
{
    MeasurementBandSplitter splitter;
    splitter.coefficients = measurementBandCoefficients (44100.0);
    std::mt19937 random (7);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    double bands[numMeasurementBands];
    for (int i = 0; i < 10000; ++i)
    {
        const auto x = noise (random);
        splitter.process (x, bands);
        EXPECT_NEAR (bands[0] + bands[1] + bands[2] + bands[3] + bands[4], x, 1.0e-12);
    }
}

TEST (MeasurementCapture, BlockLevelsOfKnownSignals)
{
    struct Case { const char* name; std::vector<float> signal; float levelDb; };
    // Each half period is 24 samples, so a period is 48 samples. Every sample is ±1, so the mean
    // square is 1, which gives 0 dB.
    std::vector<float> square (4096);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 24) % 2 == 0 ? 1.0f : -1.0f;   // 1 kHz at 48 kHz

    // The expected levels are 10·log10 of the mean square. A full-scale sine gives 0.5, which is
    // -3.0103 dB. A half-scale sine gives 0.125, which is -9.0309 dB. Silence is floored at -150
    // dB instead of going to minus infinity.
    const Case cases[] = {
        { "square +1/-1", square, 0.0f },
        { "full-scale 1 kHz sine", sineWave (1000.0, 48000.0, 4800), -3.0103f },
        { "half-scale 1 kHz sine", sineWave (1000.0, 48000.0, 4800, 0.5f), -9.0309f },
        { "silence", std::vector<float> (4096, 0.0f), -150.0f },
    };

    for (const auto& c : cases)
    {
        MeasurementCapture capture;
        startMeasuring (capture);
        Feeder feeder { capture, 480 };   // whole periods of the sine per block
        feeder.feed (c.signal);
        EXPECT_NEAR (capture.getMeasurementLevelDb(), c.levelDb, 0.02f) << c.name;
        // One frame is counted per processed block, so the count is the block count rounded up.
        // For example, 4800 samples make 10 blocks and 4096 samples make 9 blocks.
        EXPECT_EQ (capture.getMeasurementFrameCount(), (juce::int64) ((c.signal.size() + 479) / 480)) << c.name;
    }

    // Silence floors every band too.
    MeasurementCapture capture;
    startMeasuring (capture);
    Feeder { capture }.feed (std::vector<float> (1024, 0.0f));
    for (int k = 0; k < numMeasurementBands; ++k)
        EXPECT_FLOAT_EQ (capture.getMeasurementBandDb (k), -150.0f) << k;
}

// Each sine runs for one second at 48 kHz, so its level is averaged over many periods.
TEST (MeasurementCapture, EachBandHearsItsOwnFrequenciesBest)
{
    // One-pole slopes overlap, so a sine shows in its neighbours too; but each band is loudest
    // for the sine that lies inside it, and the lowest and highest sines stay in the end bands.
    const double hz[] = { 60.0, 300.0, 1000.0, 3500.0, 14000.0 };
    // The first index is the sine and the second is the band.
    std::array<std::array<float, numMeasurementBands>, 5> levels {};
    for (size_t s = 0; s < 5; ++s)
    {
        MeasurementCapture capture;
        startMeasuring (capture);
        Feeder { capture }.feed (sineWave (hz[s], 48000.0, 48000));
        for (int k = 0; k < numMeasurementBands; ++k)
            levels[s][(size_t) k] = capture.getMeasurementBandDb (k);
    }
    for (size_t k = 0; k < 5; ++k)
        for (size_t s = 0; s < 5; ++s)
            if (s != k)
                EXPECT_GT (levels[k][k], levels[s][k]) << "band " << k << ", sine " << hz[s];

    auto loudest = [] (const std::array<float, numMeasurementBands>& l) { return std::max_element (l.begin(), l.end()) - l.begin(); };
    EXPECT_EQ (loudest (levels[0]), 0);
    EXPECT_EQ (loudest (levels[4]), 4);
}

TEST (MeasurementCapture, EdgeBlocksAndMissingInputs)
{
    MeasurementCapture capture;
    startMeasuring (capture);
    // Before any block has been processed, the readers report starting values of -100 dB for the
    // level and -120 dB for each band. These differ from the -150 dB floor that silence produces.
    EXPECT_FLOAT_EQ (capture.getMeasurementLevelDb(), -100.0f);
    EXPECT_FLOAT_EQ (capture.getMeasurementBandDb (2), -120.0f);

    // One sample divides by one.
    const float half = 0.5f;
    const float* one[] = { &half };
    capture.processBlock (one, 1, nullptr, 0, 1);
    // A single sample of 0.5 has a mean square of 0.25, which is 10·log10(0.25) = -6.0206 dB.
    EXPECT_NEAR (capture.getMeasurementLevelDb(), -6.0206f, 0.001f);
    EXPECT_EQ (capture.getMeasurementFrameCount(), 1);

    // Zero samples change nothing.
    capture.processBlock (one, 1, nullptr, 0, 0);
    EXPECT_EQ (capture.getMeasurementFrameCount(), 1);

    // No input pointer at all: the counter stays.
    const float* none[] = { nullptr, nullptr };
    // Blocks where every input pointer is null, or where there is no input array at all, are
    // skipped without counting a frame.
    capture.processBlock (none, 2, nullptr, 0, 64);
    capture.processBlock (nullptr, 0, nullptr, 0, 64);
    EXPECT_EQ (capture.getMeasurementFrameCount(), 1);

    // The first non-null channel is measured.
    std::vector<float> loud (64, 1.0f);
    const float* second[] = { nullptr, loud.data() };
    capture.processBlock (second, 2, nullptr, 0, 64);
    EXPECT_EQ (capture.getMeasurementFrameCount(), 2);
    EXPECT_NEAR (capture.getMeasurementLevelDb(), 0.0f, 0.001f);

    // Outputs are cleared, null ones skipped.
    std::vector<float> out (64, 0.7f);
    float* outputs[] = { out.data(), nullptr };
    // The output array holds two pointers but only the first points to storage. Every sample
    // written there must come back as zero.
    capture.processBlock (second, 2, outputs, 2, 64);
    for (const auto s : out)
        ASSERT_EQ (s, 0.0f);

    // Stopped: nothing measured; the stop of the device idles the path as well.
    capture.endMeasurement();
    EXPECT_FALSE (capture.isMeasuring());
    // Ending the measurement resets the sample rate it reports to zero. The frame counter still
    // advances on the next block, going from 2 to 3.
    EXPECT_EQ (capture.getMeasurementSampleRate(), 0.0);
    capture.processBlock (second, 2, nullptr, 0, 64);
    EXPECT_EQ (capture.getMeasurementFrameCount(), 3);

    startMeasuring (capture);
    // After beginMeasurement resets the counter, a stopped device keeps blocks from counting. The
    // next deviceAboutToStart resumes counting from where it was.
    capture.deviceStopped();
    capture.processBlock (second, 2, nullptr, 0, 64);
    EXPECT_EQ (capture.getMeasurementFrameCount(), 0);
    capture.deviceAboutToStart (48000.0);
    capture.processBlock (second, 2, nullptr, 0, 64);
    EXPECT_EQ (capture.getMeasurementFrameCount(), 1);
}

TEST (MeasurementCapture, EachQueuedBlockIsCutIntoStepsOfAboutTwoAndAHalfMilliseconds)
{
    struct Case { double fs; int blockSize; int steps; };
    // At 44.1 kHz, 441 samples last 10 ms and give 4 steps of 2.5 ms. At 96 kHz, 480 samples last
    // 5 ms and give 2 steps. Blocks of 64 samples or a single sample give one step. A block of
    // 4096 samples at 48 kHz would hold about 34 steps of that length, but the test expects 8.
    const Case cases[] = { { 48000.0, 512, 4 }, { 44100.0, 441, 4 }, { 96000.0, 480, 2 },
                           { 48000.0, 4096, 8 }, { 48000.0, 64, 1 }, { 48000.0, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.blockSize << " samples at " << c.fs << " Hz");
        MeasurementCapture capture;
        startMeasuring (capture, c.fs);

        // Two blocks, each a square wave whose amplitude changes from step to step, so every
        // step has a mean square of its own.
        const auto amplitude = [] (int step) { return 0.05f * (float) (step + 1); };
        std::vector<MeasurementCapture::MeasuredBlock> blocks;
        for (int b = 0; b < 2; ++b)
        {
            // The layout is filled in only so that stepStart yields the same step boundaries the
            // capture will use. The signal is then built from those boundaries.
            MeasurementCapture::MeasuredBlock layout;
            layout.numSamples = c.blockSize;
            layout.numSteps = c.steps;
            std::vector<float> x ((size_t) c.blockSize);
            for (int step = 0; step < c.steps; ++step)
                for (int i = layout.stepStart (step); i < layout.stepStart (step + 1); ++i)
                    x[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * amplitude (step);
            const float* inputs[] = { x.data() };
            capture.processBlock (inputs, 1, nullptr, 0, c.blockSize);
        }
        // Both queued blocks are handed over in one drain, in the order they were processed.
        capture.drainMeasuredBlocks ([&] (const MeasurementCapture::MeasuredBlock& b) { blocks.push_back (b); });
        ASSERT_EQ (blocks.size(), 2u);

        // The second block is checked because its start time is not zero. Its times are offset by
        // one whole block.
        const auto& block = blocks[1];
        ASSERT_EQ (block.numSteps, c.steps);
        EXPECT_EQ (block.stepStart (0), 0);
        EXPECT_EQ (block.stepStart (block.numSteps), c.blockSize);
        EXPECT_DOUBLE_EQ (block.stepStartMs (0), block.startMs());
        double total = 0.0;
        std::array<double, numMeasurementBands> bandTotal {};
        for (int step = 0; step < block.numSteps; ++step)
        {
            const int length = block.stepStart (step + 1) - block.stepStart (step);
            EXPECT_NEAR (block.stepPower[(size_t) step], amplitude (step) * amplitude (step), 1.0e-6f) << step;
            // This is an example of the expected timing. At 48 kHz with 512 samples, step 1 starts
            // at sample 128 of the second block, so its time is (512 + 128)·1000/48000 = 13.33 ms.
            EXPECT_DOUBLE_EQ (block.stepStartMs (step), (double) (c.blockSize + block.stepStart (step)) * 1000.0 / c.fs);
            // Power is weighted by the step length, because the steps need not all have the same
            // size.
            total += block.stepPower[(size_t) step] * length;
            for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
                bandTotal[k] += block.stepBandPower[(size_t) step][k] * length;
        }
        // The steps make up the block: its levels are their mean.
        EXPECT_NEAR (10.0 * std::log10 (total / c.blockSize), block.levelDb, 1.0e-3);
        // The band totals are floored at 1e-15, which is -150 dB, so that a band with no energy
        // matches the silence floor instead of giving log10(0).
        for (size_t k = 0; k < (size_t) numMeasurementBands; ++k)
            EXPECT_NEAR (10.0 * std::log10 (std::max (bandTotal[k] / c.blockSize, 1.0e-15)), block.bandDb[k], 1.0e-3) << k;
    }
}

//==============================================================================
TEST (MeasurementCaptureVoice, StopsAtExactlyTwelveSecondsInsideABlock)
{
    // The odd rate 11025.3 makes 12·fs fall between samples. 132303.6 rounds to 132304, so the
    // stop position must be the rounded value.
    for (const double fs : { 44100.0, 48000.0, 11025.3 })
    {
        MeasurementCapture capture;
        capture.deviceAboutToStart (fs);
        capture.beginVoiceCapture (0, -1);
        const auto end = (juce::int64) std::llround (fs * 12.0);

        Feeder feeder { capture, 1000 };
        // About 5000 samples are fed past the end. The stop must fall inside a 1000-sample block,
        // and the extra samples must be ignored.
        feeder.feed (std::vector<float> ((size_t) end + 5000, 0.5f));

        EXPECT_EQ (capture.getVoicePosition(), end) << fs;
        EXPECT_TRUE (capture.isVoiceCaptureDone()) << fs;
        EXPECT_FALSE (capture.isVoiceCaptureActive()) << fs;

        MeasurementCapture::VoiceSegments segments;
        ASSERT_TRUE (capture.getVoiceSegments (segments));
        EXPECT_EQ (segments.samples[0] + segments.samples[1] + segments.samples[2], end) << fs;   // all loud
        // The first segment covers the samples before 4 s, rounded up. At 44.1 kHz that is 176400
        // samples, and at 11025.3 Hz it is ceil(44101.2) = 44102.
        EXPECT_EQ (segments.samples[0], (juce::int64) std::ceil (4.0 * fs)) << fs;
    }
}

TEST (MeasurementCaptureVoice, SegmentsSplitByTimeAndTheGate)
{
    // At 100 Hz the segments begin at samples 400 and 800 (t = 4.0 s and 8.0 s) and end at 1200.
    MeasurementCapture capture;
    capture.deviceAboutToStart (100.0);
    capture.beginVoiceCapture (0, -1);

    // This is the gate level that the test treats as the threshold. A sample at exactly this level
    // counts, and the next float below it does not.
    const auto gate = (float) std::pow (10.0, -2.75);
    std::vector<float> signal (1300, 0.0f);
    signal[399] = 0.5f;                                  // LOW
    signal[400] = gate;                                  // exactly the gate: counted, MID
    signal[401] = std::nextafter (gate, 0.0f);           // just below: not counted
    signal[799] = -0.5f;                                 // MID
    signal[800] = 0.25f;                                 // HIGH
    signal[1199] = 0.25f;                                // the last sample, HIGH
    signal[1200] = 1.0f;                                 // after the end: ignored

    // Blocks of 7 samples make the end at 1200 fall inside a block, because 1200/7 is not a whole
    // number.
    Feeder { capture, 7 }.feed (signal);
    MeasurementCapture::VoiceSegments segments;
    ASSERT_TRUE (capture.getVoiceSegments (segments));
    // The expected counts are LOW: sample 399; MID: samples 400 and 799; HIGH: samples 800 and
    // 1199. Sample 401 is below the gate and sample 1200 lies past the end, so neither is counted.
    EXPECT_EQ (segments.samples[0], 1);
    EXPECT_EQ (segments.samples[1], 2);
    EXPECT_EQ (segments.samples[2], 2);
    EXPECT_EQ (capture.getVoicePosition(), 1200);

    // The bands of a counted sample hold its energy.
    double low = 0.0;
    for (const auto e : segments.energy[0])
        low += e;
    EXPECT_GT (low, 0.0);
}

TEST (MeasurementCaptureVoice, AStereoPairIsAveragedBeforeFiltering)
{
    const double fs = 1000.0;
    // At 1000 Hz, 12000 samples are exactly twelve seconds, so both captures finish and
    // getVoiceSegments returns true.
    const auto n = 12000;
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> left ((size_t) n), right ((size_t) n), mean ((size_t) n);
    for (size_t i = 0; i < (size_t) n; ++i)
    {
        left[i] = noise (random);
        right[i] = noise (random);
        // The mean is formed in float exactly as the mono reference. Because of that, exact double
        // equality of the energies is expected below.
        mean[i] = (left[i] + right[i]) * 0.5f;
    }

    // The pair as the second and third packed inputs, beside a first channel of its own.
    std::vector<float> other ((size_t) n, 0.9f);
    MeasurementCapture stereo;
    stereo.deviceAboutToStart (fs);
    stereo.beginVoiceCapture (1, 2);
    for (int start = 0; start < n; start += 256)
    {
        const float* inputs[] = { other.data() + start, left.data() + start, right.data() + start };
        stereo.processBlock (inputs, 3, nullptr, 0, std::min (256, n - start));
    }

    MeasurementCapture mono;
    mono.deviceAboutToStart (fs);
    mono.beginVoiceCapture (0, -1);
    Feeder { mono, 256 }.feed (mean);

    MeasurementCapture::VoiceSegments a, b;
    ASSERT_TRUE (stereo.getVoiceSegments (a));
    ASSERT_TRUE (mono.getVoiceSegments (b));
    for (size_t s = 0; s < 3; ++s)
    {
        EXPECT_EQ (a.samples[s], b.samples[s]);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_DOUBLE_EQ (a.energy[s][k], b.energy[s][k]);
    }

    // Opposite channels cancel: nothing passes the gate.
    MeasurementCapture cancelled;
    cancelled.deviceAboutToStart (fs);
    cancelled.beginVoiceCapture (0, 1);
    std::vector<float> minus ((size_t) n);
    for (size_t i = 0; i < (size_t) n; ++i)
        minus[i] = -left[i];
    const float* inputs[] = { left.data(), minus.data() };
    cancelled.processBlock (inputs, 2, nullptr, 0, n);
    ASSERT_TRUE (cancelled.getVoiceSegments (a));
    EXPECT_EQ (a.samples[0] + a.samples[1] + a.samples[2], 0);
}

TEST (MeasurementCaptureVoice, ChannelFallbacksAndAStoppedDevice)
{
    MeasurementCapture capture;
    capture.deviceAboutToStart (1000.0);
    // Both requested indices are out of range, so loud and quiet are paired. Their mean is zero,
    // but the position still advances by the block length.
    capture.beginVoiceCapture (5, 9);   // neither exists: the first and second non-null inputs
    std::vector<float> loud (100, 0.5f), quiet (100, -0.5f);
    const float* inputs[] = { nullptr, loud.data(), quiet.data() };
    capture.processBlock (inputs, 3, nullptr, 0, 100);
    EXPECT_EQ (capture.getVoicePosition(), 100);
    EXPECT_FALSE (capture.isVoiceCaptureDone());
    MeasurementCapture::VoiceSegments segments;
    // The capture returns false while the recording is unfinished, because 100 samples are far
    // short of twelve seconds.
    EXPECT_FALSE (capture.getVoiceSegments (segments));

    // No usable input: the block is skipped and the position stays.
    const float* none[] = { nullptr };
    capture.processBlock (none, 1, nullptr, 0, 100);
    capture.processBlock (nullptr, 0, nullptr, 0, 100);
    EXPECT_EQ (capture.getVoicePosition(), 100);

    // A stopped device idles the path; the recording resumes where it stopped.
    capture.deviceStopped();
    capture.processBlock (inputs, 3, nullptr, 0, 100);
    EXPECT_EQ (capture.getVoicePosition(), 100);
    capture.deviceAboutToStart (1000.0);
    capture.processBlock (inputs, 3, nullptr, 0, 100);
    EXPECT_EQ (capture.getVoicePosition(), 200);

    // Stopping keeps what was recorded; a new capture starts from zero.
    capture.stopVoiceCapture();
    capture.processBlock (inputs, 3, nullptr, 0, 100);
    EXPECT_EQ (capture.getVoicePosition(), 200);
    capture.beginVoiceCapture (0, -1);
    // A new capture resets the position and makes the capture active again.
    EXPECT_EQ (capture.getVoicePosition(), 0);
    EXPECT_TRUE (capture.isVoiceCaptureActive());
}

//==============================================================================
TEST (MeasurementCapture, AnalyserFramesFoldIntoFiveBands)
{
    // Each case fills all 100 values with one level, so every band sums 20 identical powers of
    // 10^(dB/10).
    struct Case { float level; double each; };
    const Case cases[] = {
        { -130.0f, 20.0 * 1.0e-12 },            // clamped at -120 dB
        { 20.0f, 20.0 * std::pow (10.0, 1.2) }, // clamped at +12 dB
        { 0.0f, 20.0 },
    };
    for (const auto& c : cases)
    {
        std::array<float, 100> frame;
        frame.fill (c.level);
        std::array<double, 5> sums;
        // The starting value of 99 must not show up in the result, so the sums are overwritten,
        // not added to.
        sums.fill (99.0);
        rtaToFiveBands (frame, sums);
        for (const auto s : sums)
            EXPECT_NEAR (s, c.each, c.each * 1.0e-9) << c.level;
    }

    // Each band goes to sum i / 20.
    std::array<float, 100> frame;
    frame.fill (-120.0f);
    // Value i goes to band i/20. Value 19 at 0 dB adds 1 to band 0 and value 20 at 10 dB adds 10
    // to band 1, and the other nineteen values of each of those bands add 1e-12 each.
    frame[19] = 0.0f;
    frame[20] = 10.0f;
    // A NaN value is counted as the -120 dB floor, so band 4 still sums to 20e-12.
    frame[99] = std::nanf ("");
    std::array<double, 5> sums {};
    rtaToFiveBands (frame, sums);
    EXPECT_NEAR (sums[0], 1.0 + 19.0e-12, 1.0e-9);
    EXPECT_NEAR (sums[1], 10.0 + 19.0e-12, 1.0e-9);
    EXPECT_NEAR (sums[4], 20.0e-12, 1.0e-15);
}

TEST (MeasurementCapture, DeviceChannelsMapToPackedInputs)
{
    auto bits = [] (std::initializer_list<int> channels)
    {
        juce::BigInteger b;
        for (const auto c : channels)
            b.setBit (c);
        return b;
    };

    // The packed index is the rank of the channel among the enabled bits. A channel that is not
    // enabled, or a negative channel, gives -1. Bits above 63 are included.
    const struct { juce::BigInteger enabled; int deviceChannel; int packed; const char* what; } cases[] = {
        { bits ({ 4, 5 }), 4, 0, "FLOW 8 Input 5/6: left is the first enabled" },
        { bits ({ 4, 5 }), 5, 1, "FLOW 8 Input 5/6: right is the second enabled" },
        { bits ({ 4, 5 }), 3, -1, "a channel that is not enabled" },
        { bits ({ 0 }), 0, 0, "measurement input 1" },
        { bits ({ 15 }), 15, 0, "measurement input 16 alone" },
        { bits ({ 0, 2, 7 }), 7, 2, "gaps are skipped" },
        { bits ({ 1, 2, 3 }), 2, 1, "a run" },
        { bits ({ 3 }), -1, -1, "a negative channel" },
        { bits ({ 70, 71 }), 71, 1, "beyond 64 channels" },
        { juce::BigInteger(), 0, -1, "nothing enabled" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (packedInputIndex (c.enabled, c.deviceChannel), c.packed) << c.what;
}

//==============================================================================
// The audio thread measures and records while the message thread reads, as the window's timer
// does; run under the thread sanitizer this checks the hand-over takes no lock and races on nothing.
TEST (MeasurementCaptureThreads, MessageThreadReadsWhileTheAudioThreadWrites)
{
    MeasurementCapture capture;
    capture.deviceAboutToStart (48000.0);
    capture.beginMeasurement();
    // Measurement and voice capture run at the same time on the same blocks, with a stereo pair
    // made from inputs 0 and 1.
    capture.beginVoiceCapture (0, 1);

    const auto left = sineWave (300.0, 48000.0, 512, 0.5f);
    const auto right = sineWave (5000.0, 48000.0, 512, 0.25f);
    // There are 1200 blocks of 512 samples, which is 614400 samples. That runs past the
    // 576000-sample voice length of twelve seconds at 48 kHz.
    const int blocks = 1200;   // 12.8 s: the voice capture ends on the audio thread
    std::atomic<bool> finished { false };

    std::thread audio ([&]
    {
        std::vector<float> out (512);
        float* outputs[] = { out.data() };
        const float* inputs[] = { left.data(), right.data() };
        for (int b = 0; b < blocks; ++b)
            capture.processBlock (inputs, 2, outputs, 1, 512);
        finished.store (true);
    });

    juce::int64 lastCount = 0;
    float level = 0.0f;
    while (! finished.load())
    {
        const auto count = capture.getMeasurementFrameCount();
        // The frame count seen by the reader must never go backwards, even while the audio thread
        // is mid-block.
        EXPECT_GE (count, lastCount);
        lastCount = count;
        level = capture.getMeasurementLevelDb();
        for (int k = 0; k < numMeasurementBands; ++k)
            level += 0.0f * capture.getMeasurementBandDb (k);
        MeasurementCapture::VoiceSegments segments;
        if (capture.getVoiceSegments (segments))
            EXPECT_LE (segments.samples[0] + segments.samples[1] + segments.samples[2], 576000);
        std::this_thread::yield();
    }
    audio.join();

    EXPECT_EQ (capture.getMeasurementFrameCount(), blocks);
    EXPECT_TRUE (capture.isVoiceCaptureDone());
    EXPECT_EQ (capture.getVoicePosition(), 576000);
    // A sine of 300 Hz at 0.5 and one of 5 kHz at 0.25 give a mean level below 0 dB.
    EXPECT_LT (level, 0.0f);
}
