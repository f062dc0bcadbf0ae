/*
 * For an XR/MR song and a FLOW 8 song in turn, opens the mixer setup window against a fake XR
 * mixer on loopback, switches Live Space on with the window's own toggle, and checks the live
 * delivery, effect delivery and venue status lines before taking a picture of the window. The fake
 * mixer's three effect slots are given the same types that the song's design chooses, so the XR/MR
 * window can report the mixer's effect per slot.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "support/BareXServer.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"
#include "support/Screenshots.h"

// Pictures of the SMART VOCAL rack view with its live delivery lines: an XR/MR song delivered
// with Live Space on to a mixer on loopback, and a FLOW 8 song.
TEST (MixerWindowScreenshot, LiveDeliveryLinesOnTheSmartVocalRack)
{
    // Without a display the window cannot be built, so the test is skipped rather than failed.
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    const int types[] = { 10, 0, 5 };   // stereo delay, hall, plate
    FakeXrMixer mixer;
    // Mixer slots count from 1 and the array from 0, so slot 1 gets types[0] (10), slot 2 gets 0
    // and slot 3 gets 5.
    for (int n = 1; n <= 3; ++n)
        mixer.setFxType (n, types[n - 1]);
    ASSERT_TRUE (mixer.start());

    struct Kind { DazodExternalMixerKind kind; const char* name; const char* sendLine; };
    const Kind kinds[] = {
        { DazodExternalMixerKind::xair, "xr-mr", "LIVE MIXER DELIVERY - Anna | FX1 Delay: -20.0 -> -14.8 dB | FX2 Reverb: -2.0 -> 0.0 dB" },
        { DazodExternalMixerKind::flow8, "flow8", "LIVE MIXER DELIVERY - Singer 1 | FX1 Reverb: -20.0 -> -15.9 dB | FX2 Delay: -2.0 -> 0.0 dB" },
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE (k.name);
        auto song = buildExternalMixerSongState (PlaylistItem());
        song.kind = k.kind;
        SmartVocalDesignFixtures::useChosenEffects (song, { types[0], types[1], types[2] });
        song.singers[0].configured = true;
        // The values before each arrow in the expected lines come from here: -20.0 for FX1 and
        // -2.0 for FX2; the last two sends sit at -60.
        song.singers[0].fxSend = { -20.0f, -2.0f, -60.0f, -60.0f };

        DazodExternalMixerGlobalSettings global;
        global.xairHost = "127.0.0.1";
        global.xairPort = mixer.getPort();
        global.singers[0].name = "Anna";
        DazodLiveSpaceSettings live;
        // Live Space starts off so that the single toggle click below turns it on, for example
        // -20.0 -> -14.8 dB on the XR/MR delay send.
        live.enabled = false;
        live.activeBuiltInId = 3;   // Hotel Function Room

        // The clock stands still unless the test moves it.
        ManualClock clock { 50000 };
        RecordingMidiBackend midi;
        MixerWindowServices services;
        services.clock = &clock;
        services.midiBackend = &midi;
        MixerSession::Opening windowOpening;
        windowOpening.song = song;
        windowOpening.settings = global;
        windowOpening.analysis = DazodExternalMixerAnalysis();
        windowOpening.sourceNames = juce::StringArray { "Backing Track" };
        windowOpening.liveSpace = live;
        MixerWindowCallbacks windowCallbacks;
        // The commit callback accepts any state and stores nothing.
        windowCallbacks.commitSongState = [] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) { return juce::Result::ok(); };
        auto window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
        auto& controller = window->getController();
        // Only the XR/MR kind is checked against the monitor's reports: this waits until slot 3
        // reads back as type 5.
        if (k.kind == DazodExternalMixerKind::xair)
            ASSERT_TRUE (eventually ([&] { int t = -1; return controller.getFxType (3, t) && t == types[2]; }));

        // Live Space on: the venue's translation goes out.
        static_cast<juce::Button*> (window->getControl (MixerControl::useLiveSpaceToggle))->triggerClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return window->getSession().liveSpace.enabled; }));
        // The page is shown, one timer tick refreshes the labels, and resized() lays them out
        // before they are checked and pictured.
        window->showSmartFxPage();
        window->runTimerTick();
        window->resized();

        auto* sendLine = static_cast<juce::Label*> (window->getControl (MixerControl::liveDeliveryLabel));
        EXPECT_TRUE (sendLine->isVisible());
        EXPECT_EQ (sendLine->getText(), k.sendLine);
        EXPECT_TRUE (window->getControl (MixerControl::fxDeliveryLabel)->isVisible());
        EXPECT_TRUE (window->getControl (MixerControl::liveSpaceStatusLabel)->isVisible());
        if (k.kind == DazodExternalMixerKind::xair)
            EXPECT_EQ (static_cast<juce::Label*> (window->getControl (MixerControl::slotStatus1))->getText(), "Mixer: Stereo Delay");

        const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        saveScreenshotIfAsked (picture, juce::String ("mixer-window-") + k.name + "-live-delivery");
    }
}
