#include <gtest/gtest.h>

#include "venue/GeneratedRoom.h"
#include "venue/VenueExpectations.h"

// Rooms whose decay is no one straight line: coupled spaces (a hall and its stage house, a nave
// and its chapels), whose decay falls fast first and then two or three times slower, and rooms
// with a slap echo or one strong reflection, whose decay slows after it. Each is judged against
// the noiseless curve's T20 and T30, any time between them being the room's.
using namespace generatedroom;

namespace
{
    // How far a reading lies beyond the time between the noiseless T20 and T30, as a share of
    // the nearer one.
    double offTheBend (double reading, const DecayTimes& truth)
    {
        const double lo = std::min (truth.t20, truth.t30), hi = std::max (truth.t20, truth.t30);
        const double nearest = juce::jlimit (lo, hi, reading);
        return std::abs (reading - nearest) / nearest;
    }

    Room coupledRoom (double rt, double lateTimes, double lateBelowDb, double clapLevelDb, int phase)
    {
        Room room;
        room.rtSeconds = rt;
        room.lateRtSeconds = lateTimes * rt;
        room.lateBelowDb = lateBelowDb;
        room.setPeakAboveNoise (clapLevelDb);
        room.shiftClaps (timerPhaseMs (phase) / 6.0);
        room.seed = (unsigned) (rt * 1000.0 + lateBelowDb * 13.0 + clapLevelDb) + (unsigned) phase * 31u;
        return room;
    }

    bool stored (const Result& r) { return r.outcome == VenueCalibration::Outcome::succeeded && ! r.measurement.refused; }
}

// Heard well above its noise, a coupled space is timed over the span its word judges, not over a
// longer one meant for a flutter echo's steps that reaches into the slower late decay.
TEST (VenueCoupledSpace, ADecayThatBendsIsTimedOverItsT20NotALongerSpan)
{
    int run = 0;
    for (const double rt : { 0.6, 1.0 })
        for (const double lateBelowDb : { 15.0, 20.0 })
        {
            const int phase = run++ % numTimerPhases;
            const auto room = coupledRoom (rt, 3.0, lateBelowDb, 60.0, phase);
            const auto truth = noiselessDecayTimes (room);
            SCOPED_TRACE (testing::Message() << "early decay " << rt << " s, three times slower from " << lateBelowDb
                                             << " dB down; noiseless T20 " << truth.t20 << " s, T30 " << truth.t30 << " s");
            const auto r = runDevicePath (room, timerPhaseMs (phase), 14.0);
            ASSERT_TRUE (stored (r)) << r.status << r.measurement.message;
            EXPECT_NEAR (r.measurement.venue.estimatedRt60Seconds, truth.t20, 0.05 * truth.t20);
        }
}

// Wherever a coupled space is heard, from 60 dB over its noise (its bend read within the curve) to
// 35 dB (the late decay near the noise, the bend only within the span), a stored reading lies
// within what its word allows of the time between the noiseless T20 and T30.
TEST (VenueCoupledSpace, AStoredReadingIsWithinItsWordOfTheTimeBetweenItsT20AndT30)
{
    int run = 0;
    for (const double clapLevelDb : { 60.0, 35.0 })
        for (const double rt : { 0.8, 1.2 })
            for (const double lateBelowDb : { 15.0, 20.0 })
            {
                const int phase = run++ % numTimerPhases;
                const auto room = coupledRoom (rt, 3.0, lateBelowDb, clapLevelDb, phase);
                const auto truth = noiselessDecayTimes (room);
                SCOPED_TRACE (testing::Message() << clapLevelDb << " dB over the noise, early decay " << rt
                                                 << " s, three times slower from " << lateBelowDb << " dB down; noiseless T20 "
                                                 << truth.t20 << " s, T30 " << truth.t30 << " s");
                const auto r = runDevicePath (room, timerPhaseMs (phase), 14.0);
                ASSERT_TRUE (stored (r)) << r.status << r.measurement.message;
                const auto& venue = r.measurement.venue;
                EXPECT_LE (offTheBend (venue.estimatedRt60Seconds, truth), errorAllowedFor (venue.confidence))
                    << venue.estimatedRt60Seconds << " s at confidence " << venue.confidence;
            }
}

// A decay whose second half is the slower one was not cut off: a slap echo or one strong
// reflection is stored, within its word, on both ways of listening, and never said to be a noise
// gate. A sound a gate cuts to the noise partway down still is.
TEST (VenueSlowingDecay, ASlapEchoOrAStrongReflectionIsNoGate)
{
    const auto gateText = venueDecayProblemText (VenueDecayProblem::noTail);
    struct Case
    {
        double slapMs, slapShare, reflectionMs, reflectionBelowDb;
    };
    const Case cases[] = { { 120.0, 0.7, 0.0, 0.0 }, { 100.0, 0.7, 0.0, 0.0 }, { 0.0, 0.0, 80.0, 0.0 }, { 0.0, 0.0, 65.0, 3.0 } };
    int run = 0;
    for (const bool mixerPath : { false, true })
        for (const auto& c : cases)
            for (const double clapLevelDb : { 60.0, 45.0 })
            {
                const int phase = run++ % numTimerPhases;
                Room room;
                room.rtSeconds = 1.0;
                room.flutterMs = c.slapMs;
                room.flutterShare = c.slapShare;
                room.reflectionMs = c.reflectionMs;
                room.reflectionBelowDb = c.reflectionBelowDb;
                room.setPeakAboveNoise (clapLevelDb);
                room.shiftClaps (timerPhaseMs (phase) / 6.0);
                room.seed = 4000u + (unsigned) run;
                const auto truth = noiselessDecayTimes (room);
                SCOPED_TRACE (testing::Message() << (mixerPath ? "XR/MR, " : "device, ") << clapLevelDb << " dB, slap every "
                                                 << c.slapMs << " ms, reflection after " << c.reflectionMs << " ms");
                const auto r = mixerPath ? runMixerPath (room, timerPhaseMs (phase), 14.0) : runDevicePath (room, timerPhaseMs (phase), 14.0);
                EXPECT_NE (r.status, gateText);
                EXPECT_NE (r.measurement.message, gateText);
                ASSERT_TRUE (stored (r)) << r.status << r.measurement.message;
                const auto& venue = r.measurement.venue;
                EXPECT_LE (offTheBend (venue.estimatedRt60Seconds, truth), errorAllowedFor (venue.confidence))
                    << venue.estimatedRt60Seconds << " s at confidence " << venue.confidence;
            }

    for (const bool mixerPath : { false, true })
        for (const double cutDb : { 10.0, 15.0, 20.0 })
        {
            Room gated;
            gated.rtSeconds = 1.0;
            gated.setPeakAboveNoise (45.0);
            gated.tailStopsAfter = cutDb / 60.0 * gated.rtSeconds;
            SCOPED_TRACE (testing::Message() << (mixerPath ? "XR/MR" : "device") << ", cut " << cutDb << " dB down");
            const auto r = mixerPath ? runMixerPath (gated, 11.0, 14.0) : runDevicePath (gated, 11.0, 14.0);
            ASSERT_EQ (r.outcome, VenueCalibration::Outcome::succeeded) << r.status;
            EXPECT_TRUE (r.measurement.refused) << r.measurement.venue.estimatedRt60Seconds << " s stored";
            EXPECT_EQ (r.measurement.message, gateText);
        }
}
