/*
 * Tests a limiter whose single gain, shared by all channels of a sample, drops at once so the peak
 * meets a ceiling and then recovers toward 1 over later samples and blocks. The tests cover the
 * gain carried between process calls, a bypass that leaves both samples and gain alone, and a
 * reset asked from another thread that the next process call applies, enabled or not.
 */
#include <gtest/gtest.h>

#include "dsp/PeakSafeLimiter.h"

#include <thread>

TEST (PeakSafeLimiter, ClampsAPeakToTheCeilingAtOnceAndReleasesSlowly)
{
    PeakSafeLimiter limiter;
    juce::AudioBuffer<float> b (2, 4);
    b.clear();
    b.setSample (0, 0, 1.5f);
    b.setSample (1, 0, -0.5f);
    b.setSample (0, 1, 0.5f);
    limiter.process (b, 0, 4);

    // The 1.5 peak on channel 0 sets the gain to 0.891251 / 1.5 = 0.594167, and channel 1's -0.5
    // at the same sample is scaled by that same gain.
    EXPECT_NEAR (b.getSample (0, 0), 0.891251f, 1e-5f);
    EXPECT_NEAR (b.getSample (1, 0), -0.5f * 0.594167f, 1e-5f);

    // Recovery moves 0.5 % of the distance to 1 per sample.
    const float g1 = 0.005f + 0.995f * 0.594167f;
    EXPECT_NEAR (b.getSample (0, 1), 0.5f * g1, 1e-5f);
    // Samples 1, 2 and 3 each take one recovery step, so after the four-sample block the gain is
    // the third step up from 0.594167.
    const float g3 = 0.005f + 0.995f * (0.005f + 0.995f * g1);
    EXPECT_NEAR (limiter.gain, g3, 1e-5f);
}

TEST (PeakSafeLimiter, GainCarriesAcrossBlocks)
{
    PeakSafeLimiter limiter;
    juce::AudioBuffer<float> b (1, 1);
    b.setSample (0, 0, 2.0f);
    limiter.process (b, 0, 1);
    const float afterPeak = limiter.gain;
    b.setSample (0, 0, 0.1f);
    limiter.process (b, 0, 1);
    // The 2.0 peak sets the gain; the next block's first sample applies one recovery step to that
    // gain, not to a fresh 1.
    EXPECT_NEAR (b.getSample (0, 0), 0.1f * (0.005f + 0.995f * afterPeak), 1e-6f);
}

TEST (PeakSafeLimiter, OffPassesEverythingUnchanged)
{
    PeakSafeLimiter limiter;
    limiter.enabled = false;
    juce::AudioBuffer<float> b (2, 2);
    b.setSample (0, 0, 1.5f);
    b.setSample (1, 1, -3.0f);
    b.setSample (0, 1, 0.2f);
    b.setSample (1, 0, 0.0f);
    limiter.process (b, 0, 2);
    EXPECT_EQ (b.getSample (0, 0), 1.5f);
    EXPECT_EQ (b.getSample (1, 1), -3.0f);
    EXPECT_EQ (limiter.gain, 1.0f);
}

// A new song starts from unity gain: the message thread only asks, the next block resets.
TEST (PeakSafeLimiter, AResetRequestedFromAnotherThreadLandsBeforeTheNextBlock)
{
    PeakSafeLimiter limiter;
    juce::AudioBuffer<float> b (1, 1);
    b.setSample (0, 0, 2.0f);
    limiter.process (b, 0, 1);
    ASSERT_LT (limiter.gain, 0.5f);

    std::thread ([&limiter] { limiter.requestReset(); }).join();
    b.setSample (0, 0, 0.1f);
    limiter.process (b, 0, 1);
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.1f);
    EXPECT_FLOAT_EQ (limiter.gain, 1.0f);

    // Also while switched off, so that switching on later does not bring back an old gain.
    limiter.process (b, 0, 1);
    // The gain is driven down again by a 2.0 peak so that the reset below has something to undo.
    b.setSample (0, 0, 2.0f);
    limiter.process (b, 0, 1);
    limiter.enabled = false;
    limiter.requestReset();
    // The requested reset is consumed even while disabled, putting the gain back to 1.
    limiter.process (b, 0, 1);
    EXPECT_FLOAT_EQ (limiter.gain, 1.0f);
}
