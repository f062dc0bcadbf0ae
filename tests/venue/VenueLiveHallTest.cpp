#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"
#include "venue/VenueExpectations.h"

#include <cstdio>

// Halls and churches through the program's own capture and calibration, as a user claps them
// following the window's prompts: the tail may start a while after the direct sound, ring on
// past the listening and under the next clap. Every such room is stored: up to the ceiling at
// its own time, beyond it at the ceiling with a note and never called High.
using namespace generatedroom;

struct HallCase
{
    bool mixerPath;
    double tailGapMs;
};

namespace
{
    // Each timer phase takes its own clap level (the loudest sample over three times the noise's
    // RMS) and clap spacing, so every room meets all three of each at some phase.
    constexpr double clapLevelsDb[] = { 35.0, 40.0, 45.0 };
    constexpr double clapSpacings[] = { 2.5, 2.8, 3.5 };

    Room hall (double rt, double tailGapMs, int phase)
    {
        Room room;
        room.rtSeconds = rt;
        room.tailGapMs = tailGapMs;
        room.spaceClaps (clapSpacings[(size_t) (phase / 2) % 3]);
        room.setSamplePeakAboveNoise (clapLevelsDb[(size_t) phase % 3]);
        room.shiftClaps (timerPhaseMs (phase) / 6.0);
        room.seed = (unsigned) (rt * 100.0) + (unsigned) phase * 13u + (unsigned) tailGapMs;
        return room;
    }
}

class VenueLiveHall : public testing::TestWithParam<HallCase> {};

TEST_P (VenueLiveHall, EveryHallIsStoredAtItsTimeOrAtTheCeilingWithItsNote)
{
    const auto& c = GetParam();
    for (const double rt : { 2.5, 3.5, 4.5, 6.0, 8.0, 12.0 })
        for (int phase = 0; phase < numTimerPhases; ++phase)
        {
            const auto room = hall (rt, c.tailGapMs, phase);
            SCOPED_TRACE (testing::Message() << "RT " << rt << " s, claps " << clapLevelsDb[(size_t) phase % 3] << " dB, "
                                             << room.clapsAt[1] - room.clapsAt[0] << " s apart, timer phase " << phase);
            const auto r = c.mixerPath ? runMixerPath (room, timerPhaseMs (phase), 14.0)
                                       : runDevicePath (room, timerPhaseMs (phase), 14.0);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
            const auto& venue = r.measurement.venue;
            std::printf ("%s gap %2.0f ms RT %4.1f s phase %d: %.2f s, confidence %.2f %s\n", c.mixerPath ? "XR/MR " : "device",
                         c.tailGapMs, rt, phase, venue.estimatedRt60Seconds, venue.confidence, r.measurement.note.toRawUTF8());
            EXPECT_LE (std::abs (venue.estimatedRt60Seconds - std::min (rt, 4.5)) / std::min (rt, 4.5), 0.05);
            if (rt <= maximumVenueRt60)
            {
                EXPECT_TRUE (r.measurement.note.isEmpty()) << r.measurement.note;
                continue;
            }
            expectStoredAtTheCeiling (r, rt, 0.1);
        }
}

INSTANTIATE_TEST_SUITE_P (GapsBeforeTheTail, VenueLiveHall,
    testing::Values (HallCase { false, 0.0 }, HallCase { false, 8.0 }, HallCase { false, 20.0 }, HallCase { false, 30.0 },
                     HallCase { true, 0.0 }, HallCase { true, 20.0 }),
    [] (const testing::TestParamInfo<HallCase>& info)
    {
        return std::string (info.param.mixerPath ? "Analyser" : "Device") + "Gap" + std::to_string ((int) info.param.tailGapMs) + "ms";
    });

TEST (VenueLiveHall, ASecondSoundInAHallsTailIsStillCutOff)
{
    // A door slams 1.4 s into each clap's decay of a 3 s hall: the decay before it is the room's.
    Room room;
    room.rtSeconds = 3.0;
    room.tailGapMs = 20.0;
    room.setSamplePeakAboveNoise (45.0);
    Room withDoors = room;
    withDoors.clapsAt = { 2.7, 4.1, 5.9, 7.3, 9.1, 10.5 };
    // The doors come within the listening, so they are never heard as claps.
    for (const bool mixerPath : { false, true })
    {
        SCOPED_TRACE (mixerPath ? "XR/MR" : "device");
        const auto r = mixerPath ? runMixerPath (withDoors, 0.0, 14.0) : runDevicePath (withDoors, 0.0, 14.0);
        ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
        ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
        EXPECT_NEAR (r.measurement.venue.estimatedRt60Seconds, 3.0f, 0.15f);
    }
}

TEST (VenueLiveHall, ANoiseStepAHeldNoteAndAClippedClapKeepTheirOwnReasons)
{
    // The room noise steps up 25 dB and stays (a fan switched on): the level does not fall.
    Room step;
    step.clapsAt.clear();
    step.stepAt = 2.7;
    step.stepDb = 25.0;
    step.noiseBelowDb = 30.0;   // the step passes the clap threshold's -34 dB
    // A clap followed by a note held on through the listening: it falls, but 1 dB a second.
    Room held;
    held.rtSeconds = 60.0;
    held.noiseBelowDb = 35.0;
    held.tailStopsAfter = 2.28;   // let go after the listening, before the next clap can be heard
    // A hall's clap that overloads the input.
    Room clipped;
    clipped.rtSeconds = 6.0;
    clipped.tailGapMs = 20.0;
    clipped.gain = 20.0;
    struct Case { const char* what; Room room; VenueDecayProblem problem; };
    const Case cases[] = {
        { "a noise step", step, VenueDecayProblem::levelStays },
        { "a held note", held, VenueDecayProblem::neverFalls },
        { "a clipped clap", clipped, VenueDecayProblem::clipped },
    };
    for (const auto& c : cases)
        for (const bool mixerPath : { false, true })
        {
            // The analyser reports no sample peaks; and the note, let go as the listening ends so
            // that it is not heard as the next clap, stops within the analyser's last frame.
            if (mixerPath && c.problem != VenueDecayProblem::levelStays)
                continue;
            SCOPED_TRACE (testing::Message() << c.what << (mixerPath ? " (XR/MR)" : " (device)"));
            const auto r = mixerPath ? runMixerPath (c.room, 11.0, 14.0) : runDevicePath (c.room, 11.0, 14.0);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            EXPECT_TRUE (r.measurement.refused) << r.measurement.venue.estimatedRt60Seconds << " s stored";
            EXPECT_EQ (r.measurement.message, venueDecayProblemText (c.problem));
        }
}

// Rooms whose claps stand 28-38 dB above the noise at their loudest 10 ms, with direct sound from
// weaker than the tail to four times stronger, in white and coloured rooms: a reading is within
// what its confidence word says (High 5 %, Good 10 %, Basic 15 %) or called Low or refused, and
// at least three of four rooms at 30 dB and above are stored.
struct NoisyCase
{
    double directToReverberantDb;
    bool coloured;
};

class VenueConfidenceWord : public testing::TestWithParam<NoisyCase> {};

TEST_P (VenueConfidenceWord, AReadingIsWithinWhatItsWordSays)
{
    const auto& c = GetParam();
    int storedAbove30 = 0, roomsAbove30 = 0;
    const double rts[] = { 0.4, 0.7, 0.9, 1.4, 2.1, 2.4 };
    const double levels[] = { 28.0, 30.0, 34.0, 38.0 };
    for (size_t i = 0; i < std::size (rts); ++i)
        for (size_t j = 0; j < std::size (levels); ++j)
            for (const int phase : { (int) (i + j) % numTimerPhases, (int) (i + j + 3) % numTimerPhases })
            {
                const double rt = rts[i], level = levels[j];
                const unsigned seed = (unsigned) (rt * 100.0) + (unsigned) phase * 11u + (unsigned) level + 5000u;
                // The same decay, clap and level in either room; the direct sound loud and clear of full scale.
                const auto run = [&] (auto room)
                {
                    room.setDirectToReverberantDb (c.directToReverberantDb);
                    room.tailDb = -14.0 - room.directDb;
                    room.setPeakAboveNoise (level);
                    room.shiftClaps (timerPhaseMs (phase) / 6.0);
                    room.seed = seed;
                    return runDevicePath (room, timerPhaseMs (phase), 14.0);
                };
                Room white;
                white.rtSeconds = rt;
                white.tailGapMs = 8.0;
                auto coloured = colouredRoom();
                coloured.setAllRt (rt);
                const auto r = c.coloured ? run (coloured) : run (white);
                SCOPED_TRACE (testing::Message() << "RT " << rt << " s, claps " << level << " dB above the noise, phase " << phase);
                const bool stored = r.outcome == VenueCalibration::Outcome::succeeded && ! r.measurement.refused;
                if (level >= 30.0)
                {
                    ++roomsAbove30;
                    storedAbove30 += stored ? 1 : 0;
                }
                if (! stored)
                    continue;
                const auto& venue = r.measurement.venue;
                const double error = std::abs (venue.estimatedRt60Seconds - rt) / rt;
                const auto word = venuecalibration::confidenceWord (venue.confidence);
                const double allowed = word == "High" ? 0.05 : (word == "Good" ? 0.10 : (word == "Basic" ? 0.15 : 1.0e9));
                EXPECT_LE (error, allowed) << venue.estimatedRt60Seconds << " s called " << word;
            }
    EXPECT_GE (4 * storedAbove30, 3 * roomsAbove30) << storedAbove30 << " of " << roomsAbove30 << " stored";
}

INSTANTIATE_TEST_SUITE_P (DirectToReverberant, VenueConfidenceWord,
    testing::Values (NoisyCase { -3.0, false }, NoisyCase { 0.0, false }, NoisyCase { 3.0, false }, NoisyCase { 6.0, false },
                     NoisyCase { -3.0, true }, NoisyCase { 0.0, true }, NoisyCase { 3.0, true }, NoisyCase { 6.0, true }),
    [] (const testing::TestParamInfo<NoisyCase>& info)
    {
        return std::string (info.param.coloured ? "Coloured" : "WhiteWithAGap") + (info.param.directToReverberantDb < 0.0 ? "Minus" : "Plus")
             + std::to_string ((int) std::abs (info.param.directToReverberantDb)) + "dB";
    });
