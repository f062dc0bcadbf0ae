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
// A clap: a short noise burst (the direct sound, 4 ms 6 dB above the start of its tail unless
// set otherwise) over white noise whose level falls 60 dB per rtSeconds; the room noise is
// white noise noiseBelowDb under the tail's start, which sits at tailDb (dBFS mean square).
struct Room
{
    double rtSeconds = 1.0;
    double noiseBelowDb = 45.0;
    double tailDb = -24.0;
    double directMs = 4.0, directDb = 6.0206;   // a sharp clap close to the mic: 1 ms, 20 dB
    std::vector<double> clapsAt { 2.7, 5.9, 9.1 };
    // Odd inputs: an endless level step from stepAt (dB above the noise), square bursts of
    // burstMs with no tail, and a gain that clips the input.
    double stepAt = -1.0, stepDb = 40.0;
    // The room noise changing by noiseChangeDb at noiseChangeAt (a crowd arriving, a fan).
    double noiseChangeAt = -1.0, noiseChangeDb = 0.0;
    double burstMs = 0.0;
    double gain = 1.0;
    unsigned seed = 1;

    double noiseDb() const { return tailDb - noiseBelowDb; }

    // How far the clap's loudest 10 ms (what a level meter shows of it) stand above the room
    // noise, and the room noise that puts them db above it.
    double peakAboveNoiseDb() const { return noiseBelowDb + 10.0 * std::log10 (firstTenMsOverTail()); }
    void setPeakAboveNoise (double db) { noiseBelowDb = db - 10.0 * std::log10 (firstTenMsOverTail()); }

    // The claps moved later by ms (a different place against the blocks and the ticks).
    void shiftClaps (double ms)
    {
        for (auto& at : clapsAt)
            at += ms / 1000.0;
    }

    // The clap's mean square over its first 10 ms, in units of its tail's start.
    double firstTenMsOverTail() const
    {
        if (burstMs > 0.0)
            return std::min (burstMs, 10.0) / 10.0;
        const double decay = (1.0 - std::pow (10.0, -6.0 * 0.010 / rtSeconds)) * rtSeconds / (6.0 * std::log (10.0));
        return (std::pow (10.0, directDb / 10.0) * std::min (directMs, 10.0) / 1000.0 + decay) / 0.010;
    }

    std::vector<float> render (double seconds, double fs) const;
};

// The room's samples one after another: white noise times the room's mean square at each
// sample (the noise, its change and step, each clap's direct sound and tail). The tails are
// stepped down by one factor a sample rather than raised to a power each time.
class RoomSound
{
public:
    RoomSound (const Room& room, double fs)
        : room (room), fs (fs), random (room.seed),
          noise (std::pow (10.0, room.noiseDb() / 10.0)), changedNoise (noise * std::pow (10.0, room.noiseChangeDb / 10.0)),
          step (std::pow (10.0, (room.noiseDb() + room.stepDb) / 10.0)), tail (std::pow (10.0, room.tailDb / 10.0)),
          direct (std::pow (10.0, room.directDb / 10.0) * tail), perSample (std::pow (10.0, -6.0 / room.rtSeconds / fs)),
          decay (room.clapsAt.size(), -1.0)
    {
    }

    float next()
    {
        const double t = (double) position++ / fs;
        double p = room.noiseChangeAt >= 0.0 && t >= room.noiseChangeAt ? changedNoise : noise;
        if (room.stepAt >= 0.0 && t >= room.stepAt)
            p += step;
        for (size_t c = 0; c < room.clapsAt.size(); ++c)
        {
            const double since = t - room.clapsAt[c];
            if (since < 0.0 || since > 8.0)
                continue;
            if (room.burstMs > 0.0)
            {
                if (since < room.burstMs / 1000.0)
                    p += tail;
                continue;
            }
            if (since < room.directMs / 1000.0)
                p += direct;
            decay[c] = decay[c] < 0.0 ? std::pow (10.0, -6.0 * since / room.rtSeconds) : decay[c] * perSample;
            p += tail * decay[c];
        }
        return (float) juce::jlimit (-1.0, 1.0, room.gain * std::sqrt (p) * gauss (random));
    }

private:
    const Room& room;
    const double fs;
    std::mt19937 random;
    std::normal_distribution<double> gauss { 0.0, 1.0 };
    const double noise, changedNoise, step, tail, direct, perSample;
    std::vector<double> decay;
    juce::int64 position = 0;
};

inline std::vector<float> Room::render (double seconds, double fs) const
{
    RoomSound sound (*this, fs);
    std::vector<float> x ((size_t) (seconds * fs));
    for (auto& sample : x)
        sample = sound.next();
    return x;
}

struct Result
{
    VenueCalibration::Outcome outcome = VenueCalibration::Outcome::running;
    VenueMeasurement measurement;
    juce::String status;                // the calibration's last status text
    std::vector<juce::String> statuses; // every status text it showed, in order
    int claps = 0;
    float noiseFloorDb = -100.0f, loudestWaitingDb = -150.0f;
};

inline void takeEnd (const VenueCalibration& calibration, Result& result)
{
    result.status = calibration.getStatusText();
    result.claps = calibration.getClapCount();
    result.noiseFloorDb = calibration.getNoiseFloorDb();
    result.loudestWaitingDb = calibration.getLoudestWaitingDb();
    if (result.outcome == VenueCalibration::Outcome::succeeded)
        result.measurement = calibration.measureVenue (DazodLiveSpaceSettings(), 0);
}

// The device path: blocks into the capture up to each tick, one calibration step per tick.
// tickPhaseMs moves the ticks against the audio.
inline Result runDevicePath (const Room& room, double tickPhaseMs, double seconds = 24.0)
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
    RoomSound sound (room, fs);
    std::vector<float> block (blockSize);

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
        while ((double) (rendered + blockSize) / fs * 1000.0 <= tickMs)
        {
            for (auto& sample : block)
                sample = sound.next();
            const float* inputs[] = { block.data() };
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
    takeEnd (calibration, result);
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
    takeEnd (calibration, result);
    return result;
}
} // namespace generatedroom
