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

// Very live halls clapped loud, heard beyond the critical distance: the tail still stands above
// the clap threshold when the next clap is waited for. Only the claps made are heard, each at
// once, all three of them, and the hall is stored.
struct LoudHallCase
{
    bool mixerPath, coloured;
};

class VenueLoudHall : public testing::TestWithParam<LoudHallCase> {};

TEST_P (VenueLoudHall, OnlyTheClapsMadeAreHeardAndTheHallIsStored)
{
    const auto& c = GetParam();
    constexpr double directDbs[] = { -6.0, -3.0, 0.0 };
    constexpr double tailGapsMs[] = { 0.0, 12.0, 25.0 };
    int tailsAboveTheThreshold = 0;
    for (const double rt : { 6.0, 8.0, 10.0, 12.0 })
        for (int phase = 0; phase < numTimerPhases; ++phase)
        {
            const auto gapMs = tailGapsMs[(size_t) (phase + (int) rt) % 3];
            auto room = loudHall (rt, directDbs[(size_t) phase % 3], gapMs, clapSpacings[(size_t) phase / 2]);
            // Every other run in a noisy hall, whose noise lifts the threshold.
            if (phase % 2 == 1)
                room.noiseBelowDb = 30.0;
            room.shiftClaps (timerPhaseMs (phase) / 6.0);
            room.seed = (unsigned) (rt * 100.0) + (unsigned) phase * 17u + 300u;
            // Where the tail stands when the next clap may first be heard.
            if (room.tailDb - 60.0 * VenueCalibration::clapGapMs / 1000.0 / rt > venuecalibration::clapThresholdDb ((float) room.noiseDb()))
                ++tailsAboveTheThreshold;
            SCOPED_TRACE (testing::Message() << "RT " << rt << " s, direct sound " << room.directDb << " dB, tail " << gapMs
                                             << " ms after it, noise " << room.noiseBelowDb << " dB under it, claps "
                                             << room.clapsAt[1] - room.clapsAt[0] << " s apart, timer phase " << phase);
            const auto r = c.mixerPath ? runMixerPath (room, timerPhaseMs (phase), 14.0)
                                       : (c.coloured ? runDevicePath (colouredRoomLike (room), timerPhaseMs (phase), 14.0)
                                                     : runDevicePath (room, timerPhaseMs (phase), 14.0));
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            expectTheClapsMadeHeard (r, room.clapsAt);
            ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
            const auto& venue = r.measurement.venue;
            EXPECT_LE (std::abs (venue.estimatedRt60Seconds - std::min (rt, 4.5)) / std::min (rt, 4.5), 0.05);
            if (rt > maximumVenueRt60)
                expectStoredAtTheCeiling (r, rt, 0.1);
        }
    EXPECT_GE (tailsAboveTheThreshold, 12) << "the halls must ring above the threshold past the gap";
}

INSTANTIATE_TEST_SUITE_P (BothWaysOfListening, VenueLoudHall,
    testing::Values (LoudHallCase { false, false }, LoudHallCase { false, true }, LoudHallCase { true, false }),
    [] (const testing::TestParamInfo<LoudHallCase>& info)
    { return std::string (info.param.mixerPath ? "Analyser" : (info.param.coloured ? "DeviceColoured" : "Device")); });

// Claps in quiet rooms, dry and live, soft and loud, white and coloured, are each heard at once.
TEST (VenueLiveHall, EveryClapMadeInAQuietRoomIsHeardAtOnce)
{
    struct Case { double rt, aboveNoiseDb; bool coloured; };
    const Case cases[] = { { 0.15, 45.0, false }, { 0.3, 28.0, false }, { 0.9, 22.0, false }, { 2.5, 45.0, false },
                           { 4.0, 30.0, false }, { 0.3, 30.0, true }, { 1.2, 22.0, true } };
    int phase = 0;
    for (const auto& c : cases)
        for (const bool mixerPath : { false, true })
        {
            if (mixerPath && c.coloured)
                continue;   // the analyser's rooms are white
            phase = (phase + 1) % numTimerPhases;
            SCOPED_TRACE (testing::Message() << "RT " << c.rt << " s, claps " << c.aboveNoiseDb << " dB above the noise"
                                             << (c.coloured ? ", coloured" : "") << (mixerPath ? " (XR/MR)" : " (device)"));
            Room white;
            white.rtSeconds = c.rt;
            white.setPeakAboveNoise (c.aboveNoiseDb);
            white.shiftClaps (timerPhaseMs (phase) / 6.0);
            auto coloured = colouredRoom();
            coloured.setAllRt (c.rt);
            coloured.setPeakAboveNoise (c.aboveNoiseDb);
            coloured.shiftClaps (timerPhaseMs (phase) / 6.0);
            const auto r = c.coloured ? runDevicePath (coloured, timerPhaseMs (phase), 14.0)
                                      : (mixerPath ? runMixerPath (white, timerPhaseMs (phase), 14.0)
                                                   : runDevicePath (white, timerPhaseMs (phase), 14.0));
            EXPECT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            expectTheClapsMadeHeard (r, c.coloured ? coloured.clapsAt : white.clapsAt);
        }
}

// A calibration that keeps fewer than two claps says why, from what it heard; a steady noise that
// starts ends it without waiting out the 22 s.
TEST (VenueLiveHall, ACalibrationThatKeepsFewerThanTwoClapsSaysWhy)
{
    // The room noise steps up 25 dB and stays (a fan switched on): heard as one clap, no more.
    Room step;
    step.clapsAt.clear();
    step.stepAt = 2.7;
    step.stepDb = 25.0;
    step.noiseBelowDb = 30.0;   // the step passes the clap threshold's -34 dB
    // A fan spinning up over 1.5 s: no clap at all, a level that stays.
    Room fan;
    fan.clapsAt.clear();
    fan.noiseBelowDb = 30.0;
    fan.noiseChangeAt = 2.7;
    fan.noiseChangeDb = 25.0;
    fan.noiseChangeSeconds = 1.5;
    // One clap, and a note held on after it.
    Room held;
    held.rtSeconds = 60.0;
    held.noiseBelowDb = 35.0;
    held.clapsAt = { 2.7 };
    // One clap that overloads the input.
    Room clipped;
    clipped.rtSeconds = 0.9;
    clipped.gain = 20.0;
    clipped.clapsAt = { 2.7 };
    // One clean clap.
    Room one;
    one.rtSeconds = 0.9;
    one.clapsAt = { 2.7 };
    struct Case { const char* what; Room room; juce::String reason; double endsBefore; bool onTheMixer; };
    const Case cases[] = {
        { "a noise step", step, venueDecayProblemText (VenueDecayProblem::levelStays), 8.0, true },
        { "a fan spinning up", fan, venueDecayProblemText (VenueDecayProblem::levelStays), 8.0, true },
        { "a held note", held, venueDecayProblemText (VenueDecayProblem::neverFalls), 8.0, true },
        // The analyser reports no sample peaks.
        { "a clipped clap", clipped, venueDecayProblemText (VenueDecayProblem::clipped), 23.0, false },
        { "one clean clap", one, venuecalibration::failureText, 23.0, true },
    };
    for (const auto& c : cases)
        for (const bool mixerPath : { false, true })
        {
            if (mixerPath && ! c.onTheMixer)
                continue;
            SCOPED_TRACE (testing::Message() << c.what << (mixerPath ? " (XR/MR)" : " (device)"));
            const auto r = mixerPath ? runMixerPath (c.room, 11.0, 24.0) : runDevicePath (c.room, 11.0, 24.0);
            EXPECT_EQ (r.outcome, VenueCalibration::Outcome::failed);
            EXPECT_EQ (r.status, c.reason);
            EXPECT_LT (r.endedAt, c.endsBefore);
            EXPECT_LE (r.clapsHeardAt.size(), 1u);
        }
}

TEST (VenueLiveHall, AHeldNoteAndAClippedClapKeepTheirOwnReasons)
{
    // A clap followed by a note held on through the listening: it falls, but 1 dB a second.
    Room held;
    held.rtSeconds = 60.0;
    held.noiseBelowDb = 35.0;
    held.tailStopsAfter = 2.28;   // let go after the listening: held on, it would cover the next clap
    // A hall's clap that overloads the input.
    Room clipped;
    clipped.rtSeconds = 6.0;
    clipped.tailGapMs = 20.0;
    clipped.gain = 20.0;
    struct Case { const char* what; Room room; VenueDecayProblem problem; };
    const Case cases[] = {
        { "a held note", held, VenueDecayProblem::neverFalls },
        { "a clipped clap", clipped, VenueDecayProblem::clipped },
    };
    // On the device path only: the analyser reports no sample peaks; and the note, let go as the
    // listening ends so that it does not cover the next clap, stops within its last frame.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = runDevicePath (c.room, 11.0, 14.0);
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
                EXPECT_LE (error, errorAllowedFor (venue.confidence))
                    << venue.estimatedRt60Seconds << " s called " << venuecalibration::confidenceWord (venue.confidence);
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
