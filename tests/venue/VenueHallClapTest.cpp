#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"
#include "venue/VenueExpectations.h"

#include <algorithm>

// Halls of 6-14 s clapped loud, heard beyond the critical distance (the reverberant field as loud as
// the direct sound or up to 8 dB louder), with claps as a user makes them: 2.35-4 s apart, or a
// second clap a moment after the prompt, inside the gap, then the rest 3.5 s apart. Heard on the
// device path and on the XR/MR path with the meter read as the mean square of its 50 ms and as
// their loudest sample. No clap is heard that was not made, every clap made after the gap is
// caught, the steady-noise watch never takes the ringing hall for a fan, and every hall is stored.
using namespace generatedroom;

class VenueHallClaps : public testing::TestWithParam<Listening> {};

TEST_P (VenueHallClaps, EveryClapAfterTheGapIsCaughtNoneElseIsHeardAndTheHallIsStored)
{
    const auto path = GetParam();
    constexpr double directDbs[] = { -8.0, -4.0, 0.0 };
    constexpr double tailGapsMs[] = { 0.0, 15.0, 30.0 };
    constexpr double spacings[] = { 2.35, 2.5, 3.0, 4.0 };
    // The second clap that long after the first (0: none, every clap spacing apart).
    constexpr double secondClaps[] = { 0.0, 2.2, 0.0, 2.25, 0.0, 2.29 };
    const auto fanText = venueDecayProblemText (VenueDecayProblem::levelStays);
    int run = 0;
    for (const double rt : { 6.0, 8.0, 10.0, 12.0, 14.0 })
        for (int i = 0; i < 6; ++i, ++run)
        {
            const int phase = (run + i) % numTimerPhases;
            const double spacing = spacings[(size_t) (run % 4)];
            const double second = secondClaps[(size_t) i];
            auto room = loudHall (rt, directDbs[(size_t) (run % 3)], tailGapsMs[(size_t) ((run / 3) % 3)], spacing);
            if (second > 0.0)
                room.clapsAt = { 2.7, 2.7 + second, 2.7 + second + 3.5, 2.7 + second + 7.0 };
            room.shiftClaps (timerPhaseMs (phase) / 6.0);
            room.seed = (unsigned) (rt * 100.0) + (unsigned) run * 31u + 7000u;
            SCOPED_TRACE (testing::Message() << "RT " << rt << " s, direct sound " << room.directDb << " dB, tail "
                                             << room.tailGapMs << " ms after it, claps " << room.clapsAt[1] - room.clapsAt[0]
                                             << " s apart" << (second > 0.0 ? " then 3.5 s" : "") << ", timer phase " << phase);
            const auto r = runListening (room, path, timerPhaseMs (phase), 18.0);
            testing::Message heard;
            for (const auto at : r.clapsHeardAt)
                heard << at << " s ";
            EXPECT_TRUE (onlyClapsMadeWereHeard (r, room.clapsAt)) << heard;
            EXPECT_TRUE (everyClapOwedWasHeard (r, clapsOwed (r, room.clapsAt))) << heard;
            EXPECT_TRUE (std::find (r.statuses.begin(), r.statuses.end(), fanText) == r.statuses.end());
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
            expectStoredAtTheCeiling (r, rt, 0.1);
        }
}

INSTANTIATE_TEST_SUITE_P (EveryWayOfListening, VenueHallClaps,
    testing::Values (Listening::device, Listening::meterMeanSquare, Listening::meterLoudestSample),
    [] (const testing::TestParamInfo<Listening>& info) { return listeningName (info.param); });
