#include <gtest/gtest.h>

#include "venue/VenueDecayEstimate.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace
{
    using ClapDecay = std::vector<DazodVenueDecayFrame>;

    constexpr double frameMs = 66.7;   // the calibration's 15 Hz readings

    // A clap at -10 dB falling 60 dB per rt seconds onto a -75 dB floor, read for 2.6 s; each
    // band falls the same way from its own level. With noise, every reading is moved by up to
    // +-1 dB (uniform, seeded).
    ClapDecay syntheticDecay (double rt, int frames = 39, unsigned seed = 0, float noiseDb = 0.0f, double stepMs = frameMs)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-noiseDb, noiseDb);
        ClapDecay decay;
        for (int i = 0; i < frames; ++i)
        {
            DazodVenueDecayFrame f;
            f.timeMs = i * stepMs;
            const auto level = [&] (float peak) { return (float) std::max (peak - 60.0 * f.timeMs / 1000.0 / rt, -75.0); };
            f.levelDb = level (-10.0f) + (noiseDb > 0.0f ? noise (random) : 0.0f);
            for (size_t k = 0; k < 5; ++k)
                f.bandDb[k] = level (-20.0f - 2.0f * (float) k);
            decay.push_back (f);
        }
        return decay;
    }

    DazodLiveSpaceVenue measureClaps (const std::vector<ClapDecay>& decays, int clapCount = -1)
    {
        return measureVenueDecay (decays, clapCount < 0 ? (int) decays.size() : clapCount, DazodLiveSpaceSettings(), 0);
    }

    const double roomRts[] = { 0.4, 0.6, 1.0, 1.5, 2.0, 3.0 };
}

TEST (VenueDecayEstimate, CleanDecaysGiveTheirReverberationTime)
{
    for (const double rt : roomRts)
    {
        // A clap on its own: the median of one value is that clap's estimate.
        const auto clap = measureClaps ({ syntheticDecay (rt) }).estimatedRt60Seconds;
        EXPECT_NEAR (clap, rt, 0.03 * rt) << rt;

        // The line fit alone, where the room leaves it enough readings.
        const auto fit = estimateClapDecayRt60 (syntheticDecay (rt));
        if (fit.weight > 0.0f)
            EXPECT_NEAR (fit.rt60Seconds, rt, 0.03 * rt) << rt;
        std::printf ("clean decay %.1f s: clap %.3f s, line fit %.3f s (weight %.2f)\n", rt, clap, fit.rt60Seconds, fit.weight);
    }
    EXPECT_GT (estimateClapDecayRt60 (syntheticDecay (1.5)).weight, 0.8f);
}

TEST (VenueDecayEstimate, NoisyClapsGiveTheRoomWithinFifteenPercentFromMidSizedRoomsUp)
{
    for (const double rt : roomRts)
    {
        std::vector<ClapDecay> claps;
        for (unsigned seed = 1; seed <= 3; ++seed)
            claps.push_back (syntheticDecay (rt, 39, seed * 7919u + (unsigned) (rt * 100), 1.0f));
        const auto measured = measureClaps (claps).estimatedRt60Seconds;
        const auto error = (measured - rt) / rt;
        std::printf ("noisy claps %.1f s: %.3f s (%+.1f %%)\n", rt, measured, 100.0 * error);
        if (rt >= 1.5)
            EXPECT_LT (std::abs (error), 0.15) << rt;
    }
}

TEST (VenueDecayEstimate, ConfidenceFollowsRangeStraightnessAndAgreement)
{
    const auto shallow = [] (double rt)
    {
        // Only 24 dB between the clap and its floor: a T10, never High.
        auto d = syntheticDecay (rt);
        for (auto& f : d)
            f.levelDb = std::max (f.levelDb, -34.0f);
        return d;
    };
    struct Case { const char* what; std::vector<ClapDecay> decays; float atLeast, below; };
    const Case cases[] = {
        { "three clean claps that agree", { syntheticDecay (1.0), syntheticDecay (1.0), syntheticDecay (1.0) }, 0.82f, 0.96f },
        { "two clean claps", { syntheticDecay (1.0), syntheticDecay (1.0) }, 0.58f, 0.82f },
        { "three claps that disagree", { syntheticDecay (0.6), syntheticDecay (1.0), syntheticDecay (1.6) }, 0.0f, 0.58f },
        { "three claps little above their floor", { shallow (1.0), shallow (1.0), shallow (1.0) }, 0.35f, 0.82f },
        { "a decay of four readings is not counted", { syntheticDecay (1.0), syntheticDecay (1.0), syntheticDecay (1.0, 4) }, 0.58f, 0.82f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto v = measureClaps (c.decays);
        EXPECT_GE (v.confidence, c.atLeast);
        EXPECT_LT (v.confidence, c.below);
        std::printf ("%s: confidence %.2f\n", c.what, v.confidence);
    }
}

TEST (VenueDecayEstimate, TheRoomIsTheMedianOfItsClaps)
{
    // Read every 10 ms, so each clap comes out at its own room's time.
    const auto fine = [] (double rt) { return syntheticDecay (rt, 261, 0, 0.0f, 10.0); };
    const float a = measureClaps ({ fine (0.6) }).estimatedRt60Seconds;
    const float b = measureClaps ({ fine (1.0) }).estimatedRt60Seconds;
    EXPECT_NEAR (a, 0.6f, 0.006f);
    EXPECT_NEAR (b, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ (measureClaps ({ fine (0.6), fine (1.0) }).estimatedRt60Seconds, 0.5f * (a + b));
    EXPECT_NEAR (0.5f * (a + b), 0.8f, 0.01f);

    const float middle = measureClaps ({ fine (0.9) }).estimatedRt60Seconds;
    EXPECT_FLOAT_EQ (measureClaps ({ fine (2.0), fine (0.5), fine (0.9) }).estimatedRt60Seconds, middle);
    EXPECT_NEAR (middle, 0.9f, 0.009f);

    // Only the stored claps count; none gives the default room.
    EXPECT_FLOAT_EQ (measureClaps ({ fine (0.6), fine (3.0) }, 1).estimatedRt60Seconds, a);
    const auto empty = measureClaps ({});
    EXPECT_FLOAT_EQ (empty.estimatedRt60Seconds, 0.9f);
    EXPECT_FLOAT_EQ (empty.confidence, 0.0f);
}

TEST (VenueDecayEstimate, EachClapIsHeldToTheFloorAndTheCeilingBeforeTheMedian)
{
    const auto fine = [] (double rt, int frames = 261) { return syntheticDecay (rt, frames, 0, 0.0f, 10.0); };
    // One clap's estimate, dry and live, read as it is and then held.
    struct Case { double rt; float held; };
    for (const auto& c : { Case { 0.08, minimumVenueRt60 }, Case { 0.12, minimumVenueRt60 }, Case { 0.6, 0.6f },
                           Case { 5.5, maximumVenueRt60 }, Case { 7.0, maximumVenueRt60 } })
    {
        SCOPED_TRACE (c.rt);
        const auto estimate = estimateClapDecayRt60 (fine (c.rt));
        ASSERT_GT (estimate.weight, 0.0f);
        EXPECT_NEAR (estimate.rt60Seconds, c.held, 0.02f * c.held);
        EXPECT_GE (estimate.rt60Seconds, minimumVenueRt60);
        EXPECT_LE (estimate.rt60Seconds, maximumVenueRt60);
    }

    // Two claps of 4 and 6 s: 4 and 4.5 once held, so the room is stored as 4.25 s, not the
    // ceiling; the note gives the 5 s that was measured.
    const auto claps = std::vector<ClapDecay> { fine (4.0), fine (6.0) };
    const auto m = measureVenueFromClaps (claps, {}, 2, {}, DazodLiveSpaceSettings(), 0);
    ASSERT_FALSE (m.refused) << m.message;
    ASSERT_EQ (m.claps.size(), 2u);
    EXPECT_NEAR (m.claps[0].rt60Seconds, 4.0f, 0.08f);
    EXPECT_NEAR (m.claps[1].rt60Seconds, 6.0f, 0.12f);
    EXPECT_NEAR (m.venue.estimatedRt60Seconds, 0.5f * (m.claps[0].rt60Seconds + 4.5f), 1.0e-5f);
    EXPECT_NEAR (m.venue.estimatedRt60Seconds, 4.25f, 0.04f);
    EXPECT_LT (m.venue.confidence, 0.82f);
    EXPECT_TRUE (m.note.startsWith ("The room rings on for 5.0 s, longer than the 4.5 s the effects are set for; it is stored as 4.2"))
        << m.note;

    // Claps either side of the ceiling whose median lies under it: the note names the clap.
    const auto straddling = measureVenueFromClaps ({ fine (1.0), fine (7.0) }, {}, 2, {}, DazodLiveSpaceSettings(), 0);
    ASSERT_FALSE (straddling.refused);
    EXPECT_NEAR (straddling.venue.estimatedRt60Seconds, 2.75f, 0.05f);
    EXPECT_TRUE (straddling.note.startsWith ("A clap rang on for 7.0 s, longer than the 4.5 s the effects are set for; "
                                             "the room is stored as 2.7"))
        << straddling.note;

    // A room within 5 % of the ceiling carries no note, and a room within the limits neither.
    EXPECT_TRUE (measureVenueFromClaps ({ fine (4.6), fine (4.6) }, {}, 2, {}, DazodLiveSpaceSettings(), 0).note.isEmpty());
    EXPECT_TRUE (measureVenueFromClaps ({ fine (2.0), fine (2.0) }, {}, 2, {}, DazodLiveSpaceSettings(), 0).note.isEmpty());
}

TEST (VenueDecayEstimate, TailDropOverallAndPerBand)
{
    // 2 s room: the early window 100-320 ms holds the readings at 133.4, 200.1 and 266.8 ms
    // (mean 200.1 ms), the late window 750-1200 ms those at 800.4 .. 1133.9 ms (mean 967.15 ms);
    // every band falls 30 dB/s as well. The drop is the fitted decay's between the two.
    const auto v = measureClaps ({ syntheticDecay (2.0), syntheticDecay (2.0) });
    const double drop = -30.0 * (967.15 - 200.1) / 1000.0;
    EXPECT_NEAR (v.tailDropDb, drop, 0.05);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR (v.bandDecay[k], drop, 0.15) << k;   // the quieter bands reach their floor sooner

    // Noise near the late readings no longer flattens the drop: the same room over a -40 dB
    // floor with that floor measured apart.
    auto noisy = syntheticDecay (2.0);
    for (auto& f : noisy)
    {
        f.levelDb = (float) (10.0 * std::log10 (std::pow (10.0, f.levelDb / 10.0) + 1.0e-4));
        for (auto& b : f.bandDb)
            b = (float) (10.0 * std::log10 (std::pow (10.0, b / 10.0) + 1.0e-5));
    }
    VenueNoiseFloor floor;
    floor.levelPower = 1.0e-4;
    floor.bandPower.fill (1.0e-5);
    const auto n = measureVenueFromClaps ({ noisy, noisy, noisy }, {}, 3, floor, DazodLiveSpaceSettings(), 0);
    ASSERT_FALSE (n.refused) << n.message;
    EXPECT_NEAR (n.venue.estimatedRt60Seconds, 2.0f, 0.1f);
    EXPECT_NEAR (n.venue.tailDropDb, drop, 1.2);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR (n.venue.bandDecay[k], drop, 1.2) << k;

    // No reading between 100 and 320 ms in any decay: -18 everywhere.
    ClapDecay gappy;
    for (const double t : { 0.0, 50.0, 400.0, 800.0, 1000.0, 1800.0 })
    {
        DazodVenueDecayFrame f;
        f.timeMs = t;
        f.levelDb = (float) (-10.0 - t / 30.0);
        f.bandDb.fill (f.levelDb);
        gappy.push_back (f);
    }
    const auto g = measureClaps ({ gappy, gappy });
    EXPECT_FLOAT_EQ (g.tailDropDb, -18.0f);
    for (const auto band : g.bandDecay)
        EXPECT_FLOAT_EQ (band, -18.0f);
}

TEST (VenueDecayEstimate, ADecayThatNeverFallsIsRefusedNotStored)
{
    // Flat at -10 dB with a -2 dB wobble: never 3 dB below the peak.
    ClapDecay flat = syntheticDecay (1.0);
    for (size_t i = 0; i < flat.size(); ++i)
        flat[i].levelDb = i % 2 == 0 ? -10.0f : -12.0f;
    const auto fit = estimateClapDecayRt60 (flat);
    EXPECT_FLOAT_EQ (fit.rt60Seconds, 0.9f);
    EXPECT_FLOAT_EQ (fit.weight, 0.0f);
    EXPECT_FLOAT_EQ (measureClaps ({ flat }).estimatedRt60Seconds, 0.9f);
    const auto refused = measureVenueFromClaps ({ flat, flat, flat }, {}, 3, {}, DazodLiveSpaceSettings(), 0);
    EXPECT_TRUE (refused.refused);
    EXPECT_EQ (refused.message, venueDecayProblemText (VenueDecayProblem::neverFalls));
    EXPECT_FLOAT_EQ (refused.venue.confidence, 0.0f);

    // Held at -10 dB but for a falling drop-out every third reading: still no decay.
    ClapDecay dropOuts = syntheticDecay (1.0);
    for (size_t i = 0; i < dropOuts.size(); ++i)
        dropOuts[i].levelDb = i % 3 == 2 ? (float) std::max (-10.0 - 50.0 * dropOuts[i].timeMs / 1000.0, -70.0) : -10.0f;
    EXPECT_FLOAT_EQ (estimateClapDecayRt60 (dropOuts).weight, 0.0f);
    EXPECT_TRUE (measureVenueFromClaps ({ dropOuts, dropOuts }, {}, 2, {}, DazodLiveSpaceSettings(), 0).refused);

    // Above a quiet floor measured apart, a level that stays up is a level that rose.
    VenueNoiseFloor quiet;
    quiet.levelPower = 1.0e-7;
    const auto rose = measureVenueFromClaps ({ flat, flat }, {}, 2, quiet, DazodLiveSpaceSettings(), 0);
    EXPECT_EQ (rose.message, venueDecayProblemText (VenueDecayProblem::levelStays));

    // Clipped claps are refused by name.
    const auto clipped = measureVenueFromClaps ({ syntheticDecay (1.0), syntheticDecay (1.0) }, { true, true }, 2, {},
                                                DazodLiveSpaceSettings(), 0);
    EXPECT_EQ (clipped.message, venueDecayProblemText (VenueDecayProblem::clipped));

    EXPECT_FLOAT_EQ (estimateClapDecayRt60 ({}).rt60Seconds, 0.9f);
    EXPECT_FLOAT_EQ (estimateClapDecayRt60 ({}).weight, 0.0f);
}

TEST (VenueDecayEstimate, TheNoiseIsTakenOutOfTheDecay)
{
    // The same rooms, 66.7 ms and 10 ms readings, with a floor only 30 dB under the clap: the
    // rule-of-thumb fits read these rooms long; with the measured floor taken out they agree.
    for (const double rt : roomRts)
        for (const double step : { frameMs, 10.0 })
        {
            auto d = syntheticDecay (rt, (int) (2600.0 / step), 0, 0.0f, step);
            for (auto& f : d)
                f.levelDb = (float) (10.0 * std::log10 (std::pow (10.0, (-10.0 - 60.0 * f.timeMs / 1000.0 / rt) / 10.0) + 1.0e-4));
            VenueNoiseFloor floor;
            floor.levelPower = 1.0e-4;
            const auto m = measureVenueFromClaps ({ d, d, d }, {}, 3, floor, DazodLiveSpaceSettings(), 0);
            SCOPED_TRACE (testing::Message() << "RT " << rt << " every " << step << " ms");
            if (m.refused)
            {
                // Too few readings in so short a decay.
                EXPECT_LT (rt * 1000.0 / step, 8.0) << m.message;
                continue;
            }
            EXPECT_NEAR (m.venue.estimatedRt60Seconds, rt, 0.05 * rt);
        }
}

TEST (VenueDecayEstimate, TheMeasuredVenueCarriesItsSetUp)
{
    DazodLiveSpaceSettings s;
    s.venueName = "  Town Hall ";
    s.measurementInputChannel = 9;
    s.micProfileId = 4;
    s.wirelessProfileId = 3;
    const auto v = measureVenueDecay ({ syntheticDecay (1.5), syntheticDecay (1.5), syntheticDecay (1.5) }, 3, s,
                                      1765432109876LL);
    EXPECT_EQ (v.name, "Town Hall");
    EXPECT_TRUE (v.measured);
    EXPECT_EQ (v.micInputChannel, 9);
    EXPECT_EQ (v.micProfileId, 4);
    EXPECT_EQ (v.wirelessProfileId, 3);
    EXPECT_EQ (v.clapCount, 3);
    EXPECT_EQ (v.measuredAt, "1765432109876");
    // 1.5 s: 1.5 dB reverb and 4.5 - 0.1 / 0.6 x 0.5 dB delay compensation
    EXPECT_NEAR (v.estimatedRt60Seconds, 1.5f, 0.045f);
    EXPECT_NEAR (v.reverbCompDb, 1.5f + 2.75f * (1.6f - v.estimatedRt60Seconds), 1e-4);
    EXPECT_NEAR (v.delayCompDb, 4.5f - (v.estimatedRt60Seconds - 1.4f) * 0.5f / 0.6f, 1e-4);

    s.venueName = "   ";
    EXPECT_EQ (measureVenueDecay ({}, 0, s, 0).name, "Measured Venue");
}

// Frame times no capture makes, from a caller of the fit: a time that is no number, infinite or
// huge anywhere among the frames, or times that run backwards, are refused at once; a clap with
// them leaves the others to make the venue.
TEST (VenueDecayEstimate, FrameTimesThatCannotBeReadAreRefusedAtOnce)
{
    const auto decay = syntheticDecay (1.0, 220, 0, 0.0f, 10.0);
    std::vector<double> times;
    std::vector<float> levels;
    for (const auto& f : decay)
    {
        times.push_back (f.timeMs);
        levels.push_back (f.levelDb);
    }
    const double noise = std::pow (10.0, -7.5);
    ASSERT_TRUE (fitNoiseAwareDecay (times, levels, noise).usable());

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double bad : { nan, inf, -inf, 1.0e20, -1.0e20 })
        for (const size_t at : { (size_t) 0, (size_t) 1, (size_t) 110, times.size() - 1 })
        {
            SCOPED_TRACE (testing::Message() << bad << " at frame " << at);
            auto t = times;
            t[at] = bad;
            EXPECT_EQ (fitNoiseAwareDecay (t, levels, noise).problem, VenueDecayProblem::noReadings);
        }
    // Every time huge, in order.
    auto huge = times;
    for (auto& t : huge)
        t += 1.0e20;
    EXPECT_EQ (fitNoiseAwareDecay (huge, levels, noise).problem, VenueDecayProblem::noReadings);
    // Two frames out of order.
    auto swapped = times;
    std::swap (swapped[40], swapped[41]);
    EXPECT_EQ (fitNoiseAwareDecay (swapped, levels, noise).problem, VenueDecayProblem::noReadings);

    auto broken = decay;
    broken[60].timeMs = nan;
    const auto measurement = measureVenueFromClaps ({ decay, broken, decay }, {}, 3, {}, DazodLiveSpaceSettings(), 0);
    ASSERT_FALSE (measurement.refused) << measurement.message;
    EXPECT_EQ (measurement.claps[1].problem, VenueDecayProblem::noReadings);
    EXPECT_NEAR (measurement.venue.estimatedRt60Seconds, 1.0f, 0.05f);
}

// A fan 10 dB over the quiet room switched on 1 s into the decay of a clap 30 dB over it: a 3 s
// room's decay is at the fan's level then, falls into it and ends there. The level that stood before the next clap
// (the fan) is the noise that decay fell into: read against it, it is too little decay to read,
// never a hall that rings on, as it is read against the quiet room alone. A 1 s room's decay has
// died away into the quiet room before the fan comes, and is read as before.
TEST (VenueDecayEstimate, ANoiseThatCameInDuringADecayIsTheNoiseItFellInto)
{
    const double quiet = std::pow (10.0, -45.0 / 10.0), fan = std::pow (10.0, -35.0 / 10.0);
    const auto fit = [&] (double rt, double noiseAfter)
    {
        std::vector<double> times;
        std::vector<float> levels;
        for (double ms = 0.0; ms <= 2200.0; ms += 10.0)
        {
            times.push_back (ms);
            const double power = std::pow (10.0, (-15.0 - 60.0 * ms / 1000.0 / rt) / 10.0) + quiet + (ms >= 1000.0 ? fan : 0.0);
            levels.push_back ((float) (10.0 * std::log10 (power)));
        }
        return fitNoiseAwareDecay (times, levels, quiet, quiet, noiseAfter);
    };

    const auto fellIn = fit (3.0, fan + quiet);
    EXPECT_FALSE (fellIn.usable() && fellIn.rt60Seconds > 3.75f) << fellIn.rt60Seconds << " s";
    EXPECT_GT (fit (3.0, 0.0).rt60Seconds, 4.5f) << "the fixture no longer shows a decay read as a hall";

    const auto diedAway = fit (1.0, fan + quiet), againstTheQuietRoom = fit (1.0, 0.0);
    ASSERT_TRUE (diedAway.usable()) << (int) diedAway.problem;
    EXPECT_FLOAT_EQ (diedAway.rt60Seconds, againstTheQuietRoom.rt60Seconds);
    EXPECT_FLOAT_EQ (diedAway.noiseDb, againstTheQuietRoom.noiseDb);
}
