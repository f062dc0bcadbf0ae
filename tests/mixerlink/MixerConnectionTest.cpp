#include <gtest/gtest.h>

#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirModelTables.h"
#include "osc/OscMessage.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"

#include <thread>

// The connection test and the commands against a fake mixer on loopback.

namespace
{
void pointAt (DazodExternalMixerController& controller, const juce::String& host, int port)
{
    auto settings = controller.getGlobalSettings();
    settings.xairHost = host;
    settings.xairPort = port;
    controller.setGlobalSettings (settings);
}

const juce::String noReply = "No reply from 127.0.0.1. Check that Dazod and the mixer are on the same network.";
const juce::String notRecognised = "A UDP reply arrived, but it was not recognised as an XR/MR mixer.";

const juce::String flow8NotFound = "FLOW 8 MIDI output was not found. Connect the FLOW 8 by USB and choose its MIDI port.";
const juce::String flow8NotOpened = "FLOW 8 MIDI port could not be opened.";

// Counts the opens the controller asks for.
struct CountingMidiBackend final : MidiBackend
{
    RecordingMidiBackend recorder;
    juce::StringArray opened;

    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return recorder.getAvailableOutputs(); }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return recorder.getAvailableInputs(); }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        opened.add (identifier);
        return recorder.openOutput (identifier);
    }
    void setInputEnabled (const juce::String& identifier, bool enabled) override { recorder.setInputEnabled (identifier, enabled); }
};

void chooseFlow8 (DazodExternalMixerController& controller, const juce::String& identifier, const juce::String& name)
{
    auto settings = controller.getGlobalSettings();
    settings.flow8MidiIdentifier = identifier;
    settings.flow8MidiName = name;
    controller.setGlobalSettings (settings);
}
} // namespace

TEST (MixerConnection, FindsTheFakeXr18AndItsModel)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, " 127.0.0.1 ", mixer.getPort());

    const auto result = controller.testMixerConnection (DazodExternalMixerKind::xair);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (controller.getDetectedModel(), "XR18");
    EXPECT_EQ (mixer.countReceived ("/xinfo"), 1);
    EXPECT_FALSE (controller.isMonitorRunning());   // the test starts no monitor
    EXPECT_EQ (controller.getGlobalSettings().lastXAirModel, "");
}

TEST (MixerConnection, RefusesWithoutHostOrMixerKind)
{
    DazodExternalMixerController controller;
    EXPECT_EQ (controller.testMixerConnection (DazodExternalMixerKind::none).getErrorMessage(), "Choose an external mixer first.");
    EXPECT_EQ (controller.testMixerConnection (static_cast<DazodExternalMixerKind> (3)).getErrorMessage(), "Choose an external mixer first.");
    pointAt (controller, "   ", 10024);
    EXPECT_EQ (controller.testMixerConnection (DazodExternalMixerKind::xair).getErrorMessage(), "Enter the XR/MR mixer IP address first.");
    controller.startXAirMonitor();
    EXPECT_FALSE (controller.isMonitorRunning());
    EXPECT_EQ (controller.getMonitor(), nullptr);
}

TEST (MixerConnection, ReportsASocketThatCannotBeOpened)
{
    struct Unbindable final : MixerUdpSocket
    {
        bool bindToAnyPort() override { return false; }
        int send (const juce::String&, int, const void*, size_t) override { return 0; }
        int receive (void*, int, int, juce::String&, int&) override { return -1; }
    };
    DazodExternalMixerController controller ([] { return std::make_unique<Unbindable>(); });
    pointAt (controller, "127.0.0.1", 10024);
    EXPECT_EQ (controller.testMixerConnection (DazodExternalMixerKind::xair).getErrorMessage(), "Dazod could not open a UDP socket.");
    EXPECT_EQ (controller.sendXAirCommand (buildOscQuery ("/xinfo")).getErrorMessage(), "Could not open XR/MR UDP socket.");
}

// Only the configured host and port may answer: a reply naming a mixer from any other
// sender is no reply at all, and a failed test keeps the model found before.
TEST (MixerConnection, TakesNoReplyFromAForeignPortOrAddress)
{
    for (auto mode : { FakeXrMixer::Mode::foreignPort, FakeXrMixer::Mode::foreignAddress, FakeXrMixer::Mode::silent })
    {
        SCOPED_TRACE ((int) mode);
        FakeXrMixer mixer ("MR18");
        ASSERT_TRUE (mixer.start());
        if (mode == FakeXrMixer::Mode::foreignAddress && ! mixer.canSendFromForeignAddress())
            continue;

        DazodExternalMixerController controller;
        pointAt (controller, "127.0.0.1", mixer.getPort());
        ASSERT_TRUE (controller.testMixerConnection (DazodExternalMixerKind::xair).wasOk());
        ASSERT_EQ (controller.getDetectedModel(), "MR18");

        mixer.setMode (mode);
        const auto result = controller.testMixerConnection (DazodExternalMixerKind::xair);
        EXPECT_EQ (result.getErrorMessage(), noReply);
        EXPECT_EQ (controller.getDetectedModel(), "MR18");
        if (mode != FakeXrMixer::Mode::silent)
        {
            EXPECT_GT (mixer.getDatagramsSent(), 1);   // the foreign reply was sent, and ignored
        }
    }
}

TEST (MixerConnection, RefusesARepliesWhoseAddressNamesNoMixer)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setXInfoAddress ("/status");   // its arguments still name "XR18"
    DazodExternalMixerController controller;
    pointAt (controller, "127.0.0.1", mixer.getPort());

    EXPECT_EQ (controller.testMixerConnection (DazodExternalMixerKind::xair).getErrorMessage(), notRecognised);
    EXPECT_EQ (controller.getDetectedModel(), "");
}

// A datagram of 3000 bytes of "XR18XR18..." fills the whole 2048-byte buffer without a zero
// byte: it has no address, so it names no mixer, and nothing past the bytes read is looked at
// (the sanitizer builds catch a read past them).
TEST (MixerConnection, AReplyWithoutAZeroByteIsReadWithinItsBuffer)
{
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::xinfoUnterminated);
    DazodExternalMixerController controller;
    pointAt (controller, "127.0.0.1", mixer.getPort());

    EXPECT_EQ (controller.testMixerConnection (DazodExternalMixerKind::xair).getErrorMessage(), notRecognised);
    EXPECT_EQ (controller.getDetectedModel(), "");
}

TEST (MixerConnection, ModelNamesInAReplyAreFoundUpperCasedInTheirOrder)
{
    using namespace std::string_literals;
    struct Case { std::string text; const char* model; };
    const Case cases[] = { { "/xinfo\0\0,ss\0XR18\0MR18"s, "MR18" }, { "/xinfo\0\0xr12\0"s, "XR12" },
                           { "/xinfo x18"s, "X18" }, { "/xinfo XR20\0\0"s, "" } };
    for (const auto& c : cases)
        EXPECT_EQ (parseXInfoModel (c.text.data(), (int) c.text.size()), c.model) << c.text;
    EXPECT_EQ (parseXInfoModel (nullptr, 10), "");
    EXPECT_EQ (parseXInfoModel ("XR18", 0), "");
    EXPECT_EQ (parseXInfoModel ("XR18", 3), "");   // only the bytes given
}

TEST (MixerConnection, ANewHostForgetsTheModel)
{
    FakeXrMixer mixer ("XR16");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, "127.0.0.1", mixer.getPort());
    ASSERT_TRUE (controller.testMixerConnection (DazodExternalMixerKind::xair).wasOk());
    EXPECT_EQ (controller.getDetectedModel(), "XR16");

    pointAt (controller, "127.0.0.1", mixer.getPort());   // unchanged: kept
    EXPECT_EQ (controller.getDetectedModel(), "XR16");
    pointAt (controller, "localhost", mixer.getPort());
    EXPECT_EQ (controller.getDetectedModel(), "");
    EXPECT_FALSE (controller.isMonitorRunning());   // none ran, none is started
}

// An XR12's channel 5 is preamp 17 with a +20 dB range. The gain goes out only once the
// controller knows the model, and it learns it first when nobody ran the connection test.
TEST (MixerConnection, LearnsTheModelBeforeItSendsAHeadampGain)
{
    FakeXrMixer mixer ("XR12");
    ASSERT_TRUE (mixer.start());
    DazodExternalMixerController controller;
    pointAt (controller, "127.0.0.1", mixer.getPort());
    ASSERT_EQ (controller.getDetectedModel(), "");

    // The test runs on the message thread, which never waits for the answer: the mixer is asked
    // on the send thread, and the gain goes once the model is known.
    EXPECT_EQ (controller.applyXAirHeadampGain (5, 10.0f).getErrorMessage(),
               "Dazod is asking the XR/MR mixer for its model, so no gain was sent yet.");
    ASSERT_TRUE (eventually ([&] { return controller.getDetectedModel() == "XR12"; }));
    const auto result = controller.applyXAirHeadampGain (5, 10.0f);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/headamp/17/gain") == 1; }));
    EXPECT_NEAR (mixer.lastFloatReceived ("/headamp/17/gain"), (10.0f + 12.0f) / 32.0f, 1.0e-6f);
    EXPECT_EQ (mixer.countReceived ("/headamp/05/gain"), 0);

    // Clamped to the line input's +20 dB; a channel without preamp sends nothing.
    ASSERT_TRUE (controller.applyXAirHeadampGain (6, 30.0f).wasOk());
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/headamp/18/gain") == 1; }));
    EXPECT_EQ (mixer.lastFloatReceived ("/headamp/18/gain"), 1.0f);
    EXPECT_EQ (controller.applyXAirHeadampGain (14, 0.0f).getErrorMessage(), "XR/MR analogue gain mapping is not valid.");
    EXPECT_EQ (mixer.countReceived ("/xinfo"), 1);   // learned once
}

TEST (MixerConnection, SendsNoHeadampGainWhileTheModelIsUnknown)
{
    FakeXrMixer mixer ("XR12");
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);
    DazodExternalMixerController controller;
    pointAt (controller, "127.0.0.1", mixer.getPort());

    // Off the message thread the caller itself waits for the answer.
    juce::Result fromWorker = juce::Result::ok();
    std::thread worker ([&] { fromWorker = controller.applyXAirHeadampGain (5, 10.0f); });
    worker.join();
    EXPECT_EQ (fromWorker.getErrorMessage(), "Dazod could not learn the XR/MR mixer model, so no gain was sent.");
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/xinfo") == 1; }));
    EXPECT_EQ (mixer.countReceivedStartingWith ("/headamp/"), 0);
}

// The message thread never waits for a silent mixer: the question runs on the send thread, and
// after it went unanswered the mixer is not asked again for a while; each call meanwhile says so
// at once. Another mixer is asked at once.
TEST (MixerConnection, OnTheMessageThreadASilentMixerIsAskedOnTheSendThreadAndBackedOff)
{
    FakeXrMixer mixer ("XR12");
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);
    ManualClock clock { 1000 };
    DazodExternalMixerController controller { {}, &clock };
    pointAt (controller, "127.0.0.1", mixer.getPort());

    EXPECT_EQ (controller.applyXAirHeadampGain (5, 10.0f).getErrorMessage(),
               "Dazod is asking the XR/MR mixer for its model, so no gain was sent yet.");
    EXPECT_FALSE (controller.isSendQueueIdle());   // returned while the question is still out
    DazodExternalMixerChannelRecall trim;
    trim.enabled = true;
    trim.channelA = 2;
    trim.gainMode = 2;
    EXPECT_EQ (controller.setInputGain (DazodExternalMixerKind::xair, trim, 3.0f).getErrorMessage(),
               "Dazod is asking the XR/MR mixer for its model, so no USB return trim was sent yet.");
    ASSERT_TRUE (eventually ([&] { return controller.isSendQueueIdle(); }));
    EXPECT_EQ (mixer.countReceived ("/xinfo"), 1);   // one question, though two calls waited on it

    const auto silent = juce::String ("The XR/MR mixer does not answer, so no gain was sent. Check its IP address and CONNECT / TEST.");
    for (int call = 0; call < 20; ++call)
    {
        clock.advance (DazodExternalMixerController::modelQuestionBackoffMs / 25);
        EXPECT_EQ (controller.applyXAirHeadampGain (5, 10.0f).getErrorMessage(), silent);
    }
    EXPECT_EQ (controller.setInputGain (DazodExternalMixerKind::xair, trim, 3.0f).getErrorMessage(),
               "The XR/MR mixer does not answer, so no USB return trim was sent. Check its IP address and CONNECT / TEST.");
    ASSERT_TRUE (controller.isSendQueueIdle());
    EXPECT_EQ (mixer.countReceived ("/xinfo"), 1);

    // Once the wait is over it is asked again; now it answers and the gain goes.
    mixer.setMode (FakeXrMixer::Mode::normal);
    clock.advance (DazodExternalMixerController::modelQuestionBackoffMs);
    EXPECT_EQ (controller.applyXAirHeadampGain (5, 10.0f).getErrorMessage(),
               "Dazod is asking the XR/MR mixer for its model, so no gain was sent yet.");
    ASSERT_TRUE (eventually ([&] { return controller.getDetectedModel() == "XR12"; }));
    EXPECT_TRUE (controller.applyXAirHeadampGain (5, 10.0f).wasOk());
    ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/headamp/17/gain") == 1; }));

    // A silent mixer at another address is asked at once, not after the last one's wait.
    FakeXrMixer other ("XR18");
    ASSERT_TRUE (other.start());
    other.setMode (FakeXrMixer::Mode::silent);
    pointAt (controller, "127.0.0.1", other.getPort());
    EXPECT_EQ (controller.applyXAirHeadampGain (5, 10.0f).getErrorMessage(),
               "Dazod is asking the XR/MR mixer for its model, so no gain was sent yet.");
    ASSERT_TRUE (eventually ([&] { return controller.isSendQueueIdle(); }));
    EXPECT_EQ (controller.applyXAirHeadampGain (5, 10.0f).getErrorMessage(), silent);
    pointAt (controller, "127.0.0.1", mixer.getPort());
    EXPECT_EQ (controller.applyXAirHeadampGain (5, 10.0f).getErrorMessage(),
               "Dazod is asking the XR/MR mixer for its model, so no gain was sent yet.");
}

TEST (MixerConnection, ACommandWithoutHostOpensNoSocket)
{
    int socketsMade = 0;
    DazodExternalMixerController controller ([&socketsMade] { ++socketsMade; return makeDatagramMixerSocket(); });
    pointAt (controller, "  ", 10024);
    EXPECT_EQ (controller.sendXAirCommand (buildOscQuery ("/xinfo")).getErrorMessage(), "XR/MR IP address is not configured.");
    EXPECT_EQ (controller.applyXAirHeadampGain (1, 0.0f).getErrorMessage(), "XR/MR IP address is not configured.");
    EXPECT_EQ (socketsMade, 0);

    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    pointAt (controller, "127.0.0.1", mixer.getPort());
    EXPECT_TRUE (controller.sendXAirCommand (buildOscIntMessage ("/ch/01/mix/on", 0)).wasOk());
    EXPECT_TRUE (controller.sendXAirCommand (buildOscIntMessage ("/ch/02/mix/on", 0)).wasOk());
    EXPECT_EQ (socketsMade, 1);   // one command socket for every command
    EXPECT_TRUE (eventually ([&] { return mixer.countReceived ("/ch/02/mix/on") == 1; }));
}

//==============================================================================
// The FLOW 8 test finds the stored output (or, with nothing stored, one named FLOW 8) and
// opens it; it sends nothing and leaves the XR/MR model alone.
TEST (MixerConnection, Flow8TestFindsAndOpensItsOutput)
{
    struct Case
    {
        const char* what;
        juce::StringArray outputNames, outputIds;
        juce::String storedId, storedName;
        juce::StringArray unopenable;
        juce::String error;              // empty: connects
        juce::String openedId;
    };
    const Case cases[] = {
        { "found by its name", { "Other synth", "FLOW 8 MIDI 1" }, { "id-synth", "id-flow" }, {}, {}, {}, {}, "id-flow" },
        { "stored identifier", { "FLOW 8 A", "FLOW 8 B" }, { "id-a", "id-b" }, "id-b", {}, {}, {}, "id-b" },
        { "stored name", { "FLOW 8 A", "Desk" }, { "id-a", "id-desk" }, {}, "Desk", {}, {}, "id-desk" },
        { "no outputs", {}, {}, {}, {}, {}, flow8NotFound, {} },
        { "no FLOW 8 among them", { "Other synth" }, { "id-synth" }, {}, {}, {}, flow8NotFound, {} },
        { "stored one unplugged", { "FLOW 8 MIDI 1" }, { "id-flow" }, "id-gone", "Gone", {}, flow8NotFound, {} },
        { "held elsewhere", { "FLOW 8 MIDI 1" }, { "id-flow" }, {}, {}, { "id-flow" }, flow8NotOpened, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CountingMidiBackend midi;
        for (int i = 0; i < c.outputNames.size(); ++i)
            midi.recorder.outputs.add ({ c.outputNames[i], c.outputIds[i] });
        midi.recorder.unopenableOutputs = c.unopenable;
        DazodExternalMixerController controller (MixerUdpSocketFactory(), nullptr, &midi);
        chooseFlow8 (controller, c.storedId, c.storedName);

        const auto result = controller.testMixerConnection (DazodExternalMixerKind::flow8);
        EXPECT_EQ (result.getErrorMessage(), c.error);
        EXPECT_EQ (midi.recorder.getOpenPortCount(), c.error.isEmpty() ? 1 : 0);
        if (c.openedId.isNotEmpty())
        {
            EXPECT_EQ (midi.opened, juce::StringArray (c.openedId));
        }
        if (c.error == flow8NotFound)
        {
            EXPECT_TRUE (midi.opened.isEmpty());
        }
        EXPECT_TRUE (midi.recorder.sentMessages().empty());
        EXPECT_EQ (controller.getDetectedModel(), "");
    }
}

// Once open, the output is kept: testing again and sending use the same port, opened once.
// A port that did not open is tried again by the next test.
TEST (MixerConnection, Flow8TestOpensTheOutputOnceAndRetriesAFailedOpen)
{
    CountingMidiBackend midi;
    midi.recorder.outputs.add ({ "FLOW 8 MIDI 1", "id-flow" });
    DazodExternalMixerController controller (MixerUdpSocketFactory(), nullptr, &midi);

    midi.recorder.unopenableOutputs.add ("id-flow");
    EXPECT_EQ (controller.testMixerConnection (DazodExternalMixerKind::flow8).getErrorMessage(), flow8NotOpened);
    midi.recorder.unopenableOutputs.clear();
    midi.opened.clear();

    EXPECT_TRUE (controller.testMixerConnection (DazodExternalMixerKind::flow8).wasOk());
    EXPECT_TRUE (controller.testMixerConnection (DazodExternalMixerKind::flow8).wasOk());
    EXPECT_TRUE (controller.sendFlow8FxMute (true).wasOk());
    EXPECT_EQ (midi.opened, juce::StringArray ("id-flow"));
    EXPECT_EQ (midi.recorder.getOpenPortCount(), 1);
    EXPECT_EQ (midi.recorder.sentMessages().size(), 1u);

    // Unplugged: the test says so.
    midi.recorder.outputs.clear();
    EXPECT_EQ (controller.testMixerConnection (DazodExternalMixerKind::flow8).getErrorMessage(), flow8NotFound);
}
