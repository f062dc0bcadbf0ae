#pragma once

#include "common/MillisecondClock.h"
#include "dsp/MeasurementCapture.h"
#include "settings/DazodSpectralProfile.h"

#include <array>
#include <functional>

// The five summed band energies as shares of their total; false (the profile untouched) when
// the total is the floor or less.
bool normaliseBandEnergies (const std::array<double, numMeasurementBands>& energies, DazodSpectralProfile& profile,
                            double floor = 1.0e-12);

// The mean of the three registers' shares, valid.
DazodSpectralProfile wholeVoiceOf (const DazodSpectralProfile& low, const DazodSpectralProfile& mid, const DazodSpectralProfile& high);

// A voice fingerprint heard through the XR/MR analyser: 12 s on the window's clock, LOW for the
// first 4 s, MID for the next 4, HIGH for the last 4. Each new analyser frame counts while the
// mic's meter reads above -45 dB (or before any meter arrived), folded into five band powers
// and summed per register. Message thread, driven by the window's timer.
class VoiceRtaCapture
{
public:
    static constexpr juce::uint32 phaseMs = 4000, totalMs = 12000;
    static constexpr float meterGateDb = -45.0f;

    // What the analyser offers at a tick.
    struct Readings
    {
        juce::int64 revision = 0;
        bool meterKnown = false;
        float meterDb = -100.0f;
        std::function<bool (std::array<float, 100>&)> readFrame;
    };

    struct Result
    {
        bool finished = false;
        juce::String status;    // while running
        bool success = false;   // when finished: every register heard
        DazodSpectralProfile low, mid, high, whole;
        juce::String failure;   // when finished without success
    };

    void start (juce::uint32 nowMs, juce::int64 revision);
    bool isRunning() const noexcept { return running; }

    Result tick (juce::uint32 nowMs, const Readings& readings);

private:
    bool running = false;
    juce::uint32 startMs = 0;
    juce::int64 lastRevision = 0;
    std::array<std::array<double, numMeasurementBands>, 3> energy {};
    std::array<int, 3> frames {};
};
