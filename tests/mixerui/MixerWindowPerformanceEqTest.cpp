/*
 * Exercises the SMART BACKING EQ page of ExternalMixerSetupWindow through EqRig. EqRig seeds the
 * analysis the window receives and chooses whether the host offers an analysis callback. Its base
 * rig records commits, stored Live Space settings, analysis requests and playlist runs. Each test
 * opens the page, often picks a mode, and then acts on it: a process button, a drag on the graph
 * or a participant tick. It then checks the song's performanceEq in the window's working session,
 * what reached the host, and the status label's text and colour.
 */
#include <gtest/gtest.h>

#include "mixerui/MixerWindowTestRig.h"
#include "mixerui/PerformanceEqPanel.h"
#include "dsp/PerformanceEq.h"
#include "support/MessagePump.h"

// The SMART BACKING EQ page of the window: PROCESS SELECTED SONG, the touch trim of the graph,
// the song's EQ vocal participants and what the page says after a playlist run.

namespace
{
// Five bands that sum to 1.0 (0.1 + 0.25 + 0.35 + 0.2 + 0.1), used both as a singer's voice and as
// the song's programme and bed bands.
DazodSpectralProfile windowVoice()
{
    DazodSpectralProfile p;
    p.valid = true;
    p.bands = { 0.1f, 0.25f, 0.35f, 0.2f, 0.1f };
    return p;
}

// An analysis whose tonal map has a hump at 180-250 Hz, so the design cuts there.
DazodExternalMixerAnalysis analysedSong (const juce::String& signature = "sig-song")
{
    // Every tonal-map share starts at 1/24 (about 0.042); entries 6 and 7 are then raised to 0.2,
    // roughly 4.8 times the rest. The default signature "sig-song" is what the first test expects
    // as the design's source.
    DazodExternalMixerAnalysis a;
    a.tonalMapValid = true;
    for (auto& share : a.tonalMap)
        share = 1.0f / 24.0f;
    a.tonalMap[6] = a.tonalMap[7] = 0.2f;
    a.programmeBands = windowVoice();
    a.bedBands = windowVoice();
    a.mediaSignature = signature;
    return a;
}

// The EQ page's window: it stores Live Space settings, asks for the song's analysis when it
// may, and runs the playlist Performance EQ.
struct EqRig : MixerWindowTestRig
{
    // Every window from this rig is 1280 x 760 and is offered Live Space storage and the playlist
    // run.
    EqRig()
    {
        size = { 1280, 760 };
        offers.liveSpaceStore = offers.playlistEq = true;
    }

    // With withAnalysisCallback false the host offers no way to ask for an analysis, which the
    // tests use to reach the "unavailable" and no-request paths.
    std::unique_ptr<ExternalMixerSetupWindow> make (const DazodExternalMixerSongState& song,
                                                    const DazodExternalMixerAnalysis& seed,
                                                    bool withAnalysisCallback = true)
    {
        analysis = seed;
        offers.analysis = withAnalysisCallback;
        return MixerWindowTestRig::make (song);
    }

    // False before any playlist run is recorded; otherwise the onlyNew flag of the latest run.
    bool runOnlyNew() const { return ! playlistRuns.empty() && playlistRuns.back(); }
};

// The notification is synchronous, so the page has reacted before this returns. Ids 1 to 3 are
// used as the mode numbers: id 1 gives backingOnly in the first test.
void chooseMode (ExternalMixerSetupWindow& w, int mode)
{
    control<juce::ComboBox> (w, MixerControl::eqModeBox).setSelectedId (mode, juce::sendNotificationSync);
}

// advancedTweaksButton toggles the view, so calling this with advanced true while the view is
// already open closes it.
void openEqPage (ExternalMixerSetupWindow& w, bool advanced)
{
    press (w, MixerControl::tabBackingEq);
    if (advanced)
        press (w, MixerControl::advancedTweaksButton);
}

} // namespace

//==============================================================================
TEST (MixerWindowPerformanceEq, ProcessSelectedSongDesignsWithThePagesSettingsAndCommits)
{
    EqRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::none), analysedSong());
    openEqPage (*window, false);
    // Mode 1 designs from the backing alone, so no singer voice is needed.
    chooseMode (*window, 1);
    control<juce::Slider> (*window, MixerControl::eqStrengthSlider).setValue (50.0, juce::sendNotificationSync);
    control<juce::Slider> (*window, MixerControl::eqTrimSlider2).setValue (1.5, juce::sendNotificationSync);
    // Counts only the commits made by the press below.
    rig.commits = 0;

    press (*window, MixerControl::processSelectedSongButton);

    const auto& eq = window->getSession().working.song.performanceEq;
    ASSERT_TRUE (eq.designed);
    EXPECT_TRUE (eq.enabled);
    EXPECT_EQ (eq.mode, PerformanceEqMode::backingOnly);
    EXPECT_FLOAT_EQ (eq.strengthPercent, 50.0f);
    EXPECT_FLOAT_EQ (eq.trim[1], 1.5f);
    EXPECT_EQ (eq.designSourceSignature, "sig-song");
    EXPECT_LT (eq.track[1], -0.5f) << "the hump at 180 Hz is cut";

    EXPECT_EQ (rig.commits, 1);
    EXPECT_TRUE (rig.committed.performanceEq.designed);
    EXPECT_EQ (rig.committed.performanceEq.track, eq.track);

    EXPECT_TRUE (text (*window, MixerControl::performanceEqStatusLabel).startsWith ("ACTIVE - Track"));
    EXPECT_TRUE (text (*window, MixerControl::eqLayerValueFinal).startsWith ("FINAL   "));
    EXPECT_EQ (control<juce::Button> (*window, MixerControl::abOptimisedButton).getButtonText(), "A/B: OPTIMISED");
    EXPECT_TRUE (control<juce::Button> (*window, MixerControl::eqLayerFinal).isEnabled());
    EXPECT_FALSE (control<juce::Button> (*window, MixerControl::eqLayerSinger).isEnabled()) << "mode 1 has no singer layer";

    // A commit the host refuses is shown, the window keeps its design.
    rig.commitResult = juce::Result::fail ("The song is no longer available.");
    press (*window, MixerControl::processSelectedSongButton);
    // The refusal text goes to the status line unchanged.
    EXPECT_EQ (text (*window, MixerControl::performanceEqStatusLabel), "The song is no longer available.");
    EXPECT_TRUE (window->getSession().working.song.performanceEq.designed);
}

TEST (MixerWindowPerformanceEq, AModeThreeDesignForAMeasuredVenueKeepsItsLayerInTheVenueForTonightsOtherSongs)
{
    EqRig rig;
    // The global voice lets mode 3 design without a singer profile.
    rig.global.voice = windowVoice();
    DazodLiveSpaceVenue club;
    club.name = "Club";
    club.measured = true;
    club.estimatedRt60Seconds = 1.7f;
    club.confidence = 0.8f;
    club.bandDecay = { -14.0f, -16.0f, -18.0f, -20.0f, -24.0f };
    rig.liveSpace.venues.add (club);
    // The active custom name matches the added venue, so the measured club is the venue used.
    rig.liveSpace.activeCustomName = "Club";
    auto window = rig.make (songOf (DazodExternalMixerKind::none), analysedSong());
    openEqPage (*window, false);
    chooseMode (*window, 3);
    // Only the store caused by the press below is counted.
    rig.storedLiveSpace.clear();

    press (*window, MixerControl::processSelectedSongButton);

    const auto& eq = window->getSession().working.song.performanceEq;
    ASSERT_TRUE (eq.designed);
    ASSERT_TRUE (eq.usedMeasuredVenue);
    EXPECT_TRUE (eq.designSummary.endsWith (" + Measured Live Space"));
    ASSERT_EQ (rig.storedLiveSpace.size(), 1u) << "the venue's layer is stored at once";
    const auto& stored = rig.storedLiveSpace.back().venues.getReference (0);
    EXPECT_TRUE (stored.programmeEqValid);
    EXPECT_EQ (stored.programmeEq, eq.venue);
    // The stored layer is tied to the audience load it was designed for.
    EXPECT_EQ (stored.programmeEqAudienceLoadId, rig.storedLiveSpace.back().audienceLoadId);

    // A built-in venue stores nothing.
    EqRig preset;
    // No venue added and no custom name, so the design falls back to a built-in venue.
    preset.global.voice = windowVoice();
    auto other = preset.make (songOf (DazodExternalMixerKind::none), analysedSong());
    openEqPage (*other, false);
    chooseMode (*other, 3);
    press (*other, MixerControl::processSelectedSongButton);
    EXPECT_TRUE (other->getSession().working.song.performanceEq.designSummary.endsWith (" + Venue Preset"));
    EXPECT_TRUE (preset.storedLiveSpace.empty());
}

TEST (MixerWindowPerformanceEq, AFailedDesignIsShownInRedAndKeepsThePreviousDesign)
{
    // The first press, in the page's starting mode, gives a design to compare against.
    EqRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::none), analysedSong());
    openEqPage (*window, false);
    press (*window, MixerControl::processSelectedSongButton);
    const auto before = window->getSession().working.song.performanceEq;
    ASSERT_TRUE (before.designed);
    rig.commits = 0;

    // Mode 2 needs a voice and none exists anywhere.
    chooseMode (*window, 2);
    press (*window, MixerControl::processSelectedSongButton);

    const auto& status = control<juce::Label> (*window, MixerControl::performanceEqStatusLabel);
    EXPECT_TRUE (status.getText().startsWith ("This mode needs a Vocal Profile.")) << status.getText();
    // This red is the page's failure colour; the refused-commit test expects it too.
    EXPECT_EQ (status.findColour (juce::Label::textColourId), juce::Colour (0xffff4d5a));
    EXPECT_EQ (window->getSession().working.song.performanceEq.track, before.track);
    // A failed design neither replaces the previous track nor commits.
    EXPECT_EQ (rig.commits, 0);
}

TEST (MixerWindowPerformanceEq, WithoutATonalMapTheButtonWaitsForOneAnalysis)
{
    EqRig rig;
    // A default analysis has no valid tonal map, so the design cannot start yet.
    auto window = rig.make (songOf (DazodExternalMixerKind::none), DazodExternalMixerAnalysis());
    openEqPage (*window, false);
    rig.commits = 0;

    press (*window, MixerControl::processSelectedSongButton);
    // The press turns into a pending mark plus exactly one analysis request.
    EXPECT_TRUE (window->getBackingEqPage().getState().pendingEqOptimise);
    ASSERT_EQ (rig.analysisRequests.size(), 1u);
    EXPECT_EQ (text (*window, MixerControl::eqReadiness1), "Backing Analysis: analysing...");

    // While it is on its way a second press only keeps the mark.
    press (*window, MixerControl::processSelectedSongButton);
    EXPECT_TRUE (window->getBackingEqPage().getState().pendingEqOptimise);
    EXPECT_EQ (rig.analysisRequests.size(), 1u);
    EXPECT_EQ (rig.commits, 0);
    EXPECT_FALSE (window->getSession().working.song.performanceEq.designed);

    // No host to ask: the page says so.
    EqRig bare;
    // Without an analysis callback there is nothing to wait for, so no mark is set.
    auto alone = bare.make (songOf (DazodExternalMixerKind::none), DazodExternalMixerAnalysis(), false);
    openEqPage (*alone, false);
    press (*alone, MixerControl::processSelectedSongButton);
    EXPECT_FALSE (alone->getBackingEqPage().getState().pendingEqOptimise);
    EXPECT_EQ (text (*alone, MixerControl::performanceEqStatusLabel), "Backing analysis is unavailable for this song.");
}

TEST (MixerWindowPerformanceEq, APressOnTheGraphPicksTheNearestFinalPointAndADragCommitsOnceOnRelease)
{
    EqRig rig;
    auto window = rig.make (songOf (DazodExternalMixerKind::none), analysedSong());
    openEqPage (*window, false);
    // The graph needs a design before its points carry values.
    press (*window, MixerControl::processSelectedSongButton);
    openEqPage (*window, true);
    // Layer 1 is the backing layer; the press below must switch it to FINAL (4).
    press (*window, MixerControl::eqLayerBacking);
    ASSERT_EQ (window->getBackingEqPage().getState().eqGraphLayer, 1);
    rig.commits = 0;

    const auto& eq = window->getSession().working.song.performanceEq;
    const auto graph = window->getLayout().eqGraph;
    ASSERT_FALSE (graph.isEmpty());
    // Rebuilds the graph geometry from the song's layer values and display scale, so the test can
    // turn a frequency and a dB offset into pixels.
    const auto geometry = eq_panel::graphGeometry (graph, eq_panel::displayScaleDb (eq_panel::computeLayerValues (eq)));
    // Three pixels to the right of the 1000 Hz position at the plot's vertical centre; the nearest
    // FINAL point to it is index 3.
    const juce::Point<float> at (geometry.xForFrequency (1000.0) + 3.0f, geometry.plot.getCentreY());
    // The page takes the mouse on its graph; in the window's margin it lets it through.
    EXPECT_TRUE (window->getBackingEqPage().hitTest (at.toInt().x, at.toInt().y));
    EXPECT_FALSE (window->getBackingEqPage().hitTest (2, 2));

    window->getBackingEqPage().mouseDown (mouseAt (*window, at));
    EXPECT_EQ (window->getBackingEqPage().getState().eqGraphLayer, 4) << "a press shows the FINAL points";
    EXPECT_EQ (window->getBackingEqPage().getState().eqGraphSelectedPoint, 3);
    EXPECT_EQ (control<juce::Button> (*window, MixerControl::eqLayerFinal).findColour (juce::TextButton::buttonColourId),
               juce::Colour (0xff17653f));

    // Pixels per dB over a plot spanning ±scaleDb, at least 1. For example, a 200-pixel plot with
    // scaleDb 12 gives 8.33 px per dB, so a 1.5 dB raise is a move of 12.5 px upwards (negative
    // y).
    const float pixelsPerDb = std::max (geometry.plot.getHeight() / (2.0f * geometry.scaleDb), 1.0f);
    window->getBackingEqPage().mouseDrag (mouseAt (*window, at.translated (0.0f, -1.5f * pixelsPerDb)));
    EXPECT_NEAR (eq.touchTrim[3], 1.5f, 1.0e-4f);
    // A 10 dB raise is clamped to the 3 dB limit of the touch trim.
    window->getBackingEqPage().mouseDrag (mouseAt (*window, at.translated (0.0f, -10.0f * pixelsPerDb)));
    EXPECT_FLOAT_EQ (eq.touchTrim[3], 3.0f) << "limited to 3 dB";
    EXPECT_EQ (rig.commits, 0) << "nothing is committed during the drag";

    window->getBackingEqPage().mouseUp (mouseAt (*window, at));
    EXPECT_EQ (rig.commits, 1);
    EXPECT_FLOAT_EQ (rig.committed.performanceEq.touchTrim[3], 3.0f);
    EXPECT_FALSE (window->getBackingEqPage().getState().eqGraphDragging);
    // The final gain is track plus touch trim, limited to ±6 dB: a track of -4.5 dB at this point
    // gives -1.5 dB.
    EXPECT_NEAR (computePerformanceEqGains (eq)[3], juce::jlimit (-6.0f, 6.0f, eq.track[3] + 3.0f), 1.0e-4f);

    // A release without a drag, and a press outside the advanced view, do nothing.
    window->getBackingEqPage().mouseUp (mouseAt (*window, at));
    EXPECT_EQ (rig.commits, 1);
    openEqPage (*window, true);   // closes the advanced view
    window->getBackingEqPage().mouseDown (mouseAt (*window, at));
    window->getBackingEqPage().mouseDrag (mouseAt (*window, at.translated (0.0f, 40.0f)));
    window->getBackingEqPage().mouseUp (mouseAt (*window, at));
    EXPECT_EQ (rig.commits, 1);
    EXPECT_FLOAT_EQ (eq.touchTrim[3], 3.0f);
}

TEST (MixerWindowPerformanceEq, AParticipantTickCommitsAndMarksModesTwoAndThreeForReprocessing)
{
    struct Case { int mode; bool staysDesigned; };
    for (const auto c : { Case { 1, true }, Case { 2, false }, Case { 3, false } })
    {
        SCOPED_TRACE (c.mode);
        EqRig rig;
        // The profile at index 2 is expected to appear as profile 3 and as source channel 3 after
        // the tick.
        auto& profile = rig.global.singers[2];
        profile.configured = true;
        profile.name = "Anna";
        profile.voice = windowVoice();

        auto song = songOf (DazodExternalMixerKind::none);
        song.performanceEq.designed = true;
        song.performanceEq.mode = (PerformanceEqMode) c.mode;
        song.performanceEq.designSummary = "Track";
        auto window = rig.make (song, analysedSong());
        openEqPage (*window, false);
        rig.commits = 0;

        auto* viewport = static_cast<juce::Viewport*> (window->getControl (MixerControl::libraryViewport));
        ASSERT_NE (viewport->getViewedComponent(), nullptr);
        // Child 4 of the viewed list is taken as the tick for the profile at index 2.
        auto* tick = dynamic_cast<juce::ToggleButton*> (viewport->getViewedComponent()->getChildComponent (2 * 2));
        ASSERT_NE (tick, nullptr);
        // The state is set quietly and onClick is then called directly, so the handler runs
        // exactly once and synchronously.
        tick->setToggleState (true, juce::dontSendNotification);
        ASSERT_NE (tick->onClick, nullptr);
        tick->onClick();

        const auto& eq = window->getSession().working.song.performanceEq;
        EXPECT_EQ (rig.commits, 1);
        EXPECT_EQ (window->getVocalProfileLibraryView().getSelectedProfile(), 3);
        // Mode 1 keeps its design; modes 2 and 3 drop it and say why in the summary.
        EXPECT_EQ (eq.designed, c.staysDesigned);
        if (! c.staysDesigned)
            EXPECT_EQ (eq.designSummary, "REPROCESS: EQ Vocal Profile selection changed.");
        const auto& singers = rig.committed.singers;
        EXPECT_TRUE (std::any_of (singers.begin(), singers.end(),
                                  [] (const DazodSmartVocalSingerState& s) { return s.configured && s.profileSourceChannel == 3; }));
        EXPECT_EQ (text (*window, MixerControl::eqReadiness2), "EQ VOCALS: Anna");
    }
}

TEST (MixerWindowPerformanceEq, ThePlaylistRunsOutcomeStaysVisibleAfterThePanelRefresh)
{
    struct Case
    {
        const char* name;
        int choice;
        PlaylistEqOutcome outcome;
        juce::String expected;
        juce::Colour colour;
    };
    // Builds an outcome; failed and firstError default to none for runs that succeed fully.
    const auto outcome = [] (juce::Result r, int processed, int total, int failed = 0, juce::String error = {})
    {
        PlaylistEqOutcome o;
        o.result = r;
        o.processed = processed;
        o.total = total;
        o.failed = failed;
        o.firstError = error;
        return o;
    };
    // The status line's normal colour: white at 82 % opacity.
    const juce::Colour white = juce::Colours::white.withAlpha (0.82f);
    const Case cases[] = {
        { "new songs", 1, outcome (juce::Result::ok(), 3, 3), "New/unoptimised songs processed: 3 / 3 songs", white },
        { "all current", 1, outcome (juce::Result::ok(), 0, 0), "All playlist songs already have current Smart Backing EQ designs.", white },
        { "reprocess all", 2, outcome (juce::Result::ok(), 12, 12), "Playlist reprocessed: 12 / 12 songs", white },
        { "partial failure", 2, outcome (juce::Result::ok(), 10, 12, 2, "Could not analyse Stems"),
          "Playlist reprocessed: 10 / 12 songs - 2 songs could not be processed (Could not analyse Stems)", juce::Colour (0xffffcc4d) },
        { "nothing stored", 2, outcome (juce::Result::fail ("Song A: This mode needs a Vocal Profile."), 0, 12, 12, "Song A: This mode needs a Vocal Profile."),
          "Song A: This mode needs a Vocal Profile.", juce::Colour (0xffff4d5a) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EqRig rig;
        // No analysis host: the window's timer asks for none while the menu is open.
        auto window = rig.make (songOf (DazodExternalMixerKind::none), analysedSong(), false);
        window->addToDesktop (0);
        window->setVisible (true);
        openEqPage (*window, false);
        chooseMode (*window, 1);

        press (*window, MixerControl::processPlaylistButton);
        // Choice 1 runs only new or unoptimised songs and choice 2 reprocesses all, as runOnlyNew
        // confirms below.
        ASSERT_TRUE (chooseFromOpenMenu (c.choice));
        // The run reaches the rig after the menu's callback, so messages are pumped until its
        // receiver is stored.
        ASSERT_TRUE (pumpMessagesUntil ([&rig] { return rig.playlistReceiver != nullptr; }));
        EXPECT_EQ (rig.runOnlyNew(), c.choice == 1);
        EXPECT_TRUE (window->getBackingEqPage().getState().playlistEqProcessing);
        EXPECT_EQ (text (*window, MixerControl::performanceEqStatusLabel), "Optimising playlist...");
        // Both process buttons stay disabled while the run is in progress.
        EXPECT_FALSE (control<juce::Button> (*window, MixerControl::processSelectedSongButton).isEnabled());
        EXPECT_FALSE (control<juce::Button> (*window, MixerControl::processPlaylistButton).isEnabled());

        // Delivers the outcome as the host's completion would.
        rig.playlistReceiver (c.outcome);

        EXPECT_FALSE (window->getBackingEqPage().getState().playlistEqProcessing);
        const auto& status = control<juce::Label> (*window, MixerControl::performanceEqStatusLabel);
        EXPECT_EQ (status.getText(), c.expected);
        EXPECT_EQ (status.findColour (juce::Label::textColourId), c.colour);
        EXPECT_TRUE (control<juce::Button> (*window, MixerControl::processPlaylistButton).isEnabled());
        // A run that stored songs designs the window's own song again.
        EXPECT_EQ (window->getSession().working.song.performanceEq.designed, c.outcome.result.wasOk());
        window->removeFromDesktop();
    }
}

// The playlist run ends while the window's own song waits for its analysis: the selected song is
// designed when the analysis arrives, and the run's outcome is still what the page says.
TEST (MixerWindowPerformanceEq, ThePlaylistRunsOutcomeOutlastsTheSelectedSongsDesignThatWaitedForItsAnalysis)
{
    EqRig rig;
    // The window's own song has no tonal map, so after the run it must wait for an analysis.
    auto window = rig.make (songOf (DazodExternalMixerKind::none), DazodExternalMixerAnalysis());
    window->addToDesktop (0);
    window->setVisible (true);
    openEqPage (*window, false);
    chooseMode (*window, 1);

    press (*window, MixerControl::processPlaylistButton);
    ASSERT_TRUE (chooseFromOpenMenu (2));
    ASSERT_TRUE (pumpMessagesUntil ([&rig] { return rig.playlistReceiver != nullptr; }));

    PlaylistEqOutcome outcome;
    outcome.processed = outcome.total = 2;
    rig.playlistReceiver (outcome);
    // Ending the run starts a design of the selected song, which can only ask for the analysis and
    // wait.
    ASSERT_TRUE (window->getBackingEqPage().getState().pendingEqOptimise);
    ASSERT_EQ (rig.analysisRequests.size(), 1u);
    const auto& status = control<juce::Label> (*window, MixerControl::performanceEqStatusLabel);
    EXPECT_EQ (status.getText(), "Playlist reprocessed: 2 / 2 songs");

    // Answers the single request, which lets the waiting design finish.
    rig.analysisRequests.front() (analysedSong());
    EXPECT_TRUE (window->getSession().working.song.performanceEq.designed);
    EXPECT_FALSE (window->getBackingEqPage().getState().pendingEqOptimise);
    // The design that waited does not replace the run's message.
    EXPECT_EQ (status.getText(), "Playlist reprocessed: 2 / 2 songs");

    // The held outcome is shown once: the next design says what it did.
    press (*window, MixerControl::processSelectedSongButton);
    EXPECT_TRUE (status.getText().startsWith ("ACTIVE - ")) << status.getText();
    window->removeFromDesktop();
}

// A commit the host refuses is said on the page's status line in red, and the page's refreshes
// (the one right after the press, a page change) keep saying it; the next action on the page
// gives the line back to the page's own words.
TEST (MixerWindowPerformanceEq, ARefusedCommitStaysOnTheStatusLineUntilTheNextAction)
{
    const juce::String refused ("The song is no longer available.");
    const juce::Colour red (0xffff4d5a), white = juce::Colours::white.withAlpha (0.82f);

    struct Case
    {
        const char* what;
        std::function<void (ExternalMixerSetupWindow&)> act;
    };
    // Opens the advanced view and drags 20 px up from near the 1000 Hz point, so the release
    // commits once.
    const auto dragTheGraph = [] (ExternalMixerSetupWindow& w)
    {
        openEqPage (w, true);
        const auto& eq = w.getSession().working.song.performanceEq;
        const auto geometry = eq_panel::graphGeometry (w.getLayout().eqGraph, eq_panel::displayScaleDb (eq_panel::computeLayerValues (eq)));
        const juce::Point<float> at (geometry.xForFrequency (1000.0) + 3.0f, geometry.plot.getCentreY());
        auto& page = w.getBackingEqPage();
        page.mouseDown (mouseAt (w, at));
        page.mouseDrag (mouseAt (w, at.translated (0.0f, -20.0f)));
        page.mouseUp (mouseAt (w, at.translated (0.0f, -20.0f)));
    };
    const Case cases[] = {
        { "the Use toggle", [] (ExternalMixerSetupWindow& w) { buttonOf (w, MixerControl::usePerformanceEqToggle).triggerClick(); pump (20); } },
        { "RESET", [] (ExternalMixerSetupWindow& w) { press (w, MixerControl::resetEqButton); } },
        { "PROCESS SELECTED SONG", [] (ExternalMixerSetupWindow& w) { press (w, MixerControl::processSelectedSongButton); } },
        { "a drag on the graph", dragTheGraph },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EqRig rig;
        auto window = rig.make (songOf (DazodExternalMixerKind::none), analysedSong());
        openEqPage (*window, false);
        press (*window, MixerControl::processSelectedSongButton);
        const auto& status = control<juce::Label> (*window, MixerControl::performanceEqStatusLabel);
        ASSERT_TRUE (status.getText().startsWith ("ACTIVE - Track"));

        // Every commit from here on is refused until the result is set back to ok.
        rig.commitResult = juce::Result::fail (refused);
        c.act (*window);
        EXPECT_EQ (status.getText(), refused);
        EXPECT_EQ (status.findColour (juce::Label::textColourId), red);

        // Another page and back: the page shows itself afresh, the failure stays.
        press (*window, MixerControl::tabMixer);
        press (*window, MixerControl::tabBackingEq);
        EXPECT_EQ (status.getText(), refused);
        EXPECT_EQ (status.findColour (juce::Label::textColourId), red);

        // The next action, which the host takes.
        rig.commitResult = juce::Result::ok();
        // Closes the advanced view that the drag case opened, so every case presses FINAL from the
        // same view.
        if (window->getBackingEqPage().getState().advancedEqOpen)
            press (*window, MixerControl::advancedTweaksButton);
        press (*window, MixerControl::eqLayerFinal);
        // The refusal is gone, and the page's own non-empty text returns in the normal colour.
        EXPECT_NE (status.getText(), refused);
        EXPECT_TRUE (status.getText().isNotEmpty());
        EXPECT_EQ (status.findColour (juce::Label::textColourId), white);
    }
}
