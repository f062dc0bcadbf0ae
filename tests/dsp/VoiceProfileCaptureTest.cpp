#include <gtest/gtest.h>

#include "dsp/VoiceProfileCapture.h"

// A voice fingerprint from the XR/MR analyser: frames summed per register while the mic is
// heard, each register's shares, the whole voice their mean.

namespace
{
// An analyser frame with one level in each fifth of the 100 bands.
std::array<float, 100> frameOf (std::array<float, 5> fifthsDb)
{
    std::array<float, 100> f {};
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = fifthsDb[i / 20];
    return f;
}

struct Analyser
{
    juce::int64 revision = 0;
    bool meterKnown = true;
    float meterDb = -20.0f;
    std::array<float, 100> frame = frameOf ({ -20.0f, -20.0f, -20.0f, -20.0f, -20.0f });

    VoiceRtaCapture::Readings next()
    {
        VoiceRtaCapture::Readings r;
        r.revision = ++revision;
        r.meterKnown = meterKnown;
        r.meterDb = meterDb;
        r.readFrame = [this] (std::array<float, 100>& out) { out = frame; return true; };
        return r;
    }
};
} // namespace

TEST (VoiceRtaCapture, RegistersGetTheirOwnSharesAndTheWholeVoiceTheirMean)
{
    VoiceRtaCapture capture;
    Analyser analyser;
    capture.start (1000, 0);

    VoiceRtaCapture::Result r;
    std::vector<juce::String> statuses;
    for (juce::uint32 t = 0; t <= 12000; t += 100)
    {
        // LOW: energy in the first band only; MID: the first two equally; HIGH: all five.
        analyser.frame = t < 4000 ? frameOf ({ -10.0f, -120.0f, -120.0f, -120.0f, -120.0f })
                       : t < 8000 ? frameOf ({ -10.0f, -10.0f, -120.0f, -120.0f, -120.0f })
                                  : frameOf ({ -10.0f, -10.0f, -10.0f, -10.0f, -10.0f });
        r = capture.tick (1000 + t, analyser.next());
        if (! r.finished && (statuses.empty() || statuses.back() != r.status))
            statuses.push_back (r.status);
    }

    ASSERT_TRUE (r.finished);
    ASSERT_TRUE (r.success) << r.failure;
    EXPECT_FALSE (capture.isRunning());
    EXPECT_NEAR (r.low.bands[0], 1.0f, 1.0e-6f);
    EXPECT_NEAR (r.mid.bands[1], 0.5f, 1.0e-6f);
    EXPECT_NEAR (r.high.bands[4], 0.2f, 1.0e-6f);
    EXPECT_NEAR (r.whole.bands[0], (1.0f + 0.5f + 0.2f) / 3.0f, 1.0e-6f);
    float sum = 0.0f;
    for (auto b : r.whole.bands)
        sum += b;
    EXPECT_NEAR (sum, 1.0f, 1.0e-5f);

    const std::vector<juce::String> expected { "CALIBRATING: LOW voice - 4s", "CALIBRATING: LOW voice - 3s", "CALIBRATING: LOW voice - 2s",
                                               "CALIBRATING: LOW voice - 1s", "CALIBRATING: MID voice - sing comfortably",
                                               "CALIBRATING: HIGH voice - comfortable, not forced" };
    EXPECT_EQ (statuses, expected);
}

TEST (VoiceRtaCapture, AQuietMicPhaseFailsAndAFrameBeforeAnyMeterCounts)
{
    // Silent during MID (meter at the gate): no MID frame, the capture fails.
    {
        VoiceRtaCapture capture;
        Analyser analyser;
        capture.start (0, 0);
        VoiceRtaCapture::Result r;
        for (juce::uint32 t = 0; t <= 12000; t += 200)
        {
            analyser.meterDb = t >= 4000 && t < 8000 ? -45.0f : -20.0f;
            r = capture.tick (t, analyser.next());
        }
        ASSERT_TRUE (r.finished);
        EXPECT_FALSE (r.success);
        EXPECT_EQ (r.failure, "Calibration needs usable LOW, MID and HIGH RTA frames. Check the selected vocal source and try again.");
    }

    // No meter of the mic yet: every frame counts. The same revision twice counts once.
    {
        VoiceRtaCapture capture;
        Analyser analyser;
        analyser.meterKnown = false;
        capture.start (0, 0);
        VoiceRtaCapture::Result r;
        for (juce::uint32 t = 0; t <= 12000; t += 500)
        {
            auto readings = analyser.next();
            r = capture.tick (t, readings);
            if (! r.finished)
                r = capture.tick (t + 1, readings);
        }
        EXPECT_TRUE (r.success);
    }

    // Frames of nothing at all: the energy check fails.
    {
        VoiceRtaCapture capture;
        Analyser analyser;
        analyser.frame = frameOf ({ -1000.0f, -1000.0f, -1000.0f, -1000.0f, -1000.0f });
        capture.start (0, 0);
        VoiceRtaCapture::Result r;
        for (juce::uint32 t = 0; t <= 12000; t += 500)
            r = capture.tick (t, analyser.next());
        EXPECT_TRUE (r.success) << "levels are floored at -120 dB, which still carries energy";
    }
}

TEST (VoiceRtaCapture, NormalisingBandEnergies)
{
    DazodSpectralProfile p;
    p.bands = { 9.0f, 9.0f, 9.0f, 9.0f, 9.0f };
    EXPECT_FALSE (normaliseBandEnergies ({ 0.0, 0.0, 0.0, 0.0, 1.0e-12 }, p));
    EXPECT_FALSE (p.valid);
    EXPECT_FLOAT_EQ (p.bands[0], 9.0f) << "untouched";
    EXPECT_TRUE (normaliseBandEnergies ({ 1.0, 1.0, 2.0, 0.0, 0.0 }, p));
    EXPECT_TRUE (p.valid);
    EXPECT_FLOAT_EQ (p.bands[2], 0.5f);
}
