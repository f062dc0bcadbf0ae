/*
 * Renders the FX summary window in both of its views, and the Advanced FX Tweaks editor once for
 * each mixer family, passing each image to saveScreenshotIfAsked. Both tests skip when
 * prepareBareXServer reports no display. designedSong gives every row a varied but fixed FX rack,
 * so the pictures show several shapes of content.
 */
#include <gtest/gtest.h>

#include "mixerui/AdvancedFxEditor.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/BareXServer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"
#include "support/Screenshots.h"
#include "mixerui/MixerWindowTestRig.h"

// Pictures of the FX summary (both views) and of the Advanced FX Tweaks editor on each family.
namespace
{
// Varies with i: the gate is on for even i, and 2 + i % 3 slots (two to four) are filled. Slot 1
// always keeps algorithm 10 with auto-choose off at 118 BPM; the other slots auto-choose. For i =
// 1, three slots get algorithms 1, 10 and 7, presets 2, 3 and 4, and sends of -14, -17 and -20 dB.
// fxSlots and fxSend must hold at least four entries, because i % 3 == 2 fills index 3.
DazodExternalMixerSongState designedSong (DazodExternalMixerKind kind, int i)
{
    auto song = buildExternalMixerSongState (PlaylistItem());
    song.kind = kind;
    song.singers[0].configured = true;
    song.singers[0].dynamics.gateEnabled = i % 2 == 0;
    song.singers[0].dynamics.compressorEnabled = true;
    for (int n = 0; n < 2 + i % 3; ++n)
    {
        auto& slot = song.fxSlots[(size_t) n];
        slot.configured = slot.enabled = slot.designedForTrack = true;
        slot.autoChooseEffect = n != 1;
        slot.algorithm = n == 1 ? 10 : (i + 3 * n) % 10;
        slot.effectParam = xairFxDefaultParameters (slot.algorithm);
        slot.flow8Preset = 1 + (i + n) % 12;
        slot.flow8TempoBpm = n == 1 ? 118.0f : 0.0f;
        slot.autoSelectionDiagnostics = "space 0.81, tail 0.64";
        song.singers[0].fxSend[(size_t) n] = -14.0f - (float) n * 3.0f;
    }
    return song;
}

} // namespace

TEST (MixerWindowScreenshot, FxSummaryDetailAndOverview)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display";
    // Ten rows, opening on row 2; rows 3 and 7 are flow8 songs and the rest are xair, and the open
    // callback does nothing.
    DazodSmartVocalFxSummaryWindow summary (
        10, 2, [] (int row) { return juce::StringArray { "Fly Me", "Valerie", "Crazy", "Hallelujah", "Rehab", "Creep", "Jolene", "Halo", "Zombie", "Angels" }[row]; },
        [] (int row) { return designedSong (row % 4 == 3 ? DazodExternalMixerKind::flow8 : DazodExternalMixerKind::xair, row); },
        [] { return DazodLiveSpaceSettings(); }, [] (int) {});
    summary.setSize (1180, 760);
    pump();
    saveScreenshotIfAsked (summary.createComponentSnapshot (summary.getLocalBounds(), true, 1.0f), "fx-summary-song-detail");
    // true switches to the setlist overview, which is checked after its picture is taken.
    summary.setView (true);
    pump();
    saveScreenshotIfAsked (summary.createComponentSnapshot (summary.getLocalBounds(), true, 1.0f), "fx-summary-setlist-overview");
    EXPECT_TRUE (summary.isOverview());
}

TEST (MixerWindowScreenshot, AdvancedFxEditorOnEachFamily)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display";
    // Each family gets its own clock, MIDI backend and window, so nothing carries over between the
    // two pictures.
    for (auto kind : { DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        ManualClock clock { 10000 };
        RecordingMidiBackend midi;
        MixerWindowServices services;
        services.clock = &clock;
        services.midiBackend = &midi;
        MixerSession::Opening windowOpening;
        windowOpening.song = designedSong (kind, 1);
        windowOpening.settings = DazodExternalMixerGlobalSettings();
        windowOpening.analysis = DazodExternalMixerAnalysis();
        windowOpening.sourceNames = juce::StringArray { "Backing Track" };
        windowOpening.liveSpace = DazodLiveSpaceSettings();
        MixerWindowCallbacks windowCallbacks;
        windowCallbacks.commitSongState = [] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) { return juce::Result::ok(); };
        auto window = std::make_unique<ExternalMixerSetupWindow> (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
        // Calls the button's onClick directly, so the editor exists as soon as the call returns,
        // without a click event.
        static_cast<juce::Button*> (window->getControl (MixerControl::advancedFxButton))->onClick();
        auto* editor = window->getSmartFxPage().getAdvancedFxEditor();
        ASSERT_NE (editor, nullptr);
        pump();
        saveScreenshotIfAsked (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f),
                               kind == DazodExternalMixerKind::flow8 ? "advanced-fx-editor-flow8" : "advanced-fx-editor-xr-mr");
    }
}
