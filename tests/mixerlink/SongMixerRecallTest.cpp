#include <gtest/gtest.h>

#include "common/WorkerThread.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "song/ExternalMixerXml.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirModelTables.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "osc/OscMessage.h"
#include "support/NeverReturningRead.h"
#include "support/RecordingMidiBackend.h"
#include "settings/LiveSpaceSettings.h"

#include <thread>

// The song's mixer recall at its start: queued on the controller's send thread, checked from
// what the fake XR18 and the recording MIDI outputs received.

namespace
{
// The song as the setlist carries it: its mixer fields go through the EXTERNAL_MIXER element.
PlaylistItem throughElement (const PlaylistItem& item)
{
    PlaylistItem read;
    EXPECT_TRUE (readExternalMixerElement (read, buildExternalMixerXml (item)));
    read.displayName = item.displayName;
    return read;
}

PlaylistItem xrSong()
{
    PlaylistItem item;
    item.displayName = "Song A";
    item.mixerKind = DazodExternalMixerKind::xair;
    item.mixerRecallOnPlay = true;
    auto& r = item.trackRecall.edit();
    r.enabled = true;
    r.channelA = 1;
    r.channelB = 2;
    r.recallGain = true;
    r.gainMode = 2;
    r.gainDb = 6.0f;
    r.recallLevel = true;
    r.levelDb = -10.0f;
    r.recallMute = true;
    r.muted = false;

    auto& space = item.vocalSpace.edit();
    space.enabled = space.recallOnPlay = true;
    space.vocalChannel = 3;
    space.fxSlot = 1;
    space.algorithm = 10;
    space.sendDb = -15.0f;
    space.effectParam = xairFxDefaultParameters (10);

    auto& d = item.vocalDynamics.edit();
    d.enabled = d.recallOnPlay = true;
    d.vocalChannel = 3;
    d.compressorEnabled = true;
    return item;
}

// What the mixer received, in order, without the model questions.
juce::StringArray commandsReceived (const FakeXrMixer& mixer)
{
    juce::StringArray out;
    for (const auto& m : mixer.getLog())
        if (m.address != "/xinfo")
            out.add (m.address);
    return out;
}

const juce::StringArray compressorAddresses { "mode", "det", "env", "thr", "ratio", "knee", "mgain", "attack", "hold", "release", "mix", "auto", "on" };
const juce::StringArray gateAddresses { "mode", "thr", "range", "attack", "hold", "release", "on" };

// The sequence tests send the song as stored: no venue compensation.
DazodLiveSpaceSettings liveSpaceOff()
{
    DazodLiveSpaceSettings s;
    s.enabled = false;
    return s;
}

struct RecallResults
{
    std::vector<juce::Result> results;
    void attach (DazodExternalMixerController& c)
    {
        c.onSongRecallFinished = [this] (const juce::Result& r) { results.push_back (r); };
    }
};
} // namespace

TEST (SongMixerRecall, StartingAnXrSongSendsItsRecallSequenceToTheMixer)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, mixer.getPort());
    controller.loadLiveSpaceSettings = liveSpaceOff;
    RecallResults finished;
    finished.attach (controller);

    controller.startSongRecall (throughElement (xrSong()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.results.size() == 1; }, 30000));
    EXPECT_TRUE (finished.results[0].wasOk()) << finished.results[0].getErrorMessage();
    EXPECT_EQ (controller.getSongRecallStatus(), "");

    juce::StringArray expected { "/ch/01/preamp/rtntrim", "/ch/02/preamp/rtntrim",   // gains
                                 "/ch/01/mix/fader", "/ch/02/mix/fader",             // faders
                                 "/ch/01/mix/on", "/ch/02/mix/on",                   // mutes
                                 "/fx/1/type" };                                     // the effect
    const auto catalogue = buildXAirFxParameterCatalogue (10);
    for (int p = 1; p <= catalogue.size(); ++p)
        expected.add ("/fx/1/par/" + juce::String (p).paddedLeft ('0', 2));
    expected.addArray ({ "/ch/03/mix/07/tap", "/fxsend/1/mix/on", "/fxsend/1/mix/fader", "/rtn/1/mix/on",   // sends
                         "/rtn/1/mix/lr", "/rtn/1/mix/fader", "/ch/03/mix/07/level" });
    for (const auto& a : compressorAddresses)
        expected.add ("/ch/03/dyn/" + a);                                            // dynamics

    ASSERT_TRUE (eventually ([&] { return commandsReceived (mixer).size() >= expected.size(); }));
    EXPECT_EQ (commandsReceived (mixer), expected);
    EXPECT_EQ (mixer.countReceived ("/xinfo"), 1);   // the trim depends on the model: learned first
    std::vector<FakeXrMixer::Logged> log;
    for (const auto& m : mixer.getLog())
        if (m.address != "/xinfo")
            log.push_back (m);
    ASSERT_EQ ((int) log.size(), expected.size());

    EXPECT_FLOAT_EQ (log[0].floatValue, (6.0f + 18.0f) / 36.0f);
    EXPECT_FLOAT_EQ (log[2].floatValue, dbToXAirFader (-10.0f));
    EXPECT_EQ (log[4].intValue, 1);
    EXPECT_EQ (log[6].intValue, 10);
    const auto& level = log[(size_t) expected.indexOf ("/ch/03/mix/07/level")];
    EXPECT_FLOAT_EQ (level.floatValue, dbToXAirFader (-15.0f));
    EXPECT_EQ (log[(size_t) expected.indexOf ("/ch/03/dyn/ratio")].intValue, 3);
}

TEST (SongMixerRecall, ASongWithoutMixerOrRecallSendsNothing)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, mixer.getPort());

    auto none = xrSong();
    none.mixerKind = DazodExternalMixerKind::none;   // every recall flag still set
    auto nothingToRecall = xrSong();
    nothingToRecall.mixerRecallOnPlay = false;
    nothingToRecall.vocalSpace.edit().recallOnPlay = false;
    nothingToRecall.vocalDynamics.edit().enabled = false;
    for (const auto& item : { none, nothingToRecall })
    {
        controller.startSongRecall (item);
        ASSERT_TRUE (eventually ([&] { return controller.isSendQueueIdle(); }));
    }
    juce::Thread::sleep (50);
    EXPECT_TRUE (mixer.getLog().empty());
}

TEST (SongMixerRecall, AFailedRecallAgainstASilentMixerIsReportedWithoutHoldingUpTheStart)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);

    // Every datagram waits at this gate: the start must return while the recall is stuck in it.
    struct Gate
    {
        juce::WaitableEvent open { true };
        std::atomic<int> waiting { 0 };
    };
    auto gate = std::make_shared<Gate>();
    struct GatedSocket final : MixerUdpSocket
    {
        GatedSocket (std::shared_ptr<Gate> g) : gate (std::move (g)), inner (makeDatagramMixerSocket()) {}
        bool bindToAnyPort() override { return inner->bindToAnyPort(); }
        int send (const juce::String& host, int port, const void* data, size_t n) override
        {
            ++gate->waiting;
            gate->open.wait (60000);
            return inner->send (host, port, data, n);
        }
        int receive (void* b, int c, int t, juce::String& a, int& p) override { return inner->receive (b, c, t, a, p); }
        std::shared_ptr<Gate> gate;
        std::unique_ptr<MixerUdpSocket> inner;
    };

    DazodExternalMixerController controller ([gate] { return std::make_unique<GatedSocket> (gate); });
    pointAt (controller, mixer.getPort());
    RecallResults finished;
    finished.attach (controller);

    // An analogue gain needs the mixer's model, which a silent mixer never names.
    auto item = xrSong();
    item.trackRecall.edit().gainMode = 1;
    controller.startSongRecall (throughElement (item));

    ASSERT_TRUE (eventually ([&] { return gate->waiting.load() > 0; }));
    EXPECT_TRUE (finished.results.empty());   // the start has returned; the recall is still at the gate
    EXPECT_FALSE (controller.isSendQueueIdle());

    gate->open.signal();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.results.size() == 1; }, 30000));
    EXPECT_TRUE (finished.results[0].failed());
    EXPECT_EQ (finished.results[0].getErrorMessage(), "Dazod could not learn the XR/MR mixer model, so no gain was sent.");
    EXPECT_EQ (controller.getSongRecallStatus(),
               "Mixer recall for \"Song A\" failed: Dazod could not learn the XR/MR mixer model, so no gain was sent.");
    // The gain alone is left out: the model was asked for again within the recall's bound, and
    // everything that does not depend on it went out.
    EXPECT_GT (mixer.countReceived ("/xinfo"), 1);
    // Sent before the result came back; the mixer's thread may not have read them yet.
    for (const char* address : { "/ch/01/mix/fader", "/ch/02/mix/on", "/fx/1/type", "/ch/03/mix/07/level", "/ch/03/dyn/on" })
        EXPECT_TRUE (eventually ([&] { return mixer.countReceived (address) == 1; })) << address << ": " << mixer.countReceived (address);
    EXPECT_EQ (mixer.countReceivedStartingWith ("/headamp/"), 0);

    // The next successful recall clears the status.
    mixer.setMode (FakeXrMixer::Mode::normal);
    controller.startSongRecall (throughElement (item));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.results.size() == 2; }, 30000));
    EXPECT_TRUE (finished.results[1].wasOk()) << finished.results[1].getErrorMessage();
    EXPECT_EQ (controller.getSongRecallStatus(), "");
}

// A lost reply costs no more than what depends on it. Against a mixer that loses replies, every
// first play of a song (its model not known yet) sends the fader, mute and dynamics; the
// analogue gain goes out once the model is learned (asked again within the recall's bound), or
// the recall says that it did not.
TEST (SongMixerRecall, AMixerLosingRepliesStillGetsEverythingThatDoesNotNeedItsModel)
{
    FakeXrMixer mixer ("XR12");
    mixer.setLoss (0.3f, 50);
    ASSERT_TRUE (mixer.start());

    PlaylistItem item;
    item.displayName = "Song B";
    item.mixerKind = DazodExternalMixerKind::xair;
    item.mixerRecallOnPlay = true;
    auto& r = item.trackRecall.edit();
    r.enabled = r.recallGain = true;
    r.channelA = 5;                     // preamp 17 on an XR12
    r.gainMode = 1;
    r.gainDb = 10.0f;
    auto& d = item.vocalDynamics.edit();
    d.enabled = d.recallOnPlay = d.compressorEnabled = true;
    d.vocalChannel = 3;
    const auto song = throughElement (item);

    juce::StringArray withoutGain { "/ch/05/mix/fader", "/ch/05/mix/on" };
    for (const auto& a : compressorAddresses)
        withoutGain.add ("/ch/03/dyn/" + a);
    auto withGain = withoutGain;
    withGain.insert (0, "/headamp/17/gain");

    int learned = 0, questions = 0;
    for (int play = 1; play <= 8; ++play)
    {
        SCOPED_TRACE ("play " + std::to_string (play));
        mixer.clearLog();
        DazodExternalMixerController controller;   // a fresh start: the model is not known yet
        pointAt (controller, mixer.getPort());
        RecallResults finished;
        finished.attach (controller);

        controller.startSongRecall (song);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.results.size() == 1; }, 30000));
        const bool gainSent = finished.results[0].wasOk();
        if (! gainSent)
            EXPECT_EQ (finished.results[0].getErrorMessage(), "Dazod could not learn the XR/MR mixer model, so no gain was sent.");
        const auto& expected = gainSent ? withGain : withoutGain;
        ASSERT_TRUE (eventually ([&] { return commandsReceived (mixer).size() >= expected.size(); }));
        EXPECT_EQ (commandsReceived (mixer).joinIntoString (" "), expected.joinIntoString (" "));
        learned += gainSent ? 1 : 0;
        for (const auto& m : mixer.getLog())
            questions += m.address == "/xinfo" ? 1 : 0;
    }
    EXPECT_GT (learned, 0);
    EXPECT_GT (questions, learned) << "a lost reply was asked again";
}

// The model decides each command on its own. On an XR12, which has no per-channel USB return
// trim, a song whose first stem asks for that trim sends everything else and says what it left
// out, on its first play (the model still to be learned) as on its second (the model known).
TEST (SongMixerRecall, TheSameSongRecalledTwiceSendsTheSameCommands)
{
    FakeXrMixer mixer ("XR12");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, mixer.getPort());

    DazodExternalMixerSongState song;
    song.kind = DazodExternalMixerKind::xair;
    song.recallOnPlay = true;
    DazodExternalMixerChannelRecall trimmed;
    trimmed.enabled = trimmed.recallGain = true;
    trimmed.channelA = 1;
    trimmed.gainMode = 2;
    trimmed.gainDb = 6.0f;
    trimmed.levelDb = -10.0f;
    auto gained = trimmed;
    gained.channelA = 5;
    gained.gainMode = 1;
    gained.gainDb = 10.0f;
    song.stems = { trimmed, gained };
    song.dynamics.enabled = song.dynamics.recallOnPlay = song.dynamics.gateEnabled = true;
    song.dynamics.compressorEnabled = false;
    song.dynamics.vocalChannel = 3;

    juce::StringArray expected { "/ch/01/mix/fader", "/ch/01/mix/on", "/headamp/17/gain", "/ch/05/mix/fader", "/ch/05/mix/on" };
    for (const auto& a : gateAddresses)
        expected.add ("/ch/03/gate/" + a);

    for (int play = 1; play <= 2; ++play)
    {
        SCOPED_TRACE ("play " + std::to_string (play));
        mixer.clearLog();
        // On a worker, which may wait for the model (the message thread never does).
        juce::Result result = juce::Result::ok();
        std::thread recall ([&] { result = controller.recallSong (song, DazodLiveSpaceSettings()); });
        recall.join();
        EXPECT_EQ (result.getErrorMessage(), "XR12 does not expose per-channel USB return trim.");
        ASSERT_TRUE (eventually ([&] { return commandsReceived (mixer).size() >= expected.size(); }));
        EXPECT_EQ (commandsReceived (mixer), expected);
    }
    EXPECT_EQ (mixer.countReceived ("/xinfo"), 1);   // learned on the first play, known on the second
}

TEST (SongMixerRecall, AFlow8SongSendsItsChannelsEffectsAndTapTempoWithTheirPauses)
{
    ManualClock clock (5000);
    RecordingMidiBackend midi;
    midi.outputs.add ({ "FLOW 8", "id-flow" });
    DazodExternalMixerController controller (MixerUdpSocketFactory(), &clock, &midi);
    controller.loadLiveSpaceSettings = liveSpaceOff;
    RecallResults finished;
    finished.attach (controller);

    PlaylistItem item;
    item.displayName = "Flow song";
    item.mixerKind = DazodExternalMixerKind::flow8;
    item.mixerRecallOnPlay = true;
    item.trackRecall.edit().enabled = true;
    item.trackRecall.edit().channelA = 2;
    item.trackRecall.edit().recallLevel = item.trackRecall.edit().recallMute = true;
    item.trackRecall.edit().levelDb = 0.0f;
    item.trackRecall.edit().recallGain = true;   // no gain on a FLOW 8
    item.trackRecall.edit().gainMode = 1;
    auto& delay = item.fxSlots.edit()[1];
    delay.configured = delay.enabled = delay.recallOnPlay = true;
    delay.fxSlot = 2;
    delay.flow8Preset = 5;
    delay.flow8Parameter1Percent = 40.0f;
    delay.flow8TempoBpm = 120.0f;
    auto& lead = item.singers[0];
    lead.configured = true;
    lead.fxSend[1] = -10.0f;
    lead.dynamics.enabled = lead.dynamics.recallOnPlay = lead.dynamics.compressorEnabled = true;
    lead.dynamics.compressorMixPercent = 80.0f;
    auto& usb = item.singers[6];   // strip 7 has no compressor
    usb.configured = true;
    usb.channel = 7;
    usb.fxSend[1] = 0.0f;
    usb.dynamics = lead.dynamics;

    auto sent = [&midi]
    {
        juce::StringArray out;
        for (const auto& s : midi.sentMessages())
        {
            const auto& m = s.message;
            out.add (m.isController() ? "cc " + juce::String (m.getChannel()) + " " + juce::String (m.getControllerNumber()) + " " + juce::String (m.getControllerValue())
                   : m.isProgramChange() ? "pc " + juce::String (m.getChannel()) + " " + juce::String (m.getProgramChangeNumber())
                   : m.isNoteOn() ? "on " + juce::String (m.getChannel()) + " " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity())
                   : "other");
        }
        return out;
    };

    const auto song = throughElement (item);
    controller.startSongRecall (song);

    const juce::StringArray beforePause { "cc 2 7 111", "cc 2 5 0", "pc 15 5" };
    ASSERT_TRUE (eventually ([&] { return sent().size() >= 3; }));
    juce::Thread::sleep (30);
    EXPECT_EQ (sent(), beforePause);   // the clock stands: the preset's pause has not ended

    clock.advance (20);
    juce::StringArray expected (beforePause);
    expected.addArray ({ "cc 15 1 40", "cc 15 2 0", "on 16 0 100",   // the slot, then its first tap
                         "cc 12 7 111",                               // FX bus 2 at 0 dB
                         "cc 1 17 95", "cc 1 11 80",                  // strip 1: send to FX 2, compressor
                         "cc 7 17 111",                               // strip 7: its send only
                         "cc 16 1 0" });                              // the effects unmuted
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.results.size() == 1; }, 30000));
    EXPECT_TRUE (finished.results[0].wasOk()) << finished.results[0].getErrorMessage();
    EXPECT_EQ (sent(), expected);

    clock.advance (499);
    juce::Thread::sleep (30);
    EXPECT_EQ (sent().size(), expected.size());
    clock.advance (1);
    expected.add ("on 16 0 100");   // the second tap, one beat of 120 BPM after the first
    ASSERT_TRUE (eventually ([&] { return sent().size() == expected.size(); }));
    EXPECT_EQ (sent(), expected);

    // The song's stop mutes the effects again.
    controller.muteEffectsForSong (song);
    expected.add ("cc 16 1 127");
    ASSERT_TRUE (eventually ([&] { return sent().size() == expected.size(); }));
    EXPECT_EQ (sent(), expected);
}

// With Live Space on, the mixer gets the song's effect translated for the venue and its send
// compensated, read afresh at the start; the song keeps its own values.
TEST (SongMixerRecall, TheMixerGetsTheEffectAndSendTranslatedForTheVenue)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, mixer.getPort());
    DazodLiveSpaceSettings venue;   // very live room, full audience, bare: 2.31 s
    venue.activeBuiltInId = 7;
    venue.audienceLoadId = 4;
    venue.furnishingId = 1;
    venue.manualTrimDb = 2.0f;
    int loads = 0;
    controller.loadLiveSpaceSettings = [&] { ++loads; return venue; };
    RecallResults finished;
    finished.attach (controller);

    for (const int type : { 10, 0 })   // Stereo Delay, then Hall Reverb
    {
        mixer.clearLog();
        auto item = xrSong();
        item.vocalSpace.edit().algorithm = type;
        item.vocalSpace.edit().effectParam = xairFxDefaultParameters (type);
        const auto song = throughElement (item);
        const auto stored = song.vocalSpace.get();

        const auto count = finished.results.size();
        controller.startSongRecall (song);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.results.size() == count + 1; }, 30000));
        EXPECT_TRUE (finished.results.back().wasOk()) << finished.results.back().getErrorMessage();

        const auto catalogue = buildXAirFxParameterCatalogue (type);
        const auto translated = translateFxParametersForLiveSpace (venue, type, stored.effectParam);
        ASSERT_NE (translated, stored.effectParam);
        ASSERT_TRUE (eventually ([&]
        {
            const auto sofar = mixer.getLog();
            return std::any_of (sofar.begin(), sofar.end(), [] (const auto& m) { return m.address == "/ch/03/mix/07/level"; });
        }));
        const auto log = mixer.getLog();
        for (int p = 0; p < catalogue.size(); ++p)
        {
            const auto address = "/fx/1/par/" + juce::String (p + 1).paddedLeft ('0', 2);
            const auto it = std::find_if (log.begin(), log.end(), [&] (const auto& m) { return m.address == address; });
            ASSERT_NE (it, log.end()) << address;
            const auto& def = catalogue.getReference (p);
            if (def.kind == XAirFxParameterDefinition::choice)
                EXPECT_EQ (it->intValue, juce::roundToInt (translated[(size_t) p])) << address;
            else
                EXPECT_NEAR (it->floatValue, def.positionFromValue (translated[(size_t) p]), 1e-6) << address;
        }
        const auto level = std::find_if (log.begin(), log.end(), [] (const auto& m) { return m.address == "/ch/03/mix/07/level"; });
        ASSERT_NE (level, log.end());
        const float sendDb = liveSpaceAdjustedXAirSendDb (venue, type, -15.0f);
        EXPECT_NEAR (sendDb, type == 10 ? -15.0f + 3.8f + 1.44f : -15.0f + 0.25f + 2.0f, 1e-4);
        EXPECT_FLOAT_EQ (level->floatValue, dbToXAirFader (sendDb));

        // The song's own design is what it was.
        EXPECT_EQ (song.vocalSpace.get().effectParam, xairFxDefaultParameters (type));
        EXPECT_FLOAT_EQ (song.vocalSpace.get().sendDb, -15.0f);
    }

    // FEED L of the delay was lowered for the room: with 3.8 + 0.72 x 2 dB of delay compensation
    // the cut is 0.1651, 30 % goes out as 25.05 %.
    EXPECT_NEAR (translateFxParametersForLiveSpace (venue, 10, xairFxDefaultParameters (10))[9],
                 30.0f * (1.0f - (5.24f * 0.018f + 0.08f * 1.85724f / 2.1f)), 1e-3);
    EXPECT_EQ (loads, 2) << "read afresh for every start";
}

// A recall still running when the next song starts (learning the model takes seconds against a
// silent mixer) reports nothing when it ends: the header belongs to the song now playing, and
// a song without a recall clears it at once.
TEST (SongMixerRecall, ALateFailureOfTheLastSongIsNotShownDuringTheNext)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);

    struct HeldGate
    {
        juce::WaitableEvent open { true };
        std::atomic<int> waiting { 0 };
    };
    auto gate = std::make_shared<HeldGate>();
    struct HeldSocket final : MixerUdpSocket
    {
        HeldSocket (std::shared_ptr<HeldGate> g) : gate (std::move (g)), inner (makeDatagramMixerSocket()) {}
        bool bindToAnyPort() override { return inner->bindToAnyPort(); }
        int send (const juce::String& host, int port, const void* data, size_t n) override
        {
            ++gate->waiting;
            gate->open.wait (60000);
            return inner->send (host, port, data, n);
        }
        int receive (void* b, int c, int t, juce::String& a, int& p) override { return inner->receive (b, c, t, a, p); }
        std::shared_ptr<HeldGate> gate;
        std::unique_ptr<MixerUdpSocket> inner;
    };

    DazodExternalMixerController controller ([gate] { return std::make_unique<HeldSocket> (gate); });
    struct OpenAtEnd
    {
        std::shared_ptr<HeldGate> gate;
        ~OpenAtEnd() { gate->open.signal(); }   // before the controller joins its send thread
    } openAtEnd { gate };
    pointAt (controller, mixer.getPort());
    RecallResults finished;
    finished.attach (controller);

    auto first = xrSong();
    first.trackRecall.edit().gainMode = 1;   // needs the model, which a silent mixer never names
    controller.startSongRecall (throughElement (first));
    ASSERT_TRUE (eventually ([&] { return gate->waiting.load() > 0; }));

    auto next = xrSong();
    next.displayName = "Song B";
    next.mixerKind = DazodExternalMixerKind::none;
    controller.startSongRecall (next);
    ASSERT_EQ (finished.results.size(), 1u) << "a song without a recall refreshes the header at its start";
    EXPECT_TRUE (finished.results[0].wasOk());

    gate->open.signal();
    ASSERT_TRUE (eventually ([&] { return controller.isSendQueueIdle(); }));
    // Whatever the old recall queued for the message thread runs before this marker.
    bool marker = false;
    juce::MessageManager::callAsync ([&marker] { marker = true; });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return marker; }, 30000));

    EXPECT_EQ (controller.getSongRecallStatus(), "");
    EXPECT_EQ (finished.results.size(), 1u) << "the old recall's end is not reported";
}

//==============================================================================
// The controller's destruction against a mixer link stuck in its socket (a send or a receive
// that never returns until the test releases it at its end): it completes within its bounds,
// and the stuck thread, once it wakes, finds nothing freed under it (the address sanitizer
// build checks that).

namespace
{
enum class StuckIn { send, receive };

struct StuckSocket final : MixerUdpSocket
{
    StuckSocket (std::shared_ptr<NeverReturningRead> stuckToUse, StuckIn whereToStick, std::shared_ptr<std::atomic<int>> liveCount)
        : stuck (std::move (stuckToUse)), where (whereToStick), live (std::move (liveCount))
    {
        ++*live;
    }

    ~StuckSocket() override { --*live; }

    bool bindToAnyPort() override { return true; }

    int send (const juce::String&, int, const void*, size_t numBytes) override
    {
        if (where == StuckIn::send)
            stuck->read();
        return (int) numBytes;
    }

    int receive (void*, int, int, juce::String&, int&) override
    {
        if (where == StuckIn::receive)
            stuck->read();
        return 0;
    }

    std::shared_ptr<NeverReturningRead> stuck;
    StuckIn where;
    std::shared_ptr<std::atomic<int>> live;
};

PlaylistItem faderSong()
{
    PlaylistItem item;
    item.displayName = "Song A";
    item.mixerKind = DazodExternalMixerKind::xair;
    item.mixerRecallOnPlay = true;
    auto& r = item.trackRecall.edit();
    r.enabled = true;
    r.channelA = 1;
    r.recallLevel = true;
    r.levelDb = -10.0f;
    return item;
}
} // namespace

TEST (MixerControllerShutDown, EndsWithinItsBoundsWhileASendOrTheMonitorIsStuckInItsSocket)
{
    for (const auto where : { StuckIn::send, StuckIn::receive })
    {
        SCOPED_TRACE (where == StuckIn::send ? "send thread" : "monitor");
        auto stuck = std::make_shared<NeverReturningRead>();
        auto sockets = std::make_shared<std::atomic<int>> (0);
        RecordingMidiBackend midi;
        const auto overruns = WorkerThread::getOverrunCount();
        const auto letGo = WorkerThread::getLetGoRunningCount();

        auto controller = std::make_unique<DazodExternalMixerController> (
            [stuck, where, sockets] { return std::make_unique<StuckSocket> (stuck, where, sockets); }, nullptr, &midi);
        auto settings = controller->getGlobalSettings();
        settings.xairHost = "127.0.0.1";
        settings.xairPort = 10024;
        controller->setGlobalSettings (settings);

        if (where == StuckIn::send)
            controller->startSongRecall (faderSong());
        else
            controller->startXAirMonitor();
        ASSERT_TRUE (stuck->entered.wait (30000));

        // Without a bound of its own the destruction would wait for the socket, which only the
        // test's release below ends.
        EXPECT_TRUE (finishesWithin (20000, [&] { controller.reset(); }));
        EXPECT_EQ (stuck->returned.load(), false);
        EXPECT_GT (WorkerThread::getOverrunCount(), overruns);

        // Woken, the stuck thread finishes its work on what it holds, then ends.
        ASSERT_TRUE (stuck->releaseAndWaitForReturn());
        EXPECT_TRUE (eventually ([&] { return sockets->load() == 0 && WorkerThread::getLetGoRunningCount() <= letGo; }));
    }
}

// SEND SONG TO MIXER NOW on the message thread, with a gain whose model a silent mixer never
// names: the call returns at once, the recall runs on the send thread (the question within the
// recall's bound), reports as a song start's does, and what the message thread sends afterwards
// follows the recall instead of overtaking it.
TEST (SongMixerRecall, SendingTheSongNowToASilentMixerNeverHoldsTheMessageThread)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);
    DazodExternalMixerController controller;
    pointAt (controller, mixer.getPort());
    RecallResults finished;
    finished.attach (controller);

    auto item = xrSong();
    item.trackRecall.edit().gainMode = 1;   // an analogue gain: its preamp depends on the model
    const auto result = controller.recallSongNow (throughElement (item));
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FALSE (controller.isSendQueueIdle());   // the question is still out
    ASSERT_TRUE (controller.sendXAirCommand (buildOscIntMessage ("/marker", 1)).wasOk());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.results.size() == 1; }, 30000));
    EXPECT_EQ (finished.results[0].getErrorMessage(), "Dazod could not learn the XR/MR mixer model, so no gain was sent.");
    EXPECT_EQ (controller.getSongRecallStatus(),
               "Mixer recall for \"Song A\" failed: Dazod could not learn the XR/MR mixer model, so no gain was sent.");
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/marker") == 1; }));
    const auto received = commandsReceived (mixer);
    EXPECT_EQ (received[received.size() - 1], "/marker");
    for (const char* address : { "/ch/01/mix/fader", "/ch/02/mix/on", "/fx/1/type", "/ch/03/mix/07/level", "/ch/03/dyn/on" })
        EXPECT_EQ (mixer.countReceived (address), 1) << address;
    EXPECT_EQ (mixer.countReceivedStartingWith ("/headamp/"), 0);
}
