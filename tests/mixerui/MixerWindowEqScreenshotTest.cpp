/*
 * Renders the Performance EQ page of a real ExternalMixerSetupWindow into images at four stages:
 * before any design, after the song is processed in each of modes 1 to 3, and after a drag on the
 * advanced graph. A fixed voice profile and mixer analysis go into the window's opening state, and
 * the callbacks do nothing, so every change lives in the window's own session. Each picture is
 * taken after a short dispatch-loop run and handed to saveScreenshotIfAsked. The test is skipped
 * when no display can be prepared.
 */
#include <gtest/gtest.h>

#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/PerformanceEqPanel.h"
#include "song/PlaylistItem.h"
#include "song/SongStateTransfer.h"
#include "support/BareXServer.h"
#include "support/ManualClock.h"
#include "support/RecordingMidiBackend.h"
#include "support/Screenshots.h"
#include "mixerui/MixerWindowTestRig.h"

// Pictures of the SMART BACKING EQ page: a song not designed yet, designed in each mode on the
// ALL layer, and the advanced view with a trimmed point selected. Rendered into an image.
namespace
{
// Five band levels that sum to 1.0 (0.08 + 0.3 + 0.37 + 0.17 + 0.08), marked valid; used both as
// the global singer voice and as the analysis programme bands.
DazodSpectralProfile voice()
{
    DazodSpectralProfile p;
    p.valid = true;
    p.bands = { 0.08f, 0.3f, 0.37f, 0.17f, 0.08f };
    return p;
}

DazodExternalMixerAnalysis analysis()
{
    DazodExternalMixerAnalysis a;
    a.tonalMapValid = true;
    // Each tonal-map entry starts at 0.03. Indices 6 and 7 get 0.12 more (0.15), and entries past
    // index 18 lose 0.015 (leaving 0.015), so the map has one raised pair and a lowered top.
    for (size_t i = 0; i < a.tonalMap.size(); ++i)
        a.tonalMap[i] = 0.03f + (i == 6 || i == 7 ? 0.12f : 0.0f) + (i > 18 ? -0.015f : 0.0f);
    a.programmeBands = voice();
    a.bedBands = { true, { 0.3f, 0.3f, 0.25f, 0.1f, 0.05f } };
    a.sourceValid = true;
    a.occupancy = 0.7f;
    a.vocalBandMasking = 0.6f;
    // The chained assignment sets all three validity flags to true.
    a.loudnessValid = a.programmeScoresValid = a.bedValid = true;
    a.mediaSignature = "shot";
    return a;
}

} // namespace

TEST (MixerWindowScreenshot, PerformanceEqPageUndesignedInEachModeAndTheTouchTrim)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    DazodExternalMixerGlobalSettings global;
    global.voice = voice();
    global.voiceProfileName = "Lead voice";
    DazodLiveSpaceSettings liveSpace;
    liveSpace.activeBuiltInId = 3;
    liveSpace.audienceLoadId = 2;
    // The window reads its time from this manual clock through the services, not from the system
    // clock.
    ManualClock clock { 50000 };
    RecordingMidiBackend midi;
    MixerWindowServices services;
    services.clock = &clock;
    services.midiBackend = &midi;

    auto song = buildExternalMixerSongState (PlaylistItem());
    MixerSession::Opening windowOpening;
    windowOpening.song = song;
    windowOpening.settings = global;
    windowOpening.analysis = analysis();
    windowOpening.sourceNames = juce::StringArray { "Backing Track" };
    windowOpening.liveSpace = liveSpace;
    MixerWindowCallbacks windowCallbacks;
    // The callbacks do nothing and the commit reports success, so a design stays in the window's
    // working session and nothing outside changes.
    windowCallbacks.onLiveSpaceChanged = [] (const DazodLiveSpaceSettings&) {};
    windowCallbacks.commitSongState = [] (const DazodExternalMixerSongState&, const DazodExternalMixerGlobalSettings&, bool) { return juce::Result::ok(); };
    windowCallbacks.optimisePlaylistEq = [] (const DazodPerformanceEqState&, bool, MixerWindowCallbacks::PlaylistEqReceiver) {};
    ExternalMixerSetupWindow window (std::move (windowOpening), std::move (windowCallbacks), nullptr, services);
    window.setSize (1280, 760);
    press (window, MixerControl::tabBackingEq);

    // Runs the message loop for 20 ms so pending layout and repaints land before the snapshot; the
    // width check confirms the 1280-pixel size held.
    const auto shoot = [&window] (const juce::String& name)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (picture.getWidth(), 1280);
        saveScreenshotIfAsked (picture, "mixer-window-eq-" + name);
    };

    shoot ("not-designed");
    EXPECT_FALSE (window.getSession().working.song.performanceEq.designed);

    for (int mode = 1; mode <= 3; ++mode)
    {
        control<juce::ComboBox> (window, MixerControl::eqModeBox).setSelectedId (mode, juce::sendNotificationSync);
        press (window, MixerControl::processSelectedSongButton);
        const auto& eq = window.getSession().working.song.performanceEq;
        ASSERT_TRUE (eq.designed) << mode;
        EXPECT_EQ ((int) eq.mode, mode);
        EXPECT_EQ (window.getBackingEqPage().getState().eqGraphLayer, 0);
        shoot ("mode-" + juce::String (mode));
    }

    press (window, MixerControl::advancedTweaksButton);
    const auto& eq = window.getSession().working.song.performanceEq;
    // Rebuilds the graph geometry from the current design, scaled the same way the page scales it,
    // so the mouse lands at 2500 Hz on the plot's vertical centre. Dragging 25 px up is expected
    // to select point index 4 and give it a positive touch trim.
    const auto geometry = eq_panel::graphGeometry (window.getLayout().eqGraph, eq_panel::displayScaleDb (eq_panel::computeLayerValues (eq)));
    const juce::Point<float> at (geometry.xForFrequency (2500.0), geometry.plot.getCentreY());
    auto& page = window.getBackingEqPage();
    page.mouseDown (mouseAt (window, at));
    page.mouseDrag (mouseAt (window, at.translated (0.0f, -25.0f)));
    page.mouseUp (mouseAt (window, at.translated (0.0f, -25.0f)));
    EXPECT_EQ (window.getBackingEqPage().getState().eqGraphSelectedPoint, 4);
    EXPECT_GT (eq.touchTrim[4], 0.0f);
    shoot ("touch-trim");
}
