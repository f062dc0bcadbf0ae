// The SMART BACKING EQ page: optimising the selected song, what the page shows, the graph and
// the touch trim of its FINAL points, the song's EQ vocal participants and the playlist run's
// result. The texts and the arithmetic are eq_panel's; this file moves them into the controls.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/PerformanceEqGraph.h"
#include "mixerui/PerformanceEqPanel.h"
#include "smartvocal/PerformanceEqDesign.h"

namespace
{
// Colour of the normal status lines. Failures use MixerWindowLook::failure, and playlist runs with
// failed songs use its waiting colour.
const juce::Colour statusWhite = juce::Colours::white.withAlpha (0.82f);
// These hold the same values as MixerWindowLook's activeTab and inactiveTab: one for the
// highlighted graph layer button, the other for the rest.
const juce::Colour layerOn { 0xff17653f };
const juce::Colour layerOff { 0xff25303a };
} // namespace

//==============================================================================
// True when the song was designed and stored; false when it failed or waits for the analysis.
bool ExternalMixerSetupWindow::optimiseSelectedSongEq()
{
    // The design needs the analysis: it runs when the one on its way arrives.
    if (session.analysisRunning)
    {
        // Flags the request and returns false, so the design runs later, once the running analysis
        // arrives.
        state.pendingEqOptimise = true;
        updatePerformanceEqPanel();
        return false;
    }

    // Without a valid tonal map the design cannot run. If the host gives a way to request
    // analysis, the whole song is analysed and the design waits for it; otherwise only the status
    // line explains why.
    if (! session.analysis.tonalMapValid)
    {
        if (state.callbacks.requestSongAnalysis != nullptr)
        {
            state.pendingEqOptimise = true;
            requestWholeSongAnalysis();
            updatePerformanceEqPanel();
        }
        else
        {
            // Only the text changes here; the label keeps whatever colour it had before.
            performanceEqStatusLabel.setText ("Backing analysis is unavailable for this song.", juce::dontSendNotification);
        }
        return false;
    }

    // The control values go into a copy of the stored design, so a failed design leaves the song's
    // own design untouched.
    auto design = session.working.song.performanceEq;
    // A combo id of 0 (nothing selected) or an out-of-range id is clamped into the three modes;
    // for example, 0 becomes 1.
    design.mode = (PerformanceEqMode) juce::jlimit (1, 3, eqModeBox.getSelectedId());
    design.strengthPercent = (float) eqStrengthSlider.getValue();
    design.vocalSpacePercent = (float) eqVoiceSpaceSlider.getValue();
    design.venuePercent = (float) eqVenueAmountSlider.getValue();
    // Trim sliders 1-5 fill trim[0] to trim[4] in order.
    juce::Slider* trims[] = { &eqTrimSlider1, &eqTrimSlider2, &eqTrimSlider3, &eqTrimSlider4, &eqTrimSlider5 };
    for (size_t i = 0; i < std::size (trims); ++i)
        design.trim[i] = (float) trims[i]->getValue();

    const auto result = designPerformanceEq (session.analysis, session.working.settings, session.working.song, session.liveSpace, design);
    if (result.failed())
    {
        // The previous design stays.
        performanceEqStatusLabel.setColour (juce::Label::textColourId, MixerWindowLook::failure);
        performanceEqStatusLabel.setText (result.getErrorMessage(), juce::dontSendNotification);
        return false;
    }

    performanceEqStatusLabel.setColour (juce::Label::textColourId, statusWhite);
    // The design is stored only after it succeeds, and the controls are then reloaded from it.
    session.working.song.performanceEq = design;
    refreshPerformanceEqControls();

    // A measured venue keeps the layer it gave, so tonight's other songs need not work it out again.
    const auto& eq = session.working.song.performanceEq;
    auto& live = session.liveSpace;
    // The venue layer is kept only when all of these hold: a singer-and-venue design, a venue that
    // was used and measured, and a named custom venue that is active. In that case it goes into
    // the live space and the Live Space controls are committed.
    if (eq.mode == PerformanceEqMode::withSingerAndVenue && eq.usedVenue && eq.usedMeasuredVenue
        && live.activeCustomName.isNotEmpty())
    {
        live.keepVenueLayer (eq);
        commitLiveSpaceControls();
    }

    // The commit callback is optional; without it the design lives only in the working session. If
    // the commit fails, the design is already stored in the working song, but false is returned
    // and the panel is not refreshed.
    if (state.callbacks.commitSongState != nullptr)
    {
        const auto song = collectSongState (currentKind());
        const auto global = collectGlobalSettings();
        const auto committed = state.callbacks.commitSongState (song, global, false);
        if (committed.failed())
        {
            performanceEqStatusLabel.setText (committed.getErrorMessage(), juce::dontSendNotification);
            return false;
        }
    }
    updatePerformanceEqPanel();
    return true;
}

//==============================================================================
void ExternalMixerSetupWindow::refreshPerformanceEqControls()
{
    // The guard holds state.refreshingControls for this scope. Handlers that check that flag, such
    // as eqVocalParticipantToggled, ignore these programmatic changes.
    const RefreshingControls loading (state.refreshingControls);
    const auto& eq = session.working.song.performanceEq;

    usePerformanceEqToggle.setToggleState (eq.enabled, juce::dontSendNotification);
    eqModeBox.setSelectedId (juce::jlimit (1, 3, (int) eq.mode), juce::dontSendNotification);
    eqStrengthSlider.setValue (eq.strengthPercent, juce::dontSendNotification);
    eqVoiceSpaceSlider.setValue (eq.vocalSpacePercent, juce::dontSendNotification);
    eqVenueAmountSlider.setValue (eq.venuePercent, juce::dontSendNotification);
    juce::Slider* trims[] = { &eqTrimSlider1, &eqTrimSlider2, &eqTrimSlider3, &eqTrimSlider4, &eqTrimSlider5 };
    for (size_t i = 0; i < std::size (trims); ++i)
        trims[i]->setValue (eq.trim[i], juce::dontSendNotification);

    // The A/B button mirrors the enabled flag: it is toggled on and reads "OPTIMISED" while the
    // song's EQ is enabled.
    abOptimisedButton.setToggleState (eq.enabled, juce::dontSendNotification);
    abOptimisedButton.setButtonText (eq.enabled ? "A/B: OPTIMISED" : "A/B: ORIGINAL");
    voiceVenueSetupButton.setButtonText ("SMART SINGER + VENUE SETUP");
    advancedTweaksButton.setButtonText (state.advancedEqOpen ? "CLOSE EQ EDIT" : "EDIT SELECTED SONG EQ");

    juce::TextButton* layers[] = { &eqLayerAll, &eqLayerBacking, &eqLayerSinger, &eqLayerVenue, &eqLayerFinal };
    // The button whose index equals eqGraphLayer takes the lit colour. For example, layer 2 lights
    // SINGER and dims the other four.
    for (int i = 0; i < (int) std::size (layers); ++i)
        layers[i]->setColour (juce::TextButton::buttonColourId, i == state.eqGraphLayer ? layerOn : layerOff);
}

void ExternalMixerSetupWindow::updatePerformanceEqPanel()
{
    // The controls are reloaded first. The texts below then overwrite the status line on every
    // call.
    refreshPerformanceEqControls();

    eq_panel::PanelFlags flags;
    flags.mixerKind = getMixerKindIndex();
    flags.analysisInFlight = session.analysisRunning;
    flags.playlistEqProcessing = state.playlistEqProcessing;
    flags.hasPlaylistEqCallback = state.callbacks.optimisePlaylistEq != nullptr;
    // eq_panel works out every text and enable flag from the song, settings, analysis, live space
    // and these flags. This method only copies them into labels and buttons.
    const auto texts = eq_panel::describePerformanceEqPanel (session.working.song, session.working.settings, session.analysis,
                                                             session.liveSpace, flags);

    for (size_t i = 0; i < eqReadinessLabels.size(); ++i)
        eqReadinessLabels[i]->setText (texts.readiness[i], juce::dontSendNotification);
    for (size_t i = 0; i < eqLayerValueLabels.size(); ++i)
        eqLayerValueLabels[i]->setText (texts.valueLines[i], juce::dontSendNotification);
    performanceEqStatusLabel.setText (texts.status, juce::dontSendNotification);

    // These six song controls share one enabled flag; the playlist button and each layer button
    // have their own.
    for (auto* control : std::initializer_list<juce::Component*> { &processSelectedSongButton, &eqModeBox, &usePerformanceEqToggle,
                                                                   &resetEqButton, &voiceVenueSetupButton, &advancedTweaksButton })
        setUsable (*control, texts.songControlsEnabled);
    setUsable (processPlaylistButton, texts.processPlaylistEnabled);

    juce::TextButton* layers[] = { &eqLayerAll, &eqLayerBacking, &eqLayerSinger, &eqLayerVenue, &eqLayerFinal };
    for (size_t i = 0; i < std::size (layers); ++i)
        setUsable (*layers[i], texts.layerButtonsEnabled[i]);

    // Only the graph area is repainted.
    repaint (eqGraphBounds);
}

juce::String ExternalMixerSetupWindow::describeEqVocals() const
{
    return eq_panel::describeEqVocals (session.working.song, session.working.settings, getMixerKindIndex());
}

//==============================================================================
void ExternalMixerSetupWindow::paintPerformanceEq (juce::Graphics& g)
{
    // Nothing is painted unless the backing EQ page is open.
    if (! state.backingEqPageOpen)
        return;

    eq_panel::paintGraphPanel (g, layout.eqPanel);

    eq_panel::GraphView view;
    view.layer = state.eqGraphLayer;
    view.selectedPoint = state.eqGraphSelectedPoint;
    view.advancedEqOpen = state.advancedEqOpen;
    eq_panel::paintPerformanceEqGraph (g, eqGraphBounds, session.working.song.performanceEq, view);
}

// Packs the graph's touch fields, which are split between the state and window members, into one
// value for the eq_panel touch functions to edit. keepEqTouchState writes that value back.
eq_panel::TouchState ExternalMixerSetupWindow::eqTouchState() const
{
    eq_panel::TouchState touch;
    touch.layer = state.eqGraphLayer;
    touch.selectedPoint = state.eqGraphSelectedPoint;
    touch.dragging = state.eqGraphDragging;
    touch.dragStartY = eqGraphDragStartY;
    touch.dragStartTrim = eqGraphDragStartTrim;
    touch.pixelsPerDb = eqGraphPixelsPerDb;
    return touch;
}

void ExternalMixerSetupWindow::keepEqTouchState (const eq_panel::TouchState& touch)
{
    state.eqGraphLayer = touch.layer;
    state.eqGraphSelectedPoint = touch.selectedPoint;
    state.eqGraphDragging = touch.dragging;
    eqGraphDragStartY = touch.dragStartY;
    eqGraphDragStartTrim = touch.dragStartTrim;
    eqGraphPixelsPerDb = touch.pixelsPerDb;
}

void ExternalMixerSetupWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! state.backingEqPageOpen)
        return;

    // Works on a copy, which is written back only when pressGraph reports the press as handled.
    auto touch = eqTouchState();
    const auto outcome = eq_panel::pressGraph (touch, eqGraphBounds, session.working.song.performanceEq, state.advancedEqOpen,
                                               e.getEventRelativeTo (this).position);
    if (! outcome.handled)
        return;

    keepEqTouchState (touch);
    // Choosing another layer changes which layer button is lit, so the controls are refreshed.
    if (outcome.layerChanged)
        refreshPerformanceEqControls();
    repaint (eqGraphBounds);
}

void ExternalMixerSetupWindow::mouseDrag (const juce::MouseEvent& e)
{
    auto touch = eqTouchState();
    // This handler has no page check. When dragGraph returns false, the stored touch state is left
    // as it was.
    if (! eq_panel::dragGraph (touch, session.working.song.performanceEq, e.getEventRelativeTo (this).position.y))
        return;
    keepEqTouchState (touch);
    repaint (eqGraphBounds);
}

void ExternalMixerSetupWindow::mouseUp (const juce::MouseEvent&)
{
    auto touch = eqTouchState();
    // Only a release that releaseGraph accepts is committed: the touch state is stored, the
    // working state is committed and the panel is rebuilt.
    if (! eq_panel::releaseGraph (touch))
        return;
    keepEqTouchState (touch);
    commitWorkingState();
    updatePerformanceEqPanel();
}

//==============================================================================
void ExternalMixerSetupWindow::eqVocalParticipantToggled (int row)
{
    // Ignored while controls are being refreshed and for rows outside the tick list. Rows count
    // from 0 while library profiles count from 1, so row 0 selects profile 1.
    if (state.refreshingControls || ! juce::isPositiveAndBelow (row, (int) libraryTicks.size()))
        return;
    state.selectedLibraryProfile = row + 1;
    setEqVocalProfileSelection (row + 1, libraryTicks[(size_t) row].getToggleState());
}

//==============================================================================
void ExternalMixerSetupWindow::handlePlaylistEqResult (const PlaylistEqOutcome& outcome, bool onlyNewOrUnoptimised)
{
    // Cleared first, so the panel refresh below no longer reports a playlist run in progress.
    state.playlistEqProcessing = false;

    juce::String text;
    juce::Colour colour = statusWhite;
    if (outcome.result.failed())
    {
        text = outcome.result.getErrorMessage();
        colour = MixerWindowLook::failure;
    }
    else
    {
        // With onlyNewOrUnoptimised and a total of 0, the "already current" line is shown.
        // Otherwise the counts are shown; for example, 2 of 3 processed reads "New/unoptimised
        // songs processed: 2 / 3 songs".
        if (outcome.total > 0 || ! onlyNewOrUnoptimised)
            text << (onlyNewOrUnoptimised ? "New/unoptimised songs processed: " : "Playlist reprocessed: ")
                 << outcome.processed << " / " << outcome.total << " songs";
        else
            text = "All playlist songs already have current Smart Backing EQ designs.";

        // Songs the run could not design are named after the counts.
        if (outcome.failed > 0)
        {
            // For example, one failure adds " - 1 song could not be processed", followed by the
            // first error in brackets when there is one.
            text << " - " << outcome.failed << (outcome.failed == 1 ? " song" : " songs") << " could not be processed";
            if (outcome.firstError.isNotEmpty())
                text << " (" << outcome.firstError << ")";
            colour = MixerWindowLook::waiting;
        }

        // The run stored copies of the playlist; the selected song is designed again from this window's own.
        optimiseSelectedSongEq();
    }

    // This refresh writes its own status line, which is why the run's text is set after it.
    updatePerformanceEqPanel();

    // After the refresh, whose own status line would replace it at once.
    performanceEqStatusLabel.setColour (juce::Label::textColourId, colour);
    performanceEqStatusLabel.setText (text, juce::dontSendNotification);
    // If the selected song's design now waits for its analysis, the text and colour are also kept
    // in state.playlistEqStatusAfterDesign.
    if (state.pendingEqOptimise)
        state.playlistEqStatusAfterDesign = MixerWindowState::HeldStatus { text, colour };
}
