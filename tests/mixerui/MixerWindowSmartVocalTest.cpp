#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "smartvocal/SongFxRackDesign.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"

// The smart vocal designs run from the mixer window: the one-click run against a fake XR/MR
// mixer and a recording FLOW 8, the singer's sends, the dynamics, the analysis hand-off and
// the batch window.

using namespace SmartVocalDesignFixtures;

namespace
{
struct SmartVocalRig
{
    std::unique_ptr<ExternalMixerSetupWindow> make (const DazodExternalMixerSongState& song, bool batch = false)
    {
        // The system clock: the controller's pauses after an effect type change wait on it.
        MixerWindowServices services;
        services.midiBackend = &midi;
        auto window = std::make_unique<ExternalMixerSetupWindow> (
            song, global, analysis, juce::StringArray { "Backing Track" }, false, nullptr, liveSpace, nullptr,
            [this] (const DazodExternalMixerSongState& s, const DazodExternalMixerGlobalSettings& g, bool send)
            {
                ++commits;
                committed = s;
                committedSettings = g;
                sentToMixer = sentToMixer || send;
                return commitResult;
            },
            [this] (MixerWindowCallbacks::AnalysisReceiver receiver)
            {
                ++requests;
                receivers.push_back (std::move (receiver));
            },
            nullptr, nullptr, nullptr, batch, services);
        if (batch)
            window->batchCompletion() = [this] (juce::Result r, DazodExternalMixerSongState s, DazodExternalMixerGlobalSettings)
            {
                ++batchReports;
                batchResult = r;
                batchSong = s;
            };
        return window;
    }

    void useMixer (const FakeXrMixer& mixer)
    {
        global.xairHost = "127.0.0.1";
        global.xairPort = mixer.getPort();
    }

    DazodExternalMixerGlobalSettings global;
    DazodExternalMixerAnalysis analysis = completeAnalysis();
    DazodLiveSpaceSettings liveSpace = liveVenue();
    RecordingMidiBackend midi;
    juce::Result commitResult = juce::Result::ok();
    int commits = 0, requests = 0, batchReports = 0;
    bool sentToMixer = false;
    DazodExternalMixerSongState committed;
    DazodExternalMixerGlobalSettings committedSettings;
    std::vector<MixerWindowCallbacks::AnalysisReceiver> receivers;
    juce::Result batchResult = juce::Result::ok();
    DazodExternalMixerSongState batchSong;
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
DazodExternalMixerSongState rackSong (DazodExternalMixerKind kind)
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
juce::String text (const ExternalMixerSetupWindow& w, MixerControl c) { return static_cast<juce::Label*> (w.getControl (c))->getText(); }
juce::Colour colourOf (const ExternalMixerSetupWindow& w, MixerControl c)
{
    return static_cast<juce::Label*> (w.getControl (c))->findColour (juce::Label::textColourId);
}

void press (ExternalMixerSetupWindow& w, MixerControl c) { w.buttonClicked (&button (w, c)); }

// Value writes to effects and channels, in arrival order; the monitor's queries carry no value.
std::vector<FakeXrMixer::Logged> valueWrites (const FakeXrMixer& mixer)
{
    std::vector<FakeXrMixer::Logged> out;
    for (const auto& m : mixer.getLog())
        if (m.typeTags.length() > 1 && (m.address.startsWith ("/fx/") || m.address.startsWith ("/ch/")))
            out.push_back (m);
    return out;
}

juce::StringArray describe (const std::vector<FakeXrMixer::Logged>& log)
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
    return describe (before);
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
    const auto before = rackSong (DazodExternalMixerKind::xair);
    auto window = rig.make (before);
    ASSERT_TRUE (eventually ([&] { return window->getController().isMixerAnswering(); }));
    ASSERT_TRUE (button (*window, MixerControl::designRackButton).isEnabled());

    mixer.clearLog();
    const auto opened = window->getState().working.song;
    press (*window, MixerControl::designRackButton);
    const auto& song = window->getState().working.song;

    // Designed and stored: the slots in use, the singer's sends; slots 5-16 as they were.
    ASSERT_TRUE (song.fxSlots[0].designedForTrack);
    ASSERT_TRUE (song.fxSlots[1].designedForTrack);
    EXPECT_TRUE (isXAirDelayEffectType (song.fxSlots[1].algorithm));
    for (int n = 4; n < smartVocalNumFxSlots; ++n)
        EXPECT_EQ (song.fxSlots[(size_t) n], opened.fxSlots[(size_t) n]) << n;
    EXPECT_EQ (rig.commits, 1);
    EXPECT_FALSE (rig.sentToMixer);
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

    EXPECT_EQ (colourOf (*window, MixerControl::smartVocalStatusLabel), green);
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), fixture ("smart-fx-xair-summary.txt"));
}
