#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"
#include "venue/VenueExpectations.h"

// Rooms heard 28-38 dB above their noise (the clap's loudest sample against three times the
// noise's RMS) whose tail starts a while after a direct sound that holds most of the clap's
// energy, in white, pink-ish and coloured noise, through the program's own capture and
// calibration: the direct sound takes the decay curve 5 dB down before the tail has begun, and
// the dip between them is no decay. A stored reading is within what its confidence word says
// (High 5 %, Good 10 %, Basic 15 %) or called Low.
using namespace generatedroom;

namespace
{
    enum class Noise { white, pink, coloured };

    struct GapCase
    {
        Noise noise;
        double directToReverberantDb;
        double tailGapMs;
    };
}

class VenueNoisyRoomAfterAGap : public testing::TestWithParam<GapCase> {};

TEST_P (VenueNoisyRoomAfterAGap, AReadingIsWithinWhatItsWordSays)
{
    const auto& c = GetParam();
    const double rts[] = { 0.4, 0.9, 1.6 };
    const double levels[] = { 28.0, 30.0, 34.0, 38.0 };
    for (size_t i = 0; i < std::size (rts); ++i)
        for (size_t j = 0; j < std::size (levels); ++j)
            for (const int phase : { (int) (i + 2 * j) % numTimerPhases, (int) (i + 2 * j + 3) % numTimerPhases })
            {
                const double rt = rts[i], level = levels[j];
                Room room;
                room.rtSeconds = rt;
                room.tailGapMs = c.tailGapMs;
                room.pinkNoise = c.noise == Noise::pink;
                room.setDirectToReverberantDb (c.directToReverberantDb);
                room.tailDb = -14.0 - room.directDb;   // the direct sound loud and clear of full scale
                room.setSamplePeakAboveNoise (level);
                room.shiftClaps (timerPhaseMs (phase) / 6.0);
                room.seed = (unsigned) (rt * 1000.0) + (unsigned) level * 7u + (unsigned) phase + 300u;
                // A coloured room: the same decay, clap, gap and level.
                const auto r = c.noise == Noise::coloured ? runDevicePath (colouredRoomLike (room), timerPhaseMs (phase), 14.0)
                                                          : runDevicePath (room, timerPhaseMs (phase), 14.0);
                SCOPED_TRACE (testing::Message() << "RT " << rt << " s, claps " << level << " dB above the noise, phase " << phase);
                if (r.outcome != VenueCalibration::Outcome::succeeded || r.measurement.refused)
                    continue;
                const auto& venue = r.measurement.venue;
                const double error = std::abs (venue.estimatedRt60Seconds - rt) / rt;
                EXPECT_LE (error, errorAllowedFor (venue.confidence))
                    << venue.estimatedRt60Seconds << " s at confidence " << venue.confidence;
            }
}

INSTANTIATE_TEST_SUITE_P (NoiseAndDirectSound, VenueNoisyRoomAfterAGap,
    testing::Values (GapCase { Noise::white, 6.0, 20.0 }, GapCase { Noise::white, 3.8, 8.0 }, GapCase { Noise::pink, 6.0, 20.0 },
                     GapCase { Noise::pink, 3.8, 20.0 }, GapCase { Noise::coloured, 6.0, 20.0 }, GapCase { Noise::coloured, 3.0, 8.0 }),
    [] (const testing::TestParamInfo<GapCase>& info)
    {
        const auto& c = info.param;
        const char* noise = c.noise == Noise::white ? "White" : (c.noise == Noise::pink ? "Pink" : "Coloured");
        return std::string (noise) + "Direct" + std::to_string ((int) std::lround (c.directToReverberantDb * 10.0)) + "Tenths"
             + "Gap" + std::to_string ((int) c.tailGapMs) + "ms";
    });

namespace
{
    // A room whose tail starts tailGapMs after a direct sound loud and clear of full scale, its
    // claps moved with the timer's phase.
    Room roomAfterAGap (double rtSeconds, double clapLevelDb, double directToReverberantDb, double tailGapMs, bool pink,
                        double tickPhaseMs)
    {
        Room room;
        room.rtSeconds = rtSeconds;
        room.tailGapMs = tailGapMs;
        room.pinkNoise = pink;
        room.setDirectToReverberantDb (directToReverberantDb);
        room.tailDb = -14.0 - room.directDb;
        room.setSamplePeakAboveNoise (clapLevelDb);
        room.shiftClaps (tickPhaseMs / 6.0);
        return room;
    }
}

// Rooms whose tail stands only 12-16 dB above a pink-ish or white room noise, so that each clap
// is read over 10 dB that end 2-4 dB above it: in four rooms at each timer phase, every stored
// reading is within its word and within 10 % of the room.
struct NearTheNoiseCase
{
    double rtSeconds, clapLevelDb, directToReverberantDb, tailGapMs;
    bool pink;
};

class VenueNoisyRoomNearTheNoise : public testing::TestWithParam<NearTheNoiseCase> {};

TEST_P (VenueNoisyRoomNearTheNoise, EveryStoredReadingIsWithinTenPercentAndItsWord)
{
    const auto& c = GetParam();
    for (int run = 0; run < 4 * numTimerPhases; ++run)
    {
        const int phase = run % numTimerPhases;
        auto room = roomAfterAGap (c.rtSeconds, c.clapLevelDb, c.directToReverberantDb, c.tailGapMs, c.pink, timerPhaseMs (phase));
        room.seed = (unsigned) (c.rtSeconds * 1000.0) + (unsigned) run * 7919u + 11u;
        const auto r = runDevicePath (room, timerPhaseMs (phase), 14.0);
        SCOPED_TRACE (testing::Message() << "room " << run << ", timer phase " << phase);
        if (r.outcome != VenueCalibration::Outcome::succeeded || r.measurement.refused)
            continue;
        const auto& venue = r.measurement.venue;
        const double error = std::abs (venue.estimatedRt60Seconds - c.rtSeconds) / c.rtSeconds;
        EXPECT_LE (error, std::min (0.10, errorAllowedFor (venue.confidence)))
            << venue.estimatedRt60Seconds << " s at confidence " << venue.confidence;
    }
}

INSTANTIATE_TEST_SUITE_P (JustAboveTheNoise, VenueNoisyRoomNearTheNoise,
    testing::Values (NearTheNoiseCase { 1.6, 30.0, 2.5, 8.0, true }, NearTheNoiseCase { 0.9, 28.0, -0.4, 8.0, true },
                     NearTheNoiseCase { 1.6, 30.0, 2.5, 0.0, false }, NearTheNoiseCase { 2.4, 30.0, 0.0, 20.0, true }),
    [] (const testing::TestParamInfo<NearTheNoiseCase>& info)
    {
        const auto& c = info.param;
        return std::string (c.pink ? "Pink" : "White") + std::to_string ((int) std::lround (c.rtSeconds * 10.0)) + "TenthsSecondAt"
             + std::to_string ((int) c.clapLevelDb) + "dBGap" + std::to_string ((int) c.tailGapMs) + "ms";
    });

// Short and middling rooms in pink-ish noise whose claps' spans end a few dB above it: the
// noise's slow fluctuation moves every clap's end alike, so the claps agree and read 5-17 %
// long. Each stored reading is within what its word says.
struct PinkNoiseRoomCase
{
    double rtSeconds, clapLevelDb, directToReverberantDb, tailGapMs;
    int phaseOfEight;
};

class VenueNoisyRoomInPinkNoise : public testing::TestWithParam<PinkNoiseRoomCase> {};

TEST_P (VenueNoisyRoomInPinkNoise, AReadingIsWithinWhatItsWordSays)
{
    const auto& c = GetParam();
    const double tickPhaseMs = c.phaseOfEight * (1000.0 / 15.0) / 8.0;
    auto room = roomAfterAGap (c.rtSeconds, c.clapLevelDb, c.directToReverberantDb, c.tailGapMs, true, tickPhaseMs);
    room.seed = (unsigned) (c.rtSeconds * 1000.0 + c.clapLevelDb * 7.0 + c.phaseOfEight);
    const auto r = runDevicePath (room, tickPhaseMs, 14.0);
    ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded);
    ASSERT_FALSE (r.measurement.refused);
    const auto& venue = r.measurement.venue;
    EXPECT_LE (std::abs (venue.estimatedRt60Seconds - c.rtSeconds) / c.rtSeconds, errorAllowedFor (venue.confidence))
        << venue.estimatedRt60Seconds << " s at confidence " << venue.confidence;
}

INSTANTIATE_TEST_SUITE_P (SpanEndsNearTheNoise, VenueNoisyRoomInPinkNoise,
    testing::Values (PinkNoiseRoomCase { 0.4, 34.0, -3.0, 0.0, 6 }, PinkNoiseRoomCase { 0.4, 38.0, 3.0, 20.0, 7 },
                     PinkNoiseRoomCase { 0.9, 30.0, 6.0, 8.0, 7 }),
    [] (const testing::TestParamInfo<PinkNoiseRoomCase>& info)
    {
        const auto& c = info.param;
        return std::to_string ((int) std::lround (c.rtSeconds * 10.0)) + "TenthsSecondAt" + std::to_string ((int) c.clapLevelDb)
             + "dBGap" + std::to_string ((int) c.tailGapMs) + "msPhase" + std::to_string (c.phaseOfEight);
    });

// Short rooms whose direct sound holds most of the clap's energy (4 times the tail's) and whose
// tail starts 20 ms after it, heard 32-34 dB above white or coloured noise: their span starts
// where the tail does, not in the direct sound, so every stored reading is within 10 % of the
// room, whatever its word (a span that counted the dip read them up to 20 % long, called Low).
TEST (VenueNoisyRoomAfterAGap, AShortRoomIsReadFromWhereItsTailStarts)
{
    int stored = 0;
    for (const bool coloured : { false, true })
        for (const double level : { 32.0, 34.0 })
            for (int phaseOfEight = 0; phaseOfEight < 8; ++phaseOfEight)
            {
                const double tickPhaseMs = phaseOfEight * (1000.0 / 15.0) / 8.0;
                auto room = roomAfterAGap (0.4, level, 6.0, 20.0, false, tickPhaseMs);
                room.seed = (unsigned) (400.0 + level * 7.0 + phaseOfEight);
                const auto r = coloured ? runDevicePath (colouredRoomLike (room), tickPhaseMs, 14.0)
                                        : runDevicePath (room, tickPhaseMs, 14.0);
                SCOPED_TRACE (testing::Message() << (coloured ? "coloured" : "white") << ", claps " << level
                                                 << " dB above the noise, timer phase " << phaseOfEight << " of 8");
                if (r.outcome != VenueCalibration::Outcome::succeeded || r.measurement.refused)
                    continue;
                ++stored;
                const auto& venue = r.measurement.venue;
                EXPECT_NEAR (venue.estimatedRt60Seconds, 0.4, 0.04) << "at confidence " << venue.confidence;
            }
    EXPECT_GE (stored, 28);
}
