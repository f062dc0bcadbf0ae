#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"
#include "mixerui/MixerWindowTestRig.h"
#include "osc/OscMessage.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "song/XAirFxCatalogue.h"
#include "support/MessagePump.h"

// The mixer window's live delivery lines and its two-way effect sync against an XR/MR mixer on
// loopback: what the mixer reports reaches the song only where the rules let it, and hostile
// reports change nothing.

namespace
{
constexpr int vintageReverb = 6;   // PRE DELAY 0..120 ms, DECAY 0.4..4.5 s (linear), VINTAGE off/on, ...
constexpr int roomReverb = 3;

// A window on the fake XR18 whose slot 1 runs the vintage reverb, in a hotel function room.
struct LiveSyncRig : MixerWindowTestRig
{
    LiveSyncRig()
    {
        offers.liveSpaceStore = true;
        mixer.setFxType (1, vintageReverb);
        started = mixer.start();
        useMixer (mixer);
        liveSpace.activeBuiltInId = 3;   // Hotel Function Room
    }

    FakeXrMixer mixer;
    bool started = false;
};

// Rack slot 1 runs a vintage reverb that singer 1 (channel 1) feeds at -10 dB.
DazodExternalMixerSongState xairSong()
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::xair;
    auto& slot = song.fxSlots[0];
    slot.configured = slot.enabled = true;
    slot.fxSlot = 1;
    slot.autoChooseEffect = false;
    slot.algorithm = vintageReverb;
    slot.effectParam = xairFxDefaultParameters (vintageReverb);
    song.space.enabled = true;
    song.space.fxSlot = 1;
    song.space.autoChooseEffect = false;
    song.space.algorithm = vintageReverb;
    song.space.effectParam = slot.effectParam;
    song.space.sendDb = -10.0f;
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.fxSend[0] = -10.0f;
    return song;
}

juce::Slider& knobOfParameter (ExternalMixerSetupWindow& w, int parameter)
{
    auto* container = control<juce::Viewport> (w, MixerControl::fxParameterViewport).getViewedComponent();
    return *dynamic_cast<juce::Slider*> (container->getChildComponent (parameter - 1));
}

const XAirFxParameterDefinition& definitionOf (int type, int parameter)
{
    static std::map<int, XAirFxParameterCatalogue> catalogues;
    if (catalogues.count (type) == 0)
        catalogues[type] = buildXAirFxParameterCatalogue (type);
    return catalogues[type].getReference (parameter - 1);
}

const DazodExternalMixerSongState& song (const ExternalMixerSetupWindow& w) { return w.getSession().working.song; }

// The monitor has heard the mixer's effect in slot 1 and all of its parameters.
bool monitorKnowsSlot1 (ExternalMixerSetupWindow& w, int type)
{
    auto& c = w.getController();
    return eventually ([&]
    {
        int reported = -1;
        float value = 0.0f;
        bool isInteger = false;
        return c.getFxType (1, reported) && reported == type
            && c.getFxParameter (1, buildXAirFxParameterCatalogue (type).size(), value, isInteger);
    });
}

// The mixer changes a knob at the desk and tells the monitor; waits until the monitor has it.
bool turnOnMixer (LiveSyncRig& rig, ExternalMixerSetupWindow& w, int parameter, float position)
{
    const auto revision = w.getController().getFxRevision (1);
    rig.mixer.setFxParameter (1, parameter, position);
    rig.mixer.announce ("/fx/1/par/" + juce::String (parameter).paddedLeft ('0', 2));
    return eventually ([&]
    {
        float value = 0.0f;
        bool isInteger = false;
        return w.getController().getFxRevision (1) > revision && w.getController().getFxParameter (1, parameter, value, isInteger)
            && value == position;
    });
}

bool changeTypeOnMixer (LiveSyncRig& rig, ExternalMixerSetupWindow& w, int type)
{
    const auto revision = w.getController().getFxRevision (1);
    rig.mixer.setFxType (1, type);
    rig.mixer.announce ("/fx/1/type");
    return eventually ([&]
    {
        int reported = -1;
        return w.getController().getFxRevision (1) > revision && w.getController().getFxType (1, reported) && reported == type;
    });
}

bool sendLevelReaches (ExternalMixerSetupWindow& w, float db)
{
    return eventually ([&]
    {
        float reported = 0.0f;
        return w.getController().getChannelSendLevel (1, 1, reported) && std::abs (reported - db) < 0.05f;
    });
}

// Singer 1's sends to slot 1 that the mixer has taken (the monitor's queries of it carry no value).
int sendWritesTaken (const FakeXrMixer& mixer)
{
    int n = 0;
    for (const auto& m : mixer.getLog())
        n += m.address == "/ch/01/mix/07/level" && m.typeTags.contains ("f") ? 1 : 0;
    return n;
}

// The Live Space toggle delivers the venue's translation of the rack and the sends at once.
// Waits until the mixer has taken all of it: singer 1's send to slot 1 is the last write, and
// a knob the test turns at the mixer before that would be overwritten by the delivery.
void clickLiveSpace (LiveSyncRig& rig, ExternalMixerSetupWindow& w)
{
    const bool wasOn = w.getSession().liveSpace.enabled;
    const int writes = sendWritesTaken (rig.mixer);
    control<juce::Button> (w, MixerControl::useLiveSpaceToggle).triggerClick();
    pumpMessagesUntil ([&] { return w.getSession().liveSpace.enabled != wasOn; });
    EXPECT_TRUE (eventually ([&] { return sendWritesTaken (rig.mixer) > writes; })) << "the mixer never took the delivery";
}

float position (int type, int parameter, float value) { return definitionOf (type, parameter).positionFromValue (value); }
} // namespace

//==============================================================================
TEST (MixerWindowLiveSync, WithLiveSpaceOnAKnobTurnedAtTheMixerLeavesTheSongWhileTheTypeAndTheSendFollow)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    rig.liveSpace.enabled = false;
    auto window = rig.make (xairSong());
    ASSERT_TRUE (window->getController().isMonitorRunning());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));

    clickLiveSpace (rig, *window);   // on: the translated rack and sends go out
    ASSERT_TRUE (window->getSession().liveSpace.enabled);
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    const float compensation = liveSpaceSendCompensationDb (window->getSession().liveSpace, false);
    ASSERT_GT (compensation, 1.0f);
    ASSERT_TRUE (sendLevelReaches (*window, juce::jlimit (-60.0f, 0.0f, -10.0f + compensation)));
    window->runTimerTick();
    EXPECT_NEAR (song (*window).singers[0].fxSend[0], -10.0f, 0.05f);   // the mixer's level minus the compensation

    const auto designed = song (*window).fxSlots[0].effectParam;
    ASSERT_TRUE (turnOnMixer (rig, *window, 2, position (vintageReverb, 2, 4.0f)));   // DECAY to 4 s
    window->runTimerTick();
    EXPECT_EQ (song (*window).fxSlots[0].effectParam, designed);
    EXPECT_EQ (song (*window).space.effectParam, designed);
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel),
               "LIVE FX1 - Vintage Reverb | Live Space delivery translated; song values protected");

    ASSERT_TRUE (changeTypeOnMixer (rig, *window, roomReverb));
    window->runTimerTick();
    EXPECT_EQ (song (*window).fxSlots[0].algorithm, roomReverb);
    EXPECT_EQ (song (*window).space.algorithm, roomReverb);
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::smartEffectBox).getSelectedId(), roomReverb + 100);
    EXPECT_EQ (song (*window).fxSlots[0].effectParam, designed);

    // A send pulled down at the desk: the song keeps what would give that level tonight.
    rig.mixer.setSend (1, 1, dbToXAirFader (-6.0f));
    rig.mixer.announce ("/ch/01/mix/07/level");
    ASSERT_TRUE (sendLevelReaches (*window, -6.0f));
    window->runTimerTick();
    const float expected = -6.0f - liveSpaceSendCompensationDb (window->getSession().liveSpace, false);
    EXPECT_NEAR (song (*window).singers[0].fxSend[0], expected, 0.05f);
    EXPECT_NEAR (song (*window).space.sendDb, expected, 0.05f);
    EXPECT_NEAR (control<juce::Slider> (*window, MixerControl::selectedSlotSendSlider).getValue(), expected, 0.15);
    EXPECT_TRUE (text (*window, MixerControl::liveDeliveryLabel).contains ("FX1 Reverb: " + juce::String (expected, 1)));
}

TEST (MixerWindowLiveSync, WithLiveSpaceOffTheSongAndTheKnobTakeTheMixersValue)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    auto window = rig.make (xairSong());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));

    clickLiveSpace (rig, *window);   // off: the rack goes out as designed
    ASSERT_FALSE (window->getSession().liveSpace.enabled);
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);

    ASSERT_TRUE (turnOnMixer (rig, *window, 2, position (vintageReverb, 2, 3.7f)));
    window->runTimerTick();
    EXPECT_NEAR (song (*window).fxSlots[0].effectParam[1], 3.7f, 0.001f);
    EXPECT_NEAR (song (*window).space.effectParam[1], 3.7f, 0.001f);
    EXPECT_NEAR (knobOfParameter (*window, 2).getValue(), 3.7, 0.001);
    EXPECT_EQ (text (*window, MixerControl::smartVocalStatusLabel), "LIVE FX1 - Vintage Reverb | two-way controls synced");

    // The send needs no compensation with Live Space off. The delivered send is confirmed first.
    ASSERT_TRUE (sendLevelReaches (*window, -10.0f));
    window->runTimerTick();
    rig.mixer.setSend (1, 1, dbToXAirFader (-22.0f));
    rig.mixer.announce ("/ch/01/mix/07/level");
    ASSERT_TRUE (sendLevelReaches (*window, -22.0f));
    window->runTimerTick();
    EXPECT_NEAR (song (*window).singers[0].fxSend[0], -22.0f, 0.05f);
}

// A venue delivery goes out before the mixer has reported it: its older reading is never taken
// as a send moved at the desk, also once the delivery's hold has run out; only the mixer's own
// later report is.
TEST (MixerWindowLiveSync, TheMixersOlderSendReadingNeverFlowsBackIntoTheSongAfterAVenueDelivery)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    rig.liveSpace.enabled = false;
    rig.mixer.setSend (1, 1, dbToXAirFader (-30.0f));
    auto window = rig.make (xairSong());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));
    ASSERT_TRUE (sendLevelReaches (*window, -30.0f));

    rig.mixer.setMode (FakeXrMixer::Mode::silent);   // the mixer takes the delivery but its report is late
    clickLiveSpace (rig, *window);
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    const float compensation = liveSpaceSendCompensationDb (window->getSession().liveSpace, false);
    ASSERT_TRUE (eventually ([&] { return std::abs (xairFaderToDb (rig.mixer.getSend (1, 1)) - (-10.0f + compensation)) < 0.1f; }));
    window->runTimerTick();
    EXPECT_FLOAT_EQ (song (*window).singers[0].fxSend[0], -10.0f);
    EXPECT_TRUE (text (*window, MixerControl::liveDeliveryLabel).contains ("FX1 Reverb: -10.0 -> "));

    // The report never comes: what the monitor holds is still from before the delivery.
    rig.clock.advance (2000);
    window->runTimerTick();
    EXPECT_FLOAT_EQ (song (*window).singers[0].fxSend[0], -10.0f);
    rig.clock.advance (5000);
    window->runTimerTick();
    EXPECT_FLOAT_EQ (song (*window).singers[0].fxSend[0], -10.0f);

    // The mixer speaks of the send again, moved at the desk: that is its word.
    rig.mixer.setMode (FakeXrMixer::Mode::normal);
    rig.mixer.setSend (1, 1, dbToXAirFader (-28.0f));
    rig.mixer.announce ("/ch/01/mix/07/level");
    ASSERT_TRUE (sendLevelReaches (*window, -28.0f));
    window->runTimerTick();
    EXPECT_NEAR (song (*window).singers[0].fxSend[0], -28.0f - compensation, 0.05f);
}

// SEND SONG TO MIXER NOW goes out through the host's controller, not the window's: the mixer
// takes the song, but its report of the send is lost. The window's monitor still holds the older
// level, which the live effect sync (now following the song's slots) never takes into the song;
// the mixer's next word on the send it does.
TEST (MixerWindowLiveSync, AfterSendSongTheMixersOlderLevelNeverFlowsBackWhenTheEchoIsLost)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    rig.liveSpace.enabled = false;
    rig.mixer.setSend (1, 1, dbToXAirFader (-30.0f));
    DazodExternalMixerController host;   // the main window's
    host.setGlobalSettings (rig.global);
    host.loadLiveSpaceSettings = [&rig] { return rig.liveSpace; };
    rig.sendSong = [&host] (const DazodExternalMixerSongState& s)
    {
        PlaylistItem item;
        copySongStateIntoPlaylistItem (item, s);
        return host.recallSongNow (item);
    };
    auto window = rig.make (xairSong());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));
    ASSERT_TRUE (sendLevelReaches (*window, -30.0f));
    ASSERT_FALSE (window->getSmartFxPage().getSlotsAppliedLive()[0]);

    rig.mixer.setEchoesLost (true);
    const int writes = sendWritesTaken (rig.mixer);
    pressButton (*window, MixerControl::sendSongButton);
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    ASSERT_TRUE (eventually ([&] { return host.isSendQueueIdle() && sendWritesTaken (rig.mixer) > writes; }));
    ASSERT_NEAR (xairFaderToDb (rig.mixer.getSend (1, 1)), -10.0f, 0.05f);   // the mixer has the song's send
    for (int i = 0; i < 60; ++i)
    {
        rig.clock.advance (70);
        window->runTimerTick();
        EXPECT_FLOAT_EQ (song (*window).singers[0].fxSend[0], -10.0f) << "tick " << i;
    }

    rig.mixer.setSend (1, 1, dbToXAirFader (-24.0f));
    ASSERT_TRUE (rig.mixer.announce ("/ch/01/mix/07/level"));
    ASSERT_TRUE (sendLevelReaches (*window, -24.0f));
    window->runTimerTick();
    EXPECT_NEAR (song (*window).singers[0].fxSend[0], -24.0f, 0.05f);
}

TEST (MixerWindowLiveSync, ChoosingAnotherRackSlotForgetsTheLastReadingSoTheSlotIsReadAfreshOnReturn)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    auto window = rig.make (xairSong());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));
    clickLiveSpace (rig, *window);
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    ASSERT_FALSE (window->getSmartFxPage().getSlotsAppliedLive()[1]);
    window->runTimerTick();
    const auto& sync = window->getSmartFxPage().getLiveFxSync();
    ASSERT_EQ (sync.getLastSyncedSlot(), 1);

    auto& slotBox = control<juce::ComboBox> (*window, MixerControl::fxRackSlotBox);
    slotBox.setSelectedId (2, juce::sendNotificationSync);   // never delivered: forgotten, not read
    EXPECT_EQ (sync.getLastSyncedSlot(), 0);
    EXPECT_EQ (sync.getLastSyncedRevision(), 0);
    slotBox.setSelectedId (1, juce::sendNotificationSync);   // read at once, without waiting for a tick
    EXPECT_EQ (sync.getLastSyncedSlot(), 1);
    EXPECT_EQ (sync.getLastSyncedRevision(), window->getController().getFxRevision (1));
}

TEST (MixerWindowLiveSync, ASlotNeverDeliveredFromThisWindowIsNotSynced)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    rig.liveSpace.enabled = false;
    const auto opened = xairSong();
    auto window = rig.make (opened);
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));
    ASSERT_FALSE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    const auto before = song (*window);

    ASSERT_TRUE (turnOnMixer (rig, *window, 2, 0.9f));
    ASSERT_TRUE (changeTypeOnMixer (rig, *window, roomReverb));
    rig.mixer.setSend (1, 1, dbToXAirFader (-3.0f));
    rig.mixer.announce ("/ch/01/mix/07/level");
    ASSERT_TRUE (sendLevelReaches (*window, -3.0f));
    for (int i = 0; i < 3; ++i)
        window->runTimerTick();

    EXPECT_EQ (song (*window).fxSlots[0], before.fxSlots[0]);
    EXPECT_EQ (song (*window).space, before.space);
    EXPECT_EQ (song (*window).singers[0], before.singers[0]);
    EXPECT_EQ (window->getSmartFxPage().getLiveFxSync().getLastSyncedRevision(), 0);
    EXPECT_FALSE (text (*window, MixerControl::smartVocalStatusLabel).startsWith ("LIVE FX"));
}

TEST (MixerWindowLiveSync, AnAppliesHoldsEndWhenTheMixerConfirmsOrWhenTheyExpire)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    auto window = rig.make (xairSong());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));
    clickLiveSpace (rig, *window);   // Live Space off: what is sent is what the song holds
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    window->runTimerTick();     // the mixer's picture as it stands

    auto delivered = song (*window).space;
    delivered.effectParam[0] = 40.0f;   // PRE DELAY
    delivered.effectParam[1] = 3.0f;    // DECAY
    window->getSmartFxPage().rememberLiveFxDelivery (delivered);
    const auto& sync = window->getSmartFxPage().getLiveFxSync();
    ASSERT_TRUE (sync.isTypeHeld());
    ASSERT_TRUE (sync.isParameterHeld (1) && sync.isParameterHeld (2));
    const auto heldSong = song (*window);

    // Another type during the hold: this tick leaves everything, the reading stays unprocessed.
    ASSERT_TRUE (changeTypeOnMixer (rig, *window, roomReverb));
    window->runTimerTick();
    EXPECT_EQ (song (*window).fxSlots[0].algorithm, vintageReverb);
    EXPECT_NE (sync.getLastSyncedRevision(), window->getController().getFxRevision (1));
    // The delivered type comes back: its hold ends at once.
    ASSERT_TRUE (changeTypeOnMixer (rig, *window, vintageReverb));
    window->runTimerTick();
    EXPECT_FALSE (sync.isTypeHeld());
    EXPECT_EQ (song (*window).fxSlots[0].algorithm, vintageReverb);

    // DECAY comes back as delivered: its hold ends; PRE DELAY differs and is ignored while held.
    rig.clock.advance (1000);
    ASSERT_TRUE (turnOnMixer (rig, *window, 2, position (vintageReverb, 2, 3.0f)));
    ASSERT_TRUE (turnOnMixer (rig, *window, 1, position (vintageReverb, 1, 80.0f)));
    window->runTimerTick();
    EXPECT_FALSE (sync.isParameterHeld (2));
    EXPECT_TRUE (sync.isParameterHeld (1));
    EXPECT_EQ (song (*window).fxSlots[0].effectParam[0], heldSong.fxSlots[0].effectParam[0]);
    EXPECT_NEAR (song (*window).fxSlots[0].effectParam[1], 3.0f, 0.001f);

    // After the hold the next report of PRE DELAY is the mixer's word.
    rig.clock.advance (1500);
    ASSERT_TRUE (turnOnMixer (rig, *window, 1, position (vintageReverb, 1, 80.0f)));
    window->runTimerTick();
    EXPECT_FALSE (sync.isParameterHeld (1));
    EXPECT_NEAR (song (*window).fxSlots[0].effectParam[0], 80.0f, 0.001f);
    EXPECT_NEAR (knobOfParameter (*window, 1).getValue(), 80.0, 0.001);
}

TEST (MixerWindowLiveSync, HostileReportsChangeNoSongValueButAClampedOneFromTheMixer)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    ASSERT_TRUE (rig.mixer.canSendFromForeignAddress());
    auto window = rig.make (xairSong());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));
    clickLiveSpace (rig, *window);   // Live Space off: the song follows the mixer's values
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    ASSERT_TRUE (sendLevelReaches (*window, -10.0f));
    window->runTimerTick();
    const auto settled = song (*window);
    auto& controller = window->getController();
    const auto unchanged = [&] (const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (song (*window).fxSlots, settled.fxSlots);
        EXPECT_EQ (song (*window).space, settled.space);
        EXPECT_EQ (song (*window).singers[0], settled.singers[0]);
    };
    // A report from the mixer itself that the monitor surely reads after the ones before it.
    int marks = 0;
    const auto afterTheseReports = [&]
    {
        const auto name = "MARK " + juce::String (++marks);
        rig.mixer.setName (16, name);
        rig.mixer.announce ("/ch/16/config/name");
        return eventually ([&] { juce::String n; return controller.getChannelName (16, n) && n == name; });
    };

    // Another sender, from another address or another port of this one.
    const auto refusedBefore = controller.getMonitor()->getRefusedDatagrams();
    for (auto from : { FakeXrMixer::From::foreignAddress, FakeXrMixer::From::foreignPort })
    {
        rig.mixer.sendToSubscriber (buildOscIntMessage ("/fx/1/type", roomReverb), from);
        rig.mixer.sendToSubscriber (buildOscFloatMessage ("/fx/1/par/02", 0.95f), from);
        rig.mixer.sendToSubscriber (buildOscFloatMessage ("/ch/01/mix/07/level", 0.2f), from);
    }
    ASSERT_TRUE (eventually ([&] { return controller.getMonitor()->getRefusedDatagrams() >= refusedBefore + 6; }));
    window->runTimerTick();
    unchanged ("foreign sender");

    // From the mixer: an unknown type, cut and broken /fx packets, a slot that does not exist.
    const auto revision = controller.getFxRevision (1);
    rig.mixer.sendToSubscriber (buildOscIntMessage ("/fx/1/type", 17));
    const auto whole = buildOscFloatMessage ("/fx/1/par/02", 0.1f);
    for (size_t cut : { (size_t) 2, (size_t) 4, (size_t) 9 })
        rig.mixer.sendToSubscriber (juce::MemoryBlock (whole.getData(), whole.getSize() - cut));
    FakeXrMixer::Writer noTags;
    noTags.string ("/fx/1/par/02");
    rig.mixer.sendToSubscriber (noTags.block());
    FakeXrMixer::Writer wrongTag;
    wrongTag.string ("/fx/1/type");
    wrongTag.string (",s");
    wrongTag.string ("Hall");
    rig.mixer.sendToSubscriber (wrongTag.block());
    rig.mixer.sendToSubscriber (buildOscIntMessage ("/fx/9/type", 3));
    rig.mixer.sendToSubscriber (buildOscFloatMessage ("/fx/1/par/99", 0.3f));
    rig.mixer.sendToSubscriber (buildOscFloatMessage ("/fx/1/par/02", std::nanf ("")));
    ASSERT_TRUE (afterTheseReports());
    EXPECT_EQ (controller.getFxRevision (1), revision);
    window->runTimerTick();
    unchanged ("unknown type, malformed packets");

    // Values far outside their ranges from the mixer: limited before the song takes them.
    rig.mixer.sendToSubscriber (buildOscFloatMessage ("/fx/1/par/02", 1.0e9f));   // DECAY
    rig.mixer.sendToSubscriber (buildOscIntMessage ("/fx/1/par/04", 99));         // VINTAGE off/on
    ASSERT_TRUE (afterTheseReports());
    window->runTimerTick();
    auto expected = settled;
    for (auto* params : { &expected.fxSlots[0].effectParam, &expected.space.effectParam })
    {
        (*params)[1] = definitionOf (vintageReverb, 2).max;
        (*params)[3] = definitionOf (vintageReverb, 4).max;
    }
    EXPECT_EQ (song (*window).fxSlots, expected.fxSlots);
    EXPECT_EQ (song (*window).space, expected.space);
    EXPECT_EQ (song (*window).singers[0], settled.singers[0]);

    // A silent mixer, then a lossy one: reports that never come change nothing; those that do
    // are ordinary values.
    const auto beforeSilence = song (*window);
    rig.mixer.setMode (FakeXrMixer::Mode::silent);
    rig.mixer.setFxParameter (1, 2, 0.2f);
    rig.mixer.announce ("/fx/1/par/02");
    for (int i = 0; i < 5; ++i)
    {
        rig.clock.advance (70);
        window->runTimerTick();
    }
    EXPECT_EQ (song (*window).fxSlots, beforeSilence.fxSlots);

    rig.mixer.setLoss (0.6f, 7);
    const float lossyValue = definitionOf (vintageReverb, 2).valueFromPosition (0.2f);
    for (int i = 0; i < 10; ++i)
    {
        rig.mixer.announce ("/fx/1/par/02");
        juce::Thread::sleep (2);
        rig.clock.advance (70);
        window->runTimerTick();
    }
    const float decay = song (*window).fxSlots[0].effectParam[1];
    EXPECT_TRUE (decay == beforeSilence.fxSlots[0].effectParam[1] || std::abs (decay - lossyValue) < 0.001f) << decay;
}

//==============================================================================
namespace
{
struct WetEqNeutral
{
    WetEqNeutral() { reverbWetEqPreset.store (1); }
    ~WetEqNeutral() { reverbWetEqPreset.store (1); }
};

// A delay in slot 1 and a hall in slot 2, singer 1 sending to both; slot 3 in use, its send off.
DazodExternalMixerSongState deliverySong (DazodExternalMixerKind kind)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    SmartVocalDesignFixtures::useChosenEffects (song, { 10, 0, 5 });
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.fxSend = { -20.0f, -2.0f, -60.0f, -60.0f };
    return song;
}
} // namespace

TEST (MixerWindowLiveSync, TheDeliveryLinesOfTheVenueSection)
{
    const WetEqNeutral neutral;
    DazodLiveSpaceSettings hotel;
    hotel.activeBuiltInId = 3;
    auto measured = hotel;
    DazodLiveSpaceVenue club;
    club.name = "Club X";
    club.measured = true;
    club.estimatedRt60Seconds = 1.2f;
    club.clapCount = 3;
    club.confidence = 0.9f;
    measured.venues.add (club);
    measured.activeCustomName = "Club X";
    measured.audienceLoadId = 4;
    measured.manualTrimDb = 1.0f;
    auto off = hotel;
    off.enabled = false;

    const auto xair = DazodExternalMixerKind::xair;
    const auto flow8 = DazodExternalMixerKind::flow8;
    const juce::String fiveOfTheDelay = "LIVE FX PARAM DELIVERY - FX1 HI CUT 20000 Hz -> 19794 Hz | FX1 FEED LO CUT 97 Hz -> 99 Hz "
                                        "| FX1 FEED L 30 % -> 27 % | FX1 FEED R 30 % -> 27 % | FX1 FEED HI CUT 20000 Hz -> 19794 Hz";
    const juce::String hotelLine = "Using built-in estimate: Hotel Function Room | predicted performance decay ~0.72 s | confidence Good "
                                   "| Reverb +4.1 dB | Delay +5.2 dB | Empty / setup | Typical furnished "
                                   "| FX send + decay/predelay/tone/feedback translated at delivery only";
    struct Case
    {
        const char* what;
        DazodExternalMixerKind kind;
        DazodLiveSpaceSettings live;
        const char* send;
        juce::String fx, venue;
        const char* furnishing;
        const char* calibrate;
    };
    const Case cases[] = {
        { "XR/MR, built-in venue", xair, hotel,
          "LIVE MIXER DELIVERY - Anna | FX1 Delay: -20.0 -> -14.8 dB | FX2 Reverb: -2.0 -> 0.0 dB",
          fiveOfTheDelay, hotelLine, "ROOM FURNISHING - BUILT-IN ESTIMATE ONLY", "MEASURE + SAVE VENUE - XR/MR RTA (3 CLAPS)" },
        { "XR/MR, measured venue", xair, measured, nullptr, juce::String(),
          "Using measured venue: Club X | predicted performance decay ~0.94 s | 3 claps | confidence High "
          "| Reverb +4.3 dB | Delay +5.7 dB | Full audience | FX send + decay/predelay/tone/feedback translated at delivery only",
          "ROOM FURNISHING - INCLUDED IN MEASUREMENT", "MEASURE + SAVE VENUE - XR/MR RTA (3 CLAPS)" },
        { "XR/MR, Live Space off", xair, off,
          "LIVE MIXER DELIVERY - Anna | FX1 Delay: -20.0 -> -20.0 dB | FX2 Reverb: -2.0 -> -2.0 dB",
          "LIVE FX PARAM DELIVERY - off - song parameters unchanged",
          "LIVE SPACE OFF - song-designed sends go to the mixer unchanged.",
          "ROOM FURNISHING - BUILT-IN ESTIMATE ONLY", "MEASURE + SAVE VENUE - XR/MR RTA (3 CLAPS)" },
        { "FLOW 8: two slots, slot 2 the delay, no profile behind the strip", flow8, hotel,
          "LIVE MIXER DELIVERY - Singer 1 | FX1 Reverb: -20.0 -> -15.9 dB | FX2 Delay: -2.0 -> 0.0 dB",
          "LIVE FX PARAM DELIVERY - FLOW: send translation active; native preset rhythm/character stays song-owned",
          hotelLine, "ROOM FURNISHING - BUILT-IN ESTIMATE ONLY", "SELECT INPUT + MEASURE + SAVE VENUE (3 CLAPS)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LiveSyncRig rig;
        rig.global.xairHost = {};   // no monitor needed
        rig.global.singers[0].name = " Anna ";
        rig.liveSpace = c.live;
        auto window = rig.make (deliverySong (c.kind));
        if (c.send != nullptr)
            EXPECT_EQ (text (*window, MixerControl::liveDeliveryLabel), c.send);
        if (c.fx.isNotEmpty())
            EXPECT_EQ (text (*window, MixerControl::fxDeliveryLabel), c.fx);
        EXPECT_EQ (text (*window, MixerControl::liveSpaceStatusLabel), c.venue);
        EXPECT_EQ (control<juce::Label> (*window, MixerControl::liveSpaceStatusLabel).findColour (juce::Label::textColourId),
                   c.live.enabled ? juce::Colours::white.withAlpha (0.82f) : juce::Colour (0xffffcc4d));
        EXPECT_EQ (control<juce::Label> (*window, MixerControl::liveDeliveryLabel).findColour (juce::Label::textColourId),
                   c.live.enabled ? juce::Colour (0xff49b6ff) : juce::Colours::white.withAlpha (0.7f));
        EXPECT_EQ (text (*window, MixerControl::furnishingLabel), c.furnishing);
        EXPECT_EQ (control<juce::Button> (*window, MixerControl::calibrateVenueButton).getButtonText(), c.calibrate);
        EXPECT_EQ (control<juce::ToggleButton> (*window, MixerControl::useLiveSpaceToggle).getToggleState(), c.live.enabled);
    }
}

TEST (MixerWindowLiveSync, AStagedRackChoiceStopsTheSync)
{
    LiveSyncRig rig;
    ASSERT_TRUE (rig.started);
    auto window = rig.make (xairSong());
    ASSERT_TRUE (monitorKnowsSlot1 (*window, vintageReverb));
    clickLiveSpace (rig, *window);   // off: the rack goes out as designed and is synced
    ASSERT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    const float before = song (*window).fxSlots[0].effectParam[1];

    // A choice made in slot 2's box is staged until APPLY: the mixer's readings wait meanwhile.
    auto& choice = *static_cast<juce::ComboBox*> (window->getControl (MixerControl::slotChoice2));
    choice.setSelectedId (choice.getItemId (choice.getNumItems() - 1), juce::sendNotificationSync);
    ASSERT_TRUE (window->getSmartFxPage().isFxEditStaged());

    ASSERT_TRUE (turnOnMixer (rig, *window, 2, position (vintageReverb, 2, 3.7f)));
    window->runTimerTick();
    EXPECT_FLOAT_EQ (song (*window).fxSlots[0].effectParam[1], before);
}
