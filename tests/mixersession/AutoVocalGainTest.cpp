/*
 * These tests cover AutoVocalGain, the one-pass vocal gain routine. A pass starts with start().
 * Then step(channel) is called on each tick, and each call returns the phase and the text to show.
 * Last comes finish(success, channel, settings), which writes the new gain through a
 * VocalGainMixer and stores the level profile in the settings. Both the routine and the tests keep
 * their state in a shared AutoVocalGainRun, and they read time from a ManualClock. The first half
 * swaps the mixer for ScriptedMixer, which returns set numbers and records writes. The second half
 * goes through DazodExternalMixerController, its monitor and the fake XR18 or XR12 on loopback,
 * and checks the OSC packets that arrive.
 */
#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixersession/AutoVocalGain.h"
#include "osc/OscMessage.h"
#include "support/ManualClock.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

// The one-pass vocal gain: QUIET and SING phases on the injected clock, the gain that moves the
// peak to -10 dB within the channel's range and at most 20 dB up per pass, the level profile as
// it reads at the new gain; first against a scripted mixer, then against the fake XR18 on loopback.

namespace
{
// A mixer whose meter readings, gain and range the test sets; it records the gain writes.
struct ScriptedMixer final : VocalGainMixer
{
    // This meter value is returned for every channel, whatever channel is asked.
    float meterDb = -100.0f;
    bool meter = true;
    // When false, no gain can be read back, so the pass cannot work out a change.
    bool gainReadable = true;
    float gainDb = 30.0f;
    // At the default 60, getHeadampGainRange returns false. The full-range case still stops at 60
    // dB, so a limit of 60 is applied either way. Any lower value is reported as that input's
    // maximum.
    float rangeMax = 60.0f;
    // The result every setInputGain call returns. The write is recorded even when this result is a
    // failure.
    juce::Result writeResult = juce::Result::ok();
    struct Write { DazodExternalMixerKind kind; DazodExternalMixerChannelRecall recall; float gainDb; };
    std::vector<Write> writes;

    float getChannelMeterDb (int) const override { return meterDb; }
    bool hasChannelMeter (int) const override { return meter; }
    // Only gain mode 1 answers. The pass reads and writes the headamp gain in that mode.
    bool getInputGainDb (int, int mode, float& db) const override
    {
        if (mode != 1 || ! gainReadable)
            return false;
        db = gainDb;
        return true;
    }
    bool getHeadampGainRange (int, float& minimumDb, float& maximumDb) const override
    {
        minimumDb = -12.0f;
        maximumDb = rangeMax;
        return rangeMax < 60.0f;
    }
    juce::Result setInputGain (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall, float db) override
    {
        writes.push_back ({ kind, recall, db });
        return writeResult;
    }
};

// Drives one run: the quiet readings at 0, 700 and 1400 ms, the sing readings from 2000 ms on,
// then the finishing tick at 10 s. Returns the outcome; the texts of the ticks are kept.
template <typename SetMeter>
AutoVocalGain::Outcome runPass (AutoVocalGain& pass, ManualClock& clock, int channel, SetMeter setMeter,
                                const std::vector<float>& quiet, const std::vector<float>& sing,
                                DazodExternalMixerGlobalSettings& settings, std::vector<juce::String>* texts = nullptr)
{
    // Every reading time is an offset from this start time, so a case can use any clock value.
    const auto start = clock.now();
    pass.start();
    for (size_t i = 0; i < quiet.size(); ++i)
    {
        // The quiet readings fall at 0, 700 and 1400 ms, all before the 2000 ms boundary where the
        // sing phase begins.
        clock.set (start + (juce::uint32) (700 * i));
        setMeter (quiet[i]);
        const auto step = pass.step (channel);
        EXPECT_EQ (step.phase, AutoVocalGain::Phase::quiet);
        if (texts != nullptr)
            texts->push_back (step.text);
    }
    for (size_t i = 0; i < sing.size(); ++i)
    {
        // The sing readings fall at 2000, 2900 and 3800 ms, well inside the sing phase, which ends
        // at 10000 ms.
        clock.set (start + 2000 + (juce::uint32) (900 * i));
        setMeter (sing[i]);
        const auto step = pass.step (channel);
        EXPECT_EQ (step.phase, AutoVocalGain::Phase::sing);
        if (texts != nullptr)
            texts->push_back (step.text);
    }
    // At 10 s the tick reports finishing. Its success flag decides what finish does.
    clock.set (start + 10000);
    const auto last = pass.step (channel);
    EXPECT_EQ (last.phase, AutoVocalGain::Phase::finishing);
    return pass.finish (last.success, channel, settings);
}
} // namespace

TEST (AutoVocalGain, TheOnePassGainAndTheStoredLevelProfileForTheCasesOfAPass)
{
    struct Case
    {
        const char* name;
        std::vector<float> quiet, sing;
        float current, rangeMax;
        AutoVocalGain::Outcome::Kind kind;
        float sent, peak, rms, noise;
        const char* ending;
    };
    using K = AutoVocalGain::Outcome::Kind;
    // The new gain is the current gain plus (-10 - peak), capped at +20 dB per pass and at the
    // input's maximum. The profile is shifted by the same change. For example, -4 at 30 dB gives a
    // change of -6, so the gain is 24, the peak and rms are -10 and the noise is -66. A hot
    // reading of 30 gives a change of -40, but its power is clamped to +10 dB, so the rms is -30.
    // On a line-only input the maximum of 20 even lowers a gain of 40.
    const Case cases[] = {
        { "peak -4 at 30 dB", { -60, -60, -60 }, { -4, -4 }, 30, 60, K::calibrated, 24, -10, -10, -66, " | one-pass target complete" },
        { "peak -40 at 40 dB, full range", { -70, -70 }, { -40, -40 }, 40, 60, K::calibrated, 60, -20, -20, -50, " | mixer gain limit reached" },
        { "peak -40 at 40 dB, line-only", { -70, -70 }, { -40, -40 }, 40, 20, K::calibrated, 20, -60, -60, -90, " | mixer gain limit reached" },
        // A QUIET -120 dB counts as -100 dB of power; a SING +11 dB as +10 dB of power with the peak at +11 dB.
        { "readings beyond the meter", { -120 }, { 11 }, 30, 60, K::calibrated, 9, -10, -11, -121, " | one-pass target complete" },
        // Mend: a peak just above the voice threshold at 10 dB asks for 64 dB; one pass gives 20 dB more.
        { "a faint peak raises by the cap", { -80 }, { -64 }, 10, 60, K::calibrated, 30, -44, -44, -60,
          " | rise limited to 20 dB per pass - run AUTO VOCAL GAIN again to raise it further" },
        // Lowering is not limited: -40 dB of peak to lose.
        { "a hot peak lowers by more than the cap", { -50 }, { 30 }, 40, 60, K::calibrated, 0, -10, -30, -90, " | one-pass target complete" },
        { "the SING phase never above -65 dB", { -40, -40 }, { -65, -80, -90 }, 30, 60, K::captureFailed, 0, 0, 0, 0, "" },
        { "no QUIET reading", {}, { -10 }, 30, 60, K::captureFailed, 0, 0, 0, 0, "" },
    };

    // Each case gets a fresh mixer, clock, run and settings, so nothing carries over from one case
    // to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedMixer mixer;
        mixer.gainDb = c.current;
        mixer.rangeMax = c.rangeMax;
        ManualClock clock { 5000 };
        AutoVocalGainRun run;
        AutoVocalGain pass (run, mixer, clock);
        DazodExternalMixerGlobalSettings settings;
        // This copy is how the failure cases show that a failed pass leaves the stored profile
        // untouched.
        const auto before = settings;

        const auto outcome = runPass (pass, clock, 3, [&] (float db) { mixer.meterDb = db; }, c.quiet, c.sing, settings);
        // The run is inactive after finish, whether the pass succeeded or failed.
        EXPECT_FALSE (run.autoGainActive);
        EXPECT_EQ (outcome.kind, c.kind);
        if (c.kind != K::calibrated)
        {
            EXPECT_EQ (outcome.text, "AUTO VOCAL GAIN failed - no usable quiet/voice meter capture.");
            EXPECT_TRUE (mixer.writes.empty());
            EXPECT_FALSE (settings.levelProfileValid);
            EXPECT_FLOAT_EQ (settings.performancePeakDb, before.performancePeakDb);
            continue;
        }

        // A calibrated pass writes exactly once. The write carries the new gain as an xair recall
        // for channel A only.
        ASSERT_EQ (mixer.writes.size(), 1u);
        const auto& w = mixer.writes[0];
        EXPECT_EQ (w.kind, DazodExternalMixerKind::xair);
        EXPECT_NEAR (w.gainDb, c.sent, 0.001f);
        // The recall sets the level to 0 dB and unmuted but leaves the gain recall off. The new
        // gain travels only in the gainDb argument, with mode 1.
        EXPECT_TRUE (w.recall.enabled);
        EXPECT_EQ (w.recall.channelA, 3);
        EXPECT_EQ (w.recall.channelB, 0);
        EXPECT_TRUE (w.recall.recallLevel);
        EXPECT_EQ (w.recall.levelDb, 0.0f);
        EXPECT_TRUE (w.recall.recallMute);
        EXPECT_FALSE (w.recall.muted);
        EXPECT_FALSE (w.recall.recallGain);
        EXPECT_EQ (w.recall.gainMode, 1);

        EXPECT_TRUE (settings.levelProfileValid);
        EXPECT_EQ (settings.levelChannel, 3);
        EXPECT_NEAR (settings.calibratedGainDb, c.sent, 0.001f);
        EXPECT_NEAR (settings.performancePeakDb, c.peak, 0.001f);
        EXPECT_NEAR (settings.performanceRmsDb, c.rms, 0.001f);
        EXPECT_NEAR (settings.noiseFloorDb, c.noise, 0.001f);
        // The gain is shown to one decimal. The peak and noise use formatVocalLevelDb, so a very
        // low noise floor can show as --INF.
        EXPECT_EQ (outcome.text, "VOCAL GAIN CALIBRATED - Ch 3 gain " + juce::String (c.sent, 1) + " dB | vocal peak "
                                 + formatVocalLevelDb (c.peak) + " | noise " + formatVocalLevelDb (c.noise) + c.ending);
    }
}

TEST (AutoVocalGain, PowersAreClampedPerReadingAndTheLoudReadingsAloneAreSummed)
{
    ScriptedMixer mixer;
    ManualClock clock { 100 };
    AutoVocalGainRun run;
    AutoVocalGain pass (run, mixer, clock);
    // start() makes the run active in phase 1, with the peak reset to the -100 dB floor.
    pass.start();
    EXPECT_TRUE (run.autoGainActive);
    EXPECT_EQ (run.autoGainPhase, 1);
    EXPECT_EQ (run.autoGainPeakDb, -100.0f);

    // QUIET counts every reading, loud or not.
    for (float db : { -120.0f, 0.0f })
    {
        mixer.meterDb = db;
        pass.step (1);
        clock.advance (500);
    }
    EXPECT_EQ (run.autoGainQuietCount, 2);
    EXPECT_NEAR (run.autoGainQuietPowerSum, 1.0e-10 + 1.0, 1.0e-12);

    // 2000 ms after start the pass is in the sing phase.
    clock.set (100 + 2000);
    // 11 dB counts with its power clamped to +10 dB, which is 10. -70 and -65 are not counted,
    // because a reading must be above -65. -64.9 adds 10^-6.49. The peak keeps the unclamped 11.
    for (float db : { 11.0f, -70.0f, -65.0f, -64.9f })
    {
        mixer.meterDb = db;
        pass.step (1);
    }
    EXPECT_EQ (run.autoGainSingCount, 2);
    EXPECT_NEAR (run.autoGainSingPowerSum, 10.0 + std::pow (10.0, -6.49), 1.0e-6);
    EXPECT_FLOAT_EQ (run.autoGainPeakDb, 11.0f);
}

TEST (AutoVocalGain, ThePhaseTextsCountDownAndShowThePeak)
{
    ScriptedMixer mixer;
    // 0xfffff000 is 4096 ms below the 32-bit wrap, and the run lasts 10000 ms. Elapsed time must
    // therefore come from unsigned subtraction that wraps, not from comparing raw values.
    ManualClock clock { 0xfffff000u };   // the run crosses the counter's wrap
    AutoVocalGainRun run;
    AutoVocalGain pass (run, mixer, clock);
    pass.start();

    mixer.meterDb = -80.0f;
    // The countdown shows 2 minus the whole seconds elapsed: 2s up to 999 ms and 1s from 1000 ms.
    EXPECT_EQ (pass.step (1).text, "AUTO VOCAL GAIN: QUIET / room-noise capture - 2s");
    clock.advance (999);
    EXPECT_EQ (pass.step (1).text, "AUTO VOCAL GAIN: QUIET / room-noise capture - 2s");
    clock.advance (1);
    EXPECT_EQ (pass.step (1).text, "AUTO VOCAL GAIN: QUIET / room-noise capture - 1s");
    clock.advance (999);
    EXPECT_EQ (pass.step (1).phase, AutoVocalGain::Phase::quiet);
    clock.advance (1);
    // The sing phase begins exactly at 2000 ms. -80 is below the voice threshold, so the peak is
    // still the floor and shows as --INF.
    EXPECT_EQ (pass.step (1).text, "AUTO VOCAL GAIN: SING loud normal chorus - peak --INF dB");
    mixer.meterDb = -12.34f;
    EXPECT_EQ (pass.step (1).text, "AUTO VOCAL GAIN: SING loud normal chorus - peak -12.3 dB");
    // 2000 + 7999 = 9999 ms is still sing. The next millisecond reaches 10000 and finishing.
    clock.advance (7999);
    EXPECT_EQ (pass.step (1).phase, AutoVocalGain::Phase::sing);
    clock.advance (1);
    const auto last = pass.step (1);
    EXPECT_EQ (last.phase, AutoVocalGain::Phase::finishing);
    EXPECT_TRUE (last.success);

    // Without a run a tick does nothing.
    AutoVocalGainRun idle;
    // A run that was never started stays idle on a tick and counts no readings.
    AutoVocalGain none (idle, mixer, clock);
    EXPECT_EQ (none.step (1).phase, AutoVocalGain::Phase::idle);
    EXPECT_EQ (idle.autoGainQuietCount, 0);

    struct Level { float db; const char* text; };
    // Levels at -89.9 dB and below, and NaN, show as --INF. Others show one decimal, with no plus
    // sign on positive values.
    for (const auto& l : { Level { -100.0f, "--INF dB" }, Level { -89.9f, "--INF dB" }, Level { -89.8f, "-89.8 dB" },
                           Level { -10.0f, "-10.0 dB" }, Level { 11.0f, "11.0 dB" }, Level { std::nanf (""), "--INF dB" } })
        EXPECT_EQ (formatVocalLevelDb (l.db), l.text) << l.db;
}

TEST (AutoVocalGain, AGainThatCannotBeReadOrWrittenStoresNothing)
{
    for (bool readable : { false, true })
    {
        // The failure differs by case. An unreadable gain fails before any write. A readable gain
        // reaches the write, and the mixer's failure text becomes the outcome text. Neither case
        // stores a profile.
        ScriptedMixer mixer;
        mixer.gainReadable = readable;
        mixer.writeResult = juce::Result::fail ("XR/MR analogue gain mapping is not valid.");
        ManualClock clock;
        AutoVocalGainRun run;
        AutoVocalGain pass (run, mixer, clock);
        DazodExternalMixerGlobalSettings settings;
        const auto outcome = runPass (pass, clock, 1, [&] (float db) { mixer.meterDb = db; }, { -60 }, { -10 }, settings);
        EXPECT_FALSE (settings.levelProfileValid);
        EXPECT_FALSE (run.autoGainActive);
        if (readable)
        {
            EXPECT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::writeFailed);
            EXPECT_EQ (outcome.text, "XR/MR analogue gain mapping is not valid.");
            EXPECT_EQ (mixer.writes.size(), 1u);
        }
        else
        {
            EXPECT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::gainUnreadable);
            EXPECT_EQ (outcome.text, "AUTO VOCAL GAIN could not read the current mixer gain.");
            EXPECT_TRUE (mixer.writes.empty());
        }
    }
}

//==============================================================================
// Against the fake XR18 through the controller's monitor and command socket.
namespace
{
// Converts dB to the meter's 1/256 dB raw units, so -12 dB becomes -3072.
juce::int16 rawMeterValue (float db) { return (juce::int16) juce::roundToInt (db * 256.0f); }
// Maps a gain in -12..maximumDb onto the 0..1 headamp position. 24 dB on a 60 dB input gives 36 /
// 72 = 0.5, and 20 dB on a 20 dB input gives 1.0.
float headampValue (float gainDb, float maximumDb = 60.0f) { return (gainDb + 12.0f) / (maximumDb + 12.0f); }

struct PeerRig
{
    explicit PeerRig (const juce::String& model = "XR18") : mixer (model) {}

    bool start (float currentGain, int headamp = 1, float maximumDb = 60.0f)
    {
        // The headamp is set before the fake starts, so the monitor's first query already reads
        // the intended gain.
        mixer.setHeadamp (headamp, headampValue (currentGain, maximumDb));
        if (! mixer.start())
            return false;
        auto s = controller.getGlobalSettings();
        s.xairHost = "127.0.0.1";
        s.xairPort = mixer.getPort();
        controller.setGlobalSettings (s);
        controller.startXAirMonitor();
        return true;
    }

    // Waits before a run move the clock, so the monitor asks again for replies a busy socket
    // dropped; during a run only the meter stream is waited for.

    // The fake's meter of the channel, seen by the monitor before the tick reads it.
    bool meterReads (int channel, float db)
    {
        mixer.setMeter (channel, rawMeterValue (db));
        // The fake's new meter counts as seen only once the controller's reading is within 0.01 dB
        // of it.
        return eventually ([&] { return std::abs (controller.getChannelMeterDb (channel) - db) < 0.01f; });
    }

    // The value writes of an address that have arrived once the first one has (the datagram
    // is on its way when the pass returns).
    int gainWrites (const juce::String& address) const
    {
        // The wait's result is ignored. With no write at all, the count comes back as 0 after up
        // to 2000 of waiting.
        eventually ([&] { return countWrites (address) > 0; }, 2000);
        return countWrites (address);
    }

    int countWrites (const juce::String& address) const
    {
        // A query carries only the "," type tag. Tags longer than one character mean the message
        // had an argument, which makes it a write.
        int n = 0;
        for (const auto& m : mixer.getLog())
            if (m.address == address && m.typeTags.length() > 1)
                ++n;
        return n;
    }

    FakeXrMixer mixer;
    ManualClock clock { 20000 };
    DazodExternalMixerController controller { {}, &clock };
    // This is the VocalGainMixer the pass uses, backed by the controller. Members are built in
    // declaration order, so controller, gainMixer and run all exist before pass takes references
    // to them.
    ControllerVocalGainMixer gainMixer { controller };
    AutoVocalGainRun run;
    AutoVocalGain pass { run, gainMixer, clock };
    DazodExternalMixerGlobalSettings settings;
};
} // namespace

TEST (AutoVocalGainOnAPeer, APeakOfMinus4At30DbSends24DbInTheGainPacket)
{
    PeerRig rig;
    ASSERT_TRUE (rig.start (30.0f));
    // Advancing the clock 100 on each poll lets the monitor re-query, until it reports the 30 dB
    // the fake was given.
    ASSERT_TRUE (eventually ([&] { rig.clock.advance (100); float g = 0; return rig.controller.getInputGainDb (1, 1, g) && std::abs (g - 30.0f) < 0.01f; }));
    ASSERT_TRUE (rig.meterReads (1, -60.0f));
    EXPECT_TRUE (rig.pass.hasMeter (1));
    // Only the packets the pass itself sends are left to inspect.
    rig.mixer.clearRawLog();

    const auto outcome = runPass (rig.pass, rig.clock, 1, [&] (float db) { ASSERT_TRUE (rig.meterReads (1, db)); },
                                  { -60, -60 }, { -4, -4 }, rig.settings);
    ASSERT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::calibrated) << outcome.text;
    // A peak of -4 needs a change of -6, so 30 becomes 24.
    EXPECT_NEAR (outcome.newGainDb, 24.0f, 0.01f);
    EXPECT_TRUE (outcome.text.endsWith (" | one-pass target complete")) << outcome.text;
    EXPECT_NEAR (rig.settings.performancePeakDb, -10.0f, 0.01f);

    // One value write: the headamp's gain as the command set writes it.
    EXPECT_EQ (rig.gainWrites ("/headamp/01/gain"), 1);
    // "/headamp/01/gain" ",f" (gain + 12) / 72, big-endian: the expected bytes up to the value.
    const auto expected = buildOscFloatMessage ("/headamp/01/gain", headampValue (24.0f));
    int packets = 0;
    for (const auto& block : rig.mixer.getRawLog())
    {
        const auto message = readOscMessage (block.getData(), block.getSize());
        if (! message.has_value() || message->address != "/headamp/01/gain" || message->typeTags.length() < 2)
            continue;
        ++packets;
        ASSERT_EQ (block.getSize(), expected.getSize());
        // All bytes except the last 4 are compared exactly: address, padding and type tags. The
        // float payload is checked with a tolerance below.
        EXPECT_EQ (std::memcmp (block.getData(), expected.getData(), expected.getSize() - 4), 0);
        EXPECT_EQ (message->typeTags, ",f");
        EXPECT_NEAR (message->getFloat().value_or (-1.0f), 0.5f, 1.0e-5f);
    }
    EXPECT_EQ (packets, 1);
}

TEST (AutoVocalGainOnAPeer, ALowPeakReachesTheLimitOfAFullAndOfALineOnlyInput)
{
    {
        PeerRig rig;
        // 40 dB with a -40 peak asks for 70. The +20 cap and the 60 dB maximum both stop it at 60.
        ASSERT_TRUE (rig.start (40.0f, 2));
        ASSERT_TRUE (eventually ([&] { rig.clock.advance (100); float g = 0; return rig.controller.getInputGainDb (2, 1, g) && std::abs (g - 40.0f) < 0.01f; }));
        ASSERT_TRUE (rig.meterReads (2, -70.0f));
        const auto outcome = runPass (rig.pass, rig.clock, 2, [&] (float db) { ASSERT_TRUE (rig.meterReads (2, db)); },
                                      { -70 }, { -40 }, rig.settings);
        ASSERT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::calibrated) << outcome.text;
        EXPECT_NEAR (outcome.newGainDb, 60.0f, 0.01f);
        EXPECT_TRUE (outcome.text.endsWith (" | mixer gain limit reached")) << outcome.text;
        EXPECT_NEAR (rig.settings.performancePeakDb, -20.0f, 0.01f);
        EXPECT_EQ (rig.gainWrites ("/headamp/02/gain"), 1);
    }
    {
        // An XR12's channel 5 is a line input on preamp 17 that ends at +20 dB.
        PeerRig rig ("XR12");
        // 10 dB on a 20 dB input is sent as position 22 / 32. A -40 peak asks for +30, which the
        // 20 dB maximum cuts to +10.
        ASSERT_TRUE (rig.start (10.0f, 17, 20.0f));
        // The connection test must succeed before the channel-to-preamp reads below are relied on.
        ASSERT_TRUE (rig.controller.testMixerConnection (DazodExternalMixerKind::xair).wasOk());
        ASSERT_TRUE (eventually ([&] { rig.clock.advance (100); float g = 0; return rig.controller.getInputGainDb (5, 1, g) && std::abs (g - 10.0f) < 0.01f; }));
        ASSERT_TRUE (rig.meterReads (5, -70.0f));
        const auto outcome = runPass (rig.pass, rig.clock, 5, [&] (float db) { ASSERT_TRUE (rig.meterReads (5, db)); },
                                      { -70 }, { -40 }, rig.settings);
        ASSERT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::calibrated) << outcome.text;
        EXPECT_NEAR (outcome.newGainDb, 20.0f, 0.01f);
        EXPECT_TRUE (outcome.text.endsWith (" | mixer gain limit reached")) << outcome.text;
        EXPECT_EQ (rig.gainWrites ("/headamp/17/gain"), 1);
        // 20 dB on a 20 dB input is the top position, 1.0.
        EXPECT_TRUE (eventually ([&] { return rig.mixer.lastFloatReceived ("/headamp/17/gain") == 1.0f; }));
    }
}

TEST (AutoVocalGainOnAPeer, ASilentPeerFailsAndSendsAndStoresNothing)
{
    PeerRig rig;
    rig.mixer.setMode (FakeXrMixer::Mode::silent);
    ASSERT_TRUE (rig.start (30.0f));
    // The silent fake never streams meters, so no meter is ever known for channel 1.
    EXPECT_FALSE (rig.pass.hasMeter (1)) << "the button would refuse";

    // A run started all the same reads no meter: the quiet readings are -100 dB, no voice.
    const auto outcome = runPass (rig.pass, rig.clock, 1, [] (float) {}, { -60, -60 }, { -4, -4 }, rig.settings);
    // Every reading is the -100 dB floor, so there is no voice and the capture fails before any
    // gain write.
    EXPECT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::captureFailed);
    EXPECT_EQ (outcome.text, "AUTO VOCAL GAIN failed - no usable quiet/voice meter capture.");
    EXPECT_FALSE (rig.settings.levelProfileValid);
    // gainWrites waits its full time for a write before reporting 0.
    EXPECT_EQ (rig.gainWrites ("/headamp/01/gain"), 0);
}

TEST (AutoVocalGainOnAPeer, AGainTheMixerNeverReportedEndsWithItsText)
{
    // No preamp behind an XR12's channel 13: no analogue gain to read back.
    PeerRig rig ("XR12");
    ASSERT_TRUE (rig.start (30.0f));
    ASSERT_TRUE (rig.controller.testMixerConnection (DazodExternalMixerKind::xair).wasOk());
    ASSERT_TRUE (rig.meterReads (13, -60.0f));
    const auto outcome = runPass (rig.pass, rig.clock, 13, [&] (float db) { ASSERT_TRUE (rig.meterReads (13, db)); },
                                  { -60 }, { -10 }, rig.settings);
    EXPECT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::gainUnreadable);
    EXPECT_EQ (outcome.text, "AUTO VOCAL GAIN could not read the current mixer gain.");
    EXPECT_FALSE (rig.settings.levelProfileValid);
    for (const auto& m : rig.mixer.getLog())
        EXPECT_FALSE (m.address.startsWith ("/headamp/") && m.typeTags.length() > 1) << m.address;
}

TEST (AutoVocalGainOnAPeer, ForeignAndBrokenMetersAreIgnoredAndALossyStreamStillFinishes)
{
    PeerRig rig;
    ASSERT_TRUE (rig.start (30.0f));
    ASSERT_TRUE (eventually ([&] { rig.clock.advance (100); float g = 0; return rig.controller.getInputGainDb (1, 1, g) && std::abs (g - 30.0f) < 0.01f; }));
    ASSERT_TRUE (rig.meterReads (1, -20.0f));
    ASSERT_TRUE (rig.meterReads (16, -50.0f));

    // The mixer stops streaming; loud meters arrive from elsewhere and in broken forms, then a
    // sane one of channel 16 from the mixer, which says the others were taken in before it.
    rig.mixer.setMode (FakeXrMixer::Mode::silent);
    // Gives the fake time to stop streaming before the hand-made meter datagrams are sent.
    juce::Thread::sleep (60);
    std::array<juce::int16, 16> loud;
    loud.fill (rawMeterValue (10.0f));
    const auto good = FakeXrMixer::meterBlob ("/meters/1", loud.data(), 16);
    ASSERT_TRUE (rig.mixer.sendToSubscriber (good, FakeXrMixer::From::foreignPort));
    if (rig.mixer.canSendFromForeignAddress())
        rig.mixer.sendToSubscriber (good, FakeXrMixer::From::foreignAddress);
    // Next come three broken blobs: a 35-byte claim, 8 levels under a 36-byte claim, and a
    // datagram cut by 6 bytes.
    ASSERT_TRUE (rig.mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/1", loud.data(), 16, 35)));
    ASSERT_TRUE (rig.mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/1", loud.data(), 8, 36)));
    ASSERT_TRUE (rig.mixer.sendToSubscriber (juce::MemoryBlock (good.getData(), good.getSize() - 6)));
    std::array<juce::int16, 16> marker;
    marker.fill (rawMeterValue (-20.0f));
    // Channel 16's distinct -33 dB marks the sane datagram apart from the loud 10 dB ones.
    marker[15] = rawMeterValue (-33.0f);
    ASSERT_TRUE (rig.mixer.sendToSubscriber (FakeXrMixer::meterBlob ("/meters/1", marker.data(), 16)));
    ASSERT_TRUE (eventually ([&] { return std::abs (rig.controller.getChannelMeterDb (16) + 33.0f) < 0.01f; }));
    // Channel 1 still reads -20, not 10, so none of the foreign or broken loud blobs was taken.
    EXPECT_NEAR (rig.controller.getChannelMeterDb (1), -20.0f, 0.01f);

    // A stream that loses half its frames still gives its readings, and the pass finishes.
    rig.mixer.setLoss (0.5f, 7);
    const auto outcome = runPass (rig.pass, rig.clock, 1, [&] (float db) { ASSERT_TRUE (rig.meterReads (1, db)); },
                                  { -60, -60 }, { -20, -16 }, rig.settings);
    ASSERT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::calibrated) << outcome.text;
    // A peak of -16 at 30 dB needs +6, so the new gain is 36.
    EXPECT_NEAR (outcome.newGainDb, 36.0f, 0.01f);
    EXPECT_NEAR (rig.settings.performancePeakDb, -10.0f, 0.01f);
}

TEST (AutoVocalGainOnAPeer, AFaintFakedPeakRaisesTheGainByTheCapOnly)
{
    PeerRig rig;
    ASSERT_TRUE (rig.start (0.0f));
    ASSERT_TRUE (eventually ([&] { rig.clock.advance (100); float g = 0; return rig.controller.getInputGainDb (1, 1, g) && std::abs (g) < 0.01f; }));
    ASSERT_TRUE (rig.meterReads (1, -90.0f));
    // A peak of -64 dB at 0 dB asks for +54 dB; one pass gives +20 dB.
    const auto outcome = runPass (rig.pass, rig.clock, 1, [&] (float db) { ASSERT_TRUE (rig.meterReads (1, db)); },
                                  { -90 }, { -64 }, rig.settings);
    ASSERT_EQ (outcome.kind, AutoVocalGain::Outcome::Kind::calibrated) << outcome.text;
    // targetGainDb is the uncapped aim, 0 + 54. newGainDb is what is sent after the +20 cap.
    EXPECT_NEAR (outcome.targetGainDb, 54.0f, 0.01f);
    EXPECT_NEAR (outcome.newGainDb, 20.0f, 0.01f);
    EXPECT_NEAR (rig.settings.performancePeakDb, -44.0f, 0.01f);
    // headampValue(20) is 32 / 72, the position the capped write must carry.
    EXPECT_TRUE (eventually ([&] { return std::abs (rig.mixer.lastFloatReceived ("/headamp/01/gain") - headampValue (20.0f)) < 1.0e-6f; }));

    // A peak of -90 dB is no voice at all: nothing is sent.
    rig.mixer.clearLog();
    const auto none = runPass (rig.pass, rig.clock, 1, [&] (float db) { ASSERT_TRUE (rig.meterReads (1, db)); },
                               { -90 }, { -90 }, rig.settings);
    EXPECT_EQ (none.kind, AutoVocalGain::Outcome::Kind::captureFailed);
    EXPECT_EQ (rig.gainWrites ("/headamp/01/gain"), 0);
}
