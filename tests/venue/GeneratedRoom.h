#pragma once

// Rooms of known reverberation time, heard by the venue calibration the way the program hears
// them: the device path through the capture object in 512-sample blocks, drained by the
// window's 66.7 ms timer ticks at a chosen phase; the XR/MR path as analyser frames every
// 50 ms from the same room. Used by the venue tests and the venue benchmark.
#include "support/ManualClock.h"
#include "venue/VenueCalibration.h"

#include <cmath>
#include <random>
#include <vector>

namespace generatedroom
{
// A clap: a 4 ms noise burst (the direct sound) 6 dB above the start of its tail, then white
// noise whose level falls 60 dB per rtSeconds; the room noise is white noise noiseBelowDb under
// the tail's start, which sits at tailDb (dBFS mean square).
struct Room
{
    double rtSeconds = 1.0;
    double noiseBelowDb = 45.0;
    double tailDb = -24.0;
    std::vector<double> clapsAt { 2.7, 5.9, 9.1 };
    // Odd inputs: an endless level step from stepAt (dB above the noise), square bursts of
    // burstMs with no tail, and a gain that clips the input.
    double stepAt = -1.0, stepDb = 40.0;
    double burstMs = 0.0;
    double gain = 1.0;
    unsigned seed = 1;

    double noiseDb() const { return tailDb - noiseBelowDb; }

    // Mean square of the room at time t, without the random part.
    double power (double t) const
    {
        double p = std::pow (10.0, noiseDb() / 10.0);
        if (stepAt >= 0.0 && t >= stepAt)
            p += std::pow (10.0, (noiseDb() + stepDb) / 10.0);
        for (const auto at : clapsAt)
        {
            const double since = t - at;
            if (since < 0.0 || since > 8.0)
                continue;
            const double tail = std::pow (10.0, tailDb / 10.0);
            if (burstMs > 0.0)
            {
                if (since < burstMs / 1000.0)
                    p += tail;
                continue;
            }
            if (since < 0.004)
                p += 4.0 * tail;
            p += tail * std::pow (10.0, -6.0 * since / rtSeconds);
        }
        return p;
    }

    std::vector<float> render (double seconds, double fs) const
    {
        std::mt19937 random (seed);
        std::normal_distribution<double> gauss (0.0, 1.0);
        std::vector<float> x ((size_t) (seconds * fs));
        for (size_t i = 0; i < x.size(); ++i)
        {
            const double v = gain * std::sqrt (power ((double) i / fs)) * gauss (random);
            x[i] = (float) juce::jlimit (-1.0, 1.0, v);
        }
        return x;
    }
};

struct Result
{
    VenueCalibration::Outcome outcome = VenueCalibration::Outcome::running;
    VenueMeasurement measurement;
    juce::String status;                // the calibration's last status text
    std::vector<juce::String> statuses; // every status text it showed, in order
    int claps = 0;
};

// The device path: blocks into the capture up to each tick, one calibration step per tick.
// tickPhaseMs moves the ticks against the audio.
inline Result runDevicePath (const Room& room, double tickPhaseMs, double seconds = 24.0)
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    const auto audio = room.render (seconds + 1.0, fs);

    MeasurementCapture capture;
    capture.deviceAboutToStart (fs);
    capture.beginMeasurement();
    DeviceVenueLevelSource source (capture);
    ManualClock clock (900000);
    VenueCalibration calibration (clock);
    calibration.start();

    Result result;
    size_t rendered = 0;
    for (int tick = 1; tick <= (int) (seconds * 15.0); ++tick)
    {
        const double tickMs = tickPhaseMs + tick * 1000.0 / 15.0;
        while ((double) (rendered + blockSize) / fs * 1000.0 <= tickMs && rendered + blockSize <= audio.size())
        {
            const float* inputs[] = { audio.data() + rendered };
            capture.processBlock (inputs, 1, nullptr, 0, blockSize);
            rendered += blockSize;
        }
        clock.set (900000 + (juce::uint32) std::llround (tickMs - tickPhaseMs));
        result.outcome = calibration.step (source);
        if (result.statuses.empty() || result.statuses.back() != calibration.getStatusText())
            result.statuses.push_back (calibration.getStatusText());
        if (result.outcome != VenueCalibration::Outcome::running)
            break;
    }
    result.status = calibration.getStatusText();
    result.claps = calibration.getClapCount();
    if (result.outcome == VenueCalibration::Outcome::succeeded)
        result.measurement = calibration.measureVenue (DazodLiveSpaceSettings(), 0);
    return result;
}

// The XR/MR path: the mixer's channel meter (newest value at each tick) and an analyser frame
// every 50 ms holding the room's level of the last 50 ms spread evenly over its 100 bands.
struct FramedMixer
{
    const ManualClock* clock = nullptr;
    juce::uint32 clockStart = 0;
    float meterDb = -100.0f;
    std::vector<std::pair<double, std::array<float, 100>>> frames;   // arrival ms since the start, bands

    bool hasChannelMeter (int) const { return true; }
    float getChannelMeterDb (int) const { return meterDb; }
    juce::int64 getRtaRevision() const { return (juce::int64) frames.size(); }
    bool getRtaFrame (juce::int64 revision, std::array<float, 100>& bands, double& receivedMs) const
    {
        if (revision < 1 || revision > (juce::int64) frames.size())
            return false;
        const auto& f = frames[(size_t) revision - 1];
        bands = f.second;
        // As the monitor stamps it: so long ago on the high-resolution counter.
        const double age = (double) millisecondsSince (clock->now(), clockStart) - f.first;
        receivedMs = juce::Time::getMillisecondCounterHiRes() - age;
        return true;
    }
};

inline Result runMixerPath (const Room& room, double tickPhaseMs, double seconds = 24.0)
{
    constexpr double fs = 48000.0;
    constexpr double frameMs = 50.0;
    const auto audio = room.render (seconds + 1.0, fs);
    const auto levelOver = [&] (double fromMs, double toMs)
    {
        const auto a = (size_t) std::max (0.0, fromMs * fs / 1000.0), b = std::min (audio.size(), (size_t) (toMs * fs / 1000.0));
        double sum = 0.0;
        for (auto i = a; i < b; ++i)
            sum += (double) audio[i] * audio[i];
        return 10.0 * std::log10 (std::max (sum / (double) std::max<size_t> (b - a, 1), 1.0e-15));
    };

    ManualClock clock (400000);
    FramedMixer mixer;
    mixer.clock = &clock;
    mixer.clockStart = clock.now();
    MixerVenueLevelSource<FramedMixer> source (mixer, 1, clock);
    VenueCalibration calibration (clock);
    calibration.start();

    Result result;
    double nextFrameMs = frameMs;
    for (int tick = 1; tick <= (int) (seconds * 15.0); ++tick)
    {
        const double tickMs = tickPhaseMs + tick * 1000.0 / 15.0;
        clock.set (400000 + (juce::uint32) std::llround (tickMs));
        while (nextFrameMs <= tickMs)
        {
            std::array<float, 100> bands;
            bands.fill ((float) (levelOver (nextFrameMs - frameMs, nextFrameMs) - 20.0));
            mixer.frames.emplace_back (nextFrameMs, bands);
            nextFrameMs += frameMs;
        }
        mixer.meterDb = (float) levelOver (tickMs - 50.0, tickMs);
        result.outcome = calibration.step (source);
        if (result.statuses.empty() || result.statuses.back() != calibration.getStatusText())
            result.statuses.push_back (calibration.getStatusText());
        if (result.outcome != VenueCalibration::Outcome::running)
            break;
    }
    result.status = calibration.getStatusText();
    result.claps = calibration.getClapCount();
    if (result.outcome == VenueCalibration::Outcome::succeeded)
        result.measurement = calibration.measureVenue (DazodLiveSpaceSettings(), 0);
    return result;
}
} // namespace generatedroom
