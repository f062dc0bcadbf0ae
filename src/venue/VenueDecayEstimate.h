#pragma once

#include "settings/LiveSpaceSettings.h"
#include "venue/VenueDecayFit.h"

#include <array>
#include <cmath>
#include <vector>

// The room noise measured before the claps, as linear mean squares; 0 = not measured.
struct VenueNoiseFloor
{
    double levelPower = 0.0;
    std::array<double, 5> bandPower {};
    // The level just before each stored clap, the same way: a fan switched on since the quiet
    // stood there, before the clap or (before the next one) since its decay. Missing or 0: not
    // read.
    struct BeforeClap
    {
        double levelPower = 0.0;
        std::array<double, 5> bandPower {};
    };
    std::vector<BeforeClap> beforeClaps;
};

// A venue from the stored claps, or a refusal with the reason.
struct VenueMeasurement
{
    DazodLiveSpaceVenue venue;
    bool refused = false;
    juce::String message;               // why it was refused
    juce::String note;                  // what the user should know of a stored venue (a room beyond the floor or the ceiling)
    std::vector<VenueDecayFit> claps;   // one per stored clap
};

// The measured venue from the first clapCount stored decays (clipped: the claps that overloaded
// the input; may be shorter). The room is the median of the usable claps' times, each held to
// 0.15-4.5 s; fewer than two usable claps refuse it. The tail drop is what the room's decay falls between the early
// (100-320 ms) and late (750-1200 ms) readings, but no further than it was read above the noise;
// each band's drop is the band's decay over that same time, where the band's claps show for
// certain that it decays otherwise than the room (else the room's drop), and no further than
// the band was read. The confidence comes from the range each fit had, how straight the decays
// were and how well the claps agree; a clipped or refused clap, a floor that rose, fewer than
// three claps or a room drier than the floor or livelier than the ceiling keep it below High, and
// claps that bend (a coupled space) lower it by what the bend could move the reading between its
// T20 and T30; a
// room the limits moved by more than 5 % carries a note of what was measured. Pure.
VenueMeasurement measureVenueFromClaps (const std::vector<std::vector<DazodVenueDecayFrame>>& clapDecays,
                                        const std::vector<bool>& clipped, int clapCount, const VenueNoiseFloor& noise,
                                        const DazodLiveSpaceSettings& settings, juce::int64 nowMs);

// The fit of a clap's decay by its overall level, against the quiet room's noise power (0: its
// own tail), the noise of the moment before the clap (0: none heard) and before the next clap
// (0: none). Frames in time order.
VenueDecayFit fitDecayLevel (const std::vector<DazodVenueDecayFrame>& frames, double noisePower, double noiseBeforePower = 0.0,
                             double noiseAfterPower = 0.0);

// One clap's decay with the floor taken from its own tail, held to 0.15-4.5 s. Frames in time
// order.
DazodClapDecayEstimate estimateClapDecayRt60 (const std::vector<DazodVenueDecayFrame>& frames);

// measureVenueFromClaps with no separate noise measurement and nothing clipped; a refused
// measurement gives the default room (0.9 s) with no confidence.
DazodLiveSpaceVenue measureVenueDecay (const std::vector<std::vector<DazodVenueDecayFrame>>& clapDecays,
                                       int clapCount, const DazodLiveSpaceSettings& settings, juce::int64 nowMs);
