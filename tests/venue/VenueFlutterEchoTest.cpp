#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"
#include "venue/VenueExpectations.h"

// Rooms with hard parallel walls: a flutter echo, a reflection every 30-80 ms carrying up to 60 %
// of the tail's energy, makes the level swing 5-11 dB between its reflections all through the
// decay, and the decay's curve fall in steps. Such a room is read as the decay it is: heard 45 dB
// above its noise, every room is stored, within what its word says and within 5 % unless it is
// called Low; heard 30 dB above it, a stored reading is within what its word says.
using namespace generatedroom;

namespace
{
    struct Flutter
    {
        double periodMs, share;
    };
}

struct FlutterCase
{
    bool mixerPath;
    double clapLevelDb;
};

class VenueFlutterEcho : public testing::TestWithParam<FlutterCase> {};

TEST_P (VenueFlutterEcho, ARoomWithAFlutterEchoIsReadAsTheDecayItIs)
{
    const auto& c = GetParam();
    // The analyser's 50 ms frames cannot follow an 80 ms flutter in a short room read over 10 dB.
    const std::vector<Flutter> flutters = c.mixerPath && c.clapLevelDb < 40.0
                                              ? std::vector<Flutter> { { 30.0, 0.6 }, { 50.0, 0.5 }, { 50.0, 0.6 } }
                                              : std::vector<Flutter> { { 30.0, 0.6 }, { 50.0, 0.5 }, { 80.0, 0.6 } };
    int run = 0;
    for (const double rt : { 0.6, 0.9, 1.2, 1.6, 2.0, 2.5 })
        for (const auto& flutter : flutters)
        {
            const int phase = run++ % numTimerPhases;
            Room room;
            room.rtSeconds = rt;
            room.flutterMs = flutter.periodMs;
            room.flutterShare = flutter.share;
            room.setPeakAboveNoise (c.clapLevelDb);
            room.shiftClaps (timerPhaseMs (phase) / 6.0);
            room.seed = (unsigned) (rt * 1000.0) + (unsigned) flutter.periodMs * 17u + (unsigned) run;
            SCOPED_TRACE (testing::Message() << "RT " << rt << " s, a reflection every " << flutter.periodMs << " ms carrying "
                                             << flutter.share * 100.0 << " %, timer phase " << phase);
            const auto r = c.mixerPath ? runMixerPath (room, timerPhaseMs (phase), 14.0) : runDevicePath (room, timerPhaseMs (phase), 14.0);
            const bool stored = r.outcome == VenueCalibration::Outcome::succeeded && ! r.measurement.refused;
            if (c.clapLevelDb >= 40.0)
                ASSERT_TRUE (stored) << r.status << r.measurement.message;
            if (! stored)
                continue;
            const auto& venue = r.measurement.venue;
            const double error = std::abs (venue.estimatedRt60Seconds - rt) / rt;
            EXPECT_LE (error, errorAllowedFor (venue.confidence)) << venue.estimatedRt60Seconds << " s at confidence " << venue.confidence;
            if (c.clapLevelDb >= 40.0 && venue.confidence >= 0.35f)
                EXPECT_LE (error, 0.05) << venue.estimatedRt60Seconds << " s at confidence " << venue.confidence;
        }
}

INSTANTIATE_TEST_SUITE_P (BothWaysOfListening, VenueFlutterEcho,
    testing::Values (FlutterCase { false, 45.0 }, FlutterCase { false, 30.0 }, FlutterCase { true, 45.0 }, FlutterCase { true, 30.0 }),
    [] (const testing::TestParamInfo<FlutterCase>& info)
    { return std::string (info.param.mixerPath ? "Analyser" : "Device") + std::to_string ((int) info.param.clapLevelDb) + "dB"; });
