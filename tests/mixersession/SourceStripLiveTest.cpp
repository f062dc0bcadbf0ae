#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirMonitor.h"
#include "mixerlink/XAirModelTables.h"
#include "mixersession/SourceStripLive.h"
#include "mixersession/MixerWorkingState.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"
#include "mixersession/MixerKindNames.h"

// A source strip driving the window's controller: against the fake XR/MR peer on a loopback
// port stored in the settings, and against a recording MIDI backend for the FLOW 8, with the
// clock moved by the test and the timer ticks run by hand.

namespace
{
constexpr juce::uint32 tickMs = 67;   // 15 Hz

struct LiveRig
{
    explicit LiveRig (const juce::String& modelToReport = "XR18", FakeXrMixer::Mode mode = FakeXrMixer::Mode::normal)
        : model (modelToReport), mixer (modelToReport)
    {
        mixer.setMode (mode);
    }

    bool start()
    {
        if (! mixer.start())
            return false;
        working.xairHost = "127.0.0.1";
        working.xairPort = mixer.getPort();   // not the default port: every send must keep it
        controller.setGlobalSettings (working);
        controller.startXAirMonitor();
        return controller.isMonitorRunning();
    }

    // Sets of an address (messages with a value), in arrival order.
    std::vector<FakeXrMixer::Logged> setsTo (const juce::String& address) const
    {
        std::vector<FakeXrMixer::Logged> sets;
        for (const auto& m : mixer.getLog())
            if (m.address == address && m.typeTags.length() > 1)
                sets.push_back (m);
        return sets;
    }

    // The monitor has heard the mixer name its model, as it has long before a real 8-second
    // check ends; the hand-run clock ends one at once. A gain needs the model to be sent.
    bool modelKnown()
    {
        return eventually ([&]
        {
            const auto* monitor = controller.getMonitor();
            return monitor != nullptr && monitor->getReadings().getReportedModel() == model;
        });
    }

    // A message sent after everything before it on the command socket: once it has arrived,
    // so has all that was sent before.
    bool marker()
    {
        const int before = (int) setsTo ("/ch/16/mix/on").size();
        DazodExternalMixerChannelRecall r;
        r.enabled = true;
        r.channelA = 16;
        return controller.setChannelMute (xair, r, false).wasOk()
            && eventually ([&] { return (int) setsTo ("/ch/16/mix/on").size() > before; });
    }

    juce::Result tick (bool multitrack = true)
    {
        clock.advance (tickMs);
        return strip.tick (xair, false, false, multitrack, analysis);
    }

    const juce::String model;
    FakeXrMixer mixer;
    ManualClock clock { 1000 };
    std::atomic<int> socketsMade { 0 };   // the monitor's, the command socket, one per model question
    DazodExternalMixerController controller { [this] { ++socketsMade; return makeDatagramMixerSocket(); }, &clock };
    DazodExternalMixerGlobalSettings working;
    DazodExternalMixerAnalysis analysis;
    int pushes = 0;
    SourceStripLive strip { controller, clock, [this] {
        ++pushes;
        controller.setGlobalSettings (settingsToPush (working, " 127.0.0.1 ", {}));
    } };
};

DazodExternalMixerChannelRecall mapped (int channel, int gainMode = 0, float gainDb = 0.0f)
{
    DazodExternalMixerChannelRecall r;
    r.enabled = true;
    r.channelA = channel;
    r.gainMode = gainMode;
    r.gainDb = gainDb;
    return r;
}

juce::String headampAddress (const juce::String& model, int channel)
{
    return "/headamp/" + juce::String (xairHeadampIndexForChannel (model, channel)).paddedLeft ('0', 2) + "/gain";
}
} // namespace

TEST (SourceStripLive, FaderSendsArePacedAndKeepTheStoredPort)
{
    LiveRig rig;
    ASSERT_TRUE (rig.start());
    auto& strip = rig.strip;
    strip.load (xair, mapped (3));

    // Two moves 10 ms apart: the first goes at once, the second waits for a later tick.
    ASSERT_TRUE (strip.faderMoved (xair, -20.0f, false).wasOk());
    rig.clock.advance (10);
    ASSERT_TRUE (strip.faderMoved (xair, -15.0f, false).wasOk());
    EXPECT_TRUE (strip.isFaderPending());
    ASSERT_TRUE (rig.marker());
    auto sets = rig.setsTo ("/ch/03/mix/fader");
    ASSERT_EQ (sets.size(), 1u);
    EXPECT_FLOAT_EQ (sets[0].floatValue, dbToXAirFader (-20.0f));

    ASSERT_TRUE (rig.tick().wasOk());
    EXPECT_FALSE (strip.isFaderPending());
    ASSERT_TRUE (eventually ([&] { return rig.setsTo ("/ch/03/mix/fader").size() == 2; }));
    EXPECT_FLOAT_EQ (rig.setsTo ("/ch/03/mix/fader")[1].floatValue, dbToXAirFader (-15.0f));

    // A drag end always sends.
    rig.clock.advance (1);
    ASSERT_TRUE (strip.faderMoved (xair, -5.0f, true).wasOk());
    ASSERT_TRUE (eventually ([&] { return rig.setsTo ("/ch/03/mix/fader").size() == 3; }));

    // Every send handed the settings over first, and the stored port stayed.
    EXPECT_EQ (rig.pushes, 3);
    EXPECT_EQ (rig.controller.getGlobalSettings().xairPort, rig.mixer.getPort());
    EXPECT_NE (rig.mixer.getPort(), 10024);
}

TEST (SourceStripLive, MuteSendsOnlyUnderExternalControl)
{
    LiveRig rig;
    ASSERT_TRUE (rig.start());
    auto& strip = rig.strip;
    strip.load (xair, mapped (7));
    ASSERT_TRUE (strip.muteClicked (xair, true).wasOk());
    ASSERT_TRUE (eventually ([&] { return rig.setsTo ("/ch/07/mix/on").size() == 1; }));
    EXPECT_EQ (rig.setsTo ("/ch/07/mix/on")[0].intValue, 0);   // "on" 0 is muted

    strip.controls.externalControl = false;
    ASSERT_TRUE (strip.muteClicked (xair, false).wasOk());
    EXPECT_FALSE (strip.controls.muteOn);
    ASSERT_TRUE (strip.faderMoved (xair, 0.0f, true).wasOk());
    ASSERT_TRUE (rig.marker());
    EXPECT_EQ (rig.setsTo ("/ch/07/mix/on").size(), 1u);
    EXPECT_TRUE (rig.setsTo ("/ch/07/mix/fader").empty());
}

TEST (SourceStripLive, LiveGainOnALineInputOfAnXr12StopsAt20dB)
{
    LiveRig rig ("XR12");
    ASSERT_TRUE (rig.start());
    ASSERT_TRUE (rig.controller.testMixerConnection (xair).wasOk());   // CONNECT / TEST
    ASSERT_EQ (rig.controller.getDetectedModel(), "XR12");
    auto& strip = rig.strip;
    strip.load (xair, mapped (5, 1));
    ASSERT_TRUE (xairChannelIsLineInput ("XR12", 5));
    EXPECT_FLOAT_EQ (strip.getGainSection().knobMaxDb, 20.0f);
    EXPECT_TRUE (strip.getGainSection().readback.startsWith ("XR12 Ch 5 - analogue LINE TRIM - LIVE - OSC /headamp/"));

    ASSERT_TRUE (strip.gainMoved (xair, 40.0f, true).wasOk());
    EXPECT_FLOAT_EQ (strip.controls.gainDb, 20.0f);
    EXPECT_EQ (strip.readback, "LIVE - mixer gain 20.0 dB");
    const auto address = headampAddress ("XR12", 5);
    ASSERT_TRUE (eventually ([&] { return ! rig.setsTo (address).empty(); }));
    EXPECT_NEAR (rig.setsTo (address).back().floatValue, xairHeadampGainToValue (20.0f, 20.0f), 1.0e-5f);

    // A second move within 45 ms waits; LIVE GAIN forces it.
    rig.clock.advance (20);
    ASSERT_TRUE (strip.gainMoved (xair, 10.0f, false).wasOk());
    EXPECT_TRUE (strip.isGainPending());
    ASSERT_TRUE (strip.sendGain (xair, true).wasOk());
    EXPECT_FALSE (strip.isGainPending());
    ASSERT_TRUE (eventually ([&] { return rig.setsTo (address).size() == 2; }));
}

TEST (SourceStripLive, FollowsTheMixerAndWaitsForItsMeter)
{
    LiveRig rig ("XR18", FakeXrMixer::Mode::silent);
    ASSERT_TRUE (rig.start());
    auto& strip = rig.strip;
    strip.load (xair, mapped (3, 1, 30.0f));
    ASSERT_TRUE (rig.tick().wasOk());
    EXPECT_EQ (strip.status, StripStatus::waitingForMeter());
    EXPECT_EQ (strip.meterText, "Pre-fader meter: waiting for XR/MR telemetry...");

    rig.mixer.setMeter (3, (juce::int16) (-2 * 256));
    rig.mixer.setHeadamp (3, xairHeadampGainToValue (30.0f, 60.0f));
    rig.mixer.setMode (FakeXrMixer::Mode::normal);
    ASSERT_TRUE (eventually ([&] { rig.tick(); return strip.status.word == "CLIP / TOO HOT"; }));
    EXPECT_FLOAT_EQ (strip.meterBar, -2.0f);

    // Moves at the desk reach the strip.
    rig.mixer.setFader (3, 0.5f);
    rig.mixer.setOn (3, 0);
    rig.mixer.setHeadamp (3, xairHeadampGainToValue (24.0f, 60.0f));
    ASSERT_TRUE (rig.mixer.announce ("/ch/03/mix/fader"));
    ASSERT_TRUE (rig.mixer.announce ("/ch/03/mix/on"));
    ASSERT_TRUE (rig.mixer.announce ("/headamp/03/gain"));
    ASSERT_TRUE (eventually ([&] {
        rig.tick();
        return std::abs (strip.controls.faderDb + 10.0f) < 0.01f && strip.controls.muteOn
            && std::abs (strip.controls.gainDb - 24.0f) < 0.01f;
    }));
    // A held fader is not moved under the mouse.
    rig.mixer.setFader (3, 0.75f);
    ASSERT_TRUE (rig.mixer.announce ("/ch/03/mix/fader"));
    float db = -100.0f;
    ASSERT_TRUE (eventually ([&] { return rig.controller.getChannelFader (3, db) && db == 0.0f; }));
    strip.tick (xair, true, false, true, rig.analysis);
    EXPECT_FLOAT_EQ (strip.controls.faderDb, -10.0f);
}

TEST (SourceStripLive, AnEightSecondGainCheckSetsTheGain)
{
    LiveRig rig;
    rig.mixer.setMeter (3, (juce::int16) (-20 * 256));
    rig.mixer.setHeadamp (3, xairHeadampGainToValue (30.0f, 60.0f));
    ASSERT_TRUE (rig.start());
    auto& strip = rig.strip;
    strip.load (xair, mapped (3, 1, 30.0f));
    ASSERT_TRUE (eventually ([&] { rig.strip.tick (xair, false, false, true, rig.analysis); return strip.status.word == "GOOD"; }));
    ASSERT_TRUE (rig.modelKnown());

    strip.checkClicked (xair);
    EXPECT_EQ (strip.readback, "Listening for 8 seconds - play a loud section...");
    int ticks = 0;
    while (strip.isCheckRunning() && ticks < 200)
    {
        ASSERT_TRUE (rig.tick().wasOk());
        ++ticks;
        if (strip.isCheckRunning())
            EXPECT_TRUE (strip.readback.startsWith ("Checking... ")) << strip.readback;
    }
    EXPECT_EQ (ticks, 120);   // 8000 ms of 67 ms ticks
    EXPECT_EQ (strip.readback, "AUTO SET OK 41.0 dB - measured peak -20.0 dB - target -9.0 dB");
    EXPECT_EQ (strip.status, StripStatus::gainSetOk());
    EXPECT_FLOAT_EQ (strip.controls.gainDb, 41.0f);
    const auto address = headampAddress ("XR18", 3);
    ASSERT_TRUE (eventually ([&] { return ! rig.setsTo (address).empty(); }));
    EXPECT_NEAR (rig.setsTo (address).back().floatValue, xairHeadampGainToValue (41.0f, 60.0f), 1.0e-5f);
}

TEST (SourceStripLive, OneCheckRaisesTheGainBy12dBAtMost)
{
    LiveRig rig;
    rig.mixer.setMeter (3, (juce::int16) (-50 * 256));
    rig.mixer.setHeadamp (3, xairHeadampGainToValue (10.0f, 60.0f));
    ASSERT_TRUE (rig.start());
    auto& strip = rig.strip;
    strip.load (xair, mapped (3, 1, 10.0f));
    ASSERT_TRUE (eventually ([&] { rig.strip.tick (xair, false, false, true, rig.analysis); return strip.status.word == "LOW"; }));
    ASSERT_TRUE (rig.modelKnown());
    strip.checkClicked (xair);
    for (int i = 0; i < 130 && strip.isCheckRunning(); ++i)
        rig.tick();
    EXPECT_FLOAT_EQ (strip.controls.gainDb, 22.0f);   // 51 dB wanted
    EXPECT_TRUE (strip.readback.contains ("rise limited to 12.0 dB per check")) << strip.readback;
}

// In the fake's hostile modes nothing crashes, and what comes from a foreign sender moves no
// strip, meter or gain: the check hears nothing and sets nothing.
TEST (SourceStripLive, HostilePeersMoveNothing)
{
    using Mode = FakeXrMixer::Mode;
    for (auto mode : { Mode::foreignPort, Mode::foreignAddress, Mode::silent, Mode::lossy, Mode::malformed })
    {
        SCOPED_TRACE ((int) mode);
        LiveRig rig ("XR18", mode);
        if (mode == Mode::lossy)
            rig.mixer.setLoss (0.5f, 7);
        rig.mixer.setMeter (3, (juce::int16) (-3 * 256));
        rig.mixer.setFader (3, 0.25f);
        rig.mixer.setOn (3, 0);
        ASSERT_TRUE (rig.start());
        if (mode == Mode::foreignAddress && ! rig.mixer.canSendFromForeignAddress())
            continue;   // no second loopback address on this machine
        auto& strip = rig.strip;
        strip.load (xair, mapped (3, 1, 20.0f));
        const auto before = strip.controls;

        if (mode == Mode::foreignPort || mode == Mode::foreignAddress)
            ASSERT_TRUE (eventually ([&] { return rig.controller.getMonitor()->getRefusedDatagrams() > 20; }));
        strip.checkClicked (xair);
        for (int i = 0; i < 125; ++i)
        {
            rig.tick();
            EXPECT_TRUE (std::isfinite (strip.meterBar) && std::isfinite (strip.meterHold));
            juce::Thread::sleep (1);
        }
        EXPECT_FALSE (strip.isCheckRunning());
        if (mode == Mode::lossy || mode == Mode::malformed)
            continue;   // the mixer's own replies, partly lost or broken
        EXPECT_EQ (strip.status.word, "WAITING FOR METER");
        EXPECT_EQ (strip.readback, "No useful mixer signal detected - check the channel mapping / meter connection");
        EXPECT_EQ (strip.controls, before);
        EXPECT_FLOAT_EQ (strip.meterBar, -100.0f);
        ASSERT_TRUE (rig.marker());
        EXPECT_TRUE (rig.setsTo (headampAddress ("XR18", 3)).empty());
    }
}

TEST (SourceStripLive, Flow8StripSendsFaderAndMuteAndShowsNoMeter)
{
    ManualClock clock { 1000 };
    RecordingMidiBackend midi;
    midi.outputs.add (juce::MidiDeviceInfo ("USB MIDI", "id-usb"));
    midi.outputs.add (juce::MidiDeviceInfo ("FLOW 8 MIDI", "id-flow"));
    DazodExternalMixerController controller { {}, &clock, &midi };
    const DazodExternalMixerGlobalSettings working;
    const auto choice = chooseFlow8Output (midi.getAvailableOutputs(), working.flow8MidiIdentifier, working.flow8MidiName);
    ASSERT_EQ (choice.selectedId, 3);
    SourceStripLive strip { controller, clock, [&] {
        controller.setGlobalSettings (settingsToPush (working, {}, flow8OutputForId (midi.getAvailableOutputs(), choice.selectedId)));
    } };

    strip.load (flow8, mapped (2, 1, 10.0f));
    EXPECT_FALSE (strip.getGainSection().visible);
    EXPECT_EQ (strip.status, StripStatus::flowUseEzGain());

    ASSERT_TRUE (strip.faderMoved (flow8, -10.0f, true).wasOk());
    ASSERT_TRUE (strip.muteClicked (flow8, true).wasOk());
    ASSERT_TRUE (strip.gainMoved (flow8, 20.0f, true).wasOk());   // the gain section is hidden: nothing
    ASSERT_TRUE (eventually ([&] { return midi.sentMessages().size() >= 2; }));
    const auto sent = midi.sentMessages();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].deviceIdentifier, "id-flow");
    EXPECT_TRUE (sent[0].message.isController());
    EXPECT_EQ (sent[0].message.getChannel(), 2);
    EXPECT_EQ (sent[0].message.getControllerNumber(), Flow8Map::faderCc);
    EXPECT_EQ (sent[0].message.getControllerValue(), flow8FaderDbToMidi (-10.0f));
    EXPECT_EQ (sent[1].message.getControllerNumber(), Flow8Map::muteCc);

    clock.advance (tickMs);
    ASSERT_TRUE (strip.tick (flow8, false, false, false, {}).wasOk());
    EXPECT_EQ (strip.meterText, "Live meter: not exposed by FLOW MIDI");
    EXPECT_FLOAT_EQ (strip.meterBar, -100.0f);
    EXPECT_EQ (strip.status, StripStatus::flowUseEzGain());
    strip.checkClicked (flow8);
    EXPECT_EQ (strip.readback, "FLOW 8 USB MIDI does not provide live meter telemetry here.");
    EXPECT_FALSE (strip.isCheckRunning());
}

TEST (SourceStripLive, PushingSettingsKeepsThePortAndMindsTheMonitor)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    ManualClock clock { 1000 };
    DazodExternalMixerController controller { {}, &clock };
    DazodExternalMixerGlobalSettings working;
    working.xairPort = mixer.getPort();

    pushSettingsToController (controller, working, "127.0.0.1", {}, xair, false);
    EXPECT_FALSE (controller.isMonitorRunning());   // only CONNECT / TEST and the calibrations start it
    EXPECT_EQ (controller.getGlobalSettings().xairPort, mixer.getPort());
    pushSettingsToController (controller, working, "127.0.0.1", {}, xair, true);
    ASSERT_TRUE (controller.isMonitorRunning());
    ASSERT_TRUE (eventually ([&] { return controller.hasChannelMeter (1); }));   // it reached the fake on its port
    pushSettingsToController (controller, working, "127.0.0.1", {}, xair, false);
    EXPECT_TRUE (controller.isMonitorRunning());
    pushSettingsToController (controller, working, "127.0.0.1", {}, flow8, false);
    EXPECT_FALSE (controller.isMonitorRunning());
    EXPECT_EQ (controller.getGlobalSettings().xairPort, mixer.getPort());
}

// A gain edit against a mixer that does not answer: the knob's send returns at once while the
// model is asked for on the send thread; the pending gain is then tried again later and later,
// not at every 15 Hz tick, the mixer is not asked again at each try, and the strip says it does
// not answer. Once it answers, the pending gain goes.
TEST (SourceStripLive, AGainEditAgainstASilentMixerNeverWaitsAndBacksOff)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    LiveRig rig ("XR18", FakeXrMixer::Mode::silent);
    ASSERT_TRUE (rig.start());
    auto& strip = rig.strip;
    strip.load (xair, mapped (3, 1, 20.0f));
    ASSERT_TRUE (strip.getGainSection().knobEnabled);

    const auto asked = strip.gainMoved (xair, 26.0f, true);
    EXPECT_EQ (asked.getErrorMessage(), "Dazod is asking the XR/MR mixer for its model, so no gain was sent yet.");
    EXPECT_FALSE (rig.controller.isSendQueueIdle());   // returned with the question still out
    EXPECT_EQ (strip.readback, asked.getErrorMessage());
    EXPECT_TRUE (strip.isGainPending());
    ASSERT_TRUE (eventually ([&] { return rig.controller.isSendQueueIdle(); }));

    // One second of ticks: one more try, answered at once from the controller's wait.
    const int socketsBefore = rig.socketsMade.load();
    const int pushesBefore = rig.pushes;
    for (int t = 0; t < 15; ++t)
        rig.tick();
    EXPECT_EQ (rig.pushes - pushesBefore, 1);
    EXPECT_EQ (rig.socketsMade.load(), socketsBefore);
    EXPECT_TRUE (rig.controller.isSendQueueIdle());
    EXPECT_TRUE (strip.isGainPending());
    EXPECT_EQ (strip.readback, "The XR/MR mixer does not answer, so no gain was sent. Check its IP address and CONNECT / TEST.");
    EXPECT_EQ (strip.status, StripStatus::mixerNotAnswering());
    const auto address = headampAddress ("XR18", 3);
    EXPECT_TRUE (rig.setsTo (address).empty());

    // The mixer comes back: its monitor learns the model, and a later try sends the gain (the
    // knob still held, so the strip does not follow the mixer's older value meanwhile).
    rig.mixer.setMode (FakeXrMixer::Mode::normal);
    ASSERT_TRUE (eventually ([&] { return rig.controller.isMixerAnswering(); }));
    ASSERT_TRUE (eventually ([&]
    {
        rig.clock.advance (tickMs);
        strip.tick (xair, false, true, true, rig.analysis);
        return ! strip.isGainPending();
    }));
    EXPECT_EQ (strip.readback, "LIVE - mixer gain 26.0 dB");
    EXPECT_FALSE (strip.status == StripStatus::mixerNotAnswering());
    ASSERT_TRUE (eventually ([&] { return ! rig.setsTo (address).empty(); }));
    EXPECT_NEAR (rig.setsTo (address).back().floatValue, xairHeadampGainToValue (26.0f, 60.0f), 1.0e-5f);
}
