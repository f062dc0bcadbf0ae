#pragma once

#include "common/JuceHeaders.h"

#include <array>
#include <cmath>
#include <vector>

// The shortest and longest reverberation times a venue stores; a drier or livelier room is
// stored at them.
constexpr float minimumVenueRt60 = 0.15f, maximumVenueRt60 = 4.5f;

// How far above the room noise a decay's fitted span must end, dB.
constexpr double minimumSpanMarginDb = 1.0;

// A least-squares line through points added one at a time.
struct VenueLineFit
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    void add (double x, double y) { n += 1; sx += x; sy += y; sxx += x * x; sxy += x * y; }
    // The line through the points added since earlier held the sums it holds now.
    VenueLineFit without (const VenueLineFit& earlier) const
    {
        return { n - earlier.n, sx - earlier.sx, sy - earlier.sy, sxx - earlier.sxx, sxy - earlier.sxy };
    }
    bool valid() const { return n >= 2 && std::abs (n * sxx - sx * sx) > 1e-12; }
    double slope() const { return (n * sxy - sx * sy) / (n * sxx - sx * sx); }
    double intercept() const { return (sy - slope() * sx) / n; }
};

// One reading of a clap's decay.
struct DazodVenueDecayFrame
{
    double timeMs = 0.0;                 // since the clap was detected
    float levelDb = -120.0f;             // overall level
    std::array<float, 5> bandDb {};      // the five measurement bands, low to air
};

// The reverberation time of one clap; weight 0 means no usable fit, otherwise how far the fit
// can be trusted (0..1).
struct DazodClapDecayEstimate
{
    float rt60Seconds = 0.9f;
    float weight = 0.0f;
};

// Why a decay could not be measured.
enum class VenueDecayProblem
{
    none,
    noReadings,       // too few readings
    clipped,          // the clap overloaded the input
    neverFalls,       // the level did not die away
    levelStays,       // the level rose above the room noise and stayed there
    noTail,           // the sound stopped dead: no decay at all after it (cut off, or nothing reflects it)
    tooLittleRange    // the decay does not rise far enough above the room noise
};

// One decay read the noise-aware way: where the decay meets the room noise (a line through
// the decay with the noise taken out; the noise measured again at the decay's end), the energy
// of the noise taken out and integrated backwards from that point (plus what the line, or one
// that stops 5 dB clear of the noise where that falls faster, says the decay holds beyond it),
// and the reverberation time from the slope of that curve over 20 dB from its first reading 5 dB
// down (past a dip between the direct sound and a later tail) (T20), else over 10 dB (T10),
// wherever the span still ends above the noise; else refused. A decay that falls in steps (a
// flutter or slap echo) is timed over as many of them as lie 5 dB clear of the noise; one that
// bends steadily (a coupled space) over the span, with how far its T30 lies from that. A sound
// cut off falls ever faster, or drops to the noise partway down and stays there; a decay that
// slows (a slap echo, a strong reflection) is no sound cut off. Frame times that are
// no number, lie beyond a minute or run backwards are refused. A decay faster than any room (under 0.15 s) is read as it is;
// one still far above the noise when the listening ends that falls too slowly to span 10 dB is
// timed by the line through it (a hall livelier than any venue), unless it is slower than 20 s (a
// sound held on). A second sound is cut off where the level over 50 ms rises 15 dB above its
// quietest since the clap; a level that does not fall at all after the clap is refused.
struct VenueDecayFit
{
    VenueDecayProblem problem = VenueDecayProblem::noReadings;
    float rt60Seconds = 0.0f;
    float rangeDb = 0.0f;        // the decay above the noise where the span starts
    float marginDb = 0.0f;       // the decay above the noise where the span ends
    int spanDb = 0;              // 20 or 10; under 10: the dB a hall too slow for a span fell
    float straightness = 0.0f;   // 1 when both halves of the fitted span fall at the same rate
    float noiseDb = -150.0f;     // the floor that was taken out
    float noiseFluctuation = 0.0f; // how far the noise's level over 50 ms strays, relative to it
    float roughnessDb = 0.0f;    // how far the curve strays from the line through the span (RMS), dB
    // How far the decay's T30 lies from the T20 read (a share of it) where the decay bends steadily
    // (a coupled space): the reading could be anywhere between them. 0 for a decay that falls in
    // steps or one read over 10 dB.
    float bendShare = 0.0f;
    bool floorRose = false;      // the room noise after the decay was 6 dB or more above the quiet room's

    bool usable() const noexcept { return problem == VenueDecayProblem::none; }
    // 0..1: how far above the noise the span ended, and which span, times straightness, less
    // what the noise's stray could move the span's end and what steps in the decay could move
    // its ends.
    float score() const noexcept;
};

// timesMs ascending (since the clap), levelsDb mean-square levels. noisePower is the room
// noise as a linear mean square measured apart (the quiet phase); 0 or less when unknown, then
// a level that stays flat at the end of the decay is taken as the floor. The readings may be
// the device path's 2.5 ms steps or the analyser's 50 ms frames. noiseBeforePower: the level
// just before the clap, the same way (0 when unknown); a flat end where it stood is the noise
// of that moment however far above the quiet room. noiseAfterPower: the level before the next
// clap (0 when there is none); risen since the quiet and standing where the decay ends, which
// it fell to long before its end, it is a noise that came in during the decay. Pure; any thread.
VenueDecayFit fitNoiseAwareDecay (const std::vector<double>& timesMs, const std::vector<float>& levelsDb, double noisePower,
                                  double noiseBeforePower = 0.0, double noiseAfterPower = 0.0);

// The problem as a full sentence for the user.
juce::String venueDecayProblemText (VenueDecayProblem problem);
