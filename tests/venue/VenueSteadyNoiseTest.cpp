#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"

#include <algorithm>

// A fan (or air conditioning, or music) switched on at once or spun up, before any clap or after
// one, with no clap made after it: the calibration says it is a steady noise, on every way of
// listening, whatever the decay its switch-on left behind was refused for. One that stands clearly
// over the clap threshold ends it within about 6 s of its switch-on; one under the threshold is
// the reason the calibration gives when it gives up.
using namespace generatedroom;

namespace
{
    // A venue stored within 25 % and its word, or else the steady-noise text (the measurement's
    // refusal when the calibration ended with its claps). True when the noise was named.
    bool storedWithinItsWordOrNamedTheNoise (const Result& r, double rt)
    {
        if (r.outcome == VenueCalibration::Outcome::succeeded && ! r.measurement.refused)
        {
            const double error = std::abs (r.measurement.venue.estimatedRt60Seconds - rt) / rt;
            EXPECT_LE (error, std::min (0.25, errorAllowedFor (r.measurement.venue.confidence)));
            return false;
        }
        EXPECT_EQ (r.outcome == VenueCalibration::Outcome::succeeded ? r.measurement.message : r.status,
                   venueDecayProblemText (VenueDecayProblem::levelStays));
        return true;
    }
}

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

// After a clap, a note held on falls 0.6-2.9 dB a second, slower than any room and faster than a
// fan strays; a fan switched on 0.2-2.5 s after the clap, in a room of 0.5-3 s, stays where it is.
// The note is a sound that did not die away, and one still well over the threshold once it has
// stayed ends the calibration then; the fan, white, pink-ish or a rumble, at once or spun up over
// 1 s, is a steady noise.
TEST_P (VenueSteadyNoise, ANoteHeldOnIsToldFromAFanByHowItFalls)
{
    const auto path = GetParam();
    int run = 0;
    for (const double fallDbPerSecond : { 0.6, 1.0, 1.5, 2.0, 2.5, 2.9 })
        for (const double noiseBelowDb : { 40.0, 45.0 })
        {
            const int phase = run % numTimerPhases;
            Room held;
            held.rtSeconds = 60.0 / fallDbPerSecond;
            held.tailDb = -18.0;
            held.directDb = 0.0;   // the clap's direct sound only as loud as the note, clear of full scale
            held.noiseBelowDb = noiseBelowDb;
            held.clapsAt = { 2.7 + timerPhaseMs (phase) / 6000.0 };
            held.seed = 300u + (unsigned) run++ * 11u;
            SCOPED_TRACE (testing::Message() << "a note falling " << fallDbPerSecond << " dB a second, " << noiseBelowDb
                                             << " dB over the room noise, timer phase " << phase);
            const auto r = runListening (held, path, timerPhaseMs (phase), 24.0);
            EXPECT_EQ (r.outcome, VenueCalibration::Outcome::failed);
            EXPECT_EQ (r.status, venueDecayProblemText (VenueDecayProblem::neverFalls));
            // Found 2 s after its decay, 4.2 s after the clap, still over the threshold.
            EXPECT_LT (r.endedAt - held.clapsAt[0], 6.0);
        }
    constexpr double switchedOn[] = { 0.2, 0.6, 1.0, 1.4, 1.8, 2.2, 2.5 };
    for (int i = 0; i < 14; ++i, ++run)
    {
        const int phase = run % numTimerPhases;
        Room fan;
        fan.rtSeconds = 0.5 + 0.5 * (double) (i % 6);
        fan.setPeakAboveNoise (30.0);
        fan.tailDb = (i % 2 == 0 ? -45.0 : -55.0) + fan.noiseBelowDb;
        fan.pinkNoise = i % 3 == 1;
        fan.rumbleNoise = i % 3 == 2;
        fan.clapsAt = { 2.7 + timerPhaseMs (phase) / 6000.0 };
        fan.noiseChangeAt = fan.clapsAt[0] + switchedOn[(size_t) (i % 7)];
        fan.noiseChangeDb = 20.0 + 5.0 * (double) (i % 3);
        fan.noiseChangeSeconds = i % 4 == 3 ? 1.0 : 0.0;
        fan.seed = 300u + (unsigned) run * 11u;
        SCOPED_TRACE (testing::Message() << "a " << (fan.pinkNoise ? "pink-ish" : (fan.rumbleNoise ? "rumbling" : "white"))
                                         << " fan " << fan.noiseChangeDb << " dB over the room noise switched on "
                                         << switchedOn[(size_t) (i % 7)] << " s after a clap in a " << fan.rtSeconds
                                         << " s room, on over " << fan.noiseChangeSeconds << " s, timer phase " << phase);
        const auto r = runListening (fan, path, timerPhaseMs (phase), 24.0);
        EXPECT_EQ (r.outcome, VenueCalibration::Outcome::failed);
        EXPECT_EQ (r.status, venueDecayProblemText (VenueDecayProblem::levelStays));
    }
}

// A fan 10-20 dB over the room noise, under the clap threshold, switched on 2 or 3.5 s before
// three claps 3.5 s apart, in rooms of 1-3 s: each decay falls to the fan and stays there. That
// level stood there before each clap, so it is the noise of that moment: the room is stored
// within 25 % and within its word, or the fan is named; never a ringing hall, never a sound that
// did not die away.
TEST_P (VenueSteadyNoise, AFanBeforeTheClapsIsTheNoiseEachDecayIsReadAgainst)
{
    const auto path = GetParam();
    int run = 0;
    for (const double fanDb : { 10.0, 15.0, 20.0 })
        for (const double rt : { 1.0, 2.0, 3.0 })
            for (const double before : { 2.0, 3.5 })
            {
                const int phase = run % numTimerPhases;
                const auto room = roomWithAFanAmongClaps (rt, -55.0, fanDb, -before, run % 3, phase, 900u + (unsigned) run * 17u);
                ++run;
                SCOPED_TRACE (testing::Message() << "a " << (room.pinkNoise ? "pink-ish" : (room.rumbleNoise ? "rumbling" : "white"))
                                                 << " fan " << fanDb << " dB over the room noise, on " << before
                                                 << " s before the claps, in a " << rt << " s room, timer phase " << phase);
                storedWithinItsWordOrNamedTheNoise (runListening (room, path, timerPhaseMs (phase), 24.0), rt);
            }
}

// A fan at or over the clap threshold switched on 2 s before three claps 3.5 s apart, or just
// after the first decay (where its start is taken for a clap), in rooms of 0.5-2 s: the
// steady-noise text within 6 s of its switch-on, though claps keep coming, unless the claps
// before it make a venue. On the device path and the mean-square meter.
TEST (VenueSteadyNoiseAmongClaps, AFanOverTheThresholdIsNamedWithinSixSecondsThoughClapsCome)
{
    int run = 0;
    for (const auto path : { Listening::device, Listening::meterMeanSquare })
        for (const double fanDb : { 20.0, 25.0 })
            for (const double on : { -2.0, 2.5 })
                for (const double rt : { 0.5, 1.0, 2.0 })
                {
                    const int phase = run % numTimerPhases;
                    const auto room = roomWithAFanAmongClaps (rt, -45.0, fanDb, on, run % 2, phase, 1300u + (unsigned) run * 19u);
                    ++run;
                    SCOPED_TRACE (testing::Message() << listeningName (path) << ": a " << (room.pinkNoise ? "pink-ish" : "white")
                                                     << " fan " << fanDb << " dB over the room noise, on " << on
                                                     << " s from the first clap, in a " << rt << " s room, timer phase " << phase);
                    const auto r = runListening (room, path, timerPhaseMs (phase), 24.0);
                    // The claps it stored before the fan may make a venue, read within its word.
                    if (storedWithinItsWordOrNamedTheNoise (r, rt))
                        EXPECT_LE (r.endedAt - room.noiseChangeAt, 6.0);
                }
}

// A low rumble's level swings: its 10 ms levels stray 10 dB over its mean, and over one decay it
// may seem to fall a little, as a note held on does (a peak meter reads it so most of all). A
// rumble at or over the threshold, switched on at once before the claps or between them (its
// start taken for a clap), is named within 6 s all the same, on the device path and the peak
// meter.
TEST (VenueSteadyNoiseAmongClaps, ARumbleIsNamedWithinSixSeconds)
{
    struct Case { Listening path; double noiseDb, fanDb, on, rt; int phase; unsigned seed; };
    std::vector<Case> cases {
        // One whose start swings 10 dB over its mean within the first 10 ms levels of its decay.
        { Listening::device, -45.0, 20.0, -3.5, 2.0, 0, 26747u },
        // One whose start, between the claps, gives the fit a tail: no clap of the room.
        { Listening::meterLoudestSample, -45.0, 20.0, 2.5, 1.0, 3, 7957u },
    };
    int run = 0;
    for (const auto path : { Listening::device, Listening::meterLoudestSample })
        for (const double noiseDb : { -55.0, -45.0 })
            for (const double fanDb : { 20.0, 25.0, 30.0 })
                for (const double on : { -3.5, -2.0, 2.5 })
                    for (const double rt : { 1.0, 2.0, 3.0 })
                    {
                        if (noiseDb + fanDb >= venuecalibration::clapThresholdDb ((float) noiseDb))
                            cases.push_back ({ path, noiseDb, fanDb, on, rt, run % numTimerPhases, 7000u + (unsigned) run * 29u });
                        ++run;
                    }

    for (const auto& c : cases)
    {
        const auto room = roomWithAFanAmongClaps (c.rt, c.noiseDb, c.fanDb, c.on, 2, c.phase, c.seed);
        SCOPED_TRACE (testing::Message() << listeningName (c.path) << ": a rumble " << c.fanDb << " dB over room noise of "
                                         << c.noiseDb << " dBFS, on " << c.on << " s from the first clap, in a " << c.rt
                                         << " s room, timer phase " << c.phase << ", seed " << c.seed);
        const auto r = runListening (room, c.path, timerPhaseMs (c.phase), 24.0);
        if (storedWithinItsWordOrNamedTheNoise (r, c.rt))
            EXPECT_LE (r.endedAt - room.noiseChangeAt, 6.0);
    }
}

// A fan at or over the threshold spun up over a second before a clap or between claps: the clap
// cuts short the time the level was watched for, and the level before the clap, taken mid-spin,
// lies under where the decay ends. The level is back where it stood once the decay ends, so the
// watch goes on over the clap, and the fan is named within 6 s of its switch-on on the peak meter,
// which reads a rumble's level straying most.
TEST (VenueSteadyNoiseAmongClaps, AFanSpunUpIsNamedWithinSixSecondsThoughAClapCutsItsWatchShort)
{
    struct Case { int colour; double noiseDb, fanDb, on, rt; int phase; unsigned seed; };
    std::vector<Case> cases {
        // The level stood before the first clap and is back when its decay ends.
        { 1, -55.0, 25.0, -2.0, 3.0, 5, 16984u },
        { 2, -45.0, 20.0, -2.0, 2.0, 2, 27163u },
        // Spun up in the first decay, then watched until the second clap, whose decay ends there.
        { 1, -45.0, 20.0, 1.0, 3.0, 5, 19948u },
        // Watched from the first decay's end, which still fell: judged over the time since the
        // second decay, as though the watch had started anew.
        { 2, -45.0, 25.0, 1.0, 1.0, 1, 27930u },
        // Spun up between the claps, the second clap coming as it ends: its decay ends 5-6 dB
        // over the level before it.
        { 2, -45.0, 20.0, 2.5, 0.5, 2, 27241u },
        { 2, -45.0, 20.0, 2.5, 2.0, 4, 27267u },
    };
    int run = 0;
    for (const double noiseDb : { -55.0, -45.0 })
        for (const double fanDb : { 20.0, 25.0 })
            for (const double on : { -2.0, 1.0, 2.5 })
                for (const double rt : { 0.5, 2.0, 3.0 })
                {
                    if (noiseDb + fanDb >= venuecalibration::clapThresholdDb ((float) noiseDb))
                        cases.push_back ({ run % 3, noiseDb, fanDb, on, rt, run % numTimerPhases, 3100u + (unsigned) run * 23u });
                    ++run;
                }

    const char* colours[] = { "white", "pink-ish", "rumbling" };
    for (const auto& c : cases)
    {
        const auto room = roomWithAFanAmongClaps (c.rt, c.noiseDb, c.fanDb, c.on, c.colour, c.phase, c.seed, 1.0);
        SCOPED_TRACE (testing::Message() << "a " << colours[c.colour] << " fan " << c.fanDb << " dB over room noise of "
                                         << c.noiseDb << " dBFS, spun up from " << c.on << " s from the first clap, in a "
                                         << c.rt << " s room, timer phase " << c.phase << ", seed " << c.seed);
        const auto r = runListening (room, Listening::meterLoudestSample, timerPhaseMs (c.phase), 24.0);
        if (storedWithinItsWordOrNamedTheNoise (r, c.rt))
            EXPECT_LE (r.endedAt - room.noiseChangeAt, 6.0);
    }
}

// A rumble under the threshold spinning up over a second as a clap comes: the clap's decay falls
// into it, and its level there strays too far to sit flat. It is the noise of that moment all
// the same, never the tail of a hall that rings on: every way of listening stores the room within
// its word, or names the noise.
TEST_P (VenueSteadyNoise, ARumbleSpinningUpAsAClapComesIsThatClapsNoise)
{
    const auto path = GetParam();
    int run = 0;
    for (const double noiseDb : { -55.0, -45.0 })
        for (const double fanDb : { 10.0, 15.0 })
            for (const double on : { 1.0, 2.5 })
                for (const double rt : { 1.0, 2.0, 3.0 })
                {
                    const int phase = run % numTimerPhases;
                    const auto room = roomWithAFanAmongClaps (rt, noiseDb, fanDb, on, 2, phase, 5000u + (unsigned) run * 31u, 1.0);
                    ++run;
                    SCOPED_TRACE (testing::Message() << "a rumble " << fanDb << " dB over room noise of " << noiseDb
                                                     << " dBFS, spun up from " << on << " s after the first clap, in a " << rt
                                                     << " s room, timer phase " << phase);
                    storedWithinItsWordOrNamedTheNoise (runListening (room, path, timerPhaseMs (phase), 24.0), rt);
                }
}

// A fan under the threshold switched on 1 s into the second clap's decay: a decay still above it
// falls into it and ends there, and the level before the third clap stands there too. That is the
// noise the decay fell into, never the tail of a hall that rings on: every way of listening
// stores the room within 25 % and its word, or names the noise.
TEST_P (VenueSteadyNoise, AFanSwitchedOnInADecayIsTheNoiseItFellInto)
{
    const auto path = GetParam();
    struct Case { int colour; double noiseDb, fanDb, rt; int phase; unsigned seed; };
    // A 3 s room read as 3.75 s against the quiet room on the meter paths.
    std::vector<Case> cases { { 0, -45.0, 10.0, 3.0, 3, 10952u } };
    int run = 0;
    for (const double noiseDb : { -55.0, -45.0 })
        for (const double fanDb : { 10.0, 15.0 })
            for (const double rt : { 1.0, 2.0, 3.0 })
            {
                cases.push_back ({ run % 3, noiseDb, fanDb, rt, run % numTimerPhases, 4100u + (unsigned) run * 37u });
                ++run;
            }
    for (const auto& c : cases)
    {
        const auto room = roomWithAFanAmongClaps (c.rt, c.noiseDb, c.fanDb, 4.5, c.colour, c.phase, c.seed);
        SCOPED_TRACE (testing::Message() << "a fan " << c.fanDb << " dB over room noise of " << c.noiseDb << " dBFS, colour "
                                         << c.colour << ", in a " << c.rt << " s room, timer phase " << c.phase << ", seed "
                                         << c.seed);
        storedWithinItsWordOrNamedTheNoise (runListening (room, path, timerPhaseMs (c.phase), 24.0), c.rt);
    }
}

INSTANTIATE_TEST_SUITE_P (EveryWayOfListening, VenueSteadyNoise,
    testing::Values (Listening::device, Listening::meterMeanSquare, Listening::meterLoudestSample),
    [] (const testing::TestParamInfo<Listening>& info) { return listeningName (info.param); });

// A low rumble's level over a few ms swings far about its mean, most of all when it reaches down to
// 20 Hz. Heard on the device path for ten minutes in all, running 1-5 dB under the clap threshold
// (so that any swing rising as a clap does would pass it), none of its swings is taken for a clap,
// and it is the reason given when the calibration gives up.
TEST (VenueSteadyNoise, ARumbleIsNeverTakenForAClap)
{
    const auto fanText = venueDecayProblemText (VenueDecayProblem::levelStays);
    constexpr double fromHz[] = { 20.0, 40.0, 60.0 };
    double heardSeconds = 0.0;
    for (int run = 0; heardSeconds < 600.0; ++run)
    {
        const int phase = run % numTimerPhases;
        const double ramp = run % 2 == 0 ? 0.0 : 1.0;
        Room room;
        room.clapsAt.clear();
        room.rumbleNoise = true;
        room.rumbleFromHz = fromHz[(size_t) (run % 3)];
        // A quiet room, where the threshold stands at its floor of -34 dBFS.
        room.tailDb = -64.0 + room.noiseBelowDb;
        room.noiseChangeAt = 2.7 + timerPhaseMs (phase) / 6000.0;
        room.noiseChangeDb = 25.0 + (double) (run % 5);
        room.noiseChangeSeconds = ramp;
        room.seed = 4000u + (unsigned) run * 17u;
        SCOPED_TRACE (testing::Message() << "a rumble from " << room.rumbleFromHz << " Hz, " << room.noiseChangeDb
                                         << " dB over the room noise, on over " << ramp << " s, timer phase " << phase);
        const auto r = runDevicePath (room, timerPhaseMs (phase), 24.0);
        // Its switch-on rises as a clap does; from a moment after it, it runs.
        const double running = room.noiseChangeAt + ramp + 0.3;
        for (const auto at : r.clapsHeardAt)
            EXPECT_LT (at, running) << "taken for a clap at " << at << " s";
        EXPECT_EQ (r.status, fanText);
        heardSeconds += r.endedAt - running;
        ASSERT_LT (run, 100);
    }
}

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
