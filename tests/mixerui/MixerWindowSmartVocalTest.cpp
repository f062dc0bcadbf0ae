#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/MixerWindowTestRig.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"
#include "osc/OscMessage.h"
#include "smartvocal/Flow8FxDesign.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "smartvocal/SmartVocalFxRecipe.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "smartvocal/SongFxRackDesign.h"
#include "support/MessagePump.h"

#include <atomic>

// The smart vocal designs run from the mixer window: the one-click run against a fake XR/MR
// mixer and a recording FLOW 8, the singer's sends, the dynamics and the analysis hand-off.
// The batch designs with no window (tests/mixersession).

using namespace SmartVocalDesignFixtures;

namespace
{
// The system clock: the controller's pauses after an effect type change wait on it. A complete
// analysis and a live venue; the window asks for the song's analysis.
struct SmartVocalRig : MixerWindowTestRig
{
    SmartVocalRig()
    {
        systemClock = true;
        offers.analysis = true;
        analysis = completeAnalysis();
        liveSpace = liveVenue();
    }

    std::unique_ptr<ExternalMixerSetupWindow> make (const DazodExternalMixerSongState& song)
    {
        return MixerWindowTestRig::make (song);
    }

    int requests() const { return (int) analysisRequests.size(); }
};

// A default singer on channel 1 whose generic set-up uses FX1 and FX2.
void configureDefaultSinger (DazodExternalMixerGlobalSettings& g)
{
    g.defaultSingerConfigured = true;
    g.defaultSingerChannel = 1;
    g.singers[0] = singerProfile ("Anna", 1, 0.0f);
    auto& setup = g.singers[0].mixerSetups[0];
    setup.configured = true;
    setup.dynamicsChannel = 1;
    setup.useGlobalFxRack = true;
    setup.fxUse = { true, true, false, false };
    setup.compressorEnabled = true;
}

// FX1 an automatic reverb, FX2 an automatic delay, FX5 stored outside the rack.
DazodExternalMixerSongState rackWindowSong (DazodExternalMixerKind kind)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    song.recallOnPlay = true;
    for (int n : { 0, 1 })
    {
        auto& slot = song.fxSlots[(size_t) n];
        slot.configured = slot.enabled = true;
        slot.autoChooseEffect = true;
    }
    song.fxSlots[1].autoDelayOnly = true;
    song.fxSlots[4].configured = true;
    song.fxSlots[4].algorithm = 7;
    song.fxSlots[4].effectParam[2] = 0.321f;
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.fxSend[0] = -12.0f;
    singer.fxSend[1] = -20.0f;
    song.selectedVocalChannel = 1;
    return song;
}

juce::Button& button (ExternalMixerSetupWindow& w, MixerControl c) { return *static_cast<juce::Button*> (w.getControl (c)); }
juce::Colour colourOf (const ExternalMixerSetupWindow& w, MixerControl c)
{
    return static_cast<juce::Label*> (w.getControl (c))->findColour (juce::Label::textColourId);
}

// A window on an XR/MR song with a default singer, against a fake mixer that already answers.
struct AnsweringXrWindow
{
    AnsweringXrWindow()
    {
        if (! mixer.start())
            return;
        rig.useMixer (mixer);
        configureDefaultSinger (rig.global);
        window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
        ready = eventually ([this] { return window->getController().isMixerAnswering(); });
    }

    FakeXrMixer mixer;
    SmartVocalRig rig;
    std::unique_ptr<ExternalMixerSetupWindow> window;
    bool ready = false;
};

// An XR/MR line says SENT until the mixer has answered after the sends went out; the window's
// timer then shows what was applied.
bool appliedOnceAnswered (ExternalMixerSetupWindow& w, MixerControl line, const juce::String& appliedStart)
{
    return eventually ([&]
    {
        w.runTimerTick();
        return text (w, line).startsWith (appliedStart);
    });
}

// Value writes to effects and channels, in arrival order; the monitor's queries carry no value.
std::vector<FakeXrMixer::Logged> valueWrites (const FakeXrMixer& mixer)
{
    std::vector<FakeXrMixer::Logged> out;
    for (const auto& m : mixer.getLog())
        if (m.typeTags.length() > 1 && (m.address.startsWith ("/fx/") || m.address.startsWith ("/ch/")))
            out.push_back (m);
    return out;
}

juce::StringArray describeLog (const std::vector<FakeXrMixer::Logged>& log)
{
    juce::StringArray out;
    for (const auto& m : log)
        out.add (m.address + " " + m.typeTags + " " + juce::String (m.intValue) + " " + juce::String (m.floatValue, 5));
    return out;
}

// Everything written before a last marker write (channel 16 to FX4 off) has arrived once the
// marker has: one socket, one loopback queue.
juce::StringArray settledWrites (const FakeXrMixer& mixer, DazodExternalMixerController& sender)
{
    EXPECT_TRUE (sender.applyXAirFxSends (16, 4, -60.0f, DazodVocalRouting::direct).wasOk());
    const auto isMarker = [] (const FakeXrMixer::Logged& m) { return m.address.startsWith ("/ch/16/"); };
    EXPECT_TRUE (eventually ([&]
    {
        const auto log = valueWrites (mixer);
        return std::any_of (log.begin(), log.end(), isMarker);
    }));
    std::vector<FakeXrMixer::Logged> before;
    for (const auto& m : valueWrites (mixer))
    {
        if (isMarker (m))
            break;
        before.push_back (m);
    }
    return describeLog (before);
}

const juce::Colour amber { 0xffffcc4d }, green { 0xff37d67a };

// Same addresses, type tags and integers; floats within 0.001 (the send sliders hold a
// designed send to 0.1 dB once the window reloads them).
void expectSameWrites (const juce::StringArray& got, const juce::StringArray& wanted)
{
    ASSERT_EQ (got.size(), wanted.size());
    for (int i = 0; i < got.size(); ++i)
    {
        const auto a = juce::StringArray::fromTokens (got[i], " ", ""), b = juce::StringArray::fromTokens (wanted[i], " ", "");
        ASSERT_EQ (a.size(), 4);
        ASSERT_EQ (b.size(), 4);
        EXPECT_EQ (a[0] + a[1] + a[2], b[0] + b[1] + b[2]) << got[i];
        EXPECT_NEAR (a[3].getFloatValue(), b[3].getFloatValue(), 0.001f) << got[i];
    }
}

juce::String fixture (const juce::String& name)
{
    return juce::File (DAZOD_TEST_FIXTURES_DIR).getChildFile ("mixerui").getChildFile (name).loadFileAsString();
}
} // namespace

//==============================================================================
TEST (MixerWindowSmartVocal, ReprocessSendsTheRackThenTheSendsTranslatedForTheVenueAndKeepsTheDesign)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    SmartVocalRig rig;
    rig.useMixer (mixer);
    configureDefaultSinger (rig.global);
    const auto before = rackWindowSong (DazodExternalMixerKind::xair);
    auto window = rig.make (before);
    ASSERT_TRUE (eventually ([&] { return window->getController().isMixerAnswering(); }));
    ASSERT_TRUE (button (*window, MixerControl::designRackButton).isEnabled());

    mixer.clearLog();
    const auto opened = window->getSession().working.song;
    press (*window, MixerControl::designRackButton);
    const auto& song = window->getSession().working.song;

    // Designed and stored: the slots in use, the singer's sends; slots 5-16 as they were.
    ASSERT_TRUE (song.fxSlots[0].designedForTrack);
    ASSERT_TRUE (song.fxSlots[1].designedForTrack);
    EXPECT_TRUE (isXAirDelayEffectType (song.fxSlots[1].algorithm));
    for (int n = 4; n < smartVocalNumFxSlots; ++n)
        EXPECT_EQ (song.fxSlots[(size_t) n], opened.fxSlots[(size_t) n]) << n;
    EXPECT_EQ (rig.commits, 1);
    EXPECT_FALSE (rig.anySentToMixer);
    EXPECT_EQ (rig.committed.fxSlots[0], song.fxSlots[0]);

    // What a controller sends for the translated design, in the same order, is what arrived.
    FakeXrMixer reference;
    ASSERT_TRUE (reference.start());
    DazodExternalMixerController controller { MixerUdpSocketFactory(), nullptr, nullptr };
    auto settings = rig.global;
    settings.xairPort = reference.getPort();
    controller.setGlobalSettings (settings);
    for (int n : { 0, 1 })
    {
        auto sent = song.fxSlots[(size_t) n];
        sent.effectParam = translateFxParametersForLiveSpace (rig.liveSpace, sent.algorithm, sent.effectParam);
        EXPECT_NE (sent.effectParam, song.fxSlots[(size_t) n].effectParam) << "a live room changes the effect on its way out";
        ASSERT_TRUE (controller.applySmartVocalFx (sent).wasOk());
    }
    const auto& singer = song.singers[0];
    for (int n : { 1, 2 })
    {
        const float live = liveSpaceAdjustedXAirSendDb (rig.liveSpace, song.fxSlots[(size_t) n - 1].algorithm, singer.fxSend[(size_t) n - 1]);
        EXPECT_NE (live, singer.fxSend[(size_t) n - 1]);
        ASSERT_TRUE (controller.applyXAirFxSends (1, n, live, singer.routingMode).wasOk());
    }
    const auto wanted = settledWrites (reference, controller);
    auto got = settledWrites (mixer, window->getController());
    // The dynamics of the one-click run follow the rack and its sends.
    ASSERT_GE (got.size(), wanted.size());
    got.removeRange (wanted.size(), got.size());
    expectSameWrites (got, wanted);

    EXPECT_TRUE (appliedOnceAnswered (*window, MixerControl::smartVocalStatusLabel, fixture ("smart-fx-xair-summary.txt")));
    EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), green);
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), fixture ("smart-fx-xair-summary.txt"));
}

//==============================================================================
namespace
{
juce::String describeMidi (const juce::MidiMessage& m)
{
    if (m.isController())
        return "cc " + juce::String (m.getChannel()) + " " + juce::String (m.getControllerNumber()) + " " + juce::String (m.getControllerValue());
    if (m.isProgramChange())
        return "pc " + juce::String (m.getChannel()) + " " + juce::String (m.getProgramChangeNumber());
    if (m.isNoteOn())
        return "on " + juce::String (m.getChannel()) + " " + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity());
    return "other";
}

// The MIDI sent, without the tap notes (the tap repeats on the clock); whether a tap was sent.
juce::StringArray midiSent (const RecordingMidiBackend& midi, bool* tapped = nullptr)
{
    juce::StringArray out;
    bool tap = false;
    for (const auto& s : midi.sentMessages())
    {
        const auto d = describeMidi (s.message);
        if (d.startsWith ("on 16 "))
            tap = true;
        else
            out.add (d);
    }
    if (tapped != nullptr)
        *tapped = tap;
    return out;
}

juce::Button& toggleOf (ExternalMixerSetupWindow& w, MixerControl c) { return button (w, c); }
juce::ComboBox& combo (ExternalMixerSetupWindow& w, MixerControl c) { return *static_cast<juce::ComboBox*> (w.getControl (c)); }

struct Flow8Reference
{
    Flow8Reference() { midi.outputs.add ({ "FLOW 8", "flow-id" }); settings.flow8MidiIdentifier = "flow-id"; settings.flow8MidiName = "FLOW 8"; controller.setGlobalSettings (settings); }
    RecordingMidiBackend midi;
    DazodExternalMixerGlobalSettings settings;
    DazodExternalMixerController controller { MixerUdpSocketFactory(), nullptr, &midi };
};

DazodExternalMixerSongState flowWindowSong (float strip1Fx1 = -15.0f)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::flow8;
    song.recallOnPlay = true;
    song.fxSlots[0].configured = song.fxSlots[0].enabled = true;
    auto& manual = song.fxSlots[1];
    manual.configured = manual.enabled = true;
    manual.autoChooseEffect = false;
    manual.flow8Preset = 3;
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.fxSend[0] = strip1Fx1;
    singer.fxSend[1] = -25.0f;
    song.selectedVocalChannel = 1;
    return song;
}
} // namespace

TEST (MixerWindowSmartVocal, Flow8RunSendsEachEngineThenTheSendsThenUnmutesAndStoresTheDesign)
{
    struct Case { float bpm; bool valid; float tap; };
    for (const auto& c : { Case { 30.0f, true, 60.0f }, Case { 300.0f, true, 150.0f }, Case { 120.0f, false, 0.0f } })
    {
        SCOPED_TRACE (c.bpm);
        SmartVocalRig rig;
        rig.midi.outputs.add ({ "FLOW 8", "flow-id" });
        rig.analysis = completeAnalysis (c.bpm, c.valid);
        auto window = rig.make (flowWindowSong());
        press (*window, MixerControl::designRackButton);
        // Each engine's preset pause, and what follows it, is the send thread's.
        ASSERT_TRUE (eventually ([&] { return window->getController().isSendQueueIdle(); }));

        const auto& song = window->getSession().working.song;
        ASSERT_TRUE (song.fxSlots[0].designedForTrack);
        EXPECT_FLOAT_EQ (song.fxSlots[1].flow8TempoBpm, c.tap);
        EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), green) << text (*window, MixerControl::smartVocalStatusLabel);
        EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel).contains (" | FX2 tap sent " + juce::String (c.tap, 1) + " BPM"), c.valid);
        ASSERT_GE (rig.commits, 1);
        EXPECT_EQ (rig.committed.fxSlots[0], song.fxSlots[0]);
        EXPECT_EQ (rig.committed.fxSlots[1].flow8TempoBpm, c.tap);

        // The reference: each engine with its bus level, the strip's two sends, the unmute.
        Flow8Reference ref;
        for (int n : { 1, 2 })
        {
            ASSERT_TRUE (ref.controller.applyFlow8FxSlot (song.fxSlots[(size_t) n - 1]).wasOk());
            ASSERT_TRUE (ref.controller.sendFlow8FxBusLevel (n, 0.0f).wasOk());
        }
        for (int n : { 1, 2 })
            ASSERT_TRUE (ref.controller.sendFlow8FxSend (1, n, liveSendLevelDb (rig.liveSpace, n == 2, song.singers[0].fxSend[(size_t) n - 1])).wasOk());
        ASSERT_TRUE (ref.controller.sendFlow8FxMute (false).wasOk());
        ASSERT_TRUE (eventually ([&] { return ref.controller.isSendQueueIdle(); }));

        bool tapped = false;
        const auto wanted = midiSent (ref.midi);
        auto got = midiSent (rig.midi, &tapped);
        ASSERT_GE (got.size(), wanted.size());
        got.removeRange (wanted.size(), got.size());   // the run's compressor follows
        EXPECT_EQ (got, wanted);
        EXPECT_EQ (tapped, c.tap > 0.0f);
        EXPECT_FLOAT_EQ (song.singers[0].fxSend[1], -25.0f) << "a hand-set delay keeps its send";

        // The engine loads its preset before it takes the controls.
        const auto sent = rig.midi.sentMessages();
        ASSERT_GE (sent.size(), 2u);
        EXPECT_TRUE (sent[0].message.isProgramChange());
        EXPECT_GE (sent[1].timeMs - sent[0].timeMs, 15.0);
    }
}

TEST (MixerWindowSmartVocal, Flow8AutoSendsRedesignAHandSetSlotAndUntickingDeliversOffButKeepsTheSend)
{
    SmartVocalRig rig;
    rig.midi.outputs.add ({ "FLOW 8", "flow-id" });
    auto song = flowWindowSong (-20.0f);
    song.fxSlots[0].autoChooseEffect = false;
    song.fxSlots[0].flow8Preset = 5;
    auto window = rig.make (song);
    ASSERT_TRUE (button (*window, MixerControl::autoSetFxSendsButton).isEnabled());
    press (*window, MixerControl::autoSetFxSendsButton);

    const auto& s = window->getSession().working;
    const auto recipe = designSmartVocalFxRecipe (rig.analysis, makeSendDesignVoice ({}, nullptr, 1, false));
    EXPECT_FLOAT_EQ (s.song.singers[0].fxSend[0], designFlow8FxSendDb (s.song.fxSlots[0], 1, recipe));
    EXPECT_FLOAT_EQ (s.song.singers[0].fxSend[1], designFlow8FxSendDb (s.song.fxSlots[1], 2, recipe));
    EXPECT_TRUE (text (*window, MixerControl::smartVocalStatusLabel).startsWith ("THIS VOCAL'S FX SENDS APPLIED - FX1 design "));
    EXPECT_EQ (rig.commits, 1);

    // Untick FX1: the stored send stays, the mixer gets -60 dB.
    const float kept = s.song.singers[0].fxSend[0];
    rig.midi.clearSent();
    auto& use1 = toggleOf (*window, MixerControl::sendUse1);
    ASSERT_TRUE (use1.getToggleState());
    use1.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (s.song.singers[0].fxSend[0], kept);
    Flow8Reference ref;
    ASSERT_TRUE (ref.controller.sendFlow8FxSend (1, 1, -60.0f).wasOk());
    const auto got = midiSent (rig.midi);
    ASSERT_FALSE (got.isEmpty());
    EXPECT_EQ (got[0], midiSent (ref.midi)[0]);
}

TEST (MixerWindowSmartVocal, Flow8CompressorAmountFromTheSongAndTheInputGuard)
{
    struct Case { bool measured; float lufs, gain; bool tempoValid; float bpm; int amount; };
    for (const auto& c : { Case { true, -10.0f, 1.0f, true, 130.0f, 45 }, Case { true, -14.0f, 0.0f, true, 80.0f, 28 },
                           Case { true, -9.0f, 0.0f, false, 0.0f, 40 }, Case { false, 0.0f, 0.0f, true, 100.0f, 32 } })
    {
        SCOPED_TRACE (c.lufs);
        SmartVocalRig rig;
        rig.midi.outputs.add ({ "FLOW 8", "flow-id" });
        rig.analysis = completeAnalysis (c.bpm, c.tempoValid);
        rig.analysis.loudnessValid = c.measured;
        rig.analysis.integratedLufs = c.lufs;
        rig.analysis.songGainDb = c.gain;
        const auto delivered = rig.analysis;
        if (! c.measured)
            rig.analysis = {};   // asked for, and it comes back without a loudness
        auto window = rig.make (flowWindowSong());
        const auto rackBefore = window->getSession().working.song.fxSlots;
        const auto sendsBefore = window->getSession().working.song.singers[0].fxSend;
        combo (*window, MixerControl::singerProfileBox).setSelectedId (1, juce::dontSendNotification);
        toggleOf (*window, MixerControl::includeCompressorToggle).setToggleState (true, juce::dontSendNotification);
        rig.midi.clearSent();
        press (*window, MixerControl::designDynamicsButton);
        if (! c.measured)
        {
            EXPECT_EQ (text (*window, MixerControl::dynamicsStatusLabel), "Analysing the whole song - Vocal Dynamics will apply automatically when ready.");
            ASSERT_EQ (rig.analysisRequests.size(), 1u);
            rig.analysisRequests[0] (delivered);
        }

        EXPECT_EQ (text (*window, MixerControl::dynamicsStatusLabel),
                   "FLOW VOCAL COMPRESSOR APPLIED - Input 1 | " + juce::String (c.amount) + "% | FX unchanged");
        EXPECT_FLOAT_EQ (window->getSession().working.song.dynamics.compressorMixPercent, (float) c.amount);
        EXPECT_EQ (window->getSession().working.song.fxSlots, rackBefore);
        EXPECT_EQ (window->getSession().working.song.singers[0].fxSend, sendsBefore);
        Flow8Reference ref;
        ASSERT_TRUE (ref.controller.sendFlow8CompressorAmount (1, (float) c.amount).wasOk());
        EXPECT_EQ (midiSent (rig.midi), midiSent (ref.midi));
    }

    SmartVocalRig rig;
    rig.midi.outputs.add ({ "FLOW 8", "flow-id" });
    auto window = rig.make (flowWindowSong());
    combo (*window, MixerControl::singerProfileBox).setSelectedId (7, juce::dontSendNotification);
    toggleOf (*window, MixerControl::includeCompressorToggle).setToggleState (true, juce::dontSendNotification);
    rig.midi.clearSent();
    press (*window, MixerControl::designDynamicsButton);
    EXPECT_EQ (text (*window, MixerControl::dynamicsStatusLabel), "Choose FLOW Input 1-6 and tick Include Smart Compressor first.");
    EXPECT_EQ (colourOf (*window, MixerControl::dynamicsStatusLabel), amber);
    EXPECT_TRUE (rig.midi.sentMessages().empty());
}

TEST (MixerWindowSmartVocal, XrCompressorOnlyDynamicsSendTheGateOffAndLeaveTheRackAlone)
{
    AnsweringXrWindow xr;
    ASSERT_TRUE (xr.ready);
    auto& mixer = xr.mixer;
    auto& window = xr.window;
    toggleOf (*window, MixerControl::includeGateToggle).setToggleState (false, juce::dontSendNotification);
    toggleOf (*window, MixerControl::includeCompressorToggle).setToggleState (true, juce::dontSendNotification);
    const auto before = window->getSession().working.song;
    mixer.clearLog();
    press (*window, MixerControl::designDynamicsButton);

    EXPECT_TRUE (text (*window, MixerControl::dynamicsStatusLabel).startsWith ("VOCAL DYNAMICS SENT - Ch 1 | Comp "));
    EXPECT_TRUE (appliedOnceAnswered (*window, MixerControl::dynamicsStatusLabel, "VOCAL DYNAMICS APPLIED - "));
    const auto shown = text (*window, MixerControl::dynamicsStatusLabel);
    EXPECT_TRUE (shown.startsWith ("VOCAL DYNAMICS APPLIED - Ch 1 | Comp ")) << shown;
    EXPECT_TRUE (shown.endsWith (" | Vocal Space unchanged")) << shown;
    EXPECT_FALSE (shown.contains ("Gate"));
    EXPECT_EQ (colourOf (*window, MixerControl::dynamicsStatusLabel), green);
    const auto& after = window->getSession().working.song;
    EXPECT_EQ (after.fxSlots, before.fxSlots);
    EXPECT_EQ (after.singers[0].fxSend, before.singers[0].fxSend);
    EXPECT_TRUE (after.dynamics.compressorEnabled);
    EXPECT_FALSE (after.dynamics.gateEnabled);

    const auto writes = settledWrites (mixer, window->getController());
    // The state sent has its gate off: the controller writes no gate for it, only the compressor.
    EXPECT_TRUE (writes.contains ("/ch/01/dyn/on ,i 1 0.00000")) << writes.joinIntoString ("\n");
    for (const auto& w : writes)
        EXPECT_FALSE (w.contains ("/gate/")) << w;
}

TEST (MixerWindowSmartVocal, ASilentOrForeignPeerIsReportedAsSentNotApplied)
{
    for (auto mode : { FakeXrMixer::Mode::silent, FakeXrMixer::Mode::foreignPort, FakeXrMixer::Mode::foreignAddress })
    {
        SCOPED_TRACE ((int) mode);
        FakeXrMixer mixer;
        mixer.setMode (mode);
        ASSERT_TRUE (mixer.start());
        if (mode == FakeXrMixer::Mode::foreignAddress && ! mixer.canSendFromForeignAddress())
            continue;
        SmartVocalRig rig;
        rig.useMixer (mixer);
        configureDefaultSinger (rig.global);
        auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
        ASSERT_TRUE (eventually ([&] { return mixer.countReceived ("/xremote") >= 1; }));
        if (mode != FakeXrMixer::Mode::silent)
        {
            const auto* monitor = window->getController().getMonitor();
            ASSERT_TRUE (eventually ([&] { return window->getController().getMonitor()->getRefusedDatagrams() > 0; }))
                << "monitor " << (monitor == window->getController().getMonitor() ? "kept" : "replaced")
                << ", turns " << window->getController().getMonitor()->getLoopTurns()
                << ", accepted " << window->getController().getMonitor()->getAcceptedDatagrams()
                << "; mixer sent " << mixer.getDatagramsSent() << ", meter frames " << mixer.getMeterFramesSent()
                << ", subscriber " << mixer.hasSubscriber() << ", /meters asked " << mixer.countReceived ("/meters")
                << ", /xremote " << mixer.countReceived ("/xremote");
        }
        ASSERT_FALSE (window->getController().isMixerAnswering());

        press (*window, MixerControl::designRackButton);
        ASSERT_TRUE (window->getSession().working.song.fxSlots[0].designedForTrack);
        const auto rackText = text (*window, MixerControl::smartVocalStatusLabel);
        EXPECT_TRUE (rackText.startsWith ("SMART FX SENT - the mixer has not answered yet: check its IP address and CONNECT / TEST | ")) << rackText;
        EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), amber);
        const auto dynText = text (*window, MixerControl::dynamicsStatusLabel);
        EXPECT_TRUE (dynText.startsWith ("VOCAL DYNAMICS SENT - Ch 1")) << dynText;
        EXPECT_FALSE (dynText.contains ("APPLIED"));

        press (*window, MixerControl::autoSetFxSendsButton);
        const auto sendText = text (*window, MixerControl::smartVocalStatusLabel);
        EXPECT_TRUE (sendText.startsWith ("THIS VOCAL'S FX SENDS SENT - FX1 design ")) << sendText;
        EXPECT_TRUE (sendText.endsWith ("the mixer has not answered yet: check its IP address and CONNECT / TEST")) << sendText;
    }
}

TEST (MixerWindowSmartVocal, AMixerTakenAwayJustBeforeADesignIsNeverCalledApplied)
{
    AnsweringXrWindow xr;
    ASSERT_TRUE (xr.ready);
    auto& mixer = xr.mixer;
    auto& window = xr.window;

    // The mixer goes silent; the monitor still counts it as answering for a few seconds.
    mixer.setMode (FakeXrMixer::Mode::silent);
    press (*window, MixerControl::designRackButton);
    ASSERT_TRUE (window->getSession().working.song.fxSlots[0].designedForTrack);
    press (*window, MixerControl::autoSetFxSendsButton);

    // Longer than the monitor's renewals and effect polls: queries go out, nothing answers.
    const auto sentRack = text (*window, MixerControl::smartVocalStatusLabel);
    const auto sentDynamics = text (*window, MixerControl::dynamicsStatusLabel);
    EXPECT_TRUE (sentRack.startsWith ("THIS VOCAL'S FX SENDS SENT - ")) << sentRack;
    EXPECT_TRUE (sentDynamics.startsWith ("VOCAL DYNAMICS SENT - Ch 1")) << sentDynamics;
    const auto quietSince = juce::Time::getMillisecondCounter();
    const auto polledBefore = mixer.countReceived ("/xremote");
    while (juce::Time::getMillisecondCounter() - quietSince < 3000 || mixer.countReceived ("/xremote") <= polledBefore)
    {
        window->runTimerTick();
        juce::Thread::sleep (20);
    }
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), sentRack);
    EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), amber);
    EXPECT_EQ (text (*window, MixerControl::dynamicsStatusLabel), sentDynamics);
    EXPECT_EQ (colourOf (*window, MixerControl::dynamicsStatusLabel), amber);

    // It answers again: now what was sent is applied.
    mixer.setMode (FakeXrMixer::Mode::normal);
    EXPECT_TRUE (appliedOnceAnswered (*window, MixerControl::smartVocalStatusLabel, "THIS VOCAL'S FX SENDS APPLIED - "));
    EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), green);
    EXPECT_TRUE (appliedOnceAnswered (*window, MixerControl::dynamicsStatusLabel, "VOCAL DYNAMICS APPLIED - Ch 1"));
    EXPECT_EQ (colourOf (*window, MixerControl::dynamicsStatusLabel), green);
}

TEST (MixerWindowSmartVocal, XrSendsAreStoredSoClosingTheWindowKeepsThem)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    SmartVocalRig rig;
    rig.useMixer (mixer);
    configureDefaultSinger (rig.global);
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    press (*window, MixerControl::autoSetFxSendsButton);
    ASSERT_EQ (rig.commits, 1);
    EXPECT_FALSE (rig.anySentToMixer);
    const auto& singer = window->getSession().working.song.singers[0];
    EXPECT_NEAR (rig.committed.singers[0].fxSend[0], singer.fxSend[0], 0.05f);
    EXPECT_NEAR (rig.committed.singers[0].fxSend[1], singer.fxSend[1], 0.05f);

    // A store the host refuses is shown.
    rig.commitResult = juce::Result::fail ("The song is no longer available.");
    press (*window, MixerControl::autoSetFxSendsButton);
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "The song is no longer available.");
}

TEST (MixerWindowSmartVocal, AMissingAnalysisIsAskedForOnceAndItsDeliveryRunsThePendingSteps)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    SmartVocalRig rig;
    rig.useMixer (mixer);
    configureDefaultSinger (rig.global);
    rig.analysis = {};
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    ASSERT_TRUE (eventually ([&] { return window->getController().isMixerAnswering(); }));

    press (*window, MixerControl::designRackButton);
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel),
               "Analysing the whole song - per-song vocal dynamics and FX rack will apply automatically when ready.");
    EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), amber);
    EXPECT_EQ (rig.requests(), 1);
    press (*window, MixerControl::designRackButton);
    EXPECT_EQ (rig.requests(), 1);
    press (*window, MixerControl::autoSetFxSendsButton);
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "Waiting for whole-song analysis - this vocal's FX sends will apply automatically.");
    EXPECT_EQ (rig.requests(), 1);
    EXPECT_FALSE (window->getSession().working.song.fxSlots[0].designedForTrack);

    mixer.clearLog();
    ASSERT_EQ (rig.analysisRequests.size(), 1u);
    rig.analysisRequests[0] (completeAnalysis());
    EXPECT_TRUE (window->getSession().working.song.fxSlots[0].designedForTrack);
    EXPECT_TRUE (button (*window, MixerControl::analyseAudioButton).isEnabled());
    EXPECT_TRUE (text (*window, MixerControl::smartVocalStatusLabel).startsWith ("THIS VOCAL'S FX SENDS SENT - "));
    EXPECT_TRUE (appliedOnceAnswered (*window, MixerControl::smartVocalStatusLabel, "THIS VOCAL'S FX SENDS APPLIED - "));

    // The rack, then the dynamics, then this vocal's sends once more.
    const auto writes = settledWrites (mixer, window->getController());
    int lastFx = -1, firstDynamics = -1, lastSend = -1;
    for (int i = 0; i < writes.size(); ++i)
    {
        if (writes[i].startsWith ("/fx/"))
            lastFx = i;
        if (firstDynamics < 0 && (writes[i].contains ("/dyn/") || writes[i].contains ("/gate/")))
            firstDynamics = i;
        if (writes[i].contains ("/mix/"))
            lastSend = i;
    }
    EXPECT_GE (lastFx, 0);
    EXPECT_GT (firstDynamics, lastFx);
    EXPECT_GT (lastSend, firstDynamics);
}

TEST (MixerWindowSmartVocal, AnAnalysisArrivingAfterTheWindowClosedIsDropped)
{
    SmartVocalRig rig;
    configureDefaultSinger (rig.global);
    rig.analysis = {};
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    press (*window, MixerControl::designRackButton);
    ASSERT_EQ (rig.analysisRequests.size(), 1u);
    window.reset();
    rig.analysisRequests[0] (completeAnalysis());
    EXPECT_EQ (rig.commits, 0);
}

TEST (MixerWindowSmartVocal, XrWithoutADefaultSingerOpensTheSingerPageAndSendsNothing)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    SmartVocalRig rig;
    rig.useMixer (mixer);
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    mixer.clearLog();
    press (*window, MixerControl::designRackButton);
    EXPECT_TRUE (showsSingerSetup (window->getSession().getPage()));
    EXPECT_FALSE (showsSmartFx (window->getSession().getPage()));
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "Open SMART SINGER + VENUE SETUP and complete the global singer/mixer setup once first.");
    EXPECT_FALSE (window->getSession().working.song.fxSlots[0].designedForTrack);
    EXPECT_TRUE (settledWrites (mixer, window->getController()).isEmpty());
    EXPECT_EQ (rig.commits, 0);
}

TEST (MixerWindowSmartVocal, ASingerSlotWithoutASetupFallsBackToTheDefaultSinger)
{
    SmartVocalRig rig;
    configureDefaultSinger (rig.global);
    rig.global.singers[2].configured = true;   // no mixer set-up for any model
    rig.global.singers[2].name = "Guest";
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    combo (*window, MixerControl::singerProfileBox).setSelectedId (3, juce::sendNotificationSync);
    ASSERT_EQ (window->getSession().working.selectedSingerSlot, 3);
    press (*window, MixerControl::designRackButton);
    EXPECT_EQ (window->getSession().working.selectedSingerSlot, 1);
    EXPECT_EQ (window->getSession().working.song.selectedVocalChannel, 1);
}

TEST (MixerWindowSmartVocal, TheRackTogglesAndAUseToggleStoreIntoTheSong)
{
    SmartVocalRig rig;
    rig.midi.outputs.add ({ "FLOW 8", "flow-id" });
    auto song = flowWindowSong();
    song.fxSlots[5].configured = song.fxSlots[5].enabled = true;
    song.singers[0].fxSend[1] = -60.0f;
    auto window = rig.make (song);
    const auto& s = window->getSession().working.song;

    auto& recall = toggleOf (*window, MixerControl::recallGlobalRackToggle);
    ASSERT_TRUE (recall.isEnabled());
    recall.setToggleState (false, juce::sendNotificationSync);
    for (int n : { 0, 1, 5 })
        EXPECT_FALSE (s.fxSlots[(size_t) n].recallOnPlay) << n;
    EXPECT_TRUE (s.fxSlots[2].recallOnPlay) << "an unconfigured slot is left alone";

    // Ticking a slot whose send slider sits at off starts it at -18 dB.
    auto& use2 = toggleOf (*window, MixerControl::sendUse2);
    auto& slider2 = *static_cast<juce::Slider*> (window->getControl (MixerControl::sendSlider2));
    ASSERT_FALSE (use2.getToggleState());
    slider2.setValue (-60.0, juce::dontSendNotification);
    rig.midi.clearSent();
    use2.setToggleState (true, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (slider2.getValue(), -18.0);
    EXPECT_FLOAT_EQ (s.singers[0].fxSend[1], -18.0f);
    EXPECT_FALSE (rig.midi.sentMessages().empty());

    auto& useRack = toggleOf (*window, MixerControl::useGlobalRackToggle);
    ASSERT_TRUE (useRack.getToggleState());
    useRack.setToggleState (false, juce::sendNotificationSync);
    for (int n : { 0, 1, 5 })
        EXPECT_FALSE (s.fxSlots[(size_t) n].enabled) << n;
    EXPECT_TRUE (s.fxSlots[0].configured);
}

TEST (MixerWindowSmartVocal, AnIncompleteAnalysisEndsTheRunWithWhyAndOnlyTheNextPressAsksAgain)
{
    SmartVocalRig rig;
    configureDefaultSinger (rig.global);
    rig.analysis = {};
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    press (*window, MixerControl::designRackButton);
    ASSERT_EQ (rig.requests(), 1);
    EXPECT_TRUE (text (*window, MixerControl::smartVocalStatusLabel).startsWith ("Analysing the whole song"));

    // The file went: the analysis comes back with the seed only and says why.
    auto incomplete = rig.analysis;
    incomplete.failure = "the song's file is missing: /shows/Gone.wav";
    rig.analysisRequests[0] (incomplete);
    EXPECT_EQ (rig.requests(), 1) << "no new analysis until the next press";
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel),
               "WHOLE-SONG ANALYSIS FAILED - the song's file is missing: /shows/Gone.wav | press again to retry");
    EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), juce::Colour (0xffff4d5a));
    EXPECT_FALSE (window->getSession().working.song.fxSlots[0].designedForTrack);
    EXPECT_EQ (rig.commits, 0);

    // The next press asks again, and a complete analysis designs the song.
    press (*window, MixerControl::designRackButton);
    ASSERT_EQ (rig.requests(), 2);
    rig.analysisRequests[1] (completeAnalysis());
    EXPECT_EQ (rig.requests(), 2);
    EXPECT_TRUE (window->getSession().working.song.fxSlots[0].designedForTrack);
    EXPECT_EQ (rig.commits, 1);
}

//==============================================================================
// The one-click design on XR/MR sends singer 1's FX1 send while FX1's effect type change holds
// what follows on the window's send thread; the mixer takes the send, but its report of the new
// level is lost. What the live effect sync reads back never puts the mixer's older level into
// the song: not while the sends wait, not after any hold has run out. A level moved at the desk
// afterwards is the mixer's word.
TEST (MixerWindowSmartVocal, ADesignsSendIsNotReplacedByTheMixersOlderLevelWhileQueuedOrWhenItsEchoIsLost)
{
    FakeXrMixer mixer;
    mixer.setSend (1, 1, dbToXAirFader (-60.0f));
    mixer.setFxType (1, 12);   // a delay: FX1's reverb design changes the type
    ASSERT_TRUE (mixer.start());
    SmartVocalRig rig;
    rig.systemClock = false;         // the type change's pause waits for the test's clock
    rig.liveSpace.enabled = false;   // the song's send is the level the mixer gets
    rig.useMixer (mixer);
    configureDefaultSinger (rig.global);
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    auto& controller = window->getController();
    float reported = 0.0f;
    int type = -1;
    ASSERT_TRUE (eventually ([&] { return controller.getChannelSendLevel (1, 1, reported) && std::abs (reported + 60.0f) < 0.05f; }));
    ASSERT_TRUE (eventually ([&] { return controller.getFxType (1, type) && type == 12; }));

    mixer.setEchoesLost (true);
    press (*window, MixerControl::designRackButton);
    const auto& singer = window->getSession().working.song.singers[0];
    const float designed = singer.fxSend[0];
    ASSERT_GT (designed, -59.0f);
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);   // the sync follows FX1 from now on
    ASSERT_FALSE (controller.isSendQueueIdle());                        // the pause holds the rest

    for (int i = 0; i < 5; ++i)
    {
        window->runTimerTick();
        EXPECT_FLOAT_EQ (singer.fxSend[0], designed) << "tick " << i << " while queued";
    }

    // Every pause ends: the mixer takes the design, but the monitor hears nothing of the send.
    ASSERT_TRUE (eventually ([&] { rig.clock.advance (5); return controller.isSendQueueIdle(); }));
    ASSERT_TRUE (eventually ([&] { return std::abs (xairFaderToDb (mixer.getSend (1, 1)) - designed) < 0.05f; }));
    for (int i = 0; i < 60; ++i)   // four seconds of ticks: past every hold
    {
        rig.clock.advance (70);
        window->runTimerTick();
        EXPECT_FLOAT_EQ (singer.fxSend[0], designed) << "tick " << i << " with the echo lost";
    }
    ASSERT_TRUE (controller.getChannelSendLevel (1, 1, reported));
    EXPECT_NEAR (reported, -60.0f, 0.05f);   // the monitor's report is still the old level

    // A level moved at the desk afterwards is the mixer's word.
    mixer.setSend (1, 1, dbToXAirFader (-25.0f));
    ASSERT_TRUE (mixer.announce ("/ch/01/mix/07/level"));
    ASSERT_TRUE (eventually ([&] { return controller.getChannelSendLevel (1, 1, reported) && std::abs (reported + 25.0f) < 0.05f; }));
    window->runTimerTick();
    EXPECT_NEAR (singer.fxSend[0], -25.0f, 0.05f);
}

namespace
{
// The window's sockets, real, except that the command socket refuses to write FX1's parameters
// while `refuse` is set (the monitor's questions carry no value and always go).
struct RefusingSocket final : MixerUdpSocket
{
    RefusingSocket (std::unique_ptr<MixerUdpSocket> real, const std::atomic<bool>& r) : inner (std::move (real)), refuse (r) {}
    bool bindToAnyPort() override { return inner->bindToAnyPort(); }
    int send (const juce::String& host, int port, const void* data, size_t n) override
    {
        const auto message = readOscMessage (data, n);
        if (refuse.load() && message.has_value() && message->address.startsWith ("/fx/1/par/") && message->typeTags.length() > 1)
            return -1;
        return inner->send (host, port, data, n);
    }
    int receive (void* b, int c, int t, juce::String& a, int& p) override { return inner->receive (b, c, t, a, p); }
    std::unique_ptr<MixerUdpSocket> inner;
    const std::atomic<bool>& refuse;
};
} // namespace

// FX1's type change sends its parameters from the window's send thread, where the command
// socket refuses them. The SMART VOCAL line that waits for that design turns red with the
// failure and stays red while the mixer's meters keep coming; the dynamics, whose sends went
// out, are applied; the next, unrelated send from the window reports nothing of it.
TEST (MixerWindowSmartVocal, AQueuedSendThatFailsTurnsItsOwnLineRedAndNeverApplied)
{
    FakeXrMixer mixer;
    mixer.setFxType (1, 12);   // FX1's reverb design changes the type
    ASSERT_TRUE (mixer.start());
    SmartVocalRig rig;
    std::atomic<bool> refuse { false };
    rig.sockets = [&refuse] { return std::make_unique<RefusingSocket> (makeDatagramMixerSocket(), refuse); };
    rig.useMixer (mixer);
    configureDefaultSinger (rig.global);
    auto window = rig.make (rackWindowSong (DazodExternalMixerKind::xair));
    auto& controller = window->getController();
    ASSERT_TRUE (eventually ([&] { return controller.isMixerAnswering(); }));

    refuse.store (true);
    press (*window, MixerControl::designRackButton);
    ASSERT_TRUE (text (*window, MixerControl::smartVocalStatusLabel).startsWith ("SMART FX SENT - "));
    const auto red = juce::Colour (0xffff4d5a);
    EXPECT_TRUE (eventually ([&]
    {
        window->runTimerTick();
        return colourOf (*window, MixerControl::smartVocalStatusLabel) == red;
    }, 10000));
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "XR/MR command could not be sent.");

    // The meter datagrams that follow never turn it APPLIED. The live effect sync may later say
    // on the line what the mixer's FX1 now holds (its report of the type stands again once the
    // failed send is out), which is no word on the design's delivery.
    const auto accepted = controller.getMonitor()->getAcceptedDatagrams();
    bool neverApplied = true;
    ASSERT_TRUE (eventually ([&]
    {
        window->runTimerTick();
        neverApplied = neverApplied && ! text (*window, MixerControl::smartVocalStatusLabel).startsWith ("SMART FX - ")
                    && colourOf (*window, MixerControl::smartVocalStatusLabel) != green;
        return controller.getMonitor()->getAcceptedDatagrams() > accepted + 10;
    }));
    EXPECT_TRUE (neverApplied);
    const auto line = text (*window, MixerControl::smartVocalStatusLabel);
    if (! line.startsWith ("LIVE FX1 - "))
    {
        EXPECT_EQ (line, "XR/MR command could not be sent.");
        EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), red);
    }
    EXPECT_TRUE (appliedOnceAnswered (*window, MixerControl::dynamicsStatusLabel, "VOCAL DYNAMICS APPLIED - Ch 1"));

    refuse.store (false);
    DazodExternalMixerChannelRecall strip;
    strip.enabled = true;
    strip.channelA = 5;
    EXPECT_TRUE (controller.setChannelFader (DazodExternalMixerKind::xair, strip, -10.0f).wasOk());
}

// A FLOW 8 engine applied from its row: the preset goes out, and while the send thread waits out
// the preset's pause the FLOW 8 output goes away, so the controls behind it fail. The line that
// said the engine was applied turns red with that failure.
TEST (MixerWindowSmartVocal, AQueuedFlow8SendThatFailsTurnsTheAppliedLineRed)
{
    SmartVocalRig rig;
    rig.systemClock = false;   // the preset's pause waits for the test's clock
    rig.midi.outputs.add ({ "FLOW 8", "flow-id" });
    auto window = rig.make (flowWindowSong());
    auto& controller = window->getController();

    window->getSmartFxPage().applySongFxRackSlot (0);   // APPLY FX1
    const auto applied = text (*window, MixerControl::smartVocalStatusLabel);
    ASSERT_TRUE (applied.startsWith ("FLOW FX1 APPLIED FOR THIS SONG - ")) << applied;
    ASSERT_FALSE (controller.isSendQueueIdle());   // the preset's pause holds the controls back

    rig.midi.outputs.clear();
    EXPECT_TRUE (controller.sendFlow8FxMute (false).failed());   // the output is found gone
    ASSERT_TRUE (eventually ([&] { rig.clock.advance (5); return controller.isSendQueueIdle(); }));
    const auto red = juce::Colour (0xffff4d5a);
    EXPECT_TRUE (eventually ([&]
    {
        window->runTimerTick();
        return colourOf (*window, MixerControl::smartVocalStatusLabel) == red;
    }, 5000));
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "FLOW 8 MIDI output is not available.");
}
