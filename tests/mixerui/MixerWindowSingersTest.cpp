/*
 * Exercises the singer page of the mixer window through MixerWindowTestRig, which makes windows on
 * a clock the test advances, counts and records each commit, and can point a window at a fake
 * XR18. Most tests press buttons through their click handlers or set toggles with synchronous
 * notification, then read the status label's text and colour. The auto-gain test steps its run
 * only with runTimerTick after clock advances. LeadVoxRig gives the connection and save tests a
 * mixer whose channel 2 is already named.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowTestRig.h"
#include "support/MessagePump.h"

#include <cmath>

// The singer page of the mixer window: AUTO VOCAL GAIN against the fake XR18 on the window's
// injected clock, the singer level status line, the family-dependent singer lists and SAVE
// SINGER PROFILE.

namespace
{
using SingersRig = MixerWindowTestRig;

// Reads the label's text colour, which the tests compare with MixerWindowLook's waiting, success
// and failure colours or a dimmed white for plain status.
juce::Colour colour (ExternalMixerSetupWindow& w, MixerControl c) { return control<juce::Label> (w, c).findColour (juce::Label::textColourId); }
juce::String levelStatus (ExternalMixerSetupWindow& w) { return text (w, MixerControl::dynamicsStatusLabel); }

// Clicks CONNECT / TEST and pumps messages until the status says connected; false if the wait
// gives up first.
bool connect (ExternalMixerSetupWindow& w)
{
    control<juce::Button> (w, MixerControl::connectButton).triggerClick();
    return pumpMessagesUntil ([&] { return text (w, MixerControl::connectionStatusLabel).startsWith ("CONNECTED OK"); });
}

void toggle (ExternalMixerSetupWindow& w, MixerControl c, bool on)
{
    // Synchronous notification runs the toggle's handler before returning, so the status label
    // already reflects the change when the test reads it.
    control<juce::Button> (w, c).setToggleState (on, juce::sendNotificationSync);
}

// The fake's raw meter form is dB × 256 rounded: -4.0 dB gives -1024 and -60 dB gives -15360.
juce::int16 raw (float db) { return (juce::int16) juce::roundToInt (db * 256.0f); }

// Sets the fake's meter, then waits for the controller's reading to match within 0.01 dB, so the
// next tick sees the new level.
bool meterReads (ExternalMixerSetupWindow& w, FakeXrMixer& mixer, int channel, float db)
{
    mixer.setMeter (channel, raw (db));
    return eventually ([&] { return std::abs (w.getController().getChannelMeterDb (channel) - db) < 0.01f; });
}

// Item texts in index order, for comparing a whole list at once.
juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));
    return items;
}
} // namespace

// One full pass: a refused start with no meter, then connect, quiet capture, sing phase and
// result, with every step after the start driven by clock advances and timer ticks.
TEST (MixerWindowSingers, AutoVocalGainRunsItsPassOnTheWindowClockAndStoresTheLevelProfile)
{
    FakeXrMixer mixer ("XR18");
    // (30 + 12) / 72 is the headamp fraction the controller reports as 30 dB, as the gain check
    // below requires.
    mixer.setHeadamp (1, (30.0f + 12.0f) / 72.0f);
    ASSERT_TRUE (mixer.start());
    SingersRig rig;
    rig.useMixer (mixer);
    // Silence is set after start, so no meter reaches the window before the first press.
    mixer.setMode (FakeXrMixer::Mode::silent);   // no meter reaches the window before the first press
    auto window = rig.make (DazodExternalMixerKind::xair);
    auto& w = *window;
    auto& button = control<juce::Button> (w, MixerControl::autoVocalGainButton);

    // Before any meter (the mixer says nothing yet): the start waits for one.
    runClickHandler (w, button);
    // With no meter reading the press only explains what is missing; the run does not start.
    EXPECT_FALSE (w.getVocalDynamicsSection().isAutoGainRunning());
    EXPECT_EQ (levelStatus (w), "Waiting for live vocal meter telemetry - CONNECT / TEST, then try again.");
    mixer.setMode (FakeXrMixer::Mode::normal);

    ASSERT_TRUE (connect (w));
    control<juce::Button> (w, MixerControl::tabSingerSetup).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // Mic input id 1 is the channel that the meter, gain and headamp checks below use.
    ASSERT_EQ (control<juce::ComboBox> (w, MixerControl::micInputBox).getSelectedId(), 1);
    ASSERT_TRUE (meterReads (w, mixer, 1, -60.0f));
    // The gain must be known before a run can compute a new one; each poll advances the clock 100
    // ms.
    ASSERT_TRUE (eventually ([&] { rig.clock.advance (100); float g = 0; return w.getController().getInputGainDb (1, 1, g) && std::abs (g - 30.0f) < 0.01f; }));
    EXPECT_TRUE (button.isEnabled());
    EXPECT_NE (button.getTooltip(), "Not available yet");

    // From here on nothing pumps the message loop: only runTimerTick steps the run.
    runClickHandler (w, button);
    // Timing counts from the press: in this trace the quiet phase ends by 2500 ms and the whole
    // run ends at 10 000 ms.
    ASSERT_TRUE (w.getVocalDynamicsSection().isAutoGainRunning());
    EXPECT_FALSE (button.isEnabled());
    EXPECT_EQ (levelStatus (w), "AUTO VOCAL GAIN: stay quiet for 2 seconds, then sing a loud normal chorus phrase.");
    EXPECT_EQ (colour (w, MixerControl::dynamicsStatusLabel), MixerWindowLook::waiting);

    w.runTimerTick();
    EXPECT_EQ (levelStatus (w), "AUTO VOCAL GAIN: QUIET / room-noise capture - 2s");
    // A dynamics toggle during the run leaves the run's text and keeps the button off.
    toggle (w, MixerControl::includeGateToggle, true);
    EXPECT_EQ (levelStatus (w), "AUTO VOCAL GAIN: QUIET / room-noise capture - 2s");
    EXPECT_FALSE (button.isEnabled());

    rig.clock.advance (1200);
    w.runTimerTick();
    // At 1200 ms, 800 ms of the 2 s quiet phase remain, shown as "1s".
    EXPECT_EQ (levelStatus (w), "AUTO VOCAL GAIN: QUIET / room-noise capture - 1s");

    rig.clock.advance (1300);
    // At 2500 ms the quiet phase is over; the meter is raised to -4 dB before the tick, so the
    // first sing sample sees it.
    ASSERT_TRUE (meterReads (w, mixer, 1, -4.0f));
    w.runTimerTick();
    EXPECT_EQ (levelStatus (w), "AUTO VOCAL GAIN: SING loud normal chorus - peak -4.0 dB");
    EXPECT_EQ (colour (w, MixerControl::dynamicsStatusLabel), MixerWindowLook::waiting);
    // Two quiet samples were taken, at the ticks at 0 and 1200 ms, and one sing sample at 2500 ms;
    // the toggle in between added none.
    EXPECT_EQ (w.getVocalDynamicsSection().getAutoGainRun().autoGainQuietCount, 2);
    EXPECT_EQ (w.getVocalDynamicsSection().getAutoGainRun().autoGainSingCount, 1);

    // 2500 + 7499 = 9999 ms keeps the run going; one more millisecond reaches 10 000 ms, and the
    // next tick finishes it.
    rig.clock.advance (7499);
    w.runTimerTick();
    EXPECT_TRUE (w.getVocalDynamicsSection().isAutoGainRunning());
    rig.clock.advance (1);
    w.runTimerTick();

    EXPECT_FALSE (w.getVocalDynamicsSection().isAutoGainRunning());
    // The calibrated figures are the measured ones shifted by the same -6 dB: gain 30 to 24, peak
    // -4 to -10, noise -60 to -66; RMS equals the peak in this pass.
    EXPECT_EQ (levelStatus (w), "VOCAL GAIN CALIBRATED - Ch 1 gain 24.0 dB | vocal peak -10.0 dB | noise -66.0 dB | one-pass target complete");
    EXPECT_EQ (colour (w, MixerControl::dynamicsStatusLabel), MixerWindowLook::success);
    EXPECT_TRUE (button.isEnabled());

    const auto& settings = w.getSession().working.settings;
    EXPECT_TRUE (settings.levelProfileValid);
    EXPECT_EQ (settings.levelChannel, 1);
    EXPECT_NEAR (settings.calibratedGainDb, 24.0f, 0.01f);
    EXPECT_NEAR (settings.performancePeakDb, -10.0f, 0.01f);
    EXPECT_NEAR (settings.performanceRmsDb, -10.0f, 0.01f);
    EXPECT_NEAR (settings.noiseFloorDb, -66.0f, 0.01f);
    // The selected singer's profile has it, and so has the window's controller.
    const auto& singer = settings.singers[(size_t) w.getSession().working.selectedSingerSlot - 1];
    EXPECT_TRUE (singer.configured);
    EXPECT_TRUE (singer.levelProfileValid);
    EXPECT_NEAR (singer.performancePeakDb, -10.0f, 0.01f);
    // The result also reaches the controller's global settings, not only the window's working
    // copy.
    EXPECT_TRUE (w.getController().getGlobalSettings().levelProfileValid);
    // The new gain goes to the mixer as the headamp fraction (24 + 12) / 72 = 0.5.
    EXPECT_TRUE (eventually ([&] { return std::abs (mixer.lastFloatReceived ("/headamp/01/gain") - 0.5f) < 1.0e-5f; }));

    // Nothing went to the song: the level profile travels with the next commit.
    const int commits = rig.commits;
    w.runTimerTick();
    EXPECT_EQ (rig.commits, commits);

    // The next change of a dynamics control shows the stored profile and the targets it gives.
    toggle (w, MixerControl::includeGateToggle, false);
    EXPECT_TRUE (levelStatus (w).startsWith ("Singer level ready: peak -10.0 dB | RMS -10.0 dB | noise -66.0 dB")) << levelStatus (w);
}

// Each row pairs a calibration state and two toggle states with the exact status text they must
// give on XR/MR.
TEST (MixerWindowSingers, TheXrLevelStatusShowsTheProfileAndTheDynamicsTargets)
{
    struct Case
    {
        bool calibrated, gate, compressor;
        const char* expected;
    };
    const Case cases[] = {
        { false, false, false, "Singer level not calibrated - AUTO VOCAL GAIN measures the real mic input once." },
        { false, true, false, "Singer level not calibrated - AUTO VOCAL GAIN measures the real mic input once. | Gate -58.0 dB" },
        { false, true, true, "Singer level not calibrated - AUTO VOCAL GAIN measures the real mic input once. | Gate -58.0 dB | Comp -22.4 dB @ 2.0:1" },
        { true, false, false, "Singer level ready: peak -6.0 dB | RMS -18.0 dB | noise -60.0 dB" },
        { true, false, true, "Singer level ready: peak -6.0 dB | RMS -18.0 dB | noise -60.0 dB | Comp -18.4 dB @ 2.0:1" },
        { true, true, true, "Singer level ready: peak -6.0 dB | RMS -18.0 dB | noise -60.0 dB | Gate -51.5 dB | Comp -18.4 dB @ 2.0:1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // A fresh rig and window per case, so no setting from an earlier row carries over.
        SingersRig rig;
        if (c.calibrated)
            calibrateFirstSinger (rig.global);
        auto window = rig.make (DazodExternalMixerKind::xair);
        auto& w = *window;
        // The gate and compressor targets follow the stored levels when calibrated, so the same
        // toggles give different figures in the two halves of the table, for example a -58.0
        // against a -51.5 dB gate.
        toggle (w, MixerControl::includeGateToggle, c.gate);
        toggle (w, MixerControl::includeCompressorToggle, c.compressor);
        EXPECT_EQ (levelStatus (w), c.expected);
        // Outside a run the status is plain white at 0.78 alpha, neither waiting nor success.
        EXPECT_EQ (colour (w, MixerControl::dynamicsStatusLabel), juce::Colours::white.withAlpha (0.78f));
    }
}

// Walks every FLOW 8 strip with both dynamics toggles on and checks that the status never offers
// auto gain or a gate.
TEST (MixerWindowSingers, TheFlow8LevelStatusNamesEachStripAndNeverTheAutoGain)
{
    SingersRig rig;
    auto window = rig.make (DazodExternalMixerKind::flow8);
    auto& w = *window;
    auto& strips = control<juce::ComboBox> (w, MixerControl::singerProfileBox);
    // Seven strips: FLOW inputs 1 to 6 and, last, USB / BT, whose item text the kind-switch test
    // checks.
    ASSERT_EQ (strips.getNumItems(), 7);

    for (int strip = 1; strip <= 7; ++strip)
    {
        SCOPED_TRACE (strip);
        strips.setSelectedId (strip, juce::sendNotificationSync);
        toggle (w, MixerControl::includeGateToggle, true);
        toggle (w, MixerControl::includeCompressorToggle, true);
        const auto expected = strip == 7
            ? juce::String ("FLOW USB/BT: FX1/FX2 sends available; this strip has no compressor or analogue gain control.")
            : "FLOW Input " + juce::String (strip) + " | native compressor 100% | input gain is left to FLOW EZ-GAIN; Dazod does not overwrite it.";
        // Strips 1 to 6 name their input and leave the gain to the mixer; strip 7 says it has no
        // compressor or gain control at all.
        EXPECT_EQ (levelStatus (w), expected);
        EXPECT_FALSE (levelStatus (w).contains ("AUTO VOCAL GAIN"));
        EXPECT_FALSE (levelStatus (w).contains ("Gate"));
    }

    // The button does nothing on a FLOW 8.
    runClickHandler (w, control<juce::Button> (w, MixerControl::autoVocalGainButton));
    EXPECT_FALSE (w.getVocalDynamicsSection().isAutoGainRunning());
}

// A song slot that refers to a profile channel with no stored profile falls back to the generic
// entry, and its reference is cleared in the working song.
TEST (MixerWindowSingers, AFlow8StripWhoseProfileWasDeletedShowsTheGenericOneAndLosesTheReference)
{
    SingersRig rig;
    // Global index 2 is the channel-3 profile "Mia", configured and with a valid voice part; it is
    // the one stored profile the list offers besides the generic entry.
    auto& mia = rig.global.singers[2];
    mia.configured = true;
    mia.name = "Mia";
    mia.voice.valid = true;
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = DazodExternalMixerKind::flow8;
    song.singers[0].configured = song.singers[1].configured = true;
    song.singers[0].profileSourceChannel = 5;   // a profile that is gone
    song.singers[1].profileSourceChannel = 3;
    auto window = rig.make (song);
    auto& w = *window;
    auto& profiles = control<juce::ComboBox> (w, MixerControl::vocalProfileBox);

    ASSERT_EQ (w.getSession().working.selectedSingerSlot, 1);
    // Only Mia is offered; the channel-5 reference matches nothing, so the generic entry (id 1) is
    // selected and the slot's reference becomes 0.
    EXPECT_EQ (itemsOf (profiles), juce::StringArray ("Generic / song only", "Mia"));
    EXPECT_EQ (profiles.getSelectedId(), 1);
    EXPECT_EQ (w.getSession().working.song.singers[0].profileSourceChannel, 0);

    control<juce::ComboBox> (w, MixerControl::singerProfileBox).setSelectedId (2, juce::sendNotificationSync);
    // Song slot 2 still refers to channel 3, so selecting it selects Mia's item, id 1003, and its
    // reference survives.
    EXPECT_EQ (profiles.getSelectedId(), 1003);
    EXPECT_EQ (profiles.getText(), "Mia");
    EXPECT_EQ (w.getSession().working.song.singers[1].profileSourceChannel, 3);
    EXPECT_EQ (text (w, MixerControl::singerSetupHeading), "GLOBAL SINGER SETUP - FLOW 8 Input 2");
}

// Switching the kind rebuilds the rack boxes and singer list for the new kind, and switching back
// restores the XR/MR lists.
TEST (MixerWindowSingers, SwitchingXrToFlow8LeavesRackBoxes3And4OffOnlyAndBackRestoresTheLists)
{
    SingersRig rig;
    auto window = rig.make (DazodExternalMixerKind::xair);
    auto& w = *window;
    auto& kindBox = control<juce::ComboBox> (w, MixerControl::mixerKindBox);
    // Rack box n is found at offset n - 1 from slotChoice1.
    const auto box = [&] (int n) -> juce::ComboBox& { return control<juce::ComboBox> (w, mixerControlAt (MixerControl::slotChoice1, n - 1)); };

    juce::StringArray xr { "Off / unused", "Auto - reverb", "Auto - reverb + delay", "Auto - delays only" };
    for (int n = 1; n <= 4; ++n)
    {
        // Every XR/MR box has 18 items and starts with the same four: off and three automatic
        // choices.
        ASSERT_EQ (box (n).getNumItems(), 18) << n;
        EXPECT_EQ (itemsOf (box (n)).joinIntoString ("|").upToFirstOccurrenceOf ("|Auto - delays only", true, false), xr.joinIntoString ("|"));
    }

    // Id 3 selects FLOW 8 with notification, so the rack and singer lists are rebuilt before the
    // checks read them.
    kindBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (w.getSmartFxPage().getRackChoiceKind(), DazodExternalMixerKind::flow8);
    EXPECT_EQ (w.getSession().working.singerSlotCount, 7);
    EXPECT_EQ (box (1).getNumItems(), 18);
    EXPECT_EQ (box (1).getItemText (1), "Auto - FLOW native reverb/modulation");
    EXPECT_EQ (box (2).getItemText (1), "Auto - FLOW native delay/echo/modulation");
    EXPECT_EQ (box (1).getItemId (2), 501);
    // On FLOW 8 boxes 3 and 4 hold only "Off / unused", while boxes 1 and 2 keep 18 items with
    // FLOW-specific automatic entries.
    for (int n : { 3, 4 })
        EXPECT_EQ (itemsOf (box (n)), juce::StringArray ("Off / unused")) << n;
    EXPECT_EQ (control<juce::ComboBox> (w, MixerControl::singerProfileBox).getItemText (6), "USB / BT");

    // Back on XR/MR all four boxes get their full 18-item lists again, with id 121 on the last
    // item.
    kindBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (w.getSmartFxPage().getRackChoiceKind(), DazodExternalMixerKind::xair);
    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_EQ (box (n).getNumItems(), 18) << n;
        EXPECT_EQ (box (n).getItemText (1), "Auto - reverb") << n;
        EXPECT_EQ (box (n).getItemId (17), 121) << n;
    }
}

namespace
{
// An XR18 whose channel 2 is named "Lead Vox", and an XR/MR window on it.
struct LeadVoxRig
{
    // The name is set before start so the fake serves it from the first query, and the rig is
    // pointed at the mixer once it has started.
    LeadVoxRig()
    {
        mixer.setName (2, "Lead Vox");
        started = mixer.start();
        rig.useMixer (mixer);
        window = rig.make (DazodExternalMixerKind::xair);
    }

    // Moves the window's clock on until the box's item for channel 2 reads the text.
    bool channelTwoReads (MixerControl c, const juce::String& text)
    {
        // Item index 1 is channel 2's entry in either box; each poll moves the window's clock 100
        // ms, for up to 30 s.
        auto& box = control<juce::ComboBox> (*window, c);
        return pumpMessagesUntil ([&] { rig.clock.advance (100); return box.getItemText (1) == text; }, 30000);
    }

    // Declared before the rig and the window, so the fake is built first and destroyed after them.
    FakeXrMixer mixer { "XR18" };
    bool started = false;
    SingersRig rig;
    std::unique_ptr<ExternalMixerSetupWindow> window;
};
} // namespace

// A second CONNECT / TEST must not leave the boxes without the channel names the first one showed.
TEST (MixerWindowSingers, ASecondConnectionTestShowsTheMixersChannelNamesAgainOnceRead)
{
    LeadVoxRig named;
    ASSERT_TRUE (named.started);
    auto& w = *named.window;
    const auto items = [&] { return itemsOf (control<juce::ComboBox> (w, MixerControl::micInputBox)).joinIntoString ("|"); };
    ASSERT_TRUE (connect (w));
    // The first connection's names must be shown before the second test starts.
    ASSERT_TRUE (named.channelTwoReads (MixerControl::micInputBox, "Lead Vox - Ch 2")) << items();

    // The second test starts a new monitor that has read no name yet: the boxes are rebuilt
    // without them, and get them back once the new monitor reads them.
    auto& connectButton = control<juce::Button> (w, MixerControl::connectButton);
    // Waiting until the button is enabled again marks the second connection test as done.
    connectButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return connectButton.isEnabled(); }, 30000));
    EXPECT_TRUE (named.channelTwoReads (MixerControl::micInputBox, "Lead Vox - Ch 2")) << items();
}

// SAVE SINGER PROFILE stores the singer's set-up under the connected model and commits the song
// without sending it, and does nothing on a FLOW 8.
TEST (MixerWindowSingers, SaveSingerProfileStoresTheSetupForTheConnectedModelAndCommitsIt)
{
    LeadVoxRig named;
    ASSERT_TRUE (named.started);
    auto& rig = named.rig;
    auto& w = *named.window;
    ASSERT_TRUE (connect (w));
    control<juce::Button> (w, MixerControl::tabSingerSetup).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // The unnamed profile takes the mixer's channel name once the monitor has read it.
    ASSERT_TRUE (named.channelTwoReads (MixerControl::singerProfileBox, "Lead Vox - Profile 2"))
        << itemsOf (control<juce::ComboBox> (w, MixerControl::singerProfileBox)).joinIntoString ("|");

    // Singer id 2 is channel 2; mic input 2 and vocal channel 3 are set silently, so only the save
    // reads them.
    auto& singerBox = control<juce::ComboBox> (w, MixerControl::singerProfileBox);
    singerBox.setSelectedId (2, juce::sendNotificationSync);
    control<juce::ComboBox> (w, MixerControl::micInputBox).setSelectedId (2, juce::dontSendNotification);
    control<juce::ComboBox> (w, MixerControl::vocalChannelBox).setSelectedId (3, juce::dontSendNotification);
    control<juce::Button> (w, MixerControl::includeCompressorToggle).setToggleState (true, juce::dontSendNotification);
    const int commits = rig.commits;

    press (w, MixerControl::saveSingerProfileButton);
    EXPECT_EQ (text (w, MixerControl::connectionStatusLabel), "SINGER PROFILE SAVED - Lead Vox - XR18 - auto-loads for every song");
    EXPECT_EQ (colour (w, MixerControl::connectionStatusLabel), MixerWindowLook::success);
    ASSERT_EQ (rig.commits, commits + 1);
    // The save commits once with send off, so nothing is recalled on the mixer.
    EXPECT_FALSE (rig.sentToMixer);

    // Channel 2's profile sits at index 1 and has taken the mixer's name, since it had none.
    const auto& profile = rig.committedSettings.singers[1];
    EXPECT_TRUE (profile.configured);
    EXPECT_EQ (profile.name, "Lead Vox") << "the mixer's channel name, taken over while the profile had none";
    EXPECT_TRUE (rig.committedSettings.defaultSingerConfigured);
    EXPECT_EQ (rig.committedSettings.defaultSingerChannel, 2);
    EXPECT_EQ (rig.committedSettings.lastXAirModel, "XR18");
    // Set-ups are stored at indexes 0 and 3, which the on-screen save test labels XR/MR generic
    // and XR18.
    for (int model : { 0, 3 })
    {
        const auto& setup = profile.mixerSetups[(size_t) model];
        EXPECT_TRUE (setup.configured) << model;
        EXPECT_EQ (setup.micInputChannel, 2) << model;
        EXPECT_EQ (setup.dynamicsChannel, 3) << model;
        EXPECT_TRUE (setup.compressorEnabled) << model;
    }
    // The committed song's singer uses the vocal channel, 3, as its channel, with dynamics
    // enabled.
    const auto& singer = rig.committed.singers[1];
    EXPECT_TRUE (singer.configured);
    EXPECT_EQ (singer.channel, 3);
    EXPECT_TRUE (singer.dynamics.enabled);
    // The default singer channel is the profile's channel, 2, not the vocal channel.
    EXPECT_EQ (w.getController().getGlobalSettings().defaultSingerChannel, 2);

    // Not on a FLOW 8: nothing happens and nothing shows.
    auto flow = rig.make (DazodExternalMixerKind::flow8);
    // The FLOW 8 window comes from the same rig, so its commits are counted on the same counter.
    const auto before = text (*flow, MixerControl::connectionStatusLabel);
    const int flowCommits = rig.commits;
    press (*flow, MixerControl::saveSingerProfileButton);
    EXPECT_EQ (rig.commits, flowCommits);
    EXPECT_EQ (text (*flow, MixerControl::connectionStatusLabel), before);
}

// A failed commit is still counted, and its error replaces the saved message.
TEST (MixerWindowSingers, ASaveSingerProfileWhoseCommitFailsSaysSoAndNotSaved)
{
    LeadVoxRig named;
    ASSERT_TRUE (named.started);
    auto& rig = named.rig;
    auto& w = *named.window;
    ASSERT_TRUE (connect (w));
    control<juce::Button> (w, MixerControl::tabSingerSetup).triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    // From here the rig's commit callback returns this failure.
    rig.commitResult = juce::Result::fail ("The song is no longer available.");
    const int commits = rig.commits;
    press (w, MixerControl::saveSingerProfileButton);
    // The commit is attempted once; its error text becomes the status, in the failure colour.
    EXPECT_EQ (rig.commits, commits + 1);
    EXPECT_EQ (text (w, MixerControl::connectionStatusLabel), "The song is no longer available.");
    EXPECT_EQ (colour (w, MixerControl::connectionStatusLabel), MixerWindowLook::failure);
}
