#pragma once

// Rooms of known reverberation time, heard by the venue calibration the way the program hears
// them: the device path through the capture object in 512-sample blocks, drained by the
// window's 66.7 ms timer ticks at a chosen phase; the XR/MR path as analyser frames every
// 50 ms from the same room. Used by the venue tests and the venue benchmark.
#include "support/ManualClock.h"
#include "venue/VenueCalibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace generatedroom
{
// The window's timer at one of six phases over its 66.7 ms period.
constexpr int numTimerPhases = 6;
inline double timerPhaseMs (int phase) { return phase * (1000.0 / 15.0) / numTimerPhases; }

// How loud a direct sound of directMs must be over the start of a tail of rtSeconds (dB) for
// its energy to stand directToReverberantDb over the tail's.
inline double directDbFor (double directToReverberantDb, double rtSeconds, double directMs)
{
    const double reverberant = rtSeconds / (6.0 * std::log (10.0));
    return 10.0 * std::log10 (std::pow (10.0, directToReverberantDb / 10.0) * reverberant / (directMs / 1000.0));
}

// A clap: a short noise burst (the direct sound, 4 ms 6 dB above the start of its tail unless
// set otherwise) over white noise whose level falls 60 dB per rtSeconds; the room noise is
// white noise noiseBelowDb under the tail's start, which sits at tailDb (dBFS mean square).
struct Room
{
    double rtSeconds = 1.0;
    double noiseBelowDb = 45.0;
    double tailDb = -24.0;
    double directMs = 4.0, directDb = 6.0206;   // a sharp clap close to the mic: 1 ms, 20 dB
    // The diffuse tail starts this long after the direct sound ends (a hall's first reflections
    // come 10-30 ms after it, with the level dipping to the noise in between); 0: the tail starts
    // with the direct sound.
    double tailGapMs = 0.0;
    // A tail that stops this long after the clap (a note held, then let go); 0: it dies away.
    double tailStopsAfter = 0.0;
    std::vector<double> clapsAt { 2.7, 5.9, 9.1 };
    // Odd inputs: an endless level step from stepAt (dB above the noise), square bursts of
    // burstMs with no tail, and a gain that clips the input.
    double stepAt = -1.0, stepDb = 40.0;
    // The room noise changing by noiseChangeDb at noiseChangeAt (a crowd arriving, a fan).
    double noiseChangeAt = -1.0, noiseChangeDb = 0.0;
    double noiseChangeSeconds = 0.0;   // how long the change takes (a fan spinning up); 0: at once
    double burstMs = 0.0;
    // A sound at swellAt that swells rather than starts at once (a bowed or sung note, a cymbal
    // roll): its level rises evenly in dB by swellDb over swellSeconds up to the claps' tail start,
    // then it rings out as their tails do; swellAt < 0: none.
    double swellAt = -1.0, swellSeconds = 0.5, swellDb = 20.0;
    double gain = 1.0;
    unsigned seed = 1;
    // The room noise pink-ish (falling 3 dB an octave from about 20 Hz up, as a room's rumble,
    // traffic and air handling do) at the same mean square, rather than white; the claps stay white.
    bool pinkNoise = false;
    // The room noise a low rumble (air handling, traffic, a stage's hum) at the same mean square:
    // white noise cut to rumbleFromHz-100 Hz, whose level over a few ms swings far; the claps stay
    // white.
    bool rumbleNoise = false;
    double rumbleFromHz = 20.0;
    // A flutter echo between hard parallel walls: a reflection as long as the direct sound every
    // flutterMs from the tail's start on, carrying flutterShare of the tail's energy (the rest
    // stays diffuse); 0: none.
    double flutterMs = 0.0, flutterShare = 0.0;
    // A coupled space (a stage house, side chapels, a room under a deep balcony): a second, slower
    // decay of lateRtSeconds under the tail, lateBelowDb under its start where the tail starts, so
    // the decay falls at rtSeconds first and at lateRtSeconds from about lateBelowDb down; 0: none.
    double lateRtSeconds = 0.0, lateBelowDb = 20.0;
    // One strong reflection (a near wall, a hard floor): the direct sound again reflectionMs after
    // it starts, reflectionBelowDb under it; 0: none.
    double reflectionMs = 0.0, reflectionBelowDb = 0.0;

    double noiseDb() const { return tailDb - noiseBelowDb; }

    // How far the clap's loudest 10 ms (what a level meter shows of it) stand above the room
    // noise, and the room noise that puts them db above it.
    double peakAboveNoiseDb() const { return noiseBelowDb + 10.0 * std::log10 (firstTenMsOverTail()); }
    void setPeakAboveNoise (double db) { noiseBelowDb = db - 10.0 * std::log10 (firstTenMsOverTail()); }

    // The direct sound's energy against the tail's, in dB (set after rtSeconds and directMs).
    void setDirectToReverberantDb (double db) { directDb = directDbFor (db, rtSeconds, directMs); }

    // The room noise that puts the clap's loudest sample db above three times the noise's RMS:
    // the loudest of the direct sound's Gaussian samples stands about as far over its RMS as
    // three times the noise's RMS stands over that (2.9-3.1 for 1-4 ms at 48 kHz).
    void setSamplePeakAboveNoise (double db) { noiseBelowDb = db - directDb; }

    // Claps spacingSeconds apart from the first at firstAt.
    void spaceClaps (double spacingSeconds, double firstAt = 2.7)
    {
        for (size_t c = 0; c < clapsAt.size(); ++c)
            clapsAt[c] = firstAt + (double) c * spacingSeconds;
    }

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

    // The clap's mean square sinceSeconds after it with no noise, in units of the tail's start.
    double clapPowerAt (double sinceSeconds) const;
};

// A decay's reverberation times as the standard reads them off the noiseless curve: the energy
// integrated backwards, a least-squares line from 5 dB down to 25 dB (T20) and to 35 dB (T30).
struct DecayTimes
{
    double t20 = 0.0, t30 = 0.0;
};

// Pink-ish noise of unit mean square from white: three one-pole low-passes and a little of the
// white itself, falling about 3 dB an octave from about 20 Hz up.
class PinkFilter
{
public:
    PinkFilter()
    {
        double sum = 0.0;
        for (int i = 0; i < 40000; ++i)
        {
            const double y = shape (i == 0 ? 1.0 : 0.0);
            sum += y * y;
        }
        state = {};
        scale = 1.0 / std::sqrt (sum);
    }

    double next (double white) { return scale * shape (white); }

private:
    double shape (double white)
    {
        state[0] = 0.99765 * state[0] + 0.0990460 * white;
        state[1] = 0.96300 * state[1] + 0.2965164 * white;
        state[2] = 0.57000 * state[2] + 1.0526913 * white;
        return state[0] + state[1] + state[2] + 0.1848 * white;
    }

    std::array<double, 3> state {};
    double scale = 1.0;
};

// The tail's mean square at tailSince against a diffuse tail of the same energy.
inline double flutterGainOf (const Room& room, double tailSince)
{
    if (! (room.flutterMs > 0.0 && room.flutterShare > 0.0))
        return 1.0;
    const double widthMs = room.directMs;
    const double ms = tailSince * 1000.0;
    const bool reflecting = ms >= room.flutterMs && std::fmod (ms, room.flutterMs) < widthMs;
    return 1.0 - room.flutterShare + (reflecting ? room.flutterShare * room.flutterMs / widthMs : 0.0);
}

inline double Room::clapPowerAt (double since) const
{
    if (since < 0.0)
        return 0.0;
    if (burstMs > 0.0)
        return since < burstMs / 1000.0 ? 1.0 : 0.0;
    const double directPower = std::pow (10.0, directDb / 10.0);
    double p = since < directMs / 1000.0 ? directPower : 0.0;
    if (reflectionMs > 0.0 && since >= reflectionMs / 1000.0 && since < (reflectionMs + directMs) / 1000.0)
        p += directPower * std::pow (10.0, -reflectionBelowDb / 10.0);
    const double tailSince = tailGapMs > 0.0 ? since - (directMs + tailGapMs) / 1000.0 : since;
    if (tailSince < 0.0 || (tailStopsAfter > 0.0 && since > tailStopsAfter))
        return p;
    p += std::pow (10.0, -6.0 * tailSince / rtSeconds) * flutterGainOf (*this, tailSince);
    if (lateRtSeconds > 0.0)
        p += std::pow (10.0, -lateBelowDb / 10.0 - 6.0 * tailSince / lateRtSeconds);
    return p;
}

inline DecayTimes noiselessDecayTimes (const Room& room)
{
    // 0.1 ms steps over as long as the slowest decay takes to fall 120 dB.
    constexpr double stepSeconds = 1.0e-4;
    const double seconds = 2.0 * std::max (room.rtSeconds, room.lateRtSeconds) + 0.2;
    const auto count = (size_t) (seconds / stepSeconds);
    std::vector<double> curve (count + 1, 0.0);
    for (size_t i = count; i-- > 0;)
        curve[i] = curve[i + 1] + room.clapPowerAt (((double) i + 0.5) * stepSeconds) * stepSeconds;
    const auto timeOver = [&] (double downDb)
    {
        VenueLineFit line;
        for (size_t i = 0; i < count; ++i)
        {
            const double db = 10.0 * std::log10 (std::max (curve[i] / curve[0], 1.0e-30));
            if (db <= -5.0 && db >= -5.0 - downDb)
                line.add ((double) i * stepSeconds, db);
        }
        return line.valid() ? -60.0 / line.slope() : 0.0;
    };
    return { timeOver (20.0), timeOver (30.0) };
}

// A low rumble of unit mean square from white: two-pole high-pass at fromHz and low-pass at
// 100 Hz (each Butterworth), so its power lies between them.
class RumbleFilter
{
public:
    RumbleFilter (double fromHz, double fs)
        : highPass (Biquad::butterworth (fromHz, fs, true)), lowPass (Biquad::butterworth (100.0, fs, false))
    {
        double sum = 0.0;
        for (int i = 0; i < (int) fs; ++i)
        {
            const double y = lowPass.next (highPass.next (i == 0 ? 1.0 : 0.0));
            sum += y * y;
        }
        highPass.reset();
        lowPass.reset();
        scale = 1.0 / std::sqrt (sum);
    }

    double next (double white) { return scale * lowPass.next (highPass.next (white)); }

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;

        static Biquad butterworth (double hz, double fs, bool high)
        {
            const double w = 2.0 * juce::MathConstants<double>::pi * hz / fs, c = std::cos (w);
            const double alpha = std::sin (w) / std::sqrt (2.0), a0 = 1.0 + alpha;
            Biquad f;
            f.b1 = (high ? -(1.0 + c) : 1.0 - c) / a0;
            f.b0 = f.b2 = (high ? 1.0 + c : 1.0 - c) / 2.0 / a0;
            f.a1 = -2.0 * c / a0;
            f.a2 = (1.0 - alpha) / a0;
            return f;
        }

        double next (double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }

        void reset() { z1 = z2 = 0.0; }
    };

    Biquad highPass, lowPass;
    double scale = 1.0;
};

// The room's samples one after another: white noise times the room's mean square at each
// sample (the noise, its change and step, each clap's direct sound and tail), the noise apart
// when it is pink-ish. The tails are stepped down by one factor a sample rather than raised to a
// power each time.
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
        double noisePower = noise;
        if (room.noiseChangeAt >= 0.0 && t >= room.noiseChangeAt)
            noisePower = room.noiseChangeSeconds > 0.0 && t < room.noiseChangeAt + room.noiseChangeSeconds
                             ? noise * std::pow (10.0, room.noiseChangeDb * (t - room.noiseChangeAt) / room.noiseChangeSeconds / 10.0)
                             : changedNoise;
        double p = room.pinkNoise || room.rumbleNoise ? 0.0 : noisePower;
        if (room.stepAt >= 0.0 && t >= room.stepAt)
            p += step;
        for (size_t c = 0; c < room.clapsAt.size(); ++c)
        {
            const double since = t - room.clapsAt[c];
            if (since < 0.0 || since > std::max (8.0, 1.6 * room.rtSeconds))   // 96 dB down
                continue;
            if (room.burstMs > 0.0)
            {
                if (since < room.burstMs / 1000.0)
                    p += tail;
                continue;
            }
            if (since < room.directMs / 1000.0)
                p += direct;
            if (room.reflectionMs > 0.0 && since >= room.reflectionMs / 1000.0 && since < (room.reflectionMs + room.directMs) / 1000.0)
                p += direct * std::pow (10.0, -room.reflectionBelowDb / 10.0);
            const double tailSince = room.tailGapMs > 0.0 ? since - (room.directMs + room.tailGapMs) / 1000.0 : since;
            if (tailSince < 0.0 || (room.tailStopsAfter > 0.0 && since > room.tailStopsAfter))
                continue;
            decay[c] = decay[c] < 0.0 ? std::pow (10.0, -6.0 * tailSince / room.rtSeconds) : decay[c] * perSample;
            p += tail * decay[c] * flutterGain (tailSince);
            if (room.lateRtSeconds > 0.0)
                p += tail * std::pow (10.0, -room.lateBelowDb / 10.0 - 6.0 * tailSince / room.lateRtSeconds);
        }
        if (room.swellAt >= 0.0 && t >= room.swellAt)
            p += tail * swellGain (t - room.swellAt);
        double x = std::sqrt (p) * gauss (random);
        if (room.pinkNoise)
            x += std::sqrt (noisePower) * pink.next (gauss (random));
        else if (room.rumbleNoise)
            x += std::sqrt (noisePower) * rumble.next (gauss (random));
        return (float) juce::jlimit (-1.0, 1.0, room.gain * x);
    }

private:
    // The swelling sound's mean square against the tail's start, swellSince into it.
    double swellGain (double swellSince)
    {
        if (swellSince < room.swellSeconds)
            return std::pow (10.0, -room.swellDb * (1.0 - swellSince / room.swellSeconds) / 10.0);
        swellDecay = swellDecay < 0.0 ? std::pow (10.0, -6.0 * (swellSince - room.swellSeconds) / room.rtSeconds) : swellDecay * perSample;
        return swellDecay;
    }

    double flutterGain (double tailSince) const { return flutterGainOf (room, tailSince); }

    const Room& room;
    const double fs;
    std::mt19937 random;
    std::normal_distribution<double> gauss { 0.0, 1.0 };
    PinkFilter pink;
    RumbleFilter rumble { room.rumbleFromHz, fs };
    const double noise, changedNoise, step, tail, direct, perSample;
    std::vector<double> decay;
    double swellDecay = -1.0;
    juce::int64 position = 0;
};

// A very live hall heard beyond its critical distance: the tail as loud as the direct sound or
// louder (directDb -6..0 dB over the tail's start), the claps' loudest samples a few dB under full
// scale, and the room noise far below, so that the tail still stands above the clap threshold
// when the next clap may come.
inline Room loudHall (double rtSeconds, double directDb, double tailGapMs, double spacingSeconds)
{
    Room room;
    room.rtSeconds = rtSeconds;
    room.directDb = directDb;
    room.tailGapMs = tailGapMs;
    // The loudest of the tail's first few thousand Gaussian samples stands about 12 dB over its
    // RMS; the direct sound adds to the tail where they overlap.
    room.tailDb = -15.0 - 10.0 * std::log10 (1.0 + std::pow (10.0, directDb / 10.0));
    room.noiseBelowDb = 55.0;
    room.spaceClaps (spacingSeconds);
    return room;
}

inline std::vector<float> Room::render (double seconds, double fs) const
{
    RoomSound sound (*this, fs);
    std::vector<float> x ((size_t) (seconds * fs));
    for (auto& sample : x)
        sample = sound.next();
    return x;
}

// A room whose five measurement bands each have their own reverberation time, clap level and
// room noise: per band, its own white noise shaped by that band's mean square over time, then cut
// to the band by the same one-pole split the capture uses (the five bands of one noise add up to
// it). Levels are what each band holds of white noise at the room's tail and noise levels, moved
// by the band's offsets; the direct sound has the clap's spectrum.
struct BandRoom
{
    std::array<double, 5> rtSeconds { 1.0, 1.0, 1.0, 1.0, 1.0 };
    std::array<double, 5> clapOffsetDb {};    // the clap's spectrum: a band's tail and direct sound against white
    std::array<double, 5> noiseOffsetDb {};   // the room noise's spectrum against white
    double noiseBelowDb = 45.0;               // the white room noise under the white tail's start
    double tailDb = -24.0;
    double directMs = 4.0, directDb = 6.0206;
    double tailGapMs = 0.0;   // as Room's: the tail starts this long after the direct sound ends
    std::vector<double> clapsAt { 2.7, 5.9, 9.1 };
    unsigned seed = 1;

    void setAllRt (double rt) { rtSeconds.fill (rt); }
    // The direct sound's energy against the mid band's tail, in dB, as Room's (after rtSeconds
    // and directMs).
    void setDirectToReverberantDb (double db) { directDb = directDbFor (db, rtSeconds[2], directMs); }
    void shiftClaps (double ms)
    {
        for (auto& at : clapsAt)
            at += ms / 1000.0;
    }
    // The room as the level meter hears it, as Room::setPeakAboveNoise: the clap's loudest 10 ms
    // over the whole room noise.
    void setPeakAboveNoise (double db);
};

// A real room's colour: little low end in the clap, most of the room noise down there.
inline BandRoom colouredRoom()
{
    BandRoom room;
    room.clapOffsetDb = { -10.0, -4.0, 0.0, 0.0, -3.0 };
    room.noiseOffsetDb = { 12.0, 6.0, 0.0, -4.0, -8.0 };
    return room;
}

BandRoom colouredRoomLike (const Room& room);

// What each band of the capture's split holds of white noise (its noise power gain).
inline std::array<double, 5> bandShareOfWhiteNoise (double fs)
{
    MeasurementBandSplitter split;
    split.coefficients = measurementBandCoefficients (fs);
    std::array<double, 5> share {};
    double bands[numMeasurementBands];
    for (int i = 0; i < (int) fs; ++i)
    {
        split.process (i == 0 ? 1.0 : 0.0, bands);
        for (size_t k = 0; k < 5; ++k)
            share[k] += bands[k] * bands[k];
    }
    return share;
}

inline void BandRoom::setPeakAboveNoise (double db)
{
    const auto share = bandShareOfWhiteNoise (48000.0);
    double peak = 0.0, noise = 0.0;
    for (size_t k = 0; k < 5; ++k)
    {
        const double rt = rtSeconds[k];
        const double decay = (1.0 - std::pow (10.0, -6.0 * 0.010 / rt)) * rt / (6.0 * std::log (10.0));
        const double direct = std::pow (10.0, directDb / 10.0) * std::min (directMs, 10.0) / 1000.0;
        peak += share[k] * std::pow (10.0, clapOffsetDb[k] / 10.0) * (direct + decay) / 0.010;
        noise += share[k] * std::pow (10.0, noiseOffsetDb[k] / 10.0);
    }
    // peak and noise in units of the white tail's start and the white noise.
    noiseBelowDb = db - 10.0 * std::log10 (peak / noise);
}

// The room in colour: the same decay in every band, claps, direct sound and level.
inline BandRoom colouredRoomLike (const Room& room)
{
    auto band = colouredRoom();
    band.setAllRt (room.rtSeconds);
    band.directMs = room.directMs;
    band.directDb = room.directDb;
    band.tailGapMs = room.tailGapMs;
    band.tailDb = room.tailDb;
    band.clapsAt = room.clapsAt;
    band.seed = room.seed;
    band.setPeakAboveNoise (room.peakAboveNoiseDb());
    return band;
}

class BandRoomSound
{
public:
    BandRoomSound (const BandRoom& room, double fs) : room (room), fs (fs), random (room.seed)
    {
        for (auto& split : splits)
            split.coefficients = measurementBandCoefficients (fs);
        const double tail = std::pow (10.0, room.tailDb / 10.0);
        for (size_t k = 0; k < 5; ++k)
        {
            noise[k] = std::pow (10.0, (room.tailDb - room.noiseBelowDb + room.noiseOffsetDb[k]) / 10.0);
            tails[k] = tail * std::pow (10.0, room.clapOffsetDb[k] / 10.0);
            direct[k] = tails[k] * std::pow (10.0, room.directDb / 10.0);
            perSample[k] = std::pow (10.0, -6.0 / room.rtSeconds[k] / fs);
            decay[k].assign (room.clapsAt.size(), -1.0);
        }
    }

    float next()
    {
        const double t = (double) position++ / fs;
        double out = 0.0;
        for (size_t k = 0; k < 5; ++k)
        {
            double p = noise[k];
            for (size_t i = 0; i < room.clapsAt.size(); ++i)
            {
                const double since = t - room.clapsAt[i];
                if (since < 0.0 || since > 8.0)
                    continue;
                if (since < room.directMs / 1000.0)
                    p += direct[k];
                const double tailSince = room.tailGapMs > 0.0 ? since - (room.directMs + room.tailGapMs) / 1000.0 : since;
                if (tailSince < 0.0)
                    continue;
                auto& d = decay[k][i];
                d = d < 0.0 ? std::pow (10.0, -6.0 * tailSince / room.rtSeconds[k]) : d * perSample[k];
                p += tails[k] * d;
            }
            // This band's share of its own noise, shaped before the split as a room shapes it.
            double bands[numMeasurementBands];
            splits[k].process (std::sqrt (p) * gauss (random), bands);
            out += bands[k];
        }
        return (float) juce::jlimit (-1.0, 1.0, out);
    }

private:
    const BandRoom& room;
    const double fs;
    std::mt19937 random;
    std::normal_distribution<double> gauss { 0.0, 1.0 };
    std::array<MeasurementBandSplitter, 5> splits {};
    std::array<double, 5> noise {}, tails {}, direct {}, perSample {};
    std::array<std::vector<double>, 5> decay;
    juce::int64 position = 0;
};

struct Result
{
    VenueCalibration::Outcome outcome = VenueCalibration::Outcome::running;
    VenueMeasurement measurement;
    juce::String status;                // the calibration's last status text
    std::vector<juce::String> statuses; // every status text it showed, in order
    int claps = 0;
    float noiseFloorDb = -100.0f, loudestWaitingDb = -150.0f;
    std::vector<double> clapsHeardAt;   // the ticks (s of the room's time) at which a clap was heard
    double endedAt = 0.0;               // the tick (s) at which the calibration ended
};

// Notes what a tick showed: a clap heard at it, the status text.
inline void takeTick (const VenueCalibration& calibration, double tickMs, bool wasListening, Result& result)
{
    if (! wasListening && calibration.isListeningToDecay())
        result.clapsHeardAt.push_back (tickMs / 1000.0);
    if (result.statuses.empty() || result.statuses.back() != calibration.getStatusText())
        result.statuses.push_back (calibration.getStatusText());
    result.endedAt = tickMs / 1000.0;
}

// Whether every clap heard is one that was made, heard up to withinSeconds after it.
inline bool onlyClapsMadeWereHeard (const Result& r, const std::vector<double>& clapsAt, double withinSeconds = 0.15)
{
    for (const auto heard : r.clapsHeardAt)
        if (std::none_of (clapsAt.begin(), clapsAt.end(), [&] (double at) { return heard >= at && heard <= at + withinSeconds; }))
            return false;
    return true;
}

// The claps the calibration owed the user: those made while it ran, more than the clap gap after
// the clap made before (one inside the gap may be ignored).
inline std::vector<double> clapsOwed (const Result& r, const std::vector<double>& clapsAt)
{
    std::vector<double> owed;
    for (size_t c = 0; c < clapsAt.size(); ++c)
        if (clapsAt[c] < r.endedAt && (c == 0 || clapsAt[c] - clapsAt[c - 1] > VenueCalibration::clapGapMs / 1000.0))
            owed.push_back (clapsAt[c]);
    return owed;
}

// Whether each clap owed was heard, up to withinSeconds after it was made.
inline bool everyClapOwedWasHeard (const Result& r, const std::vector<double>& owed, double withinSeconds = 0.15)
{
    return std::all_of (owed.begin(), owed.end(), [&] (double at)
    {
        return std::any_of (r.clapsHeardAt.begin(), r.clapsHeardAt.end(),
                            [&] (double heard) { return heard >= at && heard <= at + withinSeconds; });
    });
}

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
template <typename Sound>
inline Result runDevicePathOf (Sound& sound, double tickPhaseMs, double seconds)
{
    constexpr double fs = 48000.0;
    constexpr int blockSize = 512;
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
        const bool wasListening = calibration.isListeningToDecay();
        result.outcome = calibration.step (source);
        takeTick (calibration, tickMs, wasListening, result);
        if (result.outcome != VenueCalibration::Outcome::running)
            break;
    }
    takeEnd (calibration, result);
    return result;
}

inline Result runDevicePath (const Room& room, double tickPhaseMs, double seconds = 24.0)
{
    RoomSound sound (room, 48000.0);
    return runDevicePathOf (sound, tickPhaseMs, seconds);
}

inline Result runDevicePath (const BandRoom& room, double tickPhaseMs, double seconds = 24.0)
{
    BandRoomSound sound (room, 48000.0);
    return runDevicePathOf (sound, tickPhaseMs, seconds);
}

// The XR/MR path: the mixer's channel meter (newest value at each tick) and an analyser frame
// every 50 ms holding the room's level of the last 50 ms spread evenly over its 100 bands.
struct FramedMixer
{
    const ManualClock* clock = nullptr;
    juce::uint32 clockStart = 0;
    float meterDb = -100.0f;
    std::vector<std::pair<double, std::array<float, 100>>> frames;   // arrival ms since the start, bands
    // The mixer's own high-resolution counter, set at each tick: every frame is stamped against
    // it and the calibration reads it, so that however long the calibration takes to read them
    // (a loaded or sanitized build), the frames' times are the same from run to run.
    double counterAtTick = 0.0;

    double hiResCounterMs() const { return counterAtTick; }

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
        receivedMs = counterAtTick - age;
        return true;
    }
};

// How the mixer's channel meter reads the level at a tick: the mean square of the 50 ms before
// it, or the loudest sample among them (a peak meter).
enum class Meter { meanSquare, loudestSample };

inline Result runMixerPath (const Room& room, double tickPhaseMs, double seconds = 24.0, Meter meter = Meter::meanSquare)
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
    const auto peakOver = [&] (double fromMs, double toMs)
    {
        const auto a = (size_t) std::max (0.0, fromMs * fs / 1000.0), b = std::min (audio.size(), (size_t) (toMs * fs / 1000.0));
        float peak = 0.0f;
        for (auto i = a; i < b; ++i)
            peak = std::max (peak, std::abs (audio[i]));
        return 20.0 * std::log10 (std::max ((double) peak, 1.0e-8));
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
        mixer.meterDb = (float) (meter == Meter::loudestSample ? peakOver (tickMs - 50.0, tickMs) : levelOver (tickMs - 50.0, tickMs));
        const bool wasListening = calibration.isListeningToDecay();
        mixer.counterAtTick = 1.0e6 + tickMs;
        result.outcome = calibration.step (source);
        takeTick (calibration, tickMs, wasListening, result);
        if (result.outcome != VenueCalibration::Outcome::running)
            break;
    }
    takeEnd (calibration, result);
    return result;
}
// The furthest a reading may be off for its confidence word: High 5 %, Good 10 %, Basic 15 %; Low
// allows anything.
inline double errorAllowedFor (float confidence)
{
    return confidence >= 0.82f ? 0.05 : (confidence >= 0.58f ? 0.10 : (confidence >= 0.35f ? 0.15 : 1.0e9));
}

// Three claps 3.5 s apart from 7.5 s (shifted by a fraction of the timer phase) in a room of rt
// seconds whose noise is noiseDb, the claps 30 dB over it; a fan fanDb over that noise, white,
// pink-ish or a rumble (colour 0, 1, 2), switched on onSeconds from the first clap, over
// rampSeconds.
inline Room roomWithAFanAmongClaps (double rt, double noiseDb, double fanDb, double onSeconds, int colour, int phase,
                                    unsigned seed, double rampSeconds = 0.0)
{
    Room room;
    room.rtSeconds = rt;
    room.setPeakAboveNoise (30.0);
    room.tailDb = noiseDb + room.noiseBelowDb;
    room.pinkNoise = colour == 1;
    room.rumbleNoise = colour == 2;
    room.spaceClaps (3.5, 7.5);
    room.shiftClaps (timerPhaseMs (phase) / 6.0);
    room.noiseChangeAt = room.clapsAt[0] + onSeconds;
    room.noiseChangeDb = fanDb;
    room.noiseChangeSeconds = rampSeconds;
    room.seed = seed;
    return room;
}

// The three ways of listening: the device input, and the XR/MR meter read as the mean square of
// its 50 ms or as their loudest sample.
enum class Listening { device, meterMeanSquare, meterLoudestSample };

inline Result runListening (const Room& room, Listening how, double tickPhaseMs, double seconds)
{
    if (how == Listening::device)
        return runDevicePath (room, tickPhaseMs, seconds);
    return runMixerPath (room, tickPhaseMs, seconds, how == Listening::meterLoudestSample ? Meter::loudestSample : Meter::meanSquare);
}

inline std::string listeningName (Listening how)
{
    return how == Listening::device ? "Device" : (how == Listening::meterMeanSquare ? "MeterMeanSquare" : "MeterLoudestSample");
}
} // namespace generatedroom
