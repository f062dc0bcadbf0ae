#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"
#include "venue/VenueExpectations.h"
#include "venue/VenueCurve.h"

// What a measured venue stores of its bands' decays, and what that does to the Performance EQ,
// on generated rooms of known band decays heard through the capture at every timer phase; noisy
// rooms near the clap threshold and very live halls.
using namespace generatedroom;

namespace
{

    Result measure (BandRoom room, double peakAboveNoiseDb, int phase, unsigned seed)
    {
        room.setPeakAboveNoise (peakAboveNoiseDb);
        room.shiftClaps (timerPhaseMs (phase) / 6.0);
        room.seed = seed;
        return runDevicePath (room, timerPhaseMs (phase), 13.0);
    }

    std::string bandsText (const DazodLiveSpaceVenue& venue)
    {
        const auto t = measuredVenueBandTweaksDb (venue);
        std::string text = "stored drops";
        for (const auto d : venue.bandDecay)
            text += " " + std::to_string (d);
        text += ", tweaks";
        for (const auto v : t)
            text += " " + std::to_string (v);
        return text;
    }
}

struct FlatRoomCase
{
    const char* what;
    bool coloured;
    double peakAboveNoiseDb;
};

class VenueFlatRoomBands : public testing::TestWithParam<FlatRoomCase> {};

TEST_P (VenueFlatRoomBands, ARoomThatDecaysAlikeInEveryBandLeavesTheEqWithinHalfADecibel)
{
    const auto& c = GetParam();
    for (const double rt : { 0.10, 0.13, 0.35, 0.5, 0.9, 1.6, 2.8 })
        for (int phase = 0; phase < numTimerPhases; ++phase)
        {
            auto room = c.coloured ? colouredRoom() : BandRoom();
            room.setAllRt (rt);
            const auto r = measure (room, c.peakAboveNoiseDb, phase, (unsigned) (rt * 1000.0) + (unsigned) phase * 31u);
            SCOPED_TRACE (testing::Message() << c.what << ", RT " << rt << " s, phase " << phase);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
            const auto& venue = r.measurement.venue;
            const auto tweaks = measuredVenueBandTweaksDb (venue);
            for (size_t k = 0; k < 5; ++k)
            {
                EXPECT_LE (std::abs (tweaks[k]), 0.5) << "band " << k << ": " << bandsText (venue);
                EXPECT_GE (venue.bandDecay[k], -80.0f) << "band " << k;
            }
            EXPECT_GE (venue.tailDropDb, -80.0f);
            EXPECT_LT (venue.tailDropDb, 0.0f);
        }
}

INSTANTIATE_TEST_SUITE_P (Rooms, VenueFlatRoomBands,
    testing::Values (FlatRoomCase { "white claps 45 dB above white noise", false, 45.0 },
                     FlatRoomCase { "white claps 30 dB above white noise", false, 30.0 },
                     FlatRoomCase { "a clap with little low end 45 dB above a rumbling room", true, 45.0 },
                     FlatRoomCase { "a clap with little low end 30 dB above a rumbling room", true, 30.0 }),
    [] (const testing::TestParamInfo<FlatRoomCase>& info)
    {
        return std::string (info.param.coloured ? "Coloured" : "White") + std::to_string ((int) info.param.peakAboveNoiseDb) + "dB";
    });

TEST (VenueBandDecay, ABandThatRingsLongerIsCutAndNoBandIsTweakedTheWrongWay)
{
    // Bands are low, low-mid, mid, presence, air; a ratio over 1 rings longer than the room.
    struct Case { const char* what; bool coloured; std::array<double, 5> ratio; double rt; size_t ringing; };
    const Case cases[] = {
        { "mids ringing 1.5x in a 0.45 s club", false, { 1, 1, 1.5, 1, 1 }, 0.45, 2 },
        { "mids ringing 1.5x in a 0.9 s hall", false, { 1, 1, 1.5, 1, 1 }, 0.9, 2 },
        { "a low-mid boom of 0.7 s in a 0.45 s room", false, { 1, 0.7 / 0.45, 1, 1, 1 }, 0.45, 1 },
        { "a low-mid boom of 1.4 s in a 0.9 s hall", false, { 1, 1.4 / 0.9, 1, 1, 1 }, 0.9, 1 },
        { "bass build-up 1.8x in a 0.5 s club", false, { 1.8, 1, 1, 1, 1 }, 0.5, 0 },
        { "bass build-up 1.8x in a rumbling 0.5 s club", true, { 1.8, 1, 1, 1, 1 }, 0.5, 0 },
        { "a low-mid boom of 0.7 s in a rumbling 0.45 s room", true, { 1, 0.7 / 0.45, 1, 1, 1 }, 0.45, 1 },
        { "highs absorbed by curtains and a crowd", true, { 1, 1, 1, 1, 0.6 }, 1.2, 4 },
    };
    for (const auto& c : cases)
    {
        int phasesCut = 0;
        for (int phase = 0; phase < numTimerPhases; ++phase)
        {
            auto room = c.coloured ? colouredRoom() : BandRoom();
            for (size_t k = 0; k < 5; ++k)
                room.rtSeconds[k] = c.rt * c.ratio[k];
            const auto r = measure (room, 45.0, phase, 7u + (unsigned) phase * 13u);
            SCOPED_TRACE (testing::Message() << c.what << ", phase " << phase);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
            const auto tweaks = measuredVenueBandTweaksDb (r.measurement.venue);
            const auto text = bandsText (r.measurement.venue);
            for (size_t k = 0; k < 5; ++k)
            {
                if (c.ratio[k] > 1.0)
                    EXPECT_LE (tweaks[k], 0.5) << "a ringing band lifted, band " << k << ": " << text;
                else if (c.ratio[k] < 1.0)
                    EXPECT_GE (tweaks[k], -0.5) << "a dead band cut, band " << k << ": " << text;
                else if (k + 1 != c.ringing && k != c.ringing + 1)   // a neighbour shares some of the ringing
                    EXPECT_GE (tweaks[k], c.ratio[c.ringing] > 1.0 ? -0.5 : -1.0) << "band " << k << ": " << text;
            }
            if (c.ratio[c.ringing] > 1.6 || (c.ratio[c.ringing] > 1.0 && ! c.coloured))
            {
                double strongestCut = -tweaks[c.ringing];
                if (c.ringing > 0)
                    strongestCut = std::max (strongestCut, -tweaks[c.ringing - 1]);
                if (c.ringing < 4)
                    strongestCut = std::max (strongestCut, -tweaks[c.ringing + 1]);
                phasesCut += strongestCut >= 0.5 ? 1 : 0;
                // Where the claps stand well above the ringing band's noise, it is cut at every phase.
                if (! c.coloured)
                    EXPECT_GE (strongestCut, 0.5) << text;
            }
        }
        // Bass in a rumbling room: three claps often leave it too uncertain to tell, and then
        // the EQ is left as a flat room's rather than tilted on a guess; half the phases tell.
        if (c.coloured && c.ratio[c.ringing] > 1.6)
            EXPECT_GE (phasesCut, numTimerPhases / 2) << c.what;
    }
}

TEST (VenueBandDecay, ABandReadInItsOwnNoiseTakesTheRoomsDrop)
{
    // The clap holds nothing below 180 Hz over a room that rumbles there: that band's "decay" is
    // the rumble, and it must not tilt the EQ.
    auto room = colouredRoom();
    room.clapOffsetDb[0] = -30.0;
    room.setAllRt (0.7);
    const auto r = measure (room, 35.0, 2, 5u);
    ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
    ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
    const auto& venue = r.measurement.venue;
    EXPECT_FLOAT_EQ (venue.bandDecay[0], venue.tailDropDb) << bandsText (venue);
    for (const auto t : measuredVenueBandTweaksDb (venue))
        EXPECT_LE (std::abs (t), 0.5) << bandsText (venue);
}

// Rooms whose claps only just pass the clap threshold, with a room noise that rumbles and direct
// sound from weaker than the room's tail to four times stronger: every room is read within 10 %
// or refused with its reason.
class VenueNoisyRoom : public testing::TestWithParam<double> {};

TEST_P (VenueNoisyRoom, ClapsNearTheThresholdAreReadWithinTenPercentOrRefused)
{
    const double directToReverberantDb = GetParam();
    int read = 0;
    for (const double rt : { 0.6, 0.9, 1.5 })
        for (const double peak : { 16.0, 20.0, 22.0 })
            for (int phase = 0; phase < numTimerPhases; ++phase)
            {
                auto room = colouredRoom();
                room.setAllRt (rt);
                room.setDirectToReverberantDb (directToReverberantDb);
                room.setPeakAboveNoise (peak);
                room.shiftClaps (timerPhaseMs (phase) / 6.0);
                room.seed = (unsigned) (rt * 100.0) + (unsigned) phase * 7u + (unsigned) peak;
                const auto r = runDevicePath (room, timerPhaseMs (phase), 24.0);
                SCOPED_TRACE (testing::Message() << "RT " << rt << " s, claps " << peak << " dB above the noise, phase " << phase);
                if (r.outcome != VenueCalibration::Outcome::succeeded)
                    continue;   // not two claps heard: nothing stored
                if (r.measurement.refused)
                {
                    EXPECT_FALSE (r.measurement.message.isEmpty());
                    continue;
                }
                ++read;
                EXPECT_LE (std::abs (r.measurement.venue.estimatedRt60Seconds - rt) / rt, 0.10)
                    << r.measurement.venue.estimatedRt60Seconds << " s";
            }
    if (directToReverberantDb < 0.0)
        EXPECT_GT (read, 0) << "rooms whose tail stands clear of the noise are read";
}

INSTANTIATE_TEST_SUITE_P (DirectToReverberant, VenueNoisyRoom, testing::Values (-3.0, 0.0, 3.0, 6.0),
    [] (const testing::TestParamInfo<double>& info)
    {
        return (info.param < 0.0 ? "Minus" : "Plus") + std::to_string ((int) std::abs (info.param)) + "dB";
    });

TEST (VenueBandDecay, AVeryLiveHallIsStoredAtTheCeilingWithANoteAndAFanIsStillRefused)
{
    for (const double rt : { 5.5, 7.0 })
        for (int phase = 0; phase < numTimerPhases; phase += 2)
        {
            Room room;
            room.rtSeconds = rt;
            room.setPeakAboveNoise (40.0);
            room.shiftClaps (timerPhaseMs (phase) / 6.0);
            room.seed = (unsigned) (rt * 10.0) + (unsigned) phase;
            const auto r = runDevicePath (room, timerPhaseMs (phase), 13.0);
            SCOPED_TRACE (testing::Message() << "RT " << rt << " s, phase " << phase);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
            expectStoredAtTheCeiling (r, rt, 0.15);
        }

    // A hall just under the ceiling is its own time, with no note.
    Room hall;
    hall.rtSeconds = 4.2;
    hall.setPeakAboveNoise (40.0);
    const auto r = runDevicePath (hall, 0.0, 13.0);
    ASSERT_FALSE (r.measurement.refused) << r.measurement.message;
    EXPECT_NEAR (r.measurement.venue.estimatedRt60Seconds, 4.2f, 0.42f);
    EXPECT_TRUE (r.measurement.note.isEmpty()) << r.measurement.note;

    // A level that hardly falls (a fan, a held note) is no hall.
    Room fan;
    fan.rtSeconds = 60.0;
    fan.noiseBelowDb = 35.0;
    const auto f = runDevicePath (fan, 0.0, 13.0);
    if (f.outcome == VenueCalibration::Outcome::succeeded)
    {
        EXPECT_TRUE (f.measurement.refused);
        EXPECT_TRUE (f.measurement.message == venueDecayProblemText (VenueDecayProblem::neverFalls)
                     || f.measurement.message == venueDecayProblemText (VenueDecayProblem::levelStays))
            << f.measurement.message;
    }
}
