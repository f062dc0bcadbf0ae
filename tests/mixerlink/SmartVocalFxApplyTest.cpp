#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"
#include "osc/OscMessage.h"
#include "song/XAirFxCatalogue.h"
#include "support/ManualClock.h"

#include <algorithm>
#include <thread>

// A designed effect put onto the fake XR18 on loopback: one rack slot, or the song's space with
// its send, checked from what the mixer received. The controller's clock is the test's where
// the pause after a type change matters.

namespace
{
DazodSmartVocalFxSlotState rackSlot (int fxSlot, int algorithm)
{
    DazodSmartVocalFxSlotState slot;
    slot.configured = slot.enabled = true;
    slot.fxSlot = fxSlot;
    slot.algorithm = algorithm;
    slot.effectParam = xairFxDefaultParameters (algorithm);
    return slot;
}

DazodSmartVocalSpaceState space (int fxSlot, int algorithm)
{
    DazodSmartVocalSpaceState s;
    s.enabled = true;
    s.fxSlot = fxSlot;
    s.algorithm = algorithm;
    s.vocalChannel = 3;
    s.sendDb = -12.0f;
    s.effectParam = xairFxDefaultParameters (algorithm);
    return s;
}

// What was written to the mixer (not the monitor's questions), in arrival order.
std::vector<FakeXrMixer::Logged> writes (const FakeXrMixer& mixer)
{
    std::vector<FakeXrMixer::Logged> out;
    for (const auto& m : mixer.getLog())
        if (m.typeTags != "," && m.address != "/meters" && m.address != "/renew" && m.address != "/marker")
            out.push_back (m);
    return out;
}

juce::StringArray writtenAddresses (const FakeXrMixer& mixer)
{
    juce::StringArray out;
    for (const auto& m : writes (mixer))
        out.add (m.address);
    return out;
}

juce::StringArray parameterAddresses (int fxSlot, int count)
{
    juce::StringArray out;
    for (int p = 1; p <= count; ++p)
        out.add ("/fx/" + juce::String (fxSlot) + "/par/" + juce::String (p).paddedLeft ('0', 2));
    return out;
}

// Sends a marker through the command socket and waits for it: whatever was sent before it
// has arrived by then.
bool flush (DazodExternalMixerController& controller, FakeXrMixer& mixer)
{
    const int before = mixer.countReceived ("/marker");
    if (controller.sendXAirCommand (buildOscIntMessage ("/marker", 1)).failed())
        return false;
    return eventually ([&] { return mixer.countReceived ("/marker") > before; });
}

// An apply run on a thread of its own, so the test can move the clock while it waits.
struct ApplyOnThread
{
    template <typename Apply>
    explicit ApplyOnThread (Apply apply)
        : thread ([this, apply]
          {
              result = apply();
              done.store (true);
          })
    {
    }
    ~ApplyOnThread() { thread.join(); }

    juce::Result result = juce::Result::ok();
    std::atomic<bool> done { false };
    std::thread thread;
};

// The fake XR18 watched by the controller's monitor, both on a clock that stands until moved.
struct MonitoredRig
{
    bool start()
    {
        if (! mixer.start())
            return false;
        pointAt (controller, mixer.getPort());
        controller.startXAirMonitor();
        return controller.getMonitor() != nullptr
            && eventually ([&] { int t = 0; return controller.getFxType (4, t) && mixer.hasSubscriber(); });
    }

    ~MonitoredRig()
    {
        clock.advance (100000);   // a pause left waiting by a failed check ends
    }

    FakeXrMixer mixer { "XR18" };
    ManualClock clock { 1000 };
    DazodExternalMixerController controller { {}, &clock };
};
} // namespace

TEST (SmartVocalFxApply, ADisabledSlotOrSpaceSendsNothingEvenWithoutAHost)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;

    auto slot = rackSlot (1, 10);
    slot.enabled = false;
    auto s = space (1, 10);
    s.enabled = false;
    EXPECT_TRUE (controller.applySmartVocalFx (slot).wasOk());
    EXPECT_TRUE (controller.applySmartVocalSpace (s).wasOk());

    // Disabled and out of every range: still nothing to do.
    slot.fxSlot = 9;
    slot.algorithm = 15;
    s.parallelChannel = 20;
    s.routingMode = DazodVocalRouting::parallel;
    pointAt (controller, mixer.getPort());
    EXPECT_TRUE (controller.applySmartVocalFx (slot).wasOk());
    EXPECT_TRUE (controller.applySmartVocalSpace (s).wasOk());
    ASSERT_TRUE (flush (controller, mixer));
    EXPECT_TRUE (writes (mixer).empty());

    DazodExternalMixerController unconfigured;
    EXPECT_EQ (unconfigured.applySmartVocalFx (rackSlot (1, 10)).getErrorMessage(), "XR/MR IP address is not configured.");
    EXPECT_EQ (unconfigured.applySmartVocalSpace (space (1, 10)).getErrorMessage(), "XR/MR IP address is not configured.");
}

// Each refusal comes before anything reaches the mixer.
TEST (SmartVocalFxApply, RefusalsSendNothing)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, mixer.getPort());

    struct Case { const char* what; std::function<juce::Result()> apply; juce::String error; };
    auto parallel = space (3, 0);
    parallel.routingMode = DazodVocalRouting::parallel;
    parallel.parallelChannel = 20;
    auto directBeyond = space (3, 0);
    directBeyond.vocalChannel = 17;
    const Case cases[] = {
        { "rack slot 0",         [&] { return controller.applySmartVocalFx (rackSlot (0, 10)); }, "XR/MR FX rack slot must be 1-4." },
        { "rack slot 5",         [&] { return controller.applySmartVocalFx (rackSlot (5, 10)); }, "XR/MR FX rack slot must be 1-4." },
        { "algorithm 15",        [&] { return controller.applySmartVocalFx (rackSlot (2, 15)); }, "That XR/MR FX algorithm has no Smart Vocal definition." },
        { "algorithm -1",        [&] { return controller.applySmartVocalFx (rackSlot (2, -1)); }, "That XR/MR FX algorithm has no Smart Vocal definition." },
        { "space algorithm 15",  [&] { return controller.applySmartVocalSpace (space (2, 15)); }, "That XR/MR FX algorithm has no Smart Vocal Space definition." },
        { "space slot 5",        [&] { return controller.applySmartVocalSpace (space (5, 0)); }, "Smart Vocal Space FX slot must be 1-4." },
        { "parallel channel 20", [&] { return controller.applySmartVocalSpace (parallel); }, "Smart Vocal Space feed channel must be 1-16." },
        { "vocal channel 17",    [&] { return controller.applySmartVocalSpace (directBeyond); }, "Smart Vocal Space feed channel must be 1-16." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mixer.clearLog();
        const auto result = c.apply();
        EXPECT_EQ (result.getErrorMessage(), c.error);
        ASSERT_TRUE (flush (controller, mixer));
        EXPECT_TRUE (writes (mixer).empty());
    }
}

// The monitor reports the type the slot asks for: only the parameters go out, at once.
TEST (SmartVocalFxApply, TheTypeTheMixerAlreadyRunsIsNotSentAgainAndNeedsNoPause)
{
    MonitoredRig rig;
    rig.mixer.setFxType (2, 10);
    ASSERT_TRUE (rig.start());
    ASSERT_TRUE (eventually ([&] { int t = -1; return rig.controller.getFxType (2, t) && t == 10; }));
    rig.mixer.clearLog();

    {
        // The clock stands: a pause would never end.
        ApplyOnThread apply ([&] { return rig.controller.applySmartVocalFx (rackSlot (2, 10)); });
        ASSERT_TRUE (eventually ([&] { return apply.done.load(); }));
        EXPECT_TRUE (apply.result.wasOk()) << apply.result.getErrorMessage();
    }
    ASSERT_TRUE (flush (rig.controller, rig.mixer));
    EXPECT_EQ (writtenAddresses (rig.mixer), parameterAddresses (2, 12));
}

// Another type goes out first; its parameters follow 35 ms of the controller's clock later.
// The mixer reports the new type back, so the next apply of it sends only the parameters.
TEST (SmartVocalFxApply, AnotherTypeIsSentAndItsParametersFollowAfterThePause)
{
    MonitoredRig rig;
    ASSERT_TRUE (rig.start());
    int reported = -1;
    ASSERT_TRUE (rig.controller.getFxType (1, reported));
    ASSERT_EQ (reported, 0);
    rig.mixer.clearLog();

    const auto slot = rackSlot (1, 10);
    auto parametersArrived = [&]
    {
        const auto sofar = writtenAddresses (rig.mixer);
        return std::any_of (sofar.begin(), sofar.end(), [] (const auto& a) { return a.startsWith ("/fx/1/par/"); });
    };
    {
        ApplyOnThread apply ([&] { return rig.controller.applySmartVocalFx (slot); });
        ASSERT_TRUE (eventually ([&] { return writtenAddresses (rig.mixer).contains ("/fx/1/type"); }));
        juce::Thread::sleep (50);
        EXPECT_FALSE (parametersArrived());
        EXPECT_FALSE (apply.done.load());

        rig.clock.advance (DazodExternalMixerController::fxTypeChangePauseMs - 1);
        juce::Thread::sleep (50);
        EXPECT_FALSE (parametersArrived());

        rig.clock.advance (1);
        ASSERT_TRUE (eventually ([&] { return apply.done.load(); }));
        EXPECT_TRUE (apply.result.wasOk()) << apply.result.getErrorMessage();
    }
    ASSERT_TRUE (flush (rig.controller, rig.mixer));
    auto expected = parameterAddresses (1, 12);
    expected.insert (0, "/fx/1/type");
    EXPECT_EQ (writtenAddresses (rig.mixer), expected);
    const auto log = writes (rig.mixer);
    EXPECT_EQ (log[0].typeTags, ",i");
    EXPECT_EQ (log[0].intValue, 10);
    EXPECT_EQ (log[3].typeTags, ",i");   // MODE, a choice: its index
    EXPECT_EQ (log[3].intValue, 1);
    EXPECT_FLOAT_EQ (log[2].floatValue, buildXAirFxParameterCatalogue (10)[1].positionFromValue (223.0f));

    ASSERT_TRUE (eventually ([&] { return rig.controller.getFxType (1, reported) && reported == 10; }));
    EXPECT_EQ (rig.mixer.getFxType (1), 10);
    rig.mixer.clearLog();
    {
        ApplyOnThread again ([&] { return rig.controller.applySmartVocalFx (slot); });
        ASSERT_TRUE (eventually ([&] { return again.done.load(); }));
        EXPECT_TRUE (again.result.wasOk());
    }
    ASSERT_TRUE (flush (rig.controller, rig.mixer));
    EXPECT_EQ (writtenAddresses (rig.mixer), parameterAddresses (1, 12));
}

// One slot's packets, byte for byte: the type (no monitor, so it is sent), then each parameter
// as a 0..1 position (",f") or a choice index (",i"), a value beyond its range at its limit.
TEST (SmartVocalFxApply, OneSlotsPacketsAreTheGoldenBytes)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, mixer.getPort());

    auto slot = rackSlot (3, 6);   // Vintage Reverb
    slot.effectParam = { 60.0f, 0.4f, 25.0f, 1.0f, 1.0f, 40.0f, 10.0f, 20000.0f, 0.5f, 1.0f, 99.0f, 99.0f, 99.0f, 99.0f, 99.0f, 99.0f };
    ASSERT_TRUE (controller.applySmartVocalFx (slot).wasOk());
    ASSERT_TRUE (flush (controller, mixer));

    const char* const golden[] = {
        "2f66782f332f7479706500002c69000000000006",                  // /fx/3/type 6
        "2f66782f332f7061722f3031000000002c6600003f000000",          // PRE DELAY 60 of 0..120
        "2f66782f332f7061722f3032000000002c66000000000000",          // DECAY 0.4, its lowest
        "2f66782f332f7061722f3033000000002c6600003e800000",          // MOD 25 %
        "2f66782f332f7061722f3034000000002c69000000000001",          // VINTAGE ON
        "2f66782f332f7061722f3035000000002c69000000000001",          // OUTPUT REAR
        "2f66782f332f7061722f3036000000002c6600003f800000",          // LEVEL 40 dB held at +12
        "2f66782f332f7061722f3037000000002c66000000000000",          // LO CUT 10 Hz
        "2f66782f332f7061722f3038000000002c6600003f800000",          // HI CUT 20 kHz
        "2f66782f332f7061722f3039000000002c66000000000000",          // LO MULT 0.5
        "2f66782f332f7061722f3130000000002c6600003f800000",          // HI MULT 1
    };
    juce::StringArray received;
    for (const auto& block : mixer.getRawLog())
        if (! block.toString().startsWith ("/marker"))
            received.add (juce::String::toHexString (block.getData(), (int) block.getSize(), 0));
    EXPECT_EQ (received, juce::StringArray (golden, (int) std::size (golden)));
}

// In parallel routing the send comes from the parallel channel, which the vocal channel no
// longer feeds to the main mix; the mixer takes the send level and reports it back.
TEST (SmartVocalFxApply, ParallelRoutingSendsFromTheParallelChannel)
{
    MonitoredRig rig;
    ASSERT_TRUE (rig.start());
    rig.mixer.clearLog();

    auto s = space (3, 0);   // the type the mixer reports for slot 3: no pause
    s.routingMode = DazodVocalRouting::parallel;
    s.parallelChannel = 6;
    {
        ApplyOnThread apply ([&] { return rig.controller.applySmartVocalSpace (s); });
        ASSERT_TRUE (eventually ([&] { return apply.done.load(); }));
        EXPECT_TRUE (apply.result.wasOk()) << apply.result.getErrorMessage();
    }
    ASSERT_TRUE (flush (rig.controller, rig.mixer));
    auto expected = parameterAddresses (3, 12);
    expected.addArray ({ "/ch/06/mix/09/tap", "/ch/06/mix/lr", "/fxsend/3/mix/on", "/fxsend/3/mix/fader",
                         "/rtn/3/mix/on", "/rtn/3/mix/lr", "/rtn/3/mix/fader", "/ch/06/mix/09/level" });
    EXPECT_EQ (writtenAddresses (rig.mixer), expected);
    EXPECT_FLOAT_EQ (rig.mixer.getSend (6, 3), dbToXAirFader (-12.0f));
    // The monitor may have read the level before the write; the report of the write follows it.
    float db = 0;
    EXPECT_TRUE (eventually ([&] { return rig.controller.getChannelSendLevel (6, 3, db) && std::abs (db - -12.0f) <= 1e-4f; }))
        << "the monitor's last reading: " << db << " dB";
}

//==============================================================================
// Reports that are not the configured mixer's, or that no mixer would send: nothing crashes
// and no reading moves, except a value from the mixer held at its parameter's limit.

namespace
{
juce::StringArray effectPicture (const DazodExternalMixerController& c)
{
    juce::StringArray lines;
    for (int slot = 1; slot <= 4; ++slot)
    {
        int type = -1;
        const bool typeKnown = c.getFxType (slot, type);
        lines.add ("fx" + juce::String (slot) + " type " + (typeKnown ? juce::String (type) : "-")
                   + " rev " + juce::String (c.getFxRevision (slot)));
        for (int p = 1; p <= 16; ++p)
        {
            float value = 0;
            bool isInteger = false;
            if (c.getFxParameter (slot, p, value, isInteger))
                lines.add ("fx" + juce::String (slot) + " p" + juce::String (p) + " " + juce::String (value, 6) + (isInteger ? " i" : " f"));
        }
    }
    for (int channel = 1; channel <= 16; ++channel)
        for (int send = 1; send <= 4; ++send)
        {
            float db = 0;
            if (c.getChannelSendLevel (channel, send, db))
                lines.add ("ch" + juce::String (channel) + " s" + juce::String (send) + " " + juce::String (db, 4));
        }
    return lines;
}
} // namespace

TEST (SmartVocalFxApply, HostileEffectReportsMoveNothingButAClampedValueFromTheMixer)
{
    MonitoredRig rig;
    rig.mixer.setFxType (1, 10);
    rig.mixer.setFxParameterInt (1, 3, 2);
    rig.mixer.setSend (3, 1, 0.5f);
    ASSERT_TRUE (rig.start());
    auto& c = rig.controller;
    float value = 0;
    bool isInteger = false;
    ASSERT_TRUE (eventually ([&] { float db; return c.getFxParameter (4, 16, value, isInteger) && c.getChannelSendLevel (16, 4, db); }));
    const auto before = effectPicture (c);
    const auto revisionBefore = c.getFxRevision (1);
    ASSERT_TRUE (before.contains ("fx1 p3 2.000000 i"));
    ASSERT_TRUE (before.contains ("ch3 s1 -10.0000"));

    // A foreign sender: another port of the mixer's address, or another address.
    const juce::MemoryBlock foreign[] = {
        buildOscIntMessage ("/fx/1/type", 5), buildOscFloatMessage ("/fx/1/par/01", 0.9f),
        buildOscIntMessage ("/fx/1/par/03", 0), buildOscFloatMessage ("/ch/03/mix/07/level", 0.9f),
    };
    auto& monitor = *c.getMonitor();
    for (const auto from : { FakeXrMixer::From::foreignPort, FakeXrMixer::From::foreignAddress })
    {
        if (from == FakeXrMixer::From::foreignAddress && ! rig.mixer.canSendFromForeignAddress())
            continue;
        const auto refused = monitor.getRefusedDatagrams();
        for (const auto& packet : foreign)
            ASSERT_TRUE (rig.mixer.sendToSubscriber (packet, from));
        ASSERT_TRUE (eventually ([&] { return monitor.getRefusedDatagrams() >= refused + (juce::int64) std::size (foreign); }));
    }
    EXPECT_EQ (effectPicture (c), before);

    // From the mixer itself: unknown types, slots and parameters, cut and broken /fx packets.
    std::vector<juce::MemoryBlock> hostile { buildOscIntMessage ("/fx/1/type", 17), buildOscIntMessage ("/fx/1/type", 15),
                                             buildOscIntMessage ("/fx/5/type", 3), buildOscFloatMessage ("/fx/1/par/17", 0.5f),
                                             buildOscFloatMessage ("/fx/1/par/01", std::nanf ("")),
                                             buildOscStringMessage ("/fx/1/type", "3") };
    for (const auto& whole : { buildOscIntMessage ("/fx/1/type", 3), buildOscFloatMessage ("/fx/1/par/02", 0.25f) })
    {
        for (size_t n = 1; n < whole.getSize(); ++n)
            hostile.emplace_back (whole.getData(), n);
        juce::MemoryBlock noZero (whole);
        for (size_t i = 0; i < noZero.getSize(); ++i)
            if (noZero[i] == 0)
                noZero[i] = 'x';
        hostile.push_back (noZero);
    }
    for (const auto& packet : hostile)
        ASSERT_TRUE (rig.mixer.sendToSubscriber (packet));
    // The datagrams of one socket arrive in order: once this name is read, so were they.
    ASSERT_TRUE (rig.mixer.sendToSubscriber (buildOscStringMessage ("/ch/16/config/name", "Marker")));
    juce::String name;
    ASSERT_TRUE (eventually ([&] { return c.getChannelName (16, name) && name == "Marker"; }));
    EXPECT_EQ (effectPicture (c), before);
    EXPECT_TRUE (c.isMonitorRunning());

    // A parameter far outside its range from the mixer: held at the limit, the only change.
    ASSERT_TRUE (rig.mixer.sendToSubscriber (buildOscFloatMessage ("/fx/1/par/02", 57.0f)));
    ASSERT_TRUE (rig.mixer.sendToSubscriber (buildOscIntMessage ("/fx/1/par/03", 1000)));   // MODE: ST, X, M
    ASSERT_TRUE (eventually ([&] { return c.getFxRevision (1) == revisionBefore + 2; }));
    auto expected = before;
    expected.set (0, "fx1 type 10 rev " + juce::String (revisionBefore + 2));
    const int p2 = expected.indexOf ("fx1 p2 0.500000 f");
    ASSERT_GE (p2, 0);
    expected.set (p2, "fx1 p2 1.000000 f");
    EXPECT_EQ (effectPicture (c), expected);
}

//==============================================================================
// The message thread never waits out the pause after a type change.

namespace
{
// Only for the old behaviour, where the message thread itself waited on the clock that stands:
// moves the clock on after a while so that the test fails instead of hanging.
struct ClockRescue
{
    explicit ClockRescue (ManualClock& clockToMove)
        : thread ([this, &clockToMove]
          {
              for (int i = 0; i < 100 && ! returned.load(); ++i)
                  juce::Thread::sleep (50);
              while (! returned.load())
              {
                  clockToMove.advance (1000);
                  juce::Thread::sleep (10);
              }
          })
    {
    }
    ~ClockRescue()
    {
        returned.store (true);
        thread.join();
    }

    std::atomic<bool> returned { false };
    std::thread thread;
};
} // namespace

// On the message thread the apply returns at once; the send thread sends the type, waits 35 ms
// of the clock and sends the parameters, and the space's sends, handed over afterwards on the
// message thread, follow them rather than overtaking them.
TEST (SmartVocalFxApply, OnTheMessageThreadTheTypeChangeWaitsOnTheSendThreadAndWhatFollowsKeepsItsPlace)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    MonitoredRig rig;
    ASSERT_TRUE (rig.start());
    rig.mixer.clearLog();

    auto parametersOrSendsArrived = [&]
    {
        const auto sofar = writtenAddresses (rig.mixer);
        return std::any_of (sofar.begin(), sofar.end(), [] (const auto& a) { return a != "/fx/1/type"; });
    };
    {
        ClockRescue rescue (rig.clock);
        const auto result = rig.controller.applySmartVocalSpace (space (1, 10));
        rescue.returned.store (true);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_FALSE (rig.controller.isSendQueueIdle());   // the pause is the send thread's
    }
    ASSERT_TRUE (eventually ([&] { return writtenAddresses (rig.mixer).contains ("/fx/1/type"); }));
    juce::Thread::sleep (50);
    EXPECT_FALSE (parametersOrSendsArrived());

    rig.clock.advance (DazodExternalMixerController::fxTypeChangePauseMs - 1);
    juce::Thread::sleep (50);
    EXPECT_FALSE (parametersOrSendsArrived());

    rig.clock.advance (1);
    ASSERT_TRUE (flush (rig.controller, rig.mixer));
    const auto written = writtenAddresses (rig.mixer);
    auto expected = parameterAddresses (1, 12);
    expected.insert (0, "/fx/1/type");
    ASSERT_GT (written.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (written[i], expected[i]) << i;
    for (int i = expected.size(); i < written.size(); ++i)
        EXPECT_FALSE (written[i].startsWith ("/fx/1/")) << written[i];
    EXPECT_TRUE (written.contains ("/ch/03/mix/07/level"));
    EXPECT_TRUE (rig.controller.isSendQueueIdle());
}

// While FX1's type change waits on the send thread, FX2's own report still counts: a type the
// mixer already runs there is not sent again (a type message reloads the effect), and FX2 needs
// no pause of its own. FX1's report is no guide until the mixer has spoken of FX1 again: the
// type it still reports goes out again when asked for, after the queued one.
TEST (SmartVocalFxApply, EachSlotsTypeIsComparedWithItsOwnReportWhileAnotherSlotsChangeIsQueued)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    MonitoredRig rig;
    rig.mixer.setFxType (2, 0);   // FX2 already runs the hall
    ASSERT_TRUE (rig.start());
    int reported = -1;
    ASSERT_TRUE (eventually ([&] { return rig.controller.getFxType (2, reported) && reported == 0; }));
    rig.mixer.clearLog();
    const auto count = [&] (const juce::String& address)
    {
        const auto all = writtenAddresses (rig.mixer);
        return (int) std::count (all.begin(), all.end(), address);
    };

    ASSERT_TRUE (rig.controller.applySmartVocalFx (rackSlot (1, 10)).wasOk());   // queued: the mixer reports the hall in FX1
    ASSERT_TRUE (rig.controller.applySmartVocalFx (rackSlot (2, 0)).wasOk());
    ASSERT_TRUE (rig.controller.applySmartVocalFx (rackSlot (1, 0)).wasOk());    // FX1 back to the hall its stale report names

    // One pause's worth of the clock, once it runs: FX1's change, FX2's parameters. FX1's second
    // change then has its own pause.
    ASSERT_TRUE (eventually ([&] { return count ("/fx/1/type") == 1; }));
    juce::Thread::sleep (50);
    rig.clock.advance (DazodExternalMixerController::fxTypeChangePauseMs);
    const auto fx2 = parameterAddresses (2, buildXAirFxParameterCatalogue (0).size());
    const auto fx2Arrived = [&]
    {
        const auto all = writtenAddresses (rig.mixer);
        return std::all_of (fx2.begin(), fx2.end(), [&all] (const juce::String& a) { return all.contains (a); });
    };
    EXPECT_TRUE (eventually (fx2Arrived, 3000))
        << writtenAddresses (rig.mixer).joinIntoString (" ");
    EXPECT_EQ (count ("/fx/2/type"), 0);
    ASSERT_TRUE (eventually ([&] { return count ("/fx/1/type") == 2; }));
    juce::Thread::sleep (50);
    rig.clock.advance (DazodExternalMixerController::fxTypeChangePauseMs);
    ASSERT_TRUE (flush (rig.controller, rig.mixer));

    const auto written = writtenAddresses (rig.mixer);
    EXPECT_EQ (count ("/fx/1/type"), 2);
    EXPECT_EQ (count ("/fx/2/type"), 0);
    EXPECT_LT (written.indexOf ("/fx/1/type"), written.indexOf ("/fx/2/par/01"));
    EXPECT_EQ (rig.mixer.getFxType (1), 0);   // the last type asked for is the one the mixer runs
    EXPECT_EQ (rig.mixer.getFxType (2), 0);
}

// The parameters go out no sooner than 35 ms after their type, measured by the kernel's arrival
// stamps at the mixer: a wait counted in whole milliseconds ends up to one early.
TEST (SmartVocalFxApply, ThePauseAfterATypeChangeIsNeverShorterThan35Milliseconds)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;   // the process's clock; no monitor: each type goes
    pointAt (controller, mixer.getPort());

    constexpr int changes = 30;
    for (int i = 0; i < changes; ++i)
        ASSERT_TRUE (controller.applySmartVocalFx (rackSlot (1 + i % 4, i % 2 == 0 ? 10 : 0)).wasOk());
    ASSERT_TRUE (flush (controller, mixer));

    const auto log = writes (mixer);
    int types = 0;
    for (size_t k = 0; k + 1 < log.size(); ++k)
    {
        if (! log[k].address.endsWith ("/type"))
            continue;
        ++types;
        const auto slot = log[k].address.upToLastOccurrenceOf ("/", false, false);
        ASSERT_EQ (log[k + 1].address, slot + "/par/01");
        ASSERT_GE (log[k].arrivalMs, 0.0);
        EXPECT_GE (log[k + 1].arrivalMs - log[k].arrivalMs, (double) DazodExternalMixerController::fxTypeChangePauseMs)
            << "change " << types;
    }
    EXPECT_EQ (types, changes);
}
