/*
 * Renders the SMART FX page of the external mixer window into screenshots in three states: after
 * the one-click design on an XR/MR song against a fake XR18 mixer, after it on a FLOW 8 song with
 * a recording MIDI backend, and while the design waits for the whole-song analysis. designSong and
 * defaultSinger build the song and global settings each window opens with, and pressDesign fires
 * the design straight from the button's handler. Each case builds its window in its own block, so
 * one window is destroyed before the next is made.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/MixerTestWaits.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"
#include "support/Screenshots.h"
#include "mixerui/MixerWindowTestRig.h"

// The SMART FX page after the one-click design on each mixer family, and while it waits for the
// whole-song analysis, rendered into images.

using namespace SmartVocalDesignFixtures;

namespace
{
// Two automatic FX slots, the second limited to delays, and singer 1 on channel 1 with both sends
// set, so the design has a rack and sends to work on.
DazodExternalMixerSongState designSong (DazodExternalMixerKind kind)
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
    auto& singer = song.singers[0];
    singer.configured = true;
    singer.channel = 1;
    singer.fxSend[0] = -12.0f;
    singer.fxSend[1] = -20.0f;
    singer.dynamics.compressorEnabled = singer.dynamics.enabled = true;
    song.selectedVocalChannel = 1;
    return song;
}

// A default singer on channel 1 whose first set-up uses FX1 and FX2; without a default singer an
// XR/MR design opens the singer page and sends nothing.
DazodExternalMixerGlobalSettings defaultSinger()
{
    DazodExternalMixerGlobalSettings g;
    g.defaultSingerConfigured = true;
    g.defaultSingerChannel = 1;
    g.singers[0] = singerProfile ("Anna", 1, 0.0f);
    auto& setup = g.singers[0].mixerSetups[0];
    setup.configured = true;
    setup.useGlobalFxRack = true;
    setup.fxUse = { true, true, false, false };
    setup.compressorEnabled = true;
    return g;
}

// onClick runs synchronously, so the status line can be read as soon as this returns.
void pressDesign (ExternalMixerSetupWindow& w)
{
    // The design runs within the click; no timer tick may follow before the picture, since the
    // live effect sync then writes its own line over the design's.
    static_cast<juce::Button*> (w.getControl (MixerControl::designRackButton))->onClick();
}

} // namespace

TEST (MixerWindowScreenshot, SmartVocalDesignOnXrMrFlow8AndWaiting)
{
    // The window reaches this fake over loopback, through the host and port set in the settings
    // below.
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());
    auto global = defaultSinger();
    global.xairHost = "127.0.0.1";
    global.xairPort = mixer.getPort();
    // Accepts every store, so the design's commit step succeeds; nothing is kept for checking.
    const auto commit = [] (const auto&, const auto&, bool) { return juce::Result::ok(); };

    {
        MixerSession::Opening windowOpening;
        windowOpening.song = designSong (DazodExternalMixerKind::xair);
        windowOpening.settings = global;
        windowOpening.analysis = completeAnalysis();
        windowOpening.sourceNames = { "Backing Track" };
        windowOpening.liveSpace = liveVenue();
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.commitSongState = commit;
        ExternalMixerSetupWindow window (std::move (windowOpening), std::move (windowCallbacks), nullptr);
        // Until the monitor hears the mixer, the design line would report that the mixer has not
        // answered.
        ASSERT_TRUE (eventually ([&] { return window.getController().isMixerAnswering(); }));
        window.showSmartFxPage();
        // Lays out the newly shown page at the window's bounds before anything reads or draws it.
        window.resized();
        // The design says SENT until the mixer answers after the sends; the picture shows it applied.
        pressDesign (window);
        EXPECT_TRUE (smartVocalStatus (window).startsWith ("SMART FX SENT - ")) << smartVocalStatus (window);
        // Each tick lets the window re-read the monitor; the line turns from SENT to "SMART FX - "
        // once the mixer has answered after the sends.
        EXPECT_TRUE (eventually ([&]
        {
            window.runTimerTick();
            return smartVocalStatus (window).startsWith ("SMART FX - ");
        })) << smartVocalStatus (window);
        // Snapshots the whole window, children included, at scale 1.
        saveScreenshotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "mixer-window-smart-fx-xr-mr-designed");
    }
    {
        // With a MIDI backend in place of a network mixer there is no SENT phase, so the line is
        // final right after the click.
        RecordingMidiBackend midi;
        midi.outputs.add ({ "FLOW 8", "flow-id" });
        MixerWindowServices services;
        services.midiBackend = &midi;
        MixerSession::Opening windowOpening;
        windowOpening.song = designSong (DazodExternalMixerKind::flow8);
        windowOpening.analysis = completeAnalysis();
        windowOpening.sourceNames = { "Backing Track" };
        windowOpening.liveSpace = liveVenue();
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.commitSongState = commit;
        ExternalMixerSetupWindow window (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
        window.showSmartFxPage();
        window.resized();
        pressDesign (window);
        EXPECT_TRUE (smartVocalStatus (window).startsWith ("SMART FX - ")) << smartVocalStatus (window);
        saveScreenshotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "mixer-window-smart-fx-flow8-designed");
    }
    {
        // No analysis is given and the request callback drops every request, so the design stays
        // waiting for the picture.
        MixerSession::Opening windowOpening;
        windowOpening.song = designSong (DazodExternalMixerKind::xair);
        windowOpening.settings = global;
        windowOpening.sourceNames = { "Backing Track" };
        windowOpening.liveSpace = liveVenue();
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.commitSongState = commit;
        windowCallbacks.requestSongAnalysis = [] (auto) {};
        ExternalMixerSetupWindow window (std::move (windowOpening), std::move (windowCallbacks), nullptr);
        window.showSmartFxPage();
        window.resized();
        pressDesign (window);
        EXPECT_EQ (smartVocalStatus (window), "Analysing the whole song - per-song vocal dynamics and FX rack will apply automatically when ready.");
        saveScreenshotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "mixer-window-smart-fx-waiting");
    }
}
