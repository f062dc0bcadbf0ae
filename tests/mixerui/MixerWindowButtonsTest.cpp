#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/MixerWindowTestRig.h"
#include "support/MessagePump.h"

#include <algorithm>

// The mixer window's buttons and what a commit hands the host: nothing lost on a plain
// SAVE & CLOSE, failures shown, the connection test for both mixer families.

namespace
{
// The buttons' window: it offers TEST PLAY.
struct ButtonsRig : MixerWindowTestRig
{
    // The base constructor gets 10000 unchanged. testPlay is switched on before any window is
    // made, so every window from this rig offers TEST PLAY, which the commit-failure test clicks.
    ButtonsRig() : MixerWindowTestRig (10000) { offers.testPlay = true; }

    // The base make takes only the song, so the source names and multitrack flag are stored on the
    // rig first and the window is built with them. The defaults give a single backing track.
    std::unique_ptr<ExternalMixerSetupWindow> make (const DazodExternalMixerSongState& song, const juce::StringArray& sourceNames = { "Backing Track" },
                                                    bool isMultitrack = false)
    {
        sources = sourceNames;
        multitrack = isMultitrack;
        return MixerWindowTestRig::make (song);
    }
};

// triggerClick only posts the click, and a disabled button ignores it without a sound. Asserting
// the button is enabled turns a silent no-op into a failure that names the button. The 30 ms
// dispatch loop delivers the click and whatever its handler posts before the caller checks
// anything.
void clickEnabled (ExternalMixerSetupWindow& w, MixerControl c)
{
    // Assumes the control for c is a juce::Button; passing a label or slider id here is undefined.
    auto& button = *static_cast<juce::Button*> (w.getControl (c));
    ASSERT_TRUE (button.isEnabled()) << button.getButtonText();
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// A song with the mixer fields a performer sets: strips, a rack, two singers.
DazodExternalMixerSongState richSong (DazodExternalMixerKind kind)
{
    // The song has a mixer kind, recall on play, a muted backing-track strip on channel 5 at -4.5
    // dB, two configured rack slots (one fixed, one auto-chosen) and two set-up singers.
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    song.recallOnPlay = true;
    song.track.enabled = true;
    song.track.channelA = 5;
    song.track.levelDb = -4.5f;
    song.track.muted = true;

    auto& slot1 = song.fxSlots[0];
    slot1.configured = slot1.enabled = true;
    slot1.autoChooseEffect = false;
    slot1.algorithm = 4;
    slot1.flow8Preset = 3;
    auto& slot2 = song.fxSlots[1];
    slot2.configured = slot2.enabled = true;
    slot2.autoChooseEffect = true;
    slot2.autoMayUseDelay = true;

    for (int n : { 2, 3 })
    {
        // Singers are stored from index 0, so channel n lives at n - 1: channels 2 and 3 fill
        // indices 1 and 2.
        auto& singer = song.singers[(size_t) n - 1];
        singer.configured = true;
        singer.channel = n;
        singer.fxSend[0] = -12.0f;
        singer.fxSend[1] = -20.0f;
        singer.dynamics.vocalChannel = n;
        singer.dynamics.compressorEnabled = true;
        singer.dynamics.enabled = true;
    }
    // The selections differ from index 0 so that losing them on a plain save would show up.
    song.selectedVocalChannel = 2;
    song.selectedFxSlot = 1;
    return song;
}
} // namespace

// Each kind gets a fresh rig, so commits counts from zero and the ASSERT_EQ of 1 means exactly one
// commit per SAVE & CLOSE.
TEST (MixerWindowButtons, SaveAndCloseWithoutEditsHandsBackTheSongAsItWas)
{
    for (auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        ButtonsRig rig;
        const auto song = richSong (kind);
        auto window = rig.make (song);
        clickEnabled (*window, MixerControl::saveCloseButton);
        ASSERT_EQ (rig.commits, 1) << (int) kind;
        EXPECT_FALSE (rig.sentToMixer);

        const auto& c = rig.committed;
        EXPECT_EQ (c.kind, kind);
        // The song sets recallOnPlay for every kind, but the commit keeps it only when a mixer
        // kind is chosen. With none it comes back false.
        EXPECT_EQ (c.recallOnPlay, kind != DazodExternalMixerKind::none);
        // Strip fields are checked only when there is a mixer. Under none the track recall is not
        // compared.
        if (kind != DazodExternalMixerKind::none)
        {
            EXPECT_EQ (c.track.channelA, 5) << (int) kind;
            EXPECT_TRUE (c.track.enabled);
            EXPECT_FLOAT_EQ (c.track.levelDb, -4.5f);
            EXPECT_TRUE (c.track.muted);
        }
        // Only the first two rack slots were set. Each is compared field by field with the song it
        // came from, whatever the kind.
        for (int n = 0; n < 2; ++n)
        {
            const auto& a = c.fxSlots[(size_t) n];
            const auto& b = song.fxSlots[(size_t) n];
            EXPECT_EQ (a.configured, b.configured) << (int) kind << " slot " << n;
            EXPECT_EQ (a.enabled, b.enabled) << (int) kind << " slot " << n;
            EXPECT_EQ (a.autoChooseEffect, b.autoChooseEffect) << (int) kind << " slot " << n;
            EXPECT_EQ (a.algorithm, b.algorithm) << (int) kind << " slot " << n;
            EXPECT_EQ (a.flow8Preset, b.flow8Preset) << (int) kind << " slot " << n;
        }
        for (int n : { 2, 3 })
        {
            const auto& a = c.singers[(size_t) n - 1];
            EXPECT_TRUE (a.configured) << (int) kind << " singer " << n;
            EXPECT_EQ (a.dynamics.vocalChannel, n) << (int) kind << " singer " << n;
            EXPECT_TRUE (a.dynamics.compressorEnabled) << (int) kind << " singer " << n;
            EXPECT_FLOAT_EQ (a.fxSend[0], -12.0f) << (int) kind << " singer " << n;
            EXPECT_FLOAT_EQ (a.fxSend[1], -20.0f) << (int) kind << " singer " << n;
        }
        EXPECT_EQ (c.selectedVocalChannel, 2) << (int) kind;
        EXPECT_EQ (c.performanceEq, song.performanceEq);
    }
}

TEST (MixerWindowButtons, AFailedCommitIsShownAndCancelCommitsNothing)
{
    ButtonsRig rig;
    // Every commit from this window fails with this text until it is reset to ok below.
    rig.commitResult = juce::Result::fail ("The song is no longer available.");
    auto window = rig.make (richSong (DazodExternalMixerKind::xair));

    clickEnabled (*window, MixerControl::saveCloseButton);
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "The song is no longer available.");
    // The failure is shown in the red the file uses for failed lines, not just in any colour.
    EXPECT_EQ (static_cast<juce::Label*> (window->getControl (MixerControl::connectionStatusLabel))->findColour (juce::Label::textColourId),
               juce::Colour (0xffff4d5a));

    // TEST PLAY commits first and plays nothing when that fails.
    clickEnabled (*window, MixerControl::testPlayButton);
    // TEST PLAY commits before it plays. With the commit failing, the play callback is never
    // reached.
    EXPECT_TRUE (rig.plays.empty());
    rig.commitResult = juce::Result::ok();
    clickEnabled (*window, MixerControl::testPlayButton);
    clickEnabled (*window, MixerControl::stopButton);
    // One successful TEST PLAY then STOP records true then false.
    EXPECT_EQ (rig.plays, (std::vector<bool> { true, false }));

    // The count is taken after the earlier commits, so CANCEL must add none at all.
    const int before = rig.commits;
    clickEnabled (*window, MixerControl::cancelButton);
    EXPECT_EQ (rig.commits, before);
}

TEST (MixerWindowButtons, SendSongToMixerMarksTheFamilysRackSlotsDeliveredOnlyWhenItWorked)
{
    ButtonsRig rig;
    auto song = richSong (DazodExternalMixerKind::flow8);
    // Slot 3 is configured and enabled but has no FLOW 8 slot, so it must stay not applied after a
    // good send.
    song.fxSlots[2].configured = song.fxSlots[2].enabled = true;   // slot 3: no FLOW 8 slot
    auto window = rig.make (song);

    clickEnabled (*window, MixerControl::sendSongButton);
    EXPECT_TRUE (rig.sentToMixer);
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "SONG MIXER SETTINGS SENT OK");
    const auto& applied = window->getSmartFxPage().getSlotsAppliedLive();
    // Only the rack slots of the song's family are marked delivered, and only because the send
    // succeeded.
    EXPECT_TRUE (applied[0] && applied[1]);
    EXPECT_FALSE (applied[2]);

    // The send goes through the rig's commit result too. A failure shows its text as the line.
    rig.commitResult = juce::Result::fail ("FLOW 8 MIDI port could not be opened.");
    clickEnabled (*window, MixerControl::sendSongButton);
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "FLOW 8 MIDI port could not be opened.");
}

TEST (MixerWindowButtons, TheTabsSwitchPagesAndLeavingTheSingerPageOnXrStoresTheSinger)
{
    ButtonsRig rig;
    auto window = rig.make (richSong (DazodExternalMixerKind::xair));

    clickEnabled (*window, MixerControl::tabSingerSetup);
    // The singer page shows the venue heading and hides the strips' viewport.
    EXPECT_TRUE (showsSingerSetup (window->getSession().getPage()));
    EXPECT_TRUE (window->getControl (MixerControl::venueHeading)->isVisible());
    EXPECT_FALSE (window->getControl (MixerControl::stripViewport)->isVisible());

    clickEnabled (*window, MixerControl::tabBackingEq);
    EXPECT_FALSE (showsSingerSetup (window->getSession().getPage()));
    EXPECT_TRUE ((window->getSession().getPage() == MixerPage::backingEq));
    // The singer shown on the page was stored as a set-up singer and the default one.
    const auto& settings = window->getSession().working.settings;
    EXPECT_TRUE (settings.defaultSingerConfigured);
    EXPECT_TRUE (settings.singers[(size_t) settings.defaultSingerChannel - 1].mixerSetupConfigured);
    // Storing the singer commits, so at least one commit has reached the host.
    EXPECT_GE (rig.commits, 1);

    clickEnabled (*window, MixerControl::tabMixer);
    EXPECT_FALSE ((window->getSession().getPage() == MixerPage::backingEq) || showsSmartFx (window->getSession().getPage()));
    EXPECT_TRUE (window->getControl (MixerControl::stripViewport)->isVisible());
}

TEST (MixerWindowButtons, ConnectTestNamesTheXrModelAndAFlow8OutputOrTheControllersError)
{
    // The fake mixer names its model XR12, and the window should repeat that name in its line and
    // settings.
    FakeXrMixer mixer ("XR12");
    ASSERT_TRUE (mixer.start());

    ButtonsRig rig;
    rig.global.xairHost = "127.0.0.1";
    rig.global.xairPort = mixer.getPort();
    auto song = richSong (DazodExternalMixerKind::xair);
    // Channel 16 is past the XR12's 12 singer slots, which makes the selected slot fall back to 1
    // below.
    song.selectedVocalChannel = 16;
    auto window = rig.make (song);

    clickEnabled (*window, MixerControl::connectButton);
    // The reply is awaited off the message thread and applied on it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->getControl (MixerControl::connectButton)->isEnabled(); }));
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "CONNECTED OK - XR12 - live controls ready");
    EXPECT_EQ (window->getSession().working.settings.lastXAirModel, "XR12");
    EXPECT_EQ (window->getSession().working.singerSlotCount, 12);
    EXPECT_EQ (window->getSession().working.selectedSingerSlot, 1);   // slot 16 is no XR12 channel
    // A successful XR/MR test also leaves the controller's monitor running.
    EXPECT_TRUE (window->getController().isMonitorRunning());

    // A silent mixer: the controller's error, nothing connected.
    FakeXrMixer silent;
    ASSERT_TRUE (silent.start());
    // Silent mode: the fake mixer receives but does not answer, so the test ends without a model.
    silent.setMode (FakeXrMixer::Mode::silent);
    ButtonsRig quiet;
    quiet.global.xairHost = "127.0.0.1";
    quiet.global.xairPort = silent.getPort();
    auto quietWindow = quiet.make (richSong (DazodExternalMixerKind::xair));
    clickEnabled (*quietWindow, MixerControl::connectButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return quietWindow->getControl (MixerControl::connectButton)->isEnabled(); }));
    EXPECT_FALSE (text (*quietWindow, MixerControl::connectionStatusLabel).startsWith ("CONNECTED OK"));
    // A failed test stores no model name.
    EXPECT_TRUE (quietWindow->getSession().working.settings.lastXAirModel.isEmpty());

    // FLOW 8 over the recording MIDI backend.
    ButtonsRig flow;
    // The FLOW 8 check needs no network, only an output in the recording MIDI backend's list, so
    // the line is read right after the click.
    flow.midi.outputs.add ({ "FLOW 8", "flow-id" });
    auto flowWindow = flow.make (richSong (DazodExternalMixerKind::flow8));
    clickEnabled (*flowWindow, MixerControl::connectButton);
    EXPECT_EQ (text (*flowWindow, MixerControl::connectionStatusLabel), "CONNECTED OK - FLOW 8 - native gain / compressor / FX controls ready");
    // A connected FLOW 8 gives 7 singer slots, against 12 for the XR12 above.
    EXPECT_EQ (flowWindow->getSession().working.singerSlotCount, 7);

    ButtonsRig noFlow;
    // This rig's backend lists no MIDI outputs, so the controller reports the missing FLOW 8 port.
    auto noFlowWindow = noFlow.make (richSong (DazodExternalMixerKind::flow8));
    clickEnabled (*noFlowWindow, MixerControl::connectButton);
    EXPECT_EQ (text (*noFlowWindow, MixerControl::connectionStatusLabel),
               "FLOW 8 MIDI output was not found. Connect the FLOW 8 by USB and choose its MIDI port.");
}

TEST (MixerWindowButtons, AMultitrackSongsStemRecallsComeBackInStripOrder)
{
    for (auto kind : { DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        ButtonsRig rig;
        auto song = richSong (kind);
        // Stems on channels 2, 4 and 6 at -2, -4 and -6 dB, so any reordering or cross-copy
        // between strips shows up.
        for (int channel : { 2, 4, 6 })
        {
            DazodExternalMixerChannelRecall r;
            r.enabled = true;
            r.channelA = channel;
            r.levelDb = -1.0f * (float) channel;
            song.stems.add (r);
        }
        auto window = rig.make (song, { "Drums", "Bass", "Keys" }, true);
        clickEnabled (*window, MixerControl::saveCloseButton);
        ASSERT_EQ (rig.committed.stems.size(), 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (rig.committed.stems[i].channelA, song.stems[i].channelA) << (int) kind;
            EXPECT_FLOAT_EQ (rig.committed.stems[i].levelDb, song.stems[i].levelDb) << (int) kind;
            EXPECT_TRUE (rig.committed.stems[i].enabled);
        }
        // A multitrack song keeps its recalls in the stems. The single track recall is committed
        // as the default value.
        EXPECT_EQ (rig.committed.track, DazodExternalMixerChannelRecall());
    }
}

TEST (MixerWindowButtons, SendSongToAnXrMixerSaysSoWhenTheMixerNeverAnswered)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);

    ButtonsRig rig;
    rig.global.xairHost = "127.0.0.1";
    rig.global.xairPort = mixer.getPort();
    auto window = rig.make (richSong (DazodExternalMixerKind::xair));
    clickEnabled (*window, MixerControl::sendSongButton);
    // The send still reports as sent, with a note that the silent mixer has not answered.
    EXPECT_TRUE (text (*window, MixerControl::connectionStatusLabel).startsWith ("SONG MIXER SETTINGS SENT - the mixer has not answered yet"));

    // Once the mixer answers the window's monitor, the send reads as plainly sent.
    mixer.setMode (FakeXrMixer::Mode::normal);
    // Up to 15 s for the window's monitor to hear the mixer again. After that the same send reads
    // as plainly OK.
    ASSERT_TRUE (eventually ([&] { return window->getController().isMixerAnswering(); }, 15000));
    clickEnabled (*window, MixerControl::sendSongButton);
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "SONG MIXER SETTINGS SENT OK");
}

TEST (MixerWindowButtons, ClosingTheWindowDuringAConnectionTestWaitsForItAndDropsItsResult)
{
    FakeXrMixer mixer;
    ASSERT_TRUE (mixer.start());
    mixer.setMode (FakeXrMixer::Mode::silent);

    ButtonsRig rig;
    rig.global.xairHost = "127.0.0.1";
    rig.global.xairPort = mixer.getPort();
    auto window = rig.make (richSong (DazodExternalMixerKind::xair));
    // triggerClick is called directly because clickEnabled's 30 ms loop could let the connection
    // test finish. 5 ms is enough to deliver the click and start the test's thread.
    static_cast<juce::Button*> (window->getControl (MixerControl::connectButton))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Destroying the window mid-test joins that thread, and whatever the test posts afterwards
    // must find no window to update.
    window.reset();   // joins the test's thread; its late result finds no window
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // The dropped result commits nothing to the host.
    EXPECT_EQ (rig.commits, 0);
}

TEST (MixerWindowButtons, RowsWhoseButtonsWaitForTheirPagesAlreadyDoWhatTheirRowSays)
{
    // These buttons stay off until their pages are built; their rows are reached directly.
    ButtonsRig rig;
    auto song = richSong (DazodExternalMixerKind::xair);
    auto window = rig.make (song);
    auto& advanced = *static_cast<juce::Button*> (window->getControl (MixerControl::advancedTweaksButton));

    // runClickHandler runs the button's handler without a click, so it works while the button is
    // still disabled.
    runClickHandler (*window, advanced);
    EXPECT_TRUE (window->getBackingEqPage().getState().advancedEqOpen);
    // Opening the advanced tweaks switches the EQ graph to layer 4. Closing them puts it back to 0
    // and ends any drag.
    EXPECT_EQ (window->getBackingEqPage().getState().eqGraphLayer, 4);
    runClickHandler (*window, advanced);
    EXPECT_FALSE (window->getBackingEqPage().getState().advancedEqOpen);
    EXPECT_EQ (window->getBackingEqPage().getState().eqGraphLayer, 0);
    EXPECT_FALSE (window->getBackingEqPage().getState().eqGraphDragging);

    // PROCESS PLAYLIST without the host's playlist run opens nothing.
    runClickHandler (*window, *static_cast<juce::Button*> (window->getControl (MixerControl::processPlaylistButton)));
    // dismissAllActiveMenus returns true only if a menu was open, so false means the press opened
    // nothing.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST (MixerWindowButtons, DeletingASavedVenueRemovesTheOneInUseAmongTwoOfOneName)
{
    PlaylistItem item;
    auto song = buildExternalMixerSongState (item);
    DazodLiveSpaceSettings live;
    DazodLiveSpaceVenue first, second;
    // Two venues share a name with different RT60s, so the survivor's 2.2 s shows which one was
    // removed.
    first.name = second.name = "Admiral";
    first.estimatedRt60Seconds = 1.1f;
    second.estimatedRt60Seconds = 2.2f;
    live.venues.add (first);
    live.venues.add (second);
    live.activeCustomName = "Admiral";

    int commits = 0;
    MixerSession::Opening windowOpening;
    windowOpening.song = song;
    windowOpening.sourceNames = { "Backing Track" };
    windowOpening.liveSpace = live;
    MixerWindowCallbacks windowCallbacks;
    // The commit callback counts calls and always fails, so the test sees the delete commit once
    // and show the failure.
    windowCallbacks.commitSongState = [&commits] (const auto&, const auto&, bool) { ++commits; return juce::Result::fail ("No song."); };
    ExternalMixerSetupWindow window (std::move (windowOpening), std::move (windowCallbacks), nullptr);
    runClickHandler (window, *static_cast<juce::Button*> (window.getControl (MixerControl::deleteVenueButton)));

    const auto& kept = window.getSession().liveSpace;
    ASSERT_EQ (kept.venues.size(), 1);
    EXPECT_FLOAT_EQ (kept.venues[0].estimatedRt60Seconds, 2.2f);   // the first, the one in use, is gone
    EXPECT_TRUE (kept.activeCustomName.isEmpty());
    // With the custom venue gone, the live space falls back to built-in venue 1 and clears the
    // custom name.
    EXPECT_EQ (kept.activeBuiltInId, 1);
    EXPECT_EQ (commits, 1);
    EXPECT_EQ (static_cast<juce::Label*> (window.getControl (MixerControl::connectionStatusLabel))->getText(), "No song.");
}

//==============================================================================
namespace
{
// The line shown while a queued send is still going out. sendSettles waits for the line to leave
// this text.
const juce::String stillSending { "SONG MIXER SETTINGS SENT - still going out to the mixer" };

juce::Colour lineColour (const ExternalMixerSetupWindow& w)
{
    return control<juce::Label> (w, MixerControl::connectionStatusLabel).findColour (juce::Label::textColourId);
}

// Ticks the window until the send to the mixer is out and its line says something else.
bool sendSettles (ExternalMixerSetupWindow& w, DazodExternalMixerController& sender)
{
    // The window changes its line from its timer, so each poll ticks it by hand. It gives up after
    // 20 s.
    return pumpMessagesUntil ([&]
    {
        w.runTimerTick();
        // Both are needed: the queue can be idle before the next tick has rewritten the line.
        return sender.isSendQueueIdle() && text (w, MixerControl::connectionStatusLabel) != stillSending;
    }, 20000);
}
} // namespace

// SEND SONG TO MIXER NOW through the host's controller, which has never heard the XR/MR mixer
// name its model: the recall, whose gain needs the model, goes to that controller's send thread
// whole. The line says SENT until it is out, then how it went: OK once the mixer named its
// model, the reason in red when the mixer stayed silent. Never green before it is out.
TEST (MixerWindowButtons, SendSongSaysSentUntilTheQueuedRecallIsOutThenHowItWent)
{
    // Two passes with the same song: one mixer answers after the press, the other goes silent
    // before it.
    for (const bool silent : { false, true })
    {
        SCOPED_TRACE (silent ? "silent mixer" : "answering mixer");
        FakeXrMixer mixer;
        ASSERT_TRUE (mixer.start());
        ButtonsRig rig;
        rig.useMixer (mixer);
        // A separate controller that has never heard the mixer's model, so a recall with gain must
        // wait on its send thread.
        DazodExternalMixerController host;   // the main window's: no model known
        host.setGlobalSettings (rig.global);
        // SEND SONG goes through the host controller, as a playlist item built from the window's
        // song state.
        rig.sendSong = [&host] (const DazodExternalMixerSongState& s)
        {
            PlaylistItem item;
            item.displayName = "Sent song";
            copySongStateIntoPlaylistItem (item, s);
            return host.recallSongNow (item);
        };
        auto song = richSong (DazodExternalMixerKind::xair);
        // Gain recall needs the XR/MR model, which is why the host controller queues the recall
        // instead of sending it at once.
        song.track.recallGain = true;
        song.track.gainMode = 1;
        song.track.gainDb = 20.0f;
        auto window = rig.make (song);
        // The window's own controller must hear the mixer first. Only then is the mixer silenced,
        // so the silent case fails in the host's send, not earlier.
        ASSERT_TRUE (eventually ([&] { return window->getController().isMixerAnswering(); }));
        if (silent)
            mixer.setMode (FakeXrMixer::Mode::silent);

        press (*window, MixerControl::sendSongButton);
        EXPECT_TRUE (rig.sentToMixer);
        EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), stillSending);
        // While the send is queued the line keeps a colour of its own, neither the green nor the
        // red that can follow.
        EXPECT_EQ (lineColour (*window), juce::Colour (0xffffcc4d));
        EXPECT_FALSE (host.isSendQueueIdle());
        window->runTimerTick();
        // The send thread may already have finished by this tick. The still-sending text is
        // required only while the queue is busy.
        if (! host.isSendQueueIdle())
            EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), stillSending);

        ASSERT_TRUE (sendSettles (*window, host));
        if (silent)
        {
            EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "Dazod could not learn the XR/MR mixer model, so no gain was sent.");
            EXPECT_EQ (lineColour (*window), juce::Colour (0xffff4d5a));
        }
        else
        {
            EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "SONG MIXER SETTINGS SENT OK");
            EXPECT_EQ (lineColour (*window), juce::Colour (0xff37d67a));
            const auto log = mixer.getLog();
            // Exactly one float gain message for channel 5's head amp, so the queued recall did
            // not send the gain twice.
            EXPECT_EQ (std::count_if (log.begin(), log.end(), [] (const FakeXrMixer::Logged& m)
                                      { return m.address == "/headamp/05/gain" && m.typeTags == ",f"; }), 1);   // the gain, once
        }
    }
}

// A FLOW 8 rack: each engine's preset pause is the host controller's send thread's, so the
// press returns before it and the line says SENT until the engines' controls are out.
TEST (MixerWindowButtons, SendSongWithAFlow8RackSaysSentUntilTheEnginesAreOut)
{
    ButtonsRig rig;
    RecordingMidiBackend flow;
    flow.outputs.add ({ "FLOW 8", "flow-id" });
    // This controller has no clock and sends FLOW 8 MIDI through its own recording backend.
    DazodExternalMixerController host { MixerUdpSocketFactory(), nullptr, &flow };
    rig.sendSong = [&host] (const DazodExternalMixerSongState& s)
    {
        PlaylistItem item;
        copySongStateIntoPlaylistItem (item, s);
        return host.recallSongNow (item);
    };
    auto song = richSong (DazodExternalMixerKind::flow8);
    // Both engines' slots recall on play, so the send includes each engine's preset and its
    // controls.
    for (auto& slot : song.fxSlots)
        slot.recallOnPlay = true;
    auto window = rig.make (song);

    press (*window, MixerControl::sendSongButton);
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), stillSending);
    ASSERT_TRUE (sendSettles (*window, host));
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "SONG MIXER SETTINGS SENT OK");
    EXPECT_EQ (lineColour (*window), juce::Colour (0xff37d67a));
    // At least six messages reached the FLOW 8; the exact count is not fixed here.
    EXPECT_GE (flow.sentMessages().size(), 6u);   // both engines' presets and controls, the sends

    // The FLOW 8 unplugged: nothing can be queued, the line says why at once.
    flow.outputs.clear();
    press (*window, MixerControl::sendSongButton);
    EXPECT_EQ (text (*window, MixerControl::connectionStatusLabel), "FLOW 8 MIDI output is not available.");
}
