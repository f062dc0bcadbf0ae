/*
 * Tests a seven-point peaking equaliser: how a state's layers and trims combine into seven gains
 * in dB, and how the filter built from them treats audio. Helpers make sine and seeded noise
 * blocks, set a filter up with prepare then setGains, and measure a sine's gain after settling.
 * The tests check bit-for-bit pass-through when inactive or flat, the measured gain at each
 * point's frequency, channel limits, tails that ring then stop, designs changed from another
 * thread mid-stream, the clamp of low sample rates, and how a glide, which keeps the filter's
 * memory, differs from a restart, which clears it.
 */
#include "dsp/PerformanceEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <thread>

namespace
{
// A designed state with every layer and trim at 0 dB.
DazodPerformanceEqState designedState()
{
    DazodPerformanceEqState s;
    // Both flags are set here; the pass-through test shows that a state not marked designed leaves
    // audio unchanged even with non-zero gains.
    s.enabled = s.designed = true;
    return s;
}

juce::AudioBuffer<float> sineBlock (double frequency, double rate, int numSamples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return buffer;
}

juce::AudioBuffer<float> noiseBlock (int numSamples, int channels)
{
    // A fixed seed makes every call return the same noise, so a copy taken before processing is a
    // valid reference.
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, d (generator));
    return buffer;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    // Samples are compared exactly, since pass-through must leave them bit-for-bit equal, not
    // merely close.
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (channel, i) != b.getSample (channel, i))
            return false;
    return true;
}

void design (PerformanceEq& eq, double rate, int channels, const PerformanceEqGains& gains)
{
    eq.prepare (rate, channels);
    eq.setGains (true, gains);
}

// Gain in dB of a steady sine through the filter, measured past the filter's settling.
double measuredGainDb (PerformanceEq& eq, double frequency, double rate)
{
    // One second of samples at the given rate, fed in blocks of at most 512.
    const int n = (int) rate;
    auto buffer = sineBlock (frequency, rate, n);
    const auto original = buffer;
    for (int start = 0; start < n; start += 512)
        eq.process (buffer, start, juce::jmin (512, n - start));

    // Only the second half is measured so the start-up transient does not bias the ratio; an
    // output RMS twice the input's reads about 6.02 dB.
    const int from = n / 2;
    return juce::Decibels::gainToDecibels ((double) buffer.getRMSLevel (0, from, n - from)
                                           / (double) original.getRMSLevel (0, from, n - from));
}
} // namespace

TEST (PerformanceEqTest, FinalGainsCombineLayersAndTrims)
{
    auto s = designedState();
    s.track[3] = 5.0f;
    s.trim[2] = 3.0f;
    s.touchTrim[3] = 3.0f;
    // A plain sum of the track point and the two trims on point 3 would give 5 + 3 + 3 = 11 dB;
    // the combined gain is 6.
    EXPECT_FLOAT_EQ (computePerformanceEqGains (s)[3], 6.0f); // not 11

    auto layers = designedState();
    layers.track.fill (1.0f);
    layers.voice.fill (2.0f);
    layers.venue.fill (-4.0f);
    layers.usedVoice = layers.usedVenue = true;
    layers.strengthPercent = 50.0f;
    layers.vocalSpacePercent = 50.0f;

    struct Case { PerformanceEqMode mode; float expected; };
    // At 50 % strength the track's 1 dB alone would read 0.5, the backing-only result; the modes
    // that bring in the voice and venue layers move point 0 to 1.0 and then -1.0.
    for (auto c : { Case { PerformanceEqMode::backingOnly, 0.5f }, Case { PerformanceEqMode::withSinger, 1.0f },
                      Case { PerformanceEqMode::withSingerAndVenue, -1.0f } })
    {
        layers.mode = c.mode;
        EXPECT_FLOAT_EQ (computePerformanceEqGains (layers)[0], c.expected) << "mode " << (int) c.mode;
    }

    auto trims = designedState();
    trims.trim = { 1.0f, 2.0f, 0.0f, -2.0f, -1.0f };
    trims.strengthPercent = 0.0f; // trims are not scaled by the strength
    // The five trims land on points 0, 2, 3, 4 and 6; points 1 and 5 take 1.55 and -1.55, between
    // their neighbours' 1 and 2 and -2 and -1.
    const PerformanceEqGains expected { 1.0f, 1.55f, 2.0f, 0.0f, -2.0f, -1.55f, -1.0f };
    const auto g = computePerformanceEqGains (trims);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR (g[(size_t) i], expected[(size_t) i], 1.0e-6) << i;
}

TEST (PerformanceEqTest, FlatOrInactivePassesBitForBit)
{
    auto undesigned = designedState();
    undesigned.designed = false;
    undesigned.track.fill (4.0f);

    auto zero = designedState(); // every gain 0 dB

    // A state not marked designed, even with 4 dB on every track point, and a designed state with
    // every gain at 0 must both leave the noise unchanged.
    for (const auto* state : { &undesigned, &zero })
    {
        PerformanceEq eq;
        eq.prepare (48000.0, 2);
        eq.setState (*state);
        auto buffer = noiseBlock (4096, 2);
        const auto original = buffer;
        eq.process (buffer, 0, 4096);
        EXPECT_TRUE (identical (buffer, original, 0));
        EXPECT_TRUE (identical (buffer, original, 1));
    }

    // A filter that was never prepared nor given a state also passes audio through.
    PerformanceEq fresh;
    auto buffer = noiseBlock (512, 2);
    const auto original = buffer;
    fresh.process (buffer, 0, 512);
    EXPECT_TRUE (identical (buffer, original, 0));
}

TEST (PerformanceEqTest, ADesignedPointChangesTheResponseByItsGainAtItsFrequency)
{
    struct Case { int point; float gainDb; double rate; double frequency; };
    const Case cases[] = {
        { 3, 6.0f, 48000.0, 1000.0 },
        { 0, -4.0f, 48000.0, 80.0 },
        { 5, 3.0f, 44100.0, 6000.0 },
        { 6, -6.0f, 22050.0, 9922.5 }, // the 12 kHz point sits at 0.45 x rate
    };

    for (const auto& c : cases)
    {
        PerformanceEqGains gains {};
        gains[(size_t) c.point] = c.gainDb;
        PerformanceEq eq;
        design (eq, c.rate, 2, gains);
        // Every other point is at 0 dB, so the change measured at the point's frequency must be
        // the point's own gain, within 0.05 dB.
        EXPECT_NEAR (measuredGainDb (eq, c.frequency, c.rate), c.gainDb, 0.05) << "point " << c.point;
    }
}

TEST (PerformanceEqTest, TinyGainsArePassThroughSections)
{
    PerformanceEqGains gains {};
    gains[2] = 0.004f;
    PerformanceEq eq;
    design (eq, 48000.0, 2, gains);
    const auto& flat = eq.getCoefficients()[2];
    // Below the threshold the section is the identity: b0 is 1 and a1 is 0.
    EXPECT_EQ (flat.b0, 1.0);
    EXPECT_EQ (flat.a1, 0.0);

    gains[2] = 0.005f;
    eq.setGains (true, gains);
    // 0.005 dB already builds a real section, so the cut-off lies between 0.004 and 0.005.
    EXPECT_NE (eq.getCoefficients()[2].b0, 1.0);

    // reset() drops the design: the filter goes inactive and its sections return to the identity.
    eq.reset();
    EXPECT_FALSE (eq.isActive());
    EXPECT_EQ (eq.getCoefficients()[2].b0, 1.0);
}

TEST (PerformanceEqTest, ChannelsBeyondThePreparedCountAreUntouched)
{
    PerformanceEqGains gains {};
    gains.fill (5.0f);

    struct Case { int prepared; int bufferChannels; int processed; };
    // The channels touched are the fewer of the prepared and buffer counts, and in the first case
    // only 32 even though 40 were prepared and the buffer holds 34.
    for (auto c : { Case { 40, 34, 32 }, Case { 4, 2, 2 }, Case { 3, 5, 3 } })
    {
        PerformanceEq eq;
        design (eq, 48000.0, c.prepared, gains);
        auto buffer = noiseBlock (1024, c.bufferChannels);
        const auto original = buffer;
        eq.process (buffer, 0, 1024);

        for (int ch = 0; ch < c.bufferChannels; ++ch)
            EXPECT_EQ (identical (buffer, original, ch), ch >= c.processed) << "channel " << ch;
    }
}

TEST (PerformanceEqTest, RingingFiltersKeepRunningOnSilenceThenStop)
{
    PerformanceEqGains gains {};
    gains[0] = 6.0f;
    PerformanceEq eq;
    design (eq, 48000.0, 1, gains);

    auto loud = noiseBlock (512, 1);
    eq.process (loud, 0, 512);

    juce::AudioBuffer<float> silence (1, 512);
    silence.clear();
    eq.process (silence, 0, 512);
    EXPECT_GT (silence.getMagnitude (0, 0, 512), 0.0f); // the tail still rings

    // 2000 silent blocks of 512, about 21 s at 48 kHz, let the tail decay until the filter stops
    // writing.
    for (int i = 0; i < 2000; ++i)
    {
        silence.clear();
        eq.process (silence, 0, 512);
    }

    silence.clear();
    eq.process (silence, 0, 512);
    EXPECT_TRUE (silence.hasBeenCleared()); // decayed: the channel is skipped again
}

TEST (PerformanceEqTest, NewDesignsReachARunningFilterWhole)
{
    PerformanceEq eq;
    eq.prepare (48000.0, 2);

    PerformanceEqGains boost {}, cut {};
    boost.fill (6.0f);
    cut.fill (-6.0f);

    std::atomic<bool> done { false };
    std::thread messageThread ([&]
    {
        // The message thread flips between a +6 dB and a -6 dB design as fast as it can, so new
        // designs land while blocks are being processed.
        for (int i = 0; ! done; ++i)
            eq.setGains (true, (i % 2) == 0 ? boost : cut);
    });

    auto buffer = noiseBlock (512, 2);
    for (int i = 0; i < 2000; ++i)
    {
        eq.process (buffer, 0, 512);
        // Each block is scaled back to a 0.5 peak so repeated boosts cannot grow without bound;
        // the 1.0e-6 floor keeps the divisor from being zero.
        buffer.applyGain (0.5f / juce::jmax (buffer.getMagnitude (0, 512), 1.0e-6f));
        // A finite sample in every block is the check that the running sections never diverge
        // while designs change under them.
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, 100)));
    }

    done = true;
    messageThread.join();

    eq.releaseResources();
    EXPECT_EQ (eq.getSampleRate(), 44100.0);
    EXPECT_EQ (eq.getNumChannels(), 2);
    EXPECT_FALSE (eq.isActive());
}

TEST (PerformanceEqTest, LowRatesPutTheTopPointsAtTheHighestCentreKept)
{
    PerformanceEq eq;
    eq.prepare (4000.0, 2);
    EXPECT_EQ (eq.getSampleRate(), 8000.0); // the lowest rate kept

    PerformanceEqGains gains {};
    gains[5] = 3.0f;
    gains[6] = 3.0f;
    eq.setGains (true, gains);

    // Both the 6000 and the 12000 Hz points sit at 0.45 x 8000 = 3600 Hz, each with its own Q.
    for (auto [point, q] : { std::pair { 5, 0.82 }, std::pair { 6, 0.72 } })
    {
        // peakingSection is called directly to build the expected coefficients, so the match is
        // exact rather than within a tolerance.
        const auto expected = PerformanceEq::peakingSection (3600.0, q, 3.0, 8000.0);
        const auto& actual = eq.getCoefficients()[(size_t) point];
        EXPECT_EQ (actual.b0, expected.b0) << point;
        EXPECT_EQ (actual.b1, expected.b1) << point;
        EXPECT_EQ (actual.b2, expected.b2) << point;
        EXPECT_EQ (actual.a2, expected.a2) << point;
    }
}

namespace
{
// Largest sample-to-sample step of channel 0 over [from, to).
float largestStep (const juce::AudioBuffer<float>& b, int from, int to)
{
    float largest = 0.0f;
    // Starting at index 1 or later keeps i - 1 inside the buffer.
    for (int i = juce::jmax (1, from); i < to; ++i)
        largest = juce::jmax (largest, std::abs (b.getSample (0, i) - b.getSample (0, i - 1)));
    return largest;
}

// A steady 300 Hz sine run through the filter in blocks of 512, with `change` made before
// block `changeAt`.
juce::AudioBuffer<float> runWithChange (PerformanceEq& eq, int blocks, int changeAt, const std::function<void()>& change)
{
    auto signal = sineBlock (300.0, 48000.0, blocks * 512);
    for (int b = 0; b < blocks; ++b)
    {
        // A changeAt of -1 never matches, which runs the whole signal with no change.
        if (b == changeAt)
            change();
        eq.process (signal, b * 512, 512);
    }
    return signal;
}
} // namespace

// A new design for the playing song keeps the filter's memory and moves to the new response
// without a step in the waveform, then sounds exactly like the new design.
TEST (PerformanceEqTest, AGlideChangesTheDesignWithoutAStep)
{
    PerformanceEqGains boost {}, cut {};
    boost.fill (6.0f);
    cut.fill (-6.0f);

    struct Case { const char* name; bool fromActive; PerformanceEqGains from; bool toActive; PerformanceEqGains to; };
    const Case cases[] {
        { "boost to cut", true, boost, true, cut },
        { "cut to boost", true, cut, true, boost },
        { "flat to boost", false, {}, true, boost },
        { "boost to flat", true, boost, false, {} },
    };

    for (const auto& c : cases)
    {
        PerformanceEq eq;
        design (eq, 48000.0, 1, c.from);
        // design always sets the filter active, so the gains are set again with the case's own
        // flag; this makes the flat cases start or end inactive.
        eq.setGains (c.fromActive, c.from);
        const int changeAt = 40, blocks = 80;
        // The glide is requested before block 40, so the window checked for steps runs from the
        // last sample of block 39 to block 60.
        const auto out = runWithChange (eq, blocks, changeAt, [&] { eq.setGains (c.toActive, c.to, PerformanceEq::Change::glide); });

        // The steady sine's own steps before and after set the limit.
        const float before = largestStep (out, 20 * 512, changeAt * 512);
        const float after = largestStep (out, 60 * 512, blocks * 512);
        // The largest step across the change may exceed the larger of the steady sine's own steps
        // by at most 2 %; a jump in the waveform would be far above that.
        EXPECT_LE (largestStep (out, changeAt * 512 - 1, 60 * 512), 1.02f * juce::jmax (before, after)) << c.name;

        // Once the glide is over the output is the new design's own, from a filter settled on it.
        PerformanceEq reference;
        design (reference, 48000.0, 1, c.to);
        reference.setGains (c.toActive, c.to);
        const auto expected = runWithChange (reference, blocks, -1, [] {});
        float difference = 0.0f;
        // From block 70, thirty blocks after the change, the output must be within 1.0e-4 of the
        // reference, so the glide has ended by then.
        for (int i = 70 * 512; i < blocks * 512; ++i)
            difference = juce::jmax (difference, std::abs (out.getSample (0, i) - expected.getSample (0, i)));
        EXPECT_LT (difference, 1.0e-4f) << c.name;
        // A glide to a flat design also leaves the filter inactive at its end.
        EXPECT_EQ (eq.isActive(), c.toActive) << c.name;
    }
}

// A song's start still clears the memory: the new song does not ring with the old one's tail.
TEST (PerformanceEqTest, ARestartClearsTheFilterAndAppliesAtOnce)
{
    PerformanceEqGains boost {};
    boost[0] = 6.0f;
    PerformanceEq eq;
    design (eq, 48000.0, 1, boost);
    auto loud = noiseBlock (512, 1);
    eq.process (loud, 0, 512);

    // setGains without a Change argument, even with unchanged gains, clears the filter's memory,
    // so the silent block after it comes out untouched.
    eq.setGains (true, boost);   // restart
    juce::AudioBuffer<float> silence (1, 512);
    silence.clear();
    eq.process (silence, 0, 512);
    EXPECT_TRUE (silence.hasBeenCleared());

    // A glide of the same design would have kept the tail ringing.
    eq.process (loud, 0, 512);
    // The same design with Change::glide keeps the memory of the loud block just processed, so the
    // silence that follows rings.
    eq.setGains (true, boost, PerformanceEq::Change::glide);
    silence.clear();
    eq.process (silence, 0, 512);
    EXPECT_GT (silence.getMagnitude (0, 0, 512), 0.0f);
}
