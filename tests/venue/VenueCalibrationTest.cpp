#include <gtest/gtest.h>

#include "mixerlink/XAirMonitorReadings.h"
#include "venue/VenueCalibration.h"
#include "mixerlink/FakeXrMixer.h"
#include "support/ManualClock.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // A room heard through the measurement mic: steady noise at noiseDb, and claps of white
    // noise at clapDb whose level falls 60 dB per rt seconds.
    struct Clap { double atSeconds; double rtSeconds; };

    struct Room
    {
        double noiseDb = -70.0;
        double clapDb = -6.0;
        std::vector<Clap> claps;
        std::mt19937 random { 11 };
        std::uniform_real_distribution<float> uniform { -1.0f, 1.0f };

        float sample (double t)
        {
            // A uniform variable in -1..1 has a mean square of 1/3.
            double rms = std::pow (10.0, noiseDb / 20.0);
            double power = rms * rms;
            for (const auto& c : claps)
                if (t >= c.atSeconds && t < c.atSeconds + 4.0)
                {
                    const auto a = std::pow (10.0, clapDb / 20.0) * std::pow (10.0, -3.0 * (t - c.atSeconds) / c.rtSeconds);
                    power += a * a;
                }
            return (float) (std::sqrt (3.0 * power) * uniform (random));
        }
    };

    // The device path end to end: audio pushed block by block into the capture, the clock
    // moved with it and one calibration step at every 15 Hz tick.
    struct DeviceRig
    {
        explicit DeviceRig (juce::uint32 clockStart = 5000000) : clock (clockStart), startMs (clockStart)
        {
            capture.deviceAboutToStart (fs);
            capture.beginMeasurement();
            calibration.start();
        }

        // Runs until the calibration ends or the time is up; returns its outcome.
        VenueCalibration::Outcome run (Room& room, double seconds)
        {
            std::vector<float> block (512);
            const float* inputs[] = { block.data() };
            for (int i = 0; i < (int) (seconds * 15.0); ++i)
            {
                const auto tick = ++ticks;
                const auto tickMs = (juce::uint32) std::llround (tick * 1000.0 / 15.0);
                while ((double) rendered / fs * 1000.0 < tickMs)
                {
                    for (auto& s : block)
                        s = room.sample ((double) rendered++ / fs);
                    capture.processBlock (inputs, 1, nullptr, 0, (int) block.size());
                }
                clock.set (startMs + tickMs);
                const auto outcome = calibration.step (source);
                if (outcome != VenueCalibration::Outcome::running)
                    return outcome;
            }
            return VenueCalibration::Outcome::running;
        }

        const double fs = 48000.0;
        ManualClock clock;
        const juce::uint32 startMs;
        juce::int64 rendered = 0;
        int ticks = 0;
        MeasurementCapture capture;
        DeviceVenueLevelSource source { capture };
        VenueCalibration calibration { clock };
    };

    // Levels set by the test as a meter read at the tick, and one reading, timed by the tick,
    // whenever the revision moved.
    struct ScriptedSource final : VenueLevelSource
    {
        explicit ScriptedSource (const ManualClock& clock) : clock (clock) {}
        const ManualClock& clock;
        float level = -100.0f;
        juce::int64 revision = 0, drained = 0;
        bool hasFrame = true;
        float currentLevelDb() const override { return level; }
        bool readingsCarryLevel() const override { return false; }
        void drain (std::vector<VenueReading>& readings) override
        {
            if (revision != drained && hasFrame)
            {
                VenueReading r;
                r.timeMs = clock.now();
                r.levelDb = level;
                r.bandDb.fill (level - 6.0f);
                readings.push_back (r);
            }
            drained = revision;
        }
    };

    struct ScriptedRig
    {
        ManualClock clock { 1000 };
        ScriptedSource source { clock };
        VenueCalibration calibration { clock };

        // One tick at ms after the start with the given level.
        VenueCalibration::Outcome tickAt (juce::uint32 ms, float level)
        {
            clock.set (1000 + ms);
            source.level = level;
            ++source.revision;
            return calibration.step (source);
        }

        // Ticks every 67 ms from..to with a level per elapsed time; stops at an ending.
        VenueCalibration::Outcome run (juce::uint32 from, juce::uint32 to, const std::function<float (juce::uint32)>& level)
        {
            for (auto ms = from; ms <= to; ms += 67)
            {
                const auto outcome = tickAt (ms, level (ms));
                if (outcome != VenueCalibration::Outcome::running)
                    return outcome;
            }
            return VenueCalibration::Outcome::running;
        }
    };

    // A clap's level: -10 dB falling 60 dB per second, onto -70 dB.
    float decayingFrom (juce::uint32 ms, juce::uint32 clapMs)
    {
        if (ms < clapMs)
            return -70.0f;
        return std::max (-10.0f - 60.0f * (float) (ms - clapMs) / 1000.0f, -70.0f);
    }
}

//==============================================================================
TEST (VenueCalibration, ThreeClapsThroughTheDeviceInputGiveTheRoom)
{
    for (const double rt : { 1.5, 2.5 })
    {
        Room room;
        room.claps = { { 2.5, rt }, { 5.5, rt }, { 8.5, rt } };
        DeviceRig rig;
        EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::quietText (0));
        ASSERT_EQ (rig.run (room, 20.0), VenueCalibration::Outcome::succeeded) << rt;

        EXPECT_NEAR (rig.calibration.getNoiseFloorDb(), -70.0f, 1.0f);
        EXPECT_EQ (rig.calibration.getClapCount(), 3);
        EXPECT_FALSE (rig.calibration.isActive());

        DazodLiveSpaceSettings settings;
        venuecalibration::readControls (settings, 3, 4, 2, "  Hall ");
        const auto measurement = rig.calibration.measureVenue (settings, 1234);
        ASSERT_FALSE (measurement.refused) << measurement.message;
        const auto& venue = measurement.venue;
        EXPECT_NEAR (venue.estimatedRt60Seconds, rt, 0.05 * rt) << rt;
        EXPECT_GE (venue.confidence, 0.82f);
        EXPECT_EQ (venue.clapCount, 3);
        EXPECT_TRUE (venue.measured);
        EXPECT_EQ (venue.name, "Hall");
        EXPECT_EQ (venue.micInputChannel, 3);
        EXPECT_TRUE (venuecalibration::savedText (venue).startsWith ("SAVED VENUE: Hall | Tessary natural decay ~"));
        EXPECT_TRUE (venuecalibration::savedText (venue).endsWith (" dB | High confidence"));
        std::printf ("room RT %.1f s: measured %.3f s, tail drop %.1f dB\n", rt, venue.estimatedRt60Seconds, venue.tailDropDb);
    }
}

TEST (VenueCalibration, TwoClapsAndTheTimeLimitStillMakeAVenue)
{
    Room room;
    room.claps = { { 2.5, 1.5 }, { 5.5, 1.5 } };
    DeviceRig rig (0xffffffffu - 6000u);   // the millisecond counter wraps during the run
    ASSERT_EQ (rig.run (room, 30.0), VenueCalibration::Outcome::succeeded);
    EXPECT_EQ (rig.calibration.getClapCount(), 2);
    // Given up just after 22 s, waiting for the third clap.
    EXPECT_GT (rig.clock.now() - rig.startMs, 22000u);
    EXPECT_LT (rig.clock.now() - rig.startMs, 22100u);

    // Every block of the 2.2 s decay is a frame.
    EXPECT_GT (rig.calibration.getClapDecays()[0].size(), 200u);
    const auto venue = rig.calibration.measureVenue (DazodLiveSpaceSettings(), 0).venue;
    EXPECT_EQ (venue.clapCount, 2);
    // Two claps that agree: Good, not High.
    EXPECT_GE (venue.confidence, 0.58f);
    EXPECT_LT (venue.confidence, 0.82f);
    EXPECT_NEAR (venue.estimatedRt60Seconds, 1.5f, 0.05f * 1.5f);
}

TEST (VenueCalibration, SilenceFailsAfterTwentyTwoSecondsWithTheText)
{
    Room room;
    room.noiseDb = -200.0;   // digital silence reads -150 dB
    DeviceRig rig;
    EXPECT_EQ (rig.run (room, 21.9), VenueCalibration::Outcome::running);
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::clapPromptText (0));
    EXPECT_EQ (rig.run (room, 1.0), VenueCalibration::Outcome::failed);
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::failureText);
    EXPECT_EQ (rig.calibration.getClapCount(), 0);
    EXPECT_FALSE (rig.calibration.isActive());
    // Nothing above -100 dB was heard, so the floor is the start value.
    EXPECT_FLOAT_EQ (rig.calibration.getNoiseFloorDb(), -100.0f);
}

//==============================================================================
TEST (VenueCalibration, QuietPhaseMeasuresTheNoiseAndSetsTheClapThreshold)
{
    EXPECT_FLOAT_EQ (venuecalibration::clapThresholdDb (-40.0f), -24.0f);
    EXPECT_FLOAT_EQ (venuecalibration::clapThresholdDb (-60.0f), -34.0f);
    EXPECT_FLOAT_EQ (venuecalibration::clapThresholdDb (-100.0f), -34.0f);

    ScriptedRig rig;
    rig.calibration.start();
    EXPECT_EQ (rig.calibration.getPhase(), VenueCalibration::Phase::quiet);
    EXPECT_EQ (rig.tickAt (100, -40.0f), VenueCalibration::Outcome::running);
    EXPECT_EQ (rig.calibration.getStatusText(), "VENUE CALIBRATION: QUIET - measuring room noise... 2s");
    rig.tickAt (1500, -40.0f);
    EXPECT_EQ (rig.calibration.getStatusText(), "VENUE CALIBRATION: QUIET - measuring room noise... 1s");
    rig.tickAt (1999, -100.0f);   // -100 is not summed
    EXPECT_NEAR (rig.calibration.getNoiseFloorDb(), -40.0f, 1.0e-4f);

    EXPECT_FALSE (rig.calibration.isListeningToDecay());

    rig.tickAt (2000, -24.5f);   // a sharp rise, but under the threshold
    EXPECT_EQ (rig.calibration.getPhase(), VenueCalibration::Phase::waitingForClap);
    EXPECT_EQ (rig.calibration.getStatusText(),
               "VENUE CALIBRATION: CLAP 1 of 3 - one sharp hand clap about 1 m from the mic, then wait...");
    // A clap at the threshold once that sound has left the window it rises over.
    rig.run (2067, 2335, [] (juce::uint32) { return -40.0f; });
    rig.tickAt (2402, -24.0f);
    EXPECT_TRUE (rig.calibration.isListeningToDecay());
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::clapCapturedText);
}

TEST (VenueCalibration, ClapsNeedTheGapAndAFullDecay)
{
    ScriptedRig rig;
    rig.calibration.start();
    // A clap at 3000 ms; loud readings at 5200 (the decay's last tick), 5250 (2250 ms after
    // the clap: too soon) and 5301 (the same sound: it did not rise to that level, so no clap),
    // then the room falls quiet and a new clap comes once they have left the window it rises over.
    for (juce::uint32 ms = 0; ms < 3000; ms += 100)
        rig.tickAt (ms, -70.0f);
    for (const juce::uint32 ms : { 3000u, 3067u, 3500u, 4000u, 4500u, 5000u })
        rig.tickAt (ms, decayingFrom (ms, 3000));
    EXPECT_TRUE (rig.calibration.isListeningToDecay());
    EXPECT_EQ (rig.calibration.getClapCount(), 0);

    // The decay ends 2200 ms after the clap, its last frame included.
    rig.tickAt (5200, -5.0f);
    EXPECT_FALSE (rig.calibration.isListeningToDecay());
    EXPECT_EQ (rig.calibration.getClapCount(), 1);
    EXPECT_EQ (rig.calibration.getClapDecays()[0].size(), 7u);
    EXPECT_EQ (rig.calibration.getClapDecays()[0].front().timeMs, 0.0);
    rig.tickAt (5250, -5.0f);
    EXPECT_FALSE (rig.calibration.isListeningToDecay());
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::clapPromptText (1));
    rig.tickAt (5301, -5.0f);
    EXPECT_FALSE (rig.calibration.isListeningToDecay());
    for (const juce::uint32 ms : { 5368u, 5435u, 5502u, 5569u, 5636u })
        rig.tickAt (ms, -70.0f);
    rig.tickAt (5703, -5.0f);
    EXPECT_TRUE (rig.calibration.isListeningToDecay());
}

// A clap rises sharply to the threshold: a hall's tail still above it when the next clap is
// waited for is no clap, a clap over that tail is, and so is a rise of exactly 6 dB, not 5 dB.
TEST (VenueCalibration, AClapRisesSharplyToTheThresholdAndATailStillRingingIsNone)
{
    ScriptedRig rig;
    rig.calibration.start();
    rig.run (0, 1999, [] (juce::uint32) { return -70.0f; });
    // A hall whose tail falls 5 dB a second from -10 dB: still -22 dB 2.3 s after the clap, far
    // above the threshold of -54 dB.
    const auto hallTail = [] (juce::uint32 ms, juce::uint32 clapMs)
    { return ms < clapMs ? -70.0f : -10.0f - 5.0f * (float) (ms - clapMs) / 1000.0f; };
    rig.run (2000, 4400, [&] (juce::uint32 ms) { return hallTail (ms, 2010); });
    ASSERT_EQ (rig.calibration.getClapCount(), 1);
    rig.run (4467, 7000, [&] (juce::uint32 ms) { return hallTail (ms, 2010); });
    EXPECT_FALSE (rig.calibration.isListeningToDecay()) << "the tail taken for a clap";
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::clapPromptText (1));

    // The next clap over the tail: heard at once.
    rig.tickAt (7067, -12.0f);
    EXPECT_TRUE (rig.calibration.isListeningToDecay());
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::clapCapturedText);

    // A steady -30 dB after the decay; 5 dB above it is no clap, 6 dB is.
    rig.run (7134, 9600, [] (juce::uint32) { return -30.0f; });
    ASSERT_EQ (rig.calibration.getClapCount(), 2);
    rig.tickAt (9667, -25.0f);
    EXPECT_FALSE (rig.calibration.isListeningToDecay());
    rig.run (9734, 10000, [] (juce::uint32) { return -30.0f; });
    rig.tickAt (10067, -24.0f);
    EXPECT_TRUE (rig.calibration.isListeningToDecay());
}

// The meter hears a clap up to a tick after it was made: a clap seen within a tick of the end of
// the gap may have come after it and is taken; one seen further inside it is ignored, and so is
// its ringing after the gap.
TEST (VenueCalibration, TheMeterTakesAClapThatMayHaveComeAfterTheGapAndIgnoresOneSurelyInsideIt)
{
    // The second clap seen at a regular tick 2278 ms after the first, or at an early one 2240 ms
    // after it, 29 ms after the tick before.
    for (const auto [secondClapMs, taken] : { std::pair { 4288u, true }, std::pair { 4250u, false } })
    {
        SCOPED_TRACE (testing::Message() << "second clap " << secondClapMs - 2010 << " ms after the first");
        ScriptedRig rig;
        rig.calibration.start();
        rig.run (0, 1999, [] (juce::uint32) { return -70.0f; });
        const auto level = [secondClapMs] (juce::uint32 ms)
        { return std::max (ms >= secondClapMs ? decayingFrom (ms, secondClapMs) : -70.0f, decayingFrom (ms, 2010)); };
        rig.run (2010, 4221, level);
        ASSERT_EQ (rig.calibration.getClapCount(), 1);
        ASSERT_FALSE (rig.calibration.isListeningToDecay());
        rig.tickAt (secondClapMs, level (secondClapMs));
        EXPECT_EQ (rig.calibration.isListeningToDecay(), taken);
        if (taken)
            continue;
        rig.run (secondClapMs + 67, secondClapMs + 600, level);
        EXPECT_FALSE (rig.calibration.isListeningToDecay()) << "its ringing taken for a clap";
        // The next clap is heard.
        rig.tickAt (secondClapMs + 1000, -10.0f);
        EXPECT_TRUE (rig.calibration.isListeningToDecay());
    }
}

TEST (VenueCalibration, TheLevelBeforeAReading)
{
    using venuecalibration::levelBeforeDb;
    const std::vector<std::pair<double, float>> none;
    EXPECT_FLOAT_EQ (levelBeforeDb (none, 1000.0, -70.0f), -70.0f) << "nothing read yet: the room noise";
    // The window's median, the reading itself and what came after it left out.
    const std::vector<std::pair<double, float>> history { { 600.0, -5.0f }, { 800.0, -40.0f }, { 850.0, -42.0f },
                                                         { 900.0, -10.0f }, { 1000.0, 0.0f }, { 1100.0, 0.0f } };
    EXPECT_FLOAT_EQ (levelBeforeDb (history, 1000.0, -70.0f), -40.0f);
    // An even count gives the quieter middle level.
    EXPECT_FLOAT_EQ (levelBeforeDb (history, 1010.0, -70.0f), -40.0f);
    EXPECT_FLOAT_EQ (levelBeforeDb (history, 1060.0, -70.0f), -10.0f);
    // Nothing within the window: the newest level before it.
    EXPECT_FLOAT_EQ (levelBeforeDb (history, 1500.0, -70.0f), 0.0f);
}

// A clap rises over the loudest level of the window before its onset, read over 25 ms as the
// clap's own level is.
TEST (VenueCalibration, TheLevelAClapRisesOver)
{
    using venuecalibration::loudestLevelBeforeDb;
    const std::vector<std::pair<double, float>> none;
    EXPECT_FLOAT_EQ (loudestLevelBeforeDb (none, 1000.0, 45.0, -70.0f), -70.0f) << "nothing read yet: the room noise";
    const std::vector<std::pair<double, float>> history { { 600.0, -5.0f }, { 800.0, -40.0f }, { 810.0, -30.0f },
                                                         { 820.0, -40.0f }, { 900.0, -10.0f }, { 960.0, 0.0f } };
    // -30 dB is read over 25 ms with the -40 dB before it; the -5 dB lies before the window.
    EXPECT_NEAR (loudestLevelBeforeDb (history, 900.0, 25.0, -70.0f), 10.0f * std::log10 (0.5f * (1.0e-4f + 1.0e-3f)), 1.0e-4f);
    // The 0 dB within the onset left out, then counted.
    EXPECT_FLOAT_EQ (loudestLevelBeforeDb (history, 1000.0, 45.0, -70.0f), -10.0f);
    EXPECT_FLOAT_EQ (loudestLevelBeforeDb (history, 1000.0, 25.0, -70.0f), 0.0f);
    // Nothing within the window: the newest level before it.
    EXPECT_FLOAT_EQ (loudestLevelBeforeDb (history, 1500.0, 45.0, -70.0f), 0.0f);
}

TEST (VenueCalibration, AShortDecayIsDroppedAndTheClapAskedAgain)
{
    ScriptedRig rig;
    rig.calibration.start();
    rig.tickAt (0, -70.0f);
    rig.tickAt (2100, -10.0f);   // clap
    // Only three new readings arrive during the decay.
    for (const juce::uint32 ms : { 2200u, 2300u, 2400u })
        rig.tickAt (ms, -20.0f);
    for (juce::uint32 ms = 2500; ms <= 4300; ms += 100)
    {
        rig.clock.set (1000 + ms);
        rig.calibration.step (rig.source);   // same revision: no frame
    }
    EXPECT_FALSE (rig.calibration.isListeningToDecay());
    EXPECT_EQ (rig.calibration.getClapCount(), 0);
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::clapPromptText (0));

    // Frames the source cannot give are not appended either.
    rig.source.hasFrame = false;
    rig.tickAt (4500, -10.0f);
    for (juce::uint32 ms = 4600; ms <= 6700; ms += 100)
        rig.tickAt (ms, -20.0f);
    EXPECT_EQ (rig.calibration.getClapCount(), 0);
}

TEST (VenueCalibration, TheTimeLimitWaitsForARunningDecay)
{
    ScriptedRig rig;
    rig.calibration.start();
    rig.tickAt (0, -70.0f);
    auto clapAt = [&] (juce::uint32 clapMs)
    {
        return [clapMs] (juce::uint32 ms) { return decayingFrom (ms, clapMs); };
    };
    rig.run (2000, 4500, clapAt (2100));
    rig.run (5000, 7500, clapAt (5100));
    EXPECT_EQ (rig.calibration.getClapCount(), 2);

    // A clap at 21 s: its decay runs past 22 s and is still stored, which makes the third clap.
    EXPECT_EQ (rig.run (21000, 21000, clapAt (21000)), VenueCalibration::Outcome::running);
    EXPECT_EQ (rig.run (21067, 23300, clapAt (21000)), VenueCalibration::Outcome::succeeded);
    EXPECT_EQ (rig.calibration.getClapCount(), 3);
}

TEST (VenueCalibration, OneClapFailsAndCancelStops)
{
    ScriptedRig rig;
    rig.calibration.start();
    rig.tickAt (0, -70.0f);
    rig.run (2000, 4400, [] (juce::uint32 ms) { return decayingFrom (ms, 2010); });
    EXPECT_EQ (rig.calibration.getClapCount(), 1);
    EXPECT_EQ (rig.tickAt (22000, -70.0f), VenueCalibration::Outcome::running);   // not yet past 22 s
    EXPECT_EQ (rig.tickAt (22001, -70.0f), VenueCalibration::Outcome::failed);
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::failureText);
    EXPECT_EQ (rig.calibration.getPhase(), VenueCalibration::Phase::idle);

    rig.calibration.start();
    rig.tickAt (100, -70.0f);
    rig.calibration.cancel();
    EXPECT_FALSE (rig.calibration.isActive());
    EXPECT_EQ (rig.tickAt (30000, -70.0f), VenueCalibration::Outcome::running);   // an idle step does nothing
    EXPECT_FALSE (rig.calibration.isActive());
}

// A starved machine: nothing reaches the calibration during its 2 s of QUIET, then the room's
// steady level arrives. QUIET goes on until that level is measured, so the room is not taken
// for a clap; a source that never reads gives up at the time limit with the failure text.
TEST (VenueCalibration, AQuietPhaseWithoutReadingsMeasuresTheRoomBeforeListening)
{
    // The mixer's meter and analyser, silent until `arrived` is set.
    struct LateMixer
    {
        bool arrived = false;
        juce::int64 revision = 0;
        bool hasChannelMeter (int) const { return arrived; }
        float getChannelMeterDb (int) const { return -20.0f; }
        juce::int64 getRtaRevision() const { return revision; }
        bool getRtaFrame (juce::int64 r, std::array<float, 100>& out, double& receivedMs) const
        {
            if (! arrived || r < 1 || r > revision)
                return false;
            out.fill (-40.0f);
            receivedMs = juce::Time::getMillisecondCounterHiRes();
            return true;
        }
    };

    for (const bool neverArrives : { false, true })
    {
        SCOPED_TRACE (neverArrives);
        LateMixer mixer;
        ManualClock clock (7000);
        MixerVenueLevelSource<LateMixer> source (mixer, 1, clock);
        VenueCalibration calibration (clock);
        calibration.start();
        auto tickAt = [&] (juce::uint32 ms)
        {
            clock.set (7000 + ms);
            if (mixer.arrived)
                ++mixer.revision;
            return calibration.step (source);
        };

        tickAt (1500);
        mixer.arrived = ! neverArrives;
        EXPECT_EQ (tickAt (2100), VenueCalibration::Outcome::running);
        EXPECT_FALSE (calibration.isListeningToDecay()) << calibration.getStatusText();
        // That tick measured the room (when anything arrived); QUIET ends with it.
        EXPECT_EQ (calibration.getStatusText(), venuecalibration::quietText (2100));
        EXPECT_EQ (calibration.getPhase(), neverArrives ? VenueCalibration::Phase::quiet : VenueCalibration::Phase::waitingForClap);

        auto outcome = VenueCalibration::Outcome::running;
        for (juce::uint32 ms = 2167; ms <= 23000 && outcome == VenueCalibration::Outcome::running; ms += 67)
        {
            outcome = tickAt (ms);
            EXPECT_FALSE (calibration.isListeningToDecay()) << ms << ": " << calibration.getStatusText();
        }
        if (neverArrives)
        {
            EXPECT_EQ (outcome, VenueCalibration::Outcome::failed);
            EXPECT_EQ (calibration.getStatusText(), venuecalibration::failureText);
            EXPECT_GT (clock.now() - 7000, VenueCalibration::giveUpMs);
            continue;
        }
        // The steady room is the floor, and it asked for the claps; at 22 s it gives up without one.
        EXPECT_NEAR (calibration.getNoiseFloorDb(), -20.0f, 1.0e-3f);
        EXPECT_EQ (outcome, VenueCalibration::Outcome::failed);
        EXPECT_EQ (calibration.getClapCount(), 0);
    }

    // The device path: the first blocks come after QUIET, at the room's -20 dB.
    Room room;
    room.noiseDb = -20.0;
    DeviceRig rig;
    rig.clock.set (rig.startMs + 2100);
    EXPECT_EQ (rig.calibration.step (rig.source), VenueCalibration::Outcome::running);
    EXPECT_EQ (rig.calibration.getPhase(), VenueCalibration::Phase::quiet);
    rig.ticks = 2100 * 15 / 1000;   // the audio starts here
    rig.rendered = (juce::int64) (2.1 * rig.fs);
    EXPECT_EQ (rig.run (room, 3.0), VenueCalibration::Outcome::running);
    EXPECT_FALSE (rig.calibration.isListeningToDecay()) << rig.calibration.getStatusText();
    EXPECT_NEAR (rig.calibration.getNoiseFloorDb(), -20.0f, 1.0f);
    EXPECT_EQ (rig.calibration.getStatusText(), venuecalibration::clapPromptText (0));
}

//==============================================================================
TEST (VenueCalibration, TheMixerPathReadsTheMeterAndTheAnalyser)
{
    struct FakeMixer
    {
        bool meter = false;
        float meterDb = -30.0f;
        juce::int64 revision = 0;
        bool rta = false;
        std::array<float, 100> bands {};
        bool hasChannelMeter (int channel) const { return meter && channel == 4; }
        float getChannelMeterDb (int) const { return meterDb; }
        juce::int64 getRtaRevision() const { return revision; }
        bool getRtaFrame (juce::int64 r, std::array<float, 100>& out, double& receivedMs) const
        {
            if (! rta || r < 1 || r > revision)
                return false;
            out = bands;
            receivedMs = juce::Time::getMillisecondCounterHiRes() - 10.0 * (double) (revision - r);
            return true;
        }
    };

    FakeMixer mixer;
    ManualClock clock (5000);
    MixerVenueLevelSource<FakeMixer> source (mixer, 4, clock);
    EXPECT_FLOAT_EQ (source.currentLevelDb(), -100.0f);   // no meter yet
    mixer.meter = true;
    EXPECT_FLOAT_EQ (source.currentLevelDb(), -30.0f);
    MixerVenueLevelSource<FakeMixer> otherChannel (mixer, 5, clock);
    EXPECT_FLOAT_EQ (otherChannel.currentLevelDb(), -100.0f);

    std::vector<VenueReading> readings;
    mixer.revision = 1;
    source.drain (readings);
    EXPECT_TRUE (readings.empty()) << "no analyser frame yet";
    mixer.rta = true;
    mixer.bands.fill (-120.0f);
    for (size_t i = 20; i < 40; ++i)
        mixer.bands[i] = -13.0103f;   // 20 bands of 0.05 make 1.0
    mixer.revision = 4;   // three frames since, 10 ms apart
    clock.set (6000);
    source.drain (readings);
    ASSERT_EQ (readings.size(), 3u);
    EXPECT_NEAR (readings[1].bandDb[1], 0.0f, 1.0e-4f);
    EXPECT_NEAR (readings[1].bandDb[0], -120.0f + 13.0103f, 1.0e-3f);
    EXPECT_NEAR (readings[1].levelDb, 0.0f, 1.0e-3f);
    // Each frame timed by its arrival, on the window clock.
    EXPECT_NEAR (readings[0].timeMs, 980.0, 2.0);
    EXPECT_NEAR (readings[2].timeMs, 1000.0, 2.0);
    readings.clear();
    source.drain (readings);
    EXPECT_TRUE (readings.empty()) << "every frame once";
}

// The XR/MR path on the readings the monitor decodes from the mixer's own datagrams: the
// channel meter follows the room's level, the analyser spreads it evenly over its 100 bands.
TEST (VenueCalibration, TheMixerPathMeasuresTheRoomFromMeterAndAnalyserDatagrams)
{
    struct Case { double rt; bool channelSilent; };
    for (const auto& c : { Case { 1.5, false }, Case { 0.8, false }, Case { 1.5, true } })
    {
        const int channel = 3;
        const std::vector<double> claps { 2.5, 5.5, 8.5 };
        auto roomDb = [&] (double t)
        {
            double power = std::pow (10.0, -7.0);   // -70 dB of noise
            for (const auto at : claps)
                if (t >= at)
                    power += std::pow (10.0, (-6.0 - 60.0 * (t - at) / c.rt) / 10.0);
            return 10.0 * std::log10 (power);
        };
        auto raw = [] (double db) { return (juce::int16) juce::jlimit (-32768.0, 32767.0, std::round (db * 256.0)); };

        XAirMonitorReadings readings;
        ManualClock clock (40000);
        MixerVenueLevelSource<XAirMonitorReadings> source (readings, channel, clock);
        VenueCalibration calibration (clock);
        calibration.start();

        auto outcome = VenueCalibration::Outcome::running;
        for (int tick = 1; tick <= 15 * 30 && outcome == VenueCalibration::Outcome::running; ++tick)
        {
            const auto ms = (juce::uint32) std::llround (tick * 1000.0 / 15.0);
            const auto db = roomDb (ms / 1000.0);
            std::array<juce::int16, 16> meters;
            meters.fill (raw (-128.0));
            if (! c.channelSilent)
                meters[(size_t) channel - 1] = raw (db);
            std::array<juce::int16, 100> bands;
            bands.fill (raw (c.channelSilent ? -128.0 : db - 20.0));   // 100 equal bands add up 20 dB
            for (const auto& packet : { FakeXrMixer::meterBlob ("/meters/1", meters.data(), 16),
                                        FakeXrMixer::meterBlob ("/meters/4", bands.data(), 100) })
                readings.handleOscPacket (packet.getData(), packet.getSize());

            clock.set (40000 + ms);
            outcome = calibration.step (source);
        }

        if (c.channelSilent)
        {
            EXPECT_EQ (outcome, VenueCalibration::Outcome::failed);
            EXPECT_FLOAT_EQ (calibration.getNoiseFloorDb(), -100.0f);
            EXPECT_EQ (calibration.getStatusText(), venuecalibration::failureText);
            continue;
        }
        ASSERT_EQ (outcome, VenueCalibration::Outcome::succeeded) << c.rt;
        EXPECT_NEAR (calibration.getNoiseFloorDb(), -70.0f, 0.1f);
        const auto venue = calibration.measureVenue (DazodLiveSpaceSettings(), 0).venue;
        EXPECT_NEAR (venue.estimatedRt60Seconds, c.rt, 0.05 * c.rt);
        EXPECT_EQ (venue.clapCount, 3);
        // Each of the five bands holds a fifth of the level.
        const auto& first = calibration.getClapDecays()[0].front();
        EXPECT_NEAR (first.bandDb[2], first.levelDb - 6.99f, 0.05f);
    }
}

TEST (VenueCalibration, ControlsAndTheStoreOfAMeasuredVenue)
{
    DazodLiveSpaceSettings settings;
    venuecalibration::readControls (settings, 0, 99, -3, "   ");
    EXPECT_EQ (settings.measurementInputChannel, 1);
    EXPECT_EQ (settings.micProfileId, 17);
    EXPECT_EQ (settings.wirelessProfileId, 1);
    EXPECT_EQ (settings.venueName, "Measured Venue");
    venuecalibration::readControls (settings, 17, 5, 6, " Club ");
    EXPECT_EQ (settings.measurementInputChannel, 16);
    EXPECT_EQ (settings.venueName, "Club");

    DazodLiveSpaceVenue hall;
    hall.name = "Hall";
    hall.estimatedRt60Seconds = 1.0f;
    settings.enabled = false;
    EXPECT_FALSE (venuecalibration::storeMeasuredVenue (settings, hall));
    hall.estimatedRt60Seconds = 2.0f;
    EXPECT_TRUE (venuecalibration::storeMeasuredVenue (settings, hall));   // same name: replaced
    ASSERT_EQ (settings.venues.size(), 1);
    EXPECT_FLOAT_EQ (settings.venues[0].estimatedRt60Seconds, 2.0f);

    hall.name = "hall";
    EXPECT_FALSE (venuecalibration::storeMeasuredVenue (settings, hall));  // case differs: added
    EXPECT_EQ (settings.venues.size(), 2);
    EXPECT_EQ (settings.activeCustomName, "hall");
    EXPECT_EQ (settings.venueName, "hall");
    EXPECT_TRUE (settings.enabled);
}

TEST (VenueCalibration, Texts)
{
    const struct { float confidence; const char* word; } words[] = {
        { 0.95f, "High" }, { 0.82f, "High" }, { 0.81f, "Good" }, { 0.58f, "Good" }, { 0.57f, "Basic" }, { 0.35f, "Basic" }, { 0.2f, "Low" },
    };
    for (const auto& w : words)
        EXPECT_EQ (venuecalibration::confidenceWord (w.confidence), w.word) << w.confidence;

    DazodLiveSpaceVenue venue;
    venue.name = "Hall";
    venue.estimatedRt60Seconds = 1.456f;
    venue.reverbCompDb = 2.04f;
    venue.delayCompDb = 1.26f;
    venue.confidence = 0.7f;
    EXPECT_EQ (venuecalibration::savedText (venue),
               "SAVED VENUE: Hall | Tessary natural decay ~1.46 s | Reverb +2.0 dB | Delay +1.3 dB | Good confidence");

    EXPECT_EQ (venuecalibration::deviceStartText ("FLOW 8", 3),
               "VENUE CALIBRATION via FLOW 8 input 3: place the measurement mic at audience-ear height. QUIET for 2 seconds...");
    EXPECT_TRUE (venuecalibration::deviceStartText ({}, 1).startsWith ("VENUE CALIBRATION via device/USB input input 1: "));
    EXPECT_EQ (venuecalibration::openFailedText ({}), venuecalibration::inputUnavailableText);
    EXPECT_EQ (venuecalibration::openFailedText ("No device"), venuecalibration::inputUnavailableText + "  No device");
}
