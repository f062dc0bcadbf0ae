/*
 * Drives the mixer window's controls through MixerWindowTestRig and checks what reaches the rig's
 * commit count, committed state and Live Space stores. A slider drag updates the working state on
 * every value but commits once, at drag end. Live Space edits are stored without a song commit,
 * and an EditThrottle limits how often a dragged value runs. One test starts a FakeXrMixer on a
 * local port and counts the value-carrying packets in its log to match resends to stores. Other
 * tests cover page switching, combo contents and how out-of-range stored values open.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixersession/EditThrottle.h"
#include "mixerui/MixerWindowTestRig.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"
#include "support/MessagePump.h"

// What the window's controls do when the performer changes them: EQ edits committed when a
// drag ends, venue changes stored and delivered (a trim drag at a bounded pace), singer edits
// stored, and nothing done for values the window loads itself.

namespace
{
// The hooks' window: it stores Live Space settings and runs the playlist Performance EQ.
struct HooksRig : MixerWindowTestRig
{
    // Setting both offer flags on the base rig gives the window a Live Space store and the
    // playlist EQ hook. Writes are counted from the recorded list, and lastStoredLiveSpace reads
    // its back(), so it needs at least one store first.
    HooksRig() { offers.liveSpaceStore = offers.playlistEq = true; }
    int liveSpaceWrites() const { return (int) storedLiveSpace.size(); }
    const DazodLiveSpaceSettings& lastStoredLiveSpace() const { return storedLiveSpace.back(); }
};

// Puts the shared reverbWetEqPreset back to 1 when the test's scope ends, so a changed preset does
// not carry into later tests, even after a failed assertion.
struct ReverbPresetReset
{
    ~ReverbPresetReset() { reverbWetEqPreset.store (1); }
};
} // namespace

//==============================================================================
TEST (EditThrottle, RunsAtMostOncePerIntervalDuringADragAndAlwaysAtItsEnd)
{
    // 0xffffff00 is 256 below the 32-bit wrap, so every time from base + 256 on, such as base +
    // 300, wraps past zero. The intervals must still come out right across that wrap.
    EditThrottle throttle (150);
    const juce::uint32 base = 0xffffff00u;   // across the counter's wrap
    EXPECT_TRUE (throttle.valueChanged (base));
    throttle.ran (base);
    EXPECT_TRUE (throttle.valueChanged (base + 10));   // not dragging: at once
    throttle.ran (base + 10);

    throttle.dragStarted();
    // While dragging, a value only 10 after the run at base + 10 is held, not run.
    EXPECT_FALSE (throttle.valueChanged (base + 20));
    EXPECT_TRUE (throttle.hasHeldValue());
    // The last run was at base + 10: a tick at base + 159 is 149 later, under 150, and a tick at
    // base + 160 is exactly 150 later and runs the held value.
    EXPECT_FALSE (throttle.tick (base + 159));
    EXPECT_TRUE (throttle.tick (base + 160));
    throttle.ran (base + 160);
    EXPECT_FALSE (throttle.tick (base + 400));         // nothing held
    // base + 300 is 140 after the run at base + 160, so it is held; base + 310 is 150 after it and
    // runs at once.
    EXPECT_FALSE (throttle.valueChanged (base + 300));
    EXPECT_TRUE (throttle.valueChanged (base + 310));
    throttle.ran (base + 310);
    // base + 320 is only 10 after the run at base + 310, so it is held. dragEnded returns true
    // because a value is waiting.
    EXPECT_FALSE (throttle.valueChanged (base + 320));
    EXPECT_TRUE (throttle.dragEnded());
    throttle.ran (base + 330);
    EXPECT_FALSE (throttle.isDragging());
    EXPECT_TRUE (throttle.valueChanged (base + 331)); // a typed value after the drag runs at once

    // The first value of a drag runs at once when nothing ran before.
    EditThrottle fresh (150);
    // A throttle that never ran has no interval to wait out, so the first value of its drag runs.
    fresh.dragStarted();
    EXPECT_TRUE (fresh.valueChanged (7));
}

//==============================================================================
TEST (MixerWindowHooks, EqAmountAndTrimDragsChangeTheGraphAtOnceAndCommitOnceAtTheEnd)
{
    HooksRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::none));
    const auto& eq = window->getSession().working.song.performanceEq;

    // Each case pairs a slider and a target value with a getter that reads the matching field of
    // the working Performance EQ.
    struct Case { MixerControl slider; double value; std::function<float()> stored; };
    const Case cases[] = {
        { MixerControl::eqStrengthSlider, 40.0, [&] { return eq.strengthPercent; } },
        { MixerControl::eqVoiceSpaceSlider, 65.0, [&] { return eq.vocalSpacePercent; } },
        { MixerControl::eqVenueAmountSlider, 12.0, [&] { return eq.venuePercent; } },
        { MixerControl::eqTrimSlider1, -2.5, [&] { return eq.trim[0]; } },
        { MixerControl::eqTrimSlider5, 1.7, [&] { return eq.trim[4]; } },
    };
    for (const auto& c : cases)
    {
        auto& slider = control<juce::Slider> (*window, c.slider);
        const int before = rig.commits;
        // Ten steps ramp the value to the target, c.value * i / 10; for example, 40 gives 4, 8,
        // ... 40.
        for (int i = 1; i <= 10; ++i)
        {
            slider.setValue (c.value * i / 10.0, juce::sendNotificationSync);
            EXPECT_NEAR (c.stored(), slider.getValue(), 1.0e-4) << "the state follows every value";
        }
        EXPECT_EQ (rig.commits, before) << "nothing is committed during the drag";
        // setValue does not end a drag, so the drag end is simulated by calling the handler
        // directly.
        ASSERT_NE (slider.onDragEnd, nullptr);
        slider.onDragEnd();
        EXPECT_EQ (rig.commits, before + 1);
        // The committed EQ must equal the working one, so nothing changed during the drag is lost.
        EXPECT_EQ (rig.committed.performanceEq, eq);
    }

    // A value typed into the box changes the state and reaches the setlist only with the next commit.
    auto& trim = control<juce::Slider> (*window, MixerControl::eqTrimSlider3);
    const int before = rig.commits;
    trim.setValue (2.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (eq.trim[2], 2.0f);
    EXPECT_EQ (rig.commits, before);
    // Save-and-close is what carries the typed trim into a commit.
    pressButton (*window, MixerControl::saveCloseButton);
    EXPECT_EQ (rig.commits, before + 1);
    EXPECT_FLOAT_EQ (rig.committed.performanceEq.trim[2], 2.0f);
}

TEST (MixerWindowHooks, ResetAndModeChangeAndTheDismissedPlaylistMenu)
{
    HooksRig rig;
    auto song = songOf (DazodExternalMixerKind::none);
    song.performanceEq.enabled = song.performanceEq.designed = true;
    song.performanceEq.mode = PerformanceEqMode::withSingerAndVenue;
    song.performanceEq.strengthPercent = 30.0f;
    song.performanceEq.trim[1] = 1.5f;
    song.performanceEq.designSummary = "designed";
    auto window = rig.make (song);
    const auto& eq = window->getSession().working.song.performanceEq;

    // Id 2 selects withSinger. Changing the mode drops the design and writes the reprocess
    // summary, but nothing is committed.
    choose (*window, MixerControl::eqModeBox, 2);
    EXPECT_EQ (eq.mode, PerformanceEqMode::withSinger);
    EXPECT_FALSE (eq.designed);
    EXPECT_EQ (eq.designSummary, "REPROCESS: optimisation level changed.");
    EXPECT_EQ (rig.commits, 0);

    // Reset brings back the default-constructed state and commits it once.
    pressButton (*window, MixerControl::resetEqButton);
    EXPECT_EQ (eq, DazodPerformanceEqState());
    EXPECT_EQ (rig.commits, 1);
    EXPECT_EQ (rig.committed.performanceEq, DazodPerformanceEqState());

    // PROCESS PLAYLIST's menu closed without a choice starts nothing.
    pressButton (*window, MixerControl::processPlaylistButton);
    // The menu is closed with no item chosen, then the loop runs for 50 ms so any asynchronous
    // menu result is delivered before the checks.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (window->getBackingEqPage().getState().playlistEqProcessing);
    EXPECT_TRUE (rig.playlistRuns.empty());
}

//==============================================================================
TEST (MixerWindowHooks, AStoredLiveSpaceOutOfRangeOpensOnTheNearestItemsAndWritesNothingBack)
{
    HooksRig rig;
    // Every field is out of range: channel 40, profile ids 0 and 9, audience 7, furnishing -3 and
    // a trim of 30 dB.
    rig.liveSpace.measurementInputChannel = 40;
    rig.liveSpace.micProfileId = 0;
    rig.liveSpace.wirelessProfileId = 9;
    rig.liveSpace.audienceLoadId = 7;
    rig.liveSpace.furnishingId = -3;
    rig.liveSpace.manualTrimDb = 30.0f;
    auto window = rig.make (songOf (DazodExternalMixerKind::xair));
    // The timer ticks give the window's periodic work a chance to run; even then nothing may be
    // written back.
    for (int i = 0; i < 3; ++i)
        window->runTimerTick();

    // Each value opens on the nearest end of its list. The input box holds 16 inputs (index 15 is
    // "Input 16"), so 40 becomes 16. The wireless list holds 6 items, so 9 becomes 6. Id 0 rises
    // to 1, 7 falls to 4, -3 rises to 1, and the 30 dB trim is limited to 12.
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::measurementInputBox).getSelectedId(), 16);
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::micProfileBox).getSelectedId(), 1);
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::wirelessBox).getSelectedId(), 6);
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::audienceBox).getSelectedId(), 4);
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::furnishingBox).getSelectedId(), 1);
    EXPECT_DOUBLE_EQ (control<juce::Slider> (*window, MixerControl::liveSpaceTrimSlider).getValue(), 12.0);
    EXPECT_EQ (rig.liveSpaceWrites(), 0);
    // The session keeps the raw stored value; only the controls show the limited one.
    EXPECT_EQ (window->getSession().liveSpace.measurementInputChannel, 40) << "kept until a control changes";

    // A change stores every control as shown.
    choose (*window, MixerControl::wirelessBox, 2);
    // A single store writes every control as shown, so the limited values replace the out-of-range
    // ones in one go.
    EXPECT_EQ (rig.liveSpaceWrites(), 1);
    EXPECT_EQ (rig.lastStoredLiveSpace().wirelessProfileId, 2);
    EXPECT_EQ (rig.lastStoredLiveSpace().measurementInputChannel, 16);
    EXPECT_EQ (rig.lastStoredLiveSpace().audienceLoadId, 4);
    EXPECT_EQ (rig.lastStoredLiveSpace().furnishingId, 1);
}

TEST (MixerWindowHooks, VenueControlsStoreAtOnceAndAnEmptyVenueNameIsMyVenue)
{
    HooksRig rig;
    rig.liveSpace.venueName = "Old Barn";
    auto window = rig.make (songOf (DazodExternalMixerKind::none));

    control<juce::Button> (*window, MixerControl::useLiveSpaceToggle).setToggleState (false, juce::sendNotificationSync);
    // The toggle stores the Live Space at once rather than waiting for a commit.
    EXPECT_EQ (rig.liveSpaceWrites(), 1);
    EXPECT_FALSE (rig.lastStoredLiveSpace().enabled);

    choose (*window, MixerControl::measurementInputBox, 5);
    choose (*window, MixerControl::micProfileBox, 9);
    // One write for the toggle plus one for each combo change gives 3.
    EXPECT_EQ (rig.liveSpaceWrites(), 3);
    EXPECT_EQ (rig.lastStoredLiveSpace().measurementInputChannel, 5);
    EXPECT_EQ (rig.lastStoredLiveSpace().micProfileId, 9);
    EXPECT_EQ (rig.lastStoredLiveSpace().venueName, "Old Barn");

    auto& name = control<juce::TextEditor> (*window, MixerControl::venueNameEditor);
    // The name is trimmed when focus is lost. A name of only spaces is stored as the default,
    // which adds two more writes, 5 in all.
    name.setText ("  The Cellar ", false);
    ASSERT_NE (name.onFocusLost, nullptr);
    name.onFocusLost();
    EXPECT_EQ (rig.lastStoredLiveSpace().venueName, "The Cellar");
    name.setText ("   ", false);
    name.onFocusLost();
    EXPECT_EQ (rig.lastStoredLiveSpace().venueName, "My Venue");
    EXPECT_EQ (rig.liveSpaceWrites(), 5);
    EXPECT_EQ (rig.commits, 0) << "venue edits store the Live Space, not the song";
}

TEST (MixerWindowHooks, TheWetReverbEqFollowsOnlyAnXrMixer)
{
    ReverbPresetReset reset;
    HooksRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::flow8));
    auto& box = control<juce::ComboBox> (*window, MixerControl::reverbWetEqBox);

    // On the flow8 kind, every choice snaps the box back to id 1 and leaves the shared preset at
    // 1.
    for (int id : { 3, 6, 2 })
    {
        box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (box.getSelectedId(), 1) << id;
        EXPECT_EQ (reverbWetEqPreset.load(), 1) << id;
    }

    // Mixer kind id 2 is the kind on which the box's choice reaches the shared preset.
    choose (*window, MixerControl::mixerKindBox, 2);
    box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (reverbWetEqPreset.load(), 4);
    EXPECT_EQ (rig.liveSpaceWrites(), 0) << "the choice is never saved";

    // Leaving XR/MR puts it back to neutral.
    choose (*window, MixerControl::mixerKindBox, 3);
    EXPECT_EQ (reverbWetEqPreset.load(), 1);
    EXPECT_EQ (box.getSelectedId(), 1);
}

//==============================================================================
// The trim's store and resend, counted at the host and at the mixer.
TEST (MixerWindowHooks, ALiveSpaceTrimDragStoresAndResendsAtABoundedPaceAndOnceAtItsEnd)
{
    // The fake mixer listens on a local port, and the rig's host and port below point the window's
    // controller at it.
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());

    HooksRig rig;
    rig.global.xairHost = "127.0.0.1";
    rig.global.xairPort = mixer.getPort();
    auto song = songOf (DazodExternalMixerKind::xair);
    // FX slot 0 is fixed to algorithm 0 with automatic choice off. The singer at index 1 sits on
    // channel 2 and sends -10 dB to that slot, which gives the store a parameter and a send to
    // resend.
    auto& slot = song.fxSlots[0];
    slot.configured = slot.enabled = true;
    slot.autoChooseEffect = false;
    slot.algorithm = 0;
    auto& singer = song.singers[1];
    singer.configured = true;
    singer.channel = 2;
    singer.fxSend[0] = -10.0f;
    auto window = rig.make (song);

    // Connected, the window's monitor knows which effect the mixer runs, so only parameters go out.
    pressButton (*window, MixerControl::connectButton);
    int runningType = -1;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->getController().getFxType (1, runningType); }));
    ASSERT_EQ (runningType, 0);
    // The log is cleared after the connection so the counts below hold only traffic caused by the
    // drag.
    mixer.clearLog();

    // Packets that write a value (the monitor's own queries of an address carry no argument).
    const auto writes = [&mixer] (const juce::String& address)
    {
        int n = 0;
        for (const auto& m : mixer.getLog())
            n += m.address == address && m.typeTags.length() > 1 ? 1 : 0;
        return n;
    };

    auto& trim = control<juce::Slider> (*window, MixerControl::liveSpaceTrimSlider);
    ASSERT_NE (trim.onDragStart, nullptr);
    trim.onDragStart();
    double last = 0.0;
    // Sixty steps of 10 ms move the trim from -5.7 to 12.0 (-6 + 0.3 × 60). With the extra 150 ms
    // at step 35, the drag lasts 750 ms.
    for (int i = 1; i <= 60; ++i)
    {
        rig.clock.advance (10);
        last = -6.0 + 0.3 * i;
        trim.setValue (last, juce::sendNotificationSync);
        // At step 35 the value is held. A tick before the interval is up stores nothing; after 150
        // more ms the next tick stores it.
        if (i == 35)
        {
            // A held value goes out with the next tick that is due.
            const int before = rig.liveSpaceWrites();
            window->runTimerTick();
            EXPECT_EQ (rig.liveSpaceWrites(), before);
            rig.clock.advance (150);
            window->runTimerTick();
            EXPECT_EQ (rig.liveSpaceWrites(), before + 1);
        }
    }
    const int duringDrag = rig.liveSpaceWrites();
    trim.onDragEnd();

    // 750 ms of drag: at most one store per 150 ms (the first value at once), then the end.
    EXPECT_GE (duringDrag, 4);
    EXPECT_LE (duringDrag, 750 / 150 + 1);
    EXPECT_EQ (rig.liveSpaceWrites(), duringDrag + 1);
    EXPECT_NEAR (rig.lastStoredLiveSpace().manualTrimDb, last, 1.0e-4);
    EXPECT_NEAR (window->getSession().liveSpace.manualTrimDb, last, 1.0e-4);

    // Every store resent the effect's parameters and the singer's send, and nothing more.
    const int stores = rig.liveSpaceWrites();
    // Waits up to 10000 for both addresses to reach the store count, then sleeps 100 ms so any
    // extra packets would arrive before the exact checks.
    EXPECT_TRUE (eventually ([&] { return writes ("/fx/1/par/01") >= stores && writes ("/ch/02/mix/07/level") >= stores; }, 10000));
    juce::Thread::sleep (100);
    EXPECT_EQ (writes ("/fx/1/par/01"), stores);
    EXPECT_EQ (writes ("/ch/02/mix/07/level"), stores);
    EXPECT_EQ (rig.commits, 0);

    // The last send carries the last trim's compensation.
    auto live = rig.liveSpace;
    live.manualTrimDb = (float) last;
    EXPECT_TRUE (window->getSmartFxPage().getSlotsAppliedLive()[0]);
    // The adjusted send for slot 0 must equal -10 dB plus the trim's compensation, limited to the
    // range -60 to 0 dB.
    EXPECT_NEAR (liveSpaceAdjustedXAirSendDb (live, 0, -10.0f), juce::jlimit (-60.0f, 0.0f, -10.0f + liveSpaceSendCompensationDb (live, false)), 1.0e-4);
}

//==============================================================================
TEST (MixerWindowHooks, SingerSetupEditsAreStoredAndAFlow8ProfileChoiceOnlyOnAFlow8)
{
    // XR/MR: a VOCAL PROFILE choice changes nothing: the commit equals one without it.
    {
        // Two rigs get identical singers. One saves untouched, the other picks profile id 1005 on
        // the xair kind, and the committed singers must still match.
        HooksRig plain, chosen;
        chosen.global.singers[4].configured = plain.global.singers[4].configured = true;
        chosen.global.singers[4].voice.valid = plain.global.singers[4].voice.valid = true;
        const auto song = songOf (DazodExternalMixerKind::xair);
        auto untouched = plain.make (song);
        pressButton (*untouched, MixerControl::saveCloseButton);
        auto window = chosen.make (song);
        auto& box = control<juce::ComboBox> (*window, MixerControl::vocalProfileBox);
        box.addItem ("Mara", 1005);   // as a FLOW 8 list would hold it
        box.setSelectedId (1005, juce::sendNotificationSync);
        pressButton (*window, MixerControl::saveCloseButton);
        ASSERT_EQ (chosen.commits, 1);
        EXPECT_EQ (chosen.committed.singers, plain.committed.singers);
    }

    // FLOW 8: the selected strip's singer takes the profile.
    {
        HooksRig rig;
        rig.global.singers[4].name = "Mara";
        rig.global.singers[4].configured = true;
        rig.global.singers[4].voice.valid = true;
        auto window = rig.make (songOf (DazodExternalMixerKind::flow8));
        auto& box = control<juce::ComboBox> (*window, MixerControl::vocalProfileBox);
        // The selected slot is 1-based, which is why the singer is read at strip - 1.
        const int strip = window->getSession().working.selectedSingerSlot;
        box.setSelectedId (1005, juce::sendNotificationSync);
        const auto& singer = window->getSession().working.song.singers[(size_t) strip - 1];
        EXPECT_TRUE (singer.configured);
        // Id 1005 takes the stored singer at index 4 (the fifth stored singer), and the test
        // expects source channel 5. Choosing id 1 clears the channel back to 0.
        EXPECT_EQ (singer.profileSourceChannel, 5);
        box.setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (singer.profileSourceChannel, 0);
    }
}

TEST (MixerWindowHooks, ParallelRoutingShowsTheFeedChannelAtOnceAndDynamicsTogglesStoreTheSinger)
{
    HooksRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::xair));
    window->setSize (1280, 760);
    pressButton (*window, MixerControl::tabSingerSetup);

    // The feed box is hidden until routing id 2 is chosen; the gate check below shows that choice
    // as parallel routing.
    auto* feed = window->getControl (MixerControl::fxFeedBox);
    EXPECT_FALSE (feed->isVisible());
    choose (*window, MixerControl::routingBox, 2);
    EXPECT_TRUE (feed->isVisible());
    EXPECT_FALSE (feed->getBounds().isEmpty());
    const auto& feedCaption = control<juce::Label> (*window, MixerControl::fxFeedLabel);
    EXPECT_EQ (feedCaption.getText(), "PARALLEL FX FEED CHANNEL");
    EXPECT_TRUE (feedCaption.isVisible());
    EXPECT_FALSE (feedCaption.getBounds().isEmpty());

    // The routing and the gate reach the singer's stored set-up with a commit.
    const int before = rig.commits;
    // On the singer page the toggle commits the settings. The check passes if any configured mixer
    // setup of the selected singer has the gate and any has parallel routing.
    control<juce::Button> (*window, MixerControl::includeGateToggle).setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (rig.commits, before);
    const int slot = window->getSession().working.selectedSingerSlot;
    const auto& profile = rig.committedSettings.singers[(size_t) slot - 1];
    bool anyGate = false, anyParallel = false;
    for (const auto& setup : profile.mixerSetups)
    {
        anyGate = anyGate || (setup.configured && setup.gateEnabled);
        anyParallel = anyParallel || (setup.configured && setup.routingMode == DazodVocalRouting::parallel);
    }
    EXPECT_TRUE (anyGate);
    EXPECT_TRUE (anyParallel);

    // Off the singer page the same toggle stores nothing.
    pressButton (*window, MixerControl::tabMixer);
    // On the mixer tab the same toggle change makes no commit.
    const int after = rig.commits;
    control<juce::Button> (*window, MixerControl::includeGateToggle).setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (rig.commits, after);
}

TEST (MixerWindowHooks, TheVocalLeadReachesTheSettingsWithTheNextCommit)
{
    HooksRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::xair));
    // The lead change waits in the window until save-and-close commits it with the settings.
    control<juce::Slider> (*window, MixerControl::vocalLeadSlider).setValue (7.5, juce::sendNotificationSync);
    EXPECT_EQ (rig.commits, 0);
    pressButton (*window, MixerControl::saveCloseButton);
    EXPECT_FLOAT_EQ (rig.committedSettings.preferredVocalLeadDb, 7.5f);
}

TEST (MixerWindowHooks, TheFxSummaryProvidersReadTheWindow)
{
    HooksRig rig;
    auto song = songOf (DazodExternalMixerKind::xair);
    song.fxSlots[0].configured = true;
    auto window = rig.make (song);
    // The providers are kept after the window is reset; after that, a caption comes back empty.
    auto providers = window->getSmartFxPage().makeFxSummaryProviders();
    EXPECT_EQ (providers.caption (3), "Backing Track");
    EXPECT_EQ (providers.songState (9).kind, DazodExternalMixerKind::xair);
    EXPECT_TRUE (providers.songState (0).fxSlots[0].configured);
    EXPECT_EQ (providers.liveSpace().venueName, rig.liveSpace.venueName);

    window.reset();
    EXPECT_EQ (providers.caption (0), juce::String()) << "a closed window answers nothing";
}

TEST (MixerWindowHooks, LibraryViewOpensOnlyWithoutAMixerAndBackReturns)
{
    HooksRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::none));
    pressButton (*window, MixerControl::tabSingerSetup);
    // With no mixer, opening the library switches the page, shows the back button and hides the
    // Live Space toggle.
    pressButton (*window, MixerControl::openLibraryButton);
    EXPECT_TRUE ((window->getSession().getPage() == MixerPage::vocalProfileLibrary));
    EXPECT_TRUE (window->getControl (MixerControl::backToSingerButton)->isVisible());
    EXPECT_FALSE (window->getControl (MixerControl::useLiveSpaceToggle)->isVisible());
    pressButton (*window, MixerControl::backToSingerButton);
    EXPECT_FALSE ((window->getSession().getPage() == MixerPage::vocalProfileLibrary));
    EXPECT_TRUE (window->getControl (MixerControl::useLiveSpaceToggle)->isVisible());

    // A new profile selects library entry 0 and sets the status text.
    pressButton (*window, MixerControl::newProfileButton);
    EXPECT_EQ (window->getVocalProfileLibraryView().getSelectedProfile(), 0);
    EXPECT_EQ (control<juce::Label> (*window, MixerControl::smartVocalStatusLabel).getText(),
               "NEW VOCAL PROFILE selected - Capture or Import will create a new reusable profile.");

    HooksRig xr;
    // On the xair kind the same button leaves the page unchanged.
    auto mixerWindow = xr.make (songOf (DazodExternalMixerKind::xair));
    pressButton (*mixerWindow, MixerControl::tabSingerSetup);
    pressButton (*mixerWindow, MixerControl::openLibraryButton);
    EXPECT_FALSE ((mixerWindow->getSession().getPage() == MixerPage::vocalProfileLibrary));
}

//==============================================================================
TEST (MixerWindowPages, EffectChoicesAndSendsOpenAsListed)
{
    HooksRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::xair));

    // The rack and SMART EFFECT boxes list the mixer's types 0-12, then 21 (id 121), after their automatic items.
    const auto typeIds = [] (const juce::ComboBox& box)
    {
        // Collects only ids of 100 and above, skipping the automatic items whose ids are lower.
        // Type n has id 100 + n, so types 0 to 12 give 100 to 112, and type 21 gives 121.
        std::vector<int> ids;
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemId (i) >= 100)
                ids.push_back (box.getItemId (i));
        return ids;
    };
    std::vector<int> expected;
    for (int type = 0; type <= 12; ++type)
        expected.push_back (100 + type);
    expected.push_back (121);
    EXPECT_EQ (typeIds (control<juce::ComboBox> (*window, MixerControl::smartEffectBox)), expected);
    for (int slot = 0; slot < 4; ++slot)
    {
        // Each rack slot box is found by its offset from slotChoice1. Its first item is the off
        // entry, and id 121 must carry the catalogue's name for type 21.
        const auto& box = *static_cast<juce::ComboBox*> (window->getControl (mixerControlAt (MixerControl::slotChoice1, slot)));
        EXPECT_EQ (typeIds (box), expected) << slot;
        EXPECT_EQ (box.getItemText (0), "Off / unused");
        EXPECT_EQ (box.getItemText (box.indexOfItemId (121)), xairFxTypeName (21));
    }

    // No singer is configured: the four send sliders show -60 dB.
    for (int row = 0; row < 4; ++row)
        EXPECT_DOUBLE_EQ (static_cast<juce::Slider*> (window->getControl (mixerControlAt (MixerControl::sendSlider1, row)))->getValue(), -60.0);

    // The venue lists come from the venue estimate's names.
    const auto& wireless = control<juce::ComboBox> (*window, MixerControl::wirelessBox);
    // The wireless list has 6 items and the mic list 17; input index 15 is the sixteenth input.
    EXPECT_EQ (wireless.getNumItems(), 6);
    EXPECT_EQ (wireless.getItemText (1), "Sennheiser EW 100 G4");
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::micProfileBox).getNumItems(), 17);
    EXPECT_EQ (control<juce::ComboBox> (*window, MixerControl::measurementInputBox).getItemText (15), "Input 16");
}
