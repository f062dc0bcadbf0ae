#include <gtest/gtest.h>

#include "common/WorkerThread.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"

// The monitor thread against the fake XR18 on loopback, on a clock the test moves.

namespace
{
struct MonitorRig
{
    explicit MonitorRig (const juce::String& model = "XR18") : mixer (model) {}

    bool start()
    {
        if (! mixer.start())
            return false;
        auto settings = controller.getGlobalSettings();
        settings.xairHost = "127.0.0.1";
        settings.xairPort = mixer.getPort();
        controller.setGlobalSettings (settings);
        controller.startXAirMonitor();
        return controller.getMonitor() != nullptr;
    }

    const DazodExternalMixerController::XAirMonitor& monitor() const { return *controller.getMonitor(); }

    // Lets the monitor take at least two more loop turns, so whatever is due at the clock's time was sent.
    bool turns (int n = 2)
    {
        const auto target = monitor().getLoopTurns() + n;
        return eventually ([&] { return monitor().getLoopTurns() >= target; });
    }

    bool allNamesAre (const juce::String& prefix) const
    {
        for (int c = 1; c <= 16; ++c)
        {
            juce::String name;
            if (! controller.getChannelName (c, name) || name != prefix + juce::String (c))
                return false;
        }
        return true;
    }

    bool nothingKnown() const
    {
        float f = 0;
        bool b = false;
        int i = 0;
        juce::String name;
        std::array<float, 100> bands {};
        for (int c = 1; c <= 16; ++c)
            if (controller.hasChannelMeter (c) || controller.getChannelFader (c, f) || controller.getChannelMuted (c, b)
                || controller.getChannelName (c, name) || controller.getInputGainDb (c, 1, f) || controller.getInputGainDb (c, 2, f)
                || controller.getChannelSendLevel (c, 1, f))
                return false;
        for (int s = 1; s <= 4; ++s)
            if (controller.getFxType (s, i) || controller.getFxParameter (s, 1, f, b) || controller.getFxRevision (s) != 0)
                return false;
        return ! controller.getRtaBands (bands) && controller.getRtaRevision() == 0;
    }

    FakeXrMixer mixer;
    ManualClock clock { 1000 };
    DazodExternalMixerController controller { {}, &clock };
};
} // namespace

TEST (XAirMonitor, ReadsMetersAnalyserEffectsGainsAndNamesOfTheFakeXr18)
{
    MonitorRig rig;
    auto& mixer = rig.mixer;
    mixer.setMeter (3, (juce::int16) (-12 * 256));
    mixer.setRtaBand (1, (juce::int16) (-30 * 256));
    mixer.setRtaBand (100, (juce::int16) (-90 * 256));
    mixer.setFxType (2, 10);
    mixer.setFxParameter (2, 16, 0.125f);
    mixer.setHeadamp (5, 0.5f);
    mixer.setTrim (6, 0.75f);
    mixer.setFader (4, 0.5f);
    mixer.setOn (9, 0);
    mixer.setSend (2, 3, 0.75f);
    mixer.setName (16, "Lead Vox");
    ASSERT_TRUE (rig.start());
    EXPECT_TRUE (rig.controller.isMonitorRunning());

    auto& c = rig.controller;
    juce::String name;
    ASSERT_TRUE (eventually ([&] { return c.hasChannelMeter (16) && c.getRtaRevision() > 0 && c.getChannelName (16, name)
                                          && c.getFxRevision (4) >= 17; }));
    EXPECT_EQ (c.getChannelMeterDb (3), -12.0f);
    EXPECT_EQ (c.getChannelMeterDb (1), -20.0f);
    std::array<float, 100> bands {};
    ASSERT_TRUE (c.getRtaBands (bands));
    EXPECT_EQ (bands[0], -30.0f);
    EXPECT_EQ (bands[99], -90.0f);
    EXPECT_EQ (name, "Lead Vox");

    int type = 0;
    float value = 0;
    bool isInteger = true;
    ASSERT_TRUE (c.getFxType (2, type));
    EXPECT_EQ (type, 10);
    ASSERT_TRUE (eventually ([&] { return c.getFxParameter (2, 16, value, isInteger); }));
    EXPECT_EQ (value, 0.125f);
    EXPECT_FALSE (isInteger);

    float db = 0;
    ASSERT_TRUE (eventually ([&] { return c.getInputGainDb (5, 1, db) && c.getInputGainDb (6, 2, db); }));
    ASSERT_TRUE (c.getInputGainDb (5, 1, db));
    EXPECT_NEAR (db, 24.0f, 1.0e-4f);   // the XR18's mic preamp: -12..+60 dB
    ASSERT_TRUE (c.getInputGainDb (6, 2, db));
    EXPECT_NEAR (db, 9.0f, 1.0e-4f);
    ASSERT_TRUE (eventually ([&] { return c.getChannelFader (4, db); }));
    EXPECT_EQ (db, -10.0f);
    bool muted = false;
    ASSERT_TRUE (eventually ([&] { return c.getChannelMuted (9, muted); }));
    EXPECT_TRUE (muted);
    ASSERT_TRUE (eventually ([&] { return c.getChannelSendLevel (2, 3, db); }));
    EXPECT_EQ (db, 0.0f);
    EXPECT_EQ (c.xairChannelCount(), 16);
    EXPECT_EQ (rig.monitor().getRefusedDatagrams(), 0);

    const auto overruns = WorkerThread::getOverrunCount();
    c.stopXAirMonitor();
    EXPECT_FALSE (c.isMonitorRunning());
    EXPECT_EQ (WorkerThread::getOverrunCount(), overruns);
}

// Renewals every 2 s and new subscriptions every 8 s of the monitor's clock, never earlier.
TEST (XAirMonitor, RenewsAndSubscribesAgainOnItsClock)
{
    MonitorRig rig;
    ASSERT_TRUE (rig.start());
    auto& mixer = rig.mixer;
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/fx/4/par/16") == 1; }));   // the whole first burst
    ASSERT_TRUE (rig.turns());
    EXPECT_EQ (mixer.countReceived ("/xremote"), 1);
    EXPECT_EQ (mixer.countReceived ("/renew"), 2);
    EXPECT_EQ (mixer.countReceived ("/meters"), 2);
    EXPECT_EQ (mixer.countReceived ("/fx/1/type"), 1);
    EXPECT_EQ (mixer.countReceived ("/headamp/24/gain"), 1);
    EXPECT_EQ (mixer.countReceived ("/ch/16/config/name"), 2);   // with the channel queries and on its own
    EXPECT_EQ (mixer.countReceived ("/ch/16/mix/fader"), 1);

    // Counts after each step; names counts the name polls (the first burst also asks each name with its channel).
    struct Step { juce::uint32 advanceMs; int xremote, meters, fxType, headamp, names; };
    const Step steps[] = {
        { 1999, 1, 2, 1, 1, 1 },   // nothing due yet
        { 1,    2, 2, 1, 1, 1 },   // 2000: renew
        { 500,  2, 2, 2, 2, 1 },   // 2500: effects and preamps
        { 1500, 3, 2, 2, 2, 1 },   // 4000: renew
        { 1000, 3, 2, 3, 3, 2 },   // 5000: effects, preamps, names
        { 3000, 4, 4, 4, 4, 2 },   // 8000: renew, subscriptions, effects, preamps
    };
    for (const auto& step : steps)
    {
        rig.clock.advance (step.advanceMs);
        ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/renew") >= 2 * step.xremote
                                              && mixer.countReceived ("/meters") >= step.meters
                                              && mixer.countReceived ("/fx/4/par/16") >= step.fxType
                                              && mixer.countReceived ("/headamp/24/gain") >= step.headamp
                                              && mixer.countReceived ("/ch/16/config/name") >= step.names + 1; }))
            << mixer.countReceived ("/renew") << " " << mixer.countReceived ("/meters") << " " << mixer.countReceived ("/fx/4/par/16")
            << " " << mixer.countReceived ("/headamp/24/gain") << " " << mixer.countReceived ("/ch/16/config/name") << " at " << rig.clock.now();
        ASSERT_TRUE (rig.turns());
        SCOPED_TRACE (rig.clock.now());
        EXPECT_EQ (mixer.countReceived ("/xremote"), step.xremote);
        EXPECT_EQ (mixer.countReceived ("/renew"), 2 * step.xremote);
        EXPECT_EQ (mixer.countReceived ("/meters"), step.meters);
        EXPECT_EQ (mixer.countReceived ("/fx/1/type"), step.fxType);
        EXPECT_EQ (mixer.countReceived ("/headamp/24/gain"), step.headamp);
        EXPECT_EQ (mixer.countReceived ("/ch/16/config/name"), step.names + 1);
        EXPECT_EQ (mixer.countReceived ("/ch/16/mix/fader"), 1);   // faders are asked once
    }
}

// A mixer switched off and on again has forgotten the subscriptions: once it answers again
// everything is subscribed and asked again.
TEST (XAirMonitor, PicksTheMixerUpAgainAfterItWasStoppedAndRestarted)
{
    MonitorRig rig;
    auto& mixer = rig.mixer;
    ASSERT_TRUE (rig.start());
    const int port = mixer.getPort();
    auto& c = rig.controller;
    ASSERT_TRUE (eventually ([&] { return c.hasChannelMeter (1) && rig.allNamesAre ("Ch "); }));
    EXPECT_TRUE (rig.monitor().isMixerAnswering());

    // Silent for 5 s of the monitor's clock once the datagrams still on their way are taken.
    mixer.stop();
    for (int attempt = 0; attempt < 100 && rig.monitor().isMixerAnswering(); ++attempt)
    {
        rig.clock.advance (6000);
        ASSERT_TRUE (rig.turns());
    }
    ASSERT_FALSE (rig.monitor().isMixerAnswering());

    for (int ch = 1; ch <= 16; ++ch)
        mixer.setName (ch, "Back " + juce::String (ch));
    mixer.setMeter (1, (juce::int16) (-3 * 256));
    mixer.setFader (1, 1.0f);
    ASSERT_TRUE (mixer.start (port));

    // The next renewal asks who is there; the answer brings everything back.
    rig.clock.advance (2000);
    ASSERT_TRUE (eventually ([&] { return rig.monitor().isMixerAnswering(); }));
    ASSERT_TRUE (eventually ([&] { return c.getChannelMeterDb (1) == -3.0f && rig.allNamesAre ("Back "); }));
    float db = 0;
    ASSERT_TRUE (eventually ([&] { return c.getChannelFader (1, db) && db == 10.0f; }));
    EXPECT_GE (rig.monitor().getSubscriptionBursts(), 2);
    EXPECT_TRUE (c.isMonitorRunning());
}

// Silence, malformed packets and replies from another port or address: the monitor keeps
// running, takes nothing from a foreign sender, and reads the mixer again once it is sane.
TEST (XAirMonitor, HostileMixersNeitherStopItNorChangeItsReadings)
{
    const FakeXrMixer::Mode modes[] = { FakeXrMixer::Mode::silent, FakeXrMixer::Mode::malformed,
                                        FakeXrMixer::Mode::foreignPort, FakeXrMixer::Mode::foreignAddress };
    for (auto mode : modes)
    {
        SCOPED_TRACE ((int) mode);
        MonitorRig rig;
        rig.mixer.setMode (mode);
        if (mode == FakeXrMixer::Mode::foreignAddress)
        {
            ASSERT_TRUE (rig.mixer.start());
            if (! rig.mixer.canSendFromForeignAddress())
                continue;
            rig.mixer.stop();
        }
        ASSERT_TRUE (rig.start());
        auto& mixer = rig.mixer;

        // Two full rounds of every query, and meters streaming meanwhile.
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/fx/4/par/16") >= round + 1; }));
            rig.clock.advance (8000);
        }
        if (mode != FakeXrMixer::Mode::silent)
        {
            ASSERT_TRUE (eventually ([&] { return mixer.getDatagramsSent() > 600; }));
            if (mode == FakeXrMixer::Mode::malformed)
            {
                ASSERT_TRUE (eventually ([&] { return rig.monitor().getAcceptedDatagrams() > 600; }));
            }
            else
            {
                ASSERT_TRUE (eventually ([&] { return rig.monitor().getRefusedDatagrams() > 600; }));
            }
        }
        ASSERT_TRUE (rig.turns());
        EXPECT_TRUE (rig.nothingKnown());
        EXPECT_TRUE (rig.controller.isMonitorRunning());
        if (mode != FakeXrMixer::Mode::malformed)
        {
            EXPECT_FALSE (rig.monitor().isMixerAnswering());
        }

        mixer.setMode (FakeXrMixer::Mode::normal);
        rig.clock.advance (8000);
        EXPECT_TRUE (eventually ([&] { return rig.controller.hasChannelMeter (1) && rig.allNamesAre ("Ch "); }));
    }
}

// An empty datagram and a broken one ahead of every reply: the monitor skips both and goes on
// emptying its socket between its groups of queries, so no reply to a query it asks only once
// (faders, mutes, trims, sends) is dropped from a full receive queue. The clock stands: nothing
// is asked again.
TEST (XAirMonitor, JunkAheadOfEveryReplyLosesNoReadingAskedForOnce)
{
    MonitorRig rig;
    auto& mixer = rig.mixer;
    for (int c = 1; c <= 16; ++c)
    {
        mixer.setFader (c, 0.05f * (float) c);
        mixer.setOn (c, c % 2);
        mixer.setTrim (c, 0.03f * (float) c);
        for (int s = 1; s <= 4; ++s)
            mixer.setSend (c, s, 0.01f * (float) (c * 4 + s));
    }
    mixer.setJunkBeforeReplies (true);
    ASSERT_TRUE (rig.start());
    auto& c = rig.controller;

    const auto missing = [&]
    {
        juce::StringArray lost;
        for (int ch = 1; ch <= 16; ++ch)
        {
            float db = 0.0f;
            bool muted = false;
            if (! c.getChannelFader (ch, db) || std::abs (db - xairFaderToDb (0.05f * (float) ch)) > 1e-4f)
                lost.add ("fader " + juce::String (ch));
            if (! c.getChannelMuted (ch, muted) || muted != (ch % 2 == 0))
                lost.add ("mute " + juce::String (ch));
            if (! c.getInputGainDb (ch, 2, db) || std::abs (db - (0.03f * (float) ch * 36.0f - 18.0f)) > 1e-3f)
                lost.add ("trim " + juce::String (ch));
            for (int s = 1; s <= 4; ++s)
                if (! c.getChannelSendLevel (ch, s, db) || std::abs (db - xairFaderToDb (0.01f * (float) (ch * 4 + s))) > 1e-4f)
                    lost.add ("send " + juce::String (ch) + "/" + juce::String (s));
        }
        return lost;
    };
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/fx/4/par/16") >= 1; }));   // the burst's last query
    EXPECT_TRUE (eventually ([&] { return missing().isEmpty(); }, 8000)) << missing().joinIntoString (", ");
    EXPECT_EQ (mixer.countReceived ("/ch/01/mix/fader"), 1);   // asked once: what arrived came from the first burst
    EXPECT_EQ (rig.monitor().getSubscriptionBursts(), 1);
}

TEST (XAirMonitor, ALossyMixerIsReadInTheEnd)
{
    MonitorRig rig;
    rig.mixer.setMode (FakeXrMixer::Mode::lossy);
    ASSERT_TRUE (rig.start());
    auto& c = rig.controller;

    bool complete = false;
    for (int round = 0; round < 200 && ! complete; ++round)
    {
        rig.clock.advance (5000);   // names, effects and preamps asked again
        ASSERT_TRUE (rig.turns());
        int type = 0;
        float db = 0;
        complete = rig.allNamesAre ("Ch ") && c.getFxType (4, type) && c.getInputGainDb (16, 1, db) && c.hasChannelMeter (1);
    }
    EXPECT_TRUE (complete);
    EXPECT_EQ (rig.monitor().getRefusedDatagrams(), 0);
}

TEST (XAirMonitor, FollowsANewAddressOnlyWhileItRuns)
{
    MonitorRig rig;
    ASSERT_TRUE (rig.start());
    auto& c = rig.controller;
    ASSERT_TRUE (eventually ([&] { return c.hasChannelMeter (1); }));

    FakeXrMixer second ("XR12");
    second.setMeter (1, (juce::int16) (-1 * 256));
    ASSERT_TRUE (second.start());
    auto settings = c.getGlobalSettings();
    settings.xairPort = second.getPort();
    c.setGlobalSettings (settings);
    ASSERT_NE (c.getMonitor(), nullptr);
    ASSERT_TRUE (eventually ([&] { return c.getChannelMeterDb (1) == -1.0f; }));   // a new monitor: from the initial values
    EXPECT_TRUE (eventually ([&] { return c.xairChannelCount() == 12; }));          // the model it reports

    c.stopXAirMonitor();
    EXPECT_EQ (c.getMonitor(), nullptr);
    EXPECT_FALSE (c.hasChannelMeter (1));
    settings.xairPort = rig.mixer.getPort();
    c.setGlobalSettings (settings);
    EXPECT_EQ (c.getMonitor(), nullptr);
}

// A host name is resolved before the monitor thread starts, away from that thread: the thread
// then only ever sees an address, and an unresolvable name starts no thread to be held up.
TEST (XAirMonitor, AHostNameIsResolvedBeforeTheThreadStarts)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    auto settings = controller.getGlobalSettings();
    settings.xairHost = "localhost";
    settings.xairPort = mixer.getPort();
    controller.setGlobalSettings (settings);

    controller.startXAirMonitor();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return controller.isMonitorRunning(); }, 30000));
    ASSERT_TRUE (eventually ([&] { return controller.getMonitor()->isMixerAnswering(); }));

    settings.xairHost = "no-such-mixer.invalid";
    controller.setGlobalSettings (settings);
    ASSERT_NE (controller.getMonitor(), nullptr);
    ASSERT_TRUE (eventually ([&] { return controller.isSendQueueIdle(); }));
    pumpMessagesUntil ([] { return false; }, 50);
    EXPECT_FALSE (controller.isMonitorRunning());

    const auto overruns = WorkerThread::getOverrunCount();
    controller.stopXAirMonitor();
    EXPECT_EQ (controller.getMonitor(), nullptr);
    EXPECT_EQ (WorkerThread::getOverrunCount(), overruns);
}
