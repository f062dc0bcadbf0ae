#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"

#include <algorithm>

// A fan (or air conditioning, or music) switched on at once or spun up, before any clap or after
// one, with no clap made after it: the calibration says it is a steady noise, on every way of
// listening, whatever the decay its switch-on left behind was refused for. One that stands clearly
// over the clap threshold ends it within about 6 s of its switch-on; one under the threshold is
// the reason the calibration gives when it gives up.
using namespace generatedroom;

class VenueSteadyNoise : public testing::TestWithParam<Listening> {};

TEST_P (VenueSteadyNoise, AFanIsSaidToBeASteadyNoise)
{
    const auto path = GetParam();
    const auto fanText = venueDecayProblemText (VenueDecayProblem::levelStays);
    constexpr double rampsSeconds[] = { 0.0, 0.1, 1.0, 3.0 };
    int run = 0;
    for (const double fanDb : { 20.0, 25.0, 30.0 })
        for (const double ramp : rampsSeconds)
            for (const bool afterAClap : { false, true })
            {
                const int phase = run % numTimerPhases;
                // A room whose noise is -50 dBFS, where the threshold is 16 dB over it; every
                // fourth run a quiet one (-62 dBFS), where the threshold's floor of -34 dB puts
                // the 20-25 dB fans under it.
                const bool quiet = run % 4 == 3;
                Room room;
                room.rtSeconds = 0.9;
                room.setPeakAboveNoise (30.0);
                room.tailDb = (quiet ? -62.0 : -50.0) + room.noiseBelowDb;
                room.pinkNoise = run % 2 == 1;   // the fan's noise lying low, whose level strays far
                room.clapsAt = afterAClap ? std::vector<double> { 2.7 } : std::vector<double> {};
                room.shiftClaps (timerPhaseMs (phase) / 6.0);
                room.noiseChangeAt = (afterAClap ? 5.6 : 2.7) + timerPhaseMs (phase) / 6000.0;
                room.noiseChangeDb = fanDb;
                room.noiseChangeSeconds = ramp;
                room.seed = (unsigned) (fanDb * 10.0 + ramp * 100.0) + (unsigned) run * 7u + 900u;
                ++run;
                SCOPED_TRACE (testing::Message() << "fan " << fanDb << " dB over the " << (quiet ? "quiet " : "")
                                                 << (room.pinkNoise ? "pink-ish" : "white") << " room noise, on over " << ramp
                                                 << " s" << (afterAClap ? " after a clap" : "") << ", timer phase " << phase);
                const auto r = runListening (room, path, timerPhaseMs (phase), 24.0);
                ASSERT_EQ (r.outcome, VenueCalibration::Outcome::failed);
                EXPECT_EQ (r.status, fanText);
                // The threshold as the meter reads the room: the peak meter reads the noise and
                // the fan alike higher.
                const double fanOverThreshold = room.noiseDb() + fanDb - venuecalibration::clapThresholdDb ((float) room.noiseDb());
                if (fanOverThreshold >= 6.0)
                    EXPECT_LE (r.endedAt - room.noiseChangeAt, 6.0);
            }
}

// A sound that swells over 0.3-0.6 s while a clap is waited for in a 10-14 s hall rises too slowly
// to be a clap, and rings out: the watch sees the first clap's tail fall, the swell rise over it
// and its own tail fall. One line through that time may lie level; in each half of it the level
// falls as a hall's does, so it is no fan, and the claps after it make the venue.
TEST_P (VenueSteadyNoise, ASoundSwellingInALiveHallIsNoFan)
{
    const auto path = GetParam();
    const auto fanText = venueDecayProblemText (VenueDecayProblem::levelStays);
    int run = 0;
    for (const double rt : { 10.0, 12.0, 14.0 })
        for (const double swellSeconds : { 0.3, 0.4, 0.5, 0.6 })
            for (const double afterTheClap : { 3.5, 4.0 })
            {
                const int phase = run % numTimerPhases;
                auto room = loudHall (rt, 0.0, 0.0, 3.5);
                room.swellAt = 2.7 + afterTheClap;
                room.swellSeconds = swellSeconds;
                room.swellDb = 20.0;
                room.clapsAt = { 2.7, room.swellAt + 3.5, room.swellAt + 7.0 };
                room.shiftClaps (timerPhaseMs (phase) / 6.0);
                room.swellAt += timerPhaseMs (phase) / 6000.0;
                room.seed = (unsigned) (rt * 100.0) + (unsigned) run * 13u + 500u;
                ++run;
                SCOPED_TRACE (testing::Message() << "RT " << rt << " s, a sound swelling over " << swellSeconds << " s, "
                                                 << afterTheClap << " s after the first clap, timer phase " << phase);
                const auto r = runListening (room, path, timerPhaseMs (phase), 18.0);
                EXPECT_TRUE (std::find (r.statuses.begin(), r.statuses.end(), fanText) == r.statuses.end());
                ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
                EXPECT_FALSE (r.measurement.refused) << r.measurement.message;
            }
}

INSTANTIATE_TEST_SUITE_P (EveryWayOfListening, VenueSteadyNoise,
    testing::Values (Listening::device, Listening::meterMeanSquare, Listening::meterLoudestSample),
    [] (const testing::TestParamInfo<Listening>& info) { return listeningName (info.param); });

// A note held on after a clap falls, but too slowly for any room: it ends the calibration as a
// level that stays, and is said to be a sound that did not die away, not a fan.
TEST (VenueSteadyNoise, ANoteHeldOnAfterAClapIsNoFan)
{
    Room held;
    held.rtSeconds = 60.0;
    held.noiseBelowDb = 35.0;
    held.clapsAt = { 2.7 };
    for (const bool mixerPath : { false, true })
    {
        SCOPED_TRACE (mixerPath ? "XR/MR" : "device");
        const auto r = mixerPath ? runMixerPath (held, 17.0, 24.0) : runDevicePath (held, 17.0, 24.0);
        EXPECT_EQ (r.outcome, VenueCalibration::Outcome::failed);
        EXPECT_EQ (r.status, venueDecayProblemText (VenueDecayProblem::neverFalls));
        EXPECT_LT (r.endedAt, 8.0);
    }
}
