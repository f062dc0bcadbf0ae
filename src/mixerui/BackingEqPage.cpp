// The SMART BACKING EQ page: optimising the selected song, what the page shows, the graph and
// the touch trim of its FINAL points and the playlist run. The texts and the arithmetic are
// eq_panel's; this file moves them into the controls.
#include "mixerui/BackingEqPage.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/PerformanceEqGraph.h"
#include "smartvocal/PerformanceEqDesign.h"

namespace
{
// Default status colour: used whenever no outcome is held, and for outcomes that are neither
// failures nor waiting ones, such as a missing analysis or a clean playlist run.
const juce::Colour backingEqStatusWhite = juce::Colours::white.withAlpha (0.82f);
// refreshControls gives the button of the shown graph layer this colour and the other four layer
// buttons the off colour below.
const juce::Colour backingEqLayerOn { 0xff17653f };
const juce::Colour backingEqLayerOff { 0xff25303a };

// With dontSendNotification, setting a label's text from code never reaches the label's listeners.
void setBackingEqText (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }

// Without whiteText only the fill changes, and the text keeps the look's own colour.
void colourBackingEqButton (juce::TextButton& b, juce::Colour c, bool whiteText = false)
{
    b.setColour (juce::TextButton::buttonColourId, c);
    if (whiteText)
        b.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
}

// Trim sliders run from -3 dB to +3 dB in 0.1 dB steps, and their handlers write the value
// straight into the song's trim entries.
void backingEqTrimSlider (juce::Slider& s)
{
    s.setSliderStyle (juce::Slider::LinearHorizontal);
    s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 62, 22);
    s.setRange (-3.0, 3.0, 0.1);
    s.setTextValueSuffix (" dB");
    s.setColour (juce::Slider::trackColourId, MixerWindowLook::accent);
    s.setColour (juce::Slider::thumbColourId, juce::Colours::white);
}
} // namespace

BackingEqPage::BackingEqPage (MixerSession& s, const MixerWindowCallbacks& c, Frame& f)
    : session (s), callbacks (c), frame (f)
{
    using namespace MixerWindowLook;

    // The order of these arrays matches the indices used elsewhere: readinessLabels[i] shows
    // texts.readiness[i], layerValueLabels[i] shows texts.valueLines[i], trimSliders[i] edits
    // trim[i], and layerButtons[i] selects graph layer i (0 all to 4 final).
    readinessLabels = { &eqReadiness1, &eqReadiness2, &eqReadiness3 };
    layerValueLabels = { &eqLayerValueBacking, &eqLayerValueSinger, &eqLayerValueVenue, &eqLayerValueFinal };
    trimSliders = { &eqTrimSlider1, &eqTrimSlider2, &eqTrimSlider3, &eqTrimSlider4, &eqTrimSlider5 };
    layerButtons = { &eqLayerAll, &eqLayerBacking, &eqLayerSinger, &eqLayerVenue, &eqLayerFinal };

    // First texts
    setBackingEqText (eqHeading, "SMART BACKING EQ - BACKING / SINGER / VENUE");
    setBackingEqText (eqDescription, "Automatic backing-track / multitrack programme EQ. Batch-process new songs or reprocess all; then edit any selected song here.");
    usePerformanceEqToggle.setButtonText ("Use Performance EQ for this song");
    setBackingEqText (processingModeLabel, "PROCESSING MODE");
    processSelectedSongButton.setButtonText (eq_panel::processSelectedSongText);
    processPlaylistButton.setButtonText (eq_panel::processPlaylistText);
    abOptimisedButton.setButtonText ("A/B: OPTIMISED");
    resetEqButton.setButtonText ("RESET");
    voiceVenueSetupButton.setButtonText ("VOICE + VENUE SETUP");
    advancedTweaksButton.setButtonText ("ADVANCED TWEAKS");
    setBackingEqText (eqGraphCaption, "EQ LAYERS (AUTO) / FINAL  -  80     180     400      1k     2.5k      6k      12k Hz");
    setBackingEqText (eqLayerValueBacking, "BACKING");
    setBackingEqText (eqLayerValueSinger, "SINGER");
    setBackingEqText (eqLayerValueVenue, "VENUE");
    setBackingEqText (eqLayerValueFinal, "FINAL");
    eqLayerAll.setButtonText ("ALL");
    eqLayerBacking.setButtonText ("TRACK");
    eqLayerSinger.setButtonText ("VOICE");
    eqLayerVenue.setButtonText ("VENUE");
    eqLayerFinal.setButtonText ("FINAL");
    setBackingEqText (eqAdvancedHeading, "ADVANCED - TOUCH GRAPH FINE TRIM + BROAD USER CONTROLS");
    setBackingEqText (eqStrengthCaption, "AUTO EQ STRENGTH");
    setBackingEqText (eqVoiceSpaceCaption, "VOICE SPACE AMOUNT");
    setBackingEqText (eqVenueAmountCaption, "VENUE AMOUNT");
    setBackingEqText (eqTrimCaption, "BROAD USER TRIM - graph points above add independent 7-band fine trim");
    // trimLabels[i] names trimSliders[i]; the styling loop further down reuses the same index.
    juce::Label* trimLabels[] = { &eqTrimLabel1, &eqTrimLabel2, &eqTrimLabel3, &eqTrimLabel4, &eqTrimLabel5 };
    const char* trimNames[] = { "Bass trim", "Low Mid trim", "Mid trim", "Presence trim", "Air trim" };
    for (int i = 0; i < 5; ++i)
        setBackingEqText (*trimLabels[i], trimNames[i]);
    setBackingEqText (eqSetupSummaryHeading, "SMART SINGER + VENUE SETUP");
    setBackingEqText (eqSetupSingerLine, "SINGER PROFILE - reusable voice analysis, independent of mixer gain");
    setBackingEqText (eqSetupVenueLine, "VENUE / LIVE SPACE - choose a preset or measure 3 claps through XR/MR, FLOW USB, or any selected audio interface");

    // Looks
    const auto& eq = session.working.song.performanceEq;
    styleSetupLabel (eqHeading, accent, 18.0f, true);
    styleSetupLabel (eqDescription, juce::Colours::white.withAlpha (0.72f), 11.5f, false);
    eqDescription.setMinimumHorizontalScale (0.68f);
    styleSetupLabel (processingModeLabel, juce::Colours::white.withAlpha (0.72f), 10.5f, true);
    eqModeBox.addItem ("1 - Backing only", 1);
    eqModeBox.addItem ("2 - Backing + Singer", 2);
    eqModeBox.addItem ("3 - Backing + Singer + Venue", 3);
    // The stored mode is clamped into the combo's ids 1..3, so a mode outside that range still
    // selects an item: 0 selects id 1 and 7 selects id 3.
    eqModeBox.setSelectedId (juce::jlimit (1, 3, (int) eq.mode), juce::dontSendNotification);
    for (auto* label : readinessLabels)
    {
        styleSetupLabel (*label, juce::Colours::white.withAlpha (0.82f), 11.0f, false);
        label->setMinimumHorizontalScale (0.65f);
    }
    styleSetupLabel (performanceEqStatusLabel, juce::Colours::white.withAlpha (0.82f), 11.0f, false);
    performanceEqStatusLabel.setMinimumHorizontalScale (0.65f);

    colourBackingEqButton (processSelectedSongButton, positiveButton);
    colourBackingEqButton (processPlaylistButton, secondaryButton);
    colourBackingEqButton (abOptimisedButton, neutralButton);
    // The button flips its own toggle state on a click, so its onClick reads the new state.
    abOptimisedButton.setClickingTogglesState (true);
    colourBackingEqButton (resetEqButton, destructiveButton);
    colourBackingEqButton (voiceVenueSetupButton, secondaryButton);
    colourBackingEqButton (advancedTweaksButton, neutralButton);

    styleSetupLabel (eqGraphCaption, juce::Colours::white.withAlpha (0.7f), 10.0f, true);
    eqGraphCaption.setMinimumHorizontalScale (0.55f);
    // Colours follow layerValueLabels: backing, singer, venue, then final in the accent colour;
    // only the FINAL label (i == 3) gets true as the last style argument.
    const juce::Colour layerColours[] = { juce::Colours::white.withAlpha (0.72f), juce::Colour (0xff62d49b), juce::Colour (0xffffc857), accent };
    for (size_t i = 0; i < layerValueLabels.size(); ++i)
    {
        styleSetupLabel (*layerValueLabels[i], layerColours[i], 10.5f, i == 3);
        layerValueLabels[i]->setMinimumHorizontalScale (0.52f);
    }
    colourBackingEqButton (eqLayerAll, neutralButton, true);
    eqLayerAll.setTooltip ("Show Backing, Singer, Venue and Final together");
    // These texts replace TRACK and VOICE set among the first texts, so the buttons end up
    // labelled BACKING and SINGER.
    eqLayerBacking.setButtonText ("BACKING");
    eqLayerSinger.setButtonText ("SINGER");
    for (auto* b : { &eqLayerBacking, &eqLayerSinger, &eqLayerVenue, &eqLayerFinal })
    {
        colourBackingEqButton (*b, neutralButton, true);
        b->setTooltip ("Choose which automatic EQ layer is shown on the graph");
    }

    styleSetupLabel (eqAdvancedHeading, accent, 10.5f, true);
    for (auto* l : { &eqStrengthCaption, &eqVoiceSpaceCaption, &eqVenueAmountCaption, &eqTrimCaption })
        styleSetupLabel (*l, juce::Colours::white.withAlpha (0.7f), 9.5f, true);
    setupPercentSlider (eqStrengthSlider);
    setupPercentSlider (eqVoiceSpaceSlider);
    setupPercentSlider (eqVenueAmountSlider);
    for (int i = 0; i < 5; ++i)
    {
        styleSetupLabel (*trimLabels[i], juce::Colours::white.withAlpha (0.75f), 10.0f, true);
        backingEqTrimSlider (*trimSliders[(size_t) i]);
    }

    styleSetupLabel (eqSetupSummaryHeading, accent, 11.0f, true);
    styleSetupLabel (eqSetupSingerLine, juce::Colours::white.withAlpha (0.78f), 10.0f, true);
    styleSetupLabel (eqSetupVenueLine, juce::Colours::white.withAlpha (0.78f), 10.0f, true);
    eqSetupVenueLine.setMinimumHorizontalScale (0.55f);

    // Children, in the window's control order; the page itself takes only its graph's mouse.
#define DAZOD_ADD_EQ_PAGE_CONTROL(type, name) addAndMakeVisible (name);
    // The macro expands to one addAndMakeVisible per entry of DAZOD_BACKING_EQ_PAGE_CONTROLS, so
    // every listed control becomes a child in the list's order. The page then ignores clicks on
    // itself but lets its children take them.
    DAZOD_BACKING_EQ_PAGE_CONTROLS (DAZOD_ADD_EQ_PAGE_CONTROL)
#undef DAZOD_ADD_EQ_PAGE_CONTROL
    setInterceptsMouseClicks (false, true);

    // The session listener is added last, after every control and handler exists, so a change
    // notice always finds the page complete.
    installHandlers();
    session.addListener (this);
}

BackingEqPage::~BackingEqPage()
{
    // Removing the listener keeps the session from calling into a destroyed page.
    session.removeListener (this);
}

void BackingEqPage::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
// Each control's address goes at the index of the MixerControl enumerator with the same name, so
// the enum needs an enumerator for every listed control or this does not compile.
#define DAZOD_EQ_PAGE_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_BACKING_EQ_PAGE_CONTROLS (DAZOD_EQ_PAGE_CONTROL_ENTRY)
#undef DAZOD_EQ_PAGE_CONTROL_ENTRY
}

// Until this is called both rectangles are empty, so paint draws no graph and hitTest takes no
// graph touches.
void BackingEqPage::setGraphArea (juce::Rectangle<int> panel, juce::Rectangle<int> graph)
{
    panelBounds = panel;
    graphBounds = graph;
}

void BackingEqPage::sessionChanged (MixerSession::Change what)
{
    // A page change refreshes only while this page is the open one, but new EQ inputs refresh it
    // even when closed, so it is current when opened.
    if ((what == MixerSession::Change::page && isOpen()) || what == MixerSession::Change::eqInputs)
        refresh();
}

void BackingEqPage::setUsable (juce::Component& control, bool usable)
{
    // A control that the frame marks pending stays disabled whatever the panel texts allow.
    control.setEnabled (usable && ! frame.isPending (control));
}

//==============================================================================
// Each control's own handler: edits go into the session at once and are committed when a drag ends.
void BackingEqPage::installHandlers()
{
    // Writes enabled, stores the song without sending it to the mixer, then refresh resyncs the
    // A/B button, which shows the same flag.
    usePerformanceEqToggle.onClick = [this]
    {
        beginAction();
        session.working.song.performanceEq.enabled = usePerformanceEqToggle.getToggleState();
        commitWorkingState();
        refresh();
    };
    eqModeBox.onChange = [this]
    {
        beginAction();
        auto& eq = session.working.song.performanceEq;
        eq.mode = (PerformanceEqMode) juce::jlimit (1, 3, eqModeBox.getSelectedId());
        // A new mode makes the current design stale. The edit is not committed here and stays in
        // the working song until a later commit.
        eq.designed = false;
        eq.designSummary = "REPROCESS: optimisation level changed.";
        refresh();
    };

    // Binds a percent slider to one float member of the EQ state. Each move writes the value live
    // and repaints only the graph, and the stored song is committed once when the drag ends.
    const auto amount = [this] (juce::Slider& slider, float DazodPerformanceEqState::* field)
    {
        slider.onValueChange = [this, &slider, field]
        {
            beginAction();
            // For the strength slider, field is &DazodPerformanceEqState::strengthPercent, so this
            // writes performanceEq.strengthPercent.
            session.working.song.performanceEq.*field = (float) slider.getValue();
            repaint (graphBounds);
        };
        slider.onDragEnd = [this] { commitAfterDrag(); };
    };
    amount (eqStrengthSlider, &DazodPerformanceEqState::strengthPercent);
    amount (eqVoiceSpaceSlider, &DazodPerformanceEqState::vocalSpacePercent);
    amount (eqVenueAmountSlider, &DazodPerformanceEqState::venuePercent);

    // Trim slider i (0..4) writes trim[i] in the same live-write, commit-on-release pattern as the
    // amount sliders.
    for (size_t i = 0; i < trimSliders.size(); ++i)
    {
        auto& slider = *trimSliders[i];
        slider.onValueChange = [this, &slider, i]
        {
            beginAction();
            session.working.song.performanceEq.trim[i] = (float) slider.getValue();
            repaint (graphBounds);
        };
        slider.onDragEnd = [this] { commitAfterDrag(); };
    }

    processSelectedSongButton.onClick = [this]
    {
        beginAction();
        optimiseSelectedSong();
    };
    // No beginAction here: it runs only after a real menu choice, so dismissing the menu leaves
    // any held outcome showing.
    processPlaylistButton.onClick = [this] { showPlaylistMenu(); };
    abOptimisedButton.onClick = [this]
    {
        beginAction();
        session.working.song.performanceEq.enabled = abOptimisedButton.getToggleState();
        // A/B commits through the frame even when no commitSongState callback is set, and a
        // failure goes to the window's connection status rather than this page's held status.
        const auto result = frame.commitSong (false);
        if (result.failed())
            frame.showConnectionStatus (result.getErrorMessage(), MixerWindowLook::failure);
        refresh();
    };
    resetEqButton.onClick = [this]
    {
        beginAction();
        // A default-constructed state replaces every EQ field, including the design, trims, mode
        // and enabled flag.
        session.working.song.performanceEq = DazodPerformanceEqState();
        commitWorkingState();
        refresh();
    };
    voiceVenueSetupButton.onClick = [this]
    {
        beginAction();
        // Only the flag is cleared; the graph layer stays as it was while the page changes.
        state.advancedEqOpen = false;
        session.setPage (MixerPage::singerSetup);
    };
    advancedTweaksButton.onClick = [this]
    {
        beginAction();
        toggleAdvancedView();
    };
    // The button index is passed on as the graph layer, so ALL is 0 and FINAL is 4.
    for (int i = 0; i < (int) layerButtons.size(); ++i)
        layerButtons[(size_t) i]->onClick = [this, i]
        {
            beginAction();
            selectLayer (i);
        };
}

void BackingEqPage::commitWorkingState()
{
    // Without a commitSongState callback nothing is stored, and the edit stays only in the working
    // song.
    if (callbacks.commitSongState == nullptr)
        return;

    // false asks the frame to store the song without sending it to the mixer.
    const auto result = frame.commitSong (false);
    if (result.failed())
        showCommitFailure (result.getErrorMessage());
}

void BackingEqPage::showCommitFailure (const juce::String& text)
{
    holdStatus (text, MixerWindowLook::failure);
}

void BackingEqPage::holdStatus (const juce::String& text, juce::Colour colour)
{
    // The outcome is kept in state so every later refresh shows it again until beginAction or a
    // successful design clears it. The label is also set now so it shows without waiting for a
    // refresh.
    state.heldOutcome = State::HeldStatus { text, colour };
    performanceEqStatusLabel.setColour (juce::Label::textColourId, colour);
    performanceEqStatusLabel.setText (text, juce::dontSendNotification);
}

// The null check duplicates commitWorkingState's own. refresh then updates the readiness and layer
// texts that the live slider writes skipped.
void BackingEqPage::commitAfterDrag()
{
    if (callbacks.commitSongState != nullptr)
        commitWorkingState();
    refresh();
}

// refresh recolours the layer buttons through refreshControls.
void BackingEqPage::selectLayer (int layer)
{
    state.eqGraphLayer = layer;
    refresh();
    repaint (graphBounds);
}

void BackingEqPage::toggleAdvancedView()
{
    state.advancedEqOpen = ! state.advancedEqOpen;
    if (state.advancedEqOpen)
    {
        // Opening the edit view shows the FINAL layer (4).
        state.eqGraphLayer = 4;
    }
    else
    {
        // Closing ends any touch drag still in progress and returns the graph to ALL (0).
        state.eqGraphDragging = false;
        state.eqGraphLayer = 0;
    }
    // Button text and layer colours are updated first, then the frame lays the window out again,
    // then the texts refresh and the whole page repaints because control places may have moved.
    refreshControls();
    frame.eqViewChanged();
    refresh();
    repaint();
}

//==============================================================================
bool BackingEqPage::optimiseSelectedSong()
{
    // The design needs the analysis: it runs when the one on its way arrives.
    if (session.analysisRunning)
    {
        // analysisDelivered sees this flag and runs the design once the analysis arrives; false
        // tells callers nothing was designed yet.
        state.pendingEqOptimise = true;
        refresh();
        return false;
    }

    // Without a valid tonal map the design cannot run, so a whole-song analysis is requested when
    // the host offers one.
    if (! session.analysis.tonalMapValid)
    {
        if (callbacks.requestSongAnalysis != nullptr)
        {
            // The flag is set before the request, so the delivery of that analysis finds it.
            state.pendingEqOptimise = true;
            frame.requestWholeSongAnalysis();
            refresh();
        }
        else
        {
            // With no way to analyse, the message is held, and there is no pending flag, so
            // nothing runs later.
            holdStatus ("Backing analysis is unavailable for this song.", backingEqStatusWhite);
        }
        return false;
    }

    // Starts from the stored state so touch trims and other fields carry over, then takes mode,
    // amounts and trims from the controls so the design matches what the page shows.
    auto design = session.working.song.performanceEq;
    design.mode = (PerformanceEqMode) juce::jlimit (1, 3, eqModeBox.getSelectedId());
    design.strengthPercent = (float) eqStrengthSlider.getValue();
    design.vocalSpacePercent = (float) eqVoiceSpaceSlider.getValue();
    design.venuePercent = (float) eqVenueAmountSlider.getValue();
    for (size_t i = 0; i < trimSliders.size(); ++i)
        design.trim[i] = (float) trimSliders[i]->getValue();

    // On failure the design copy is dropped and the working song keeps its previous design.
    const auto result = designPerformanceEq (session.analysis, session.working.settings, session.working.song, session.liveSpace, design);
    if (result.failed())
    {
        // The previous design stays.
        holdStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return false;
    }

    // Success clears any held outcome so the page's own status text returns, then loads the new
    // values into the controls.
    state.heldOutcome.reset();
    session.working.song.performanceEq = design;
    refreshControls();

    // A measured venue keeps the layer it gave, so tonight's other songs need not work it out again.
    const auto& eq = session.working.song.performanceEq;
    auto& live = session.liveSpace;
    // The venue layer is kept only when the mode is singer-plus-venue, the design used a venue,
    // that venue was measured, and a custom venue name is active.
    if (eq.mode == PerformanceEqMode::withSingerAndVenue && eq.usedVenue && eq.usedMeasuredVenue
        && live.activeCustomName.isNotEmpty())
    {
        live.keepVenueLayer (eq);
        frame.commitLiveSpace();
    }

    // Without the callback the design stays in the working song only, and the method still returns
    // true.
    if (callbacks.commitSongState != nullptr)
    {
        const auto committed = frame.commitDesignedSong();
        if (committed.failed())
        {
            showCommitFailure (committed.getErrorMessage());
            return false;
        }
    }
    refresh();
    return true;
}

// Only a waiting PROCESS SELECTED SONG reacts to the delivery; otherwise the page just refreshes
// to show the new analysis.
void BackingEqPage::analysisDelivered()
{
    if (state.pendingEqOptimise)
    {
        state.pendingEqOptimise = false;
        // std::exchange takes the playlist message and clears it, so it is shown again at most
        // once.
        const auto held = std::exchange (state.playlistEqStatusAfterDesign, std::nullopt);
        // On success the design has cleared heldOutcome and refreshed, so the playlist run's words
        // are held again over it. On failure the design's own error stays held instead.
        if (optimiseSelectedSong() && held.has_value())
            holdStatus (held->text, held->colour);
    }
    else
    {
        refresh();
    }
}

//==============================================================================
void BackingEqPage::refreshControls()
{
    // refreshingControls is true while the controls load and returns to its previous value on
    // exit. Every setter uses dontSendNotification, so no handler runs or commits.
    const juce::ScopedValueSetter<bool> loading (refreshingControls, true);
    const auto& eq = session.working.song.performanceEq;

    usePerformanceEqToggle.setToggleState (eq.enabled, juce::dontSendNotification);
    // The same clamp to ids 1..3 as in the constructor.
    eqModeBox.setSelectedId (juce::jlimit (1, 3, (int) eq.mode), juce::dontSendNotification);
    eqStrengthSlider.setValue (eq.strengthPercent, juce::dontSendNotification);
    eqVoiceSpaceSlider.setValue (eq.vocalSpacePercent, juce::dontSendNotification);
    eqVenueAmountSlider.setValue (eq.venuePercent, juce::dontSendNotification);
    for (size_t i = 0; i < trimSliders.size(); ++i)
        trimSliders[i]->setValue (eq.trim[i], juce::dontSendNotification);

    // The A/B button and the Performance EQ toggle both follow eq.enabled, so a change through
    // either one shows on both.
    abOptimisedButton.setToggleState (eq.enabled, juce::dontSendNotification);
    abOptimisedButton.setButtonText (eq.enabled ? "A/B: OPTIMISED" : "A/B: ORIGINAL");
    voiceVenueSetupButton.setButtonText ("SMART SINGER + VENUE SETUP");
    advancedTweaksButton.setButtonText (state.advancedEqOpen ? "CLOSE EQ EDIT" : "EDIT SELECTED SONG EQ");

    // Exactly one layer button is lit: the one whose index equals eqGraphLayer.
    for (int i = 0; i < (int) layerButtons.size(); ++i)
        layerButtons[(size_t) i]->setColour (juce::TextButton::buttonColourId, i == state.eqGraphLayer ? backingEqLayerOn : backingEqLayerOff);
}

void BackingEqPage::refresh()
{
    refreshControls();

    // The flags give the panel what the song alone cannot: the mixer kind, a running analysis, a
    // running playlist job, and whether the host can run one at all.
    eq_panel::PanelFlags flags;
    flags.mixerKind = session.getKind();
    flags.analysisInFlight = session.analysisRunning;
    flags.playlistEqProcessing = state.playlistEqProcessing;
    flags.hasPlaylistEqCallback = callbacks.optimisePlaylistEq != nullptr;
    const auto texts = eq_panel::describePerformanceEqPanel (session.working.song, session.working.settings, session.analysis,
                                                             session.liveSpace, flags);

    // Three readiness lines and four layer value lines, filled by index from the panel texts.
    for (size_t i = 0; i < readinessLabels.size(); ++i)
        readinessLabels[i]->setText (texts.readiness[i], juce::dontSendNotification);
    for (size_t i = 0; i < layerValueLabels.size(); ++i)
        layerValueLabels[i]->setText (texts.valueLines[i], juce::dontSendNotification);
    // What the last action ended with keeps its words (and its colour) until the next one.
    const auto& held = state.heldOutcome;
    // A held outcome overrides the panel status text and its colour; otherwise the status is shown
    // in the default white.
    performanceEqStatusLabel.setColour (juce::Label::textColourId, held.has_value() ? held->colour : backingEqStatusWhite);
    performanceEqStatusLabel.setText (held.has_value() ? held->text : texts.status, juce::dontSendNotification);

    // Only these song controls follow songControlsEnabled; the A/B button and the amount and trim
    // sliders are not gated here.
    for (auto* control : std::initializer_list<juce::Component*> { &processSelectedSongButton, &eqModeBox, &usePerformanceEqToggle,
                                                                   &resetEqButton, &voiceVenueSetupButton, &advancedTweaksButton })
        setUsable (*control, texts.songControlsEnabled);
    // The playlist button has its own flag, which the panel can turn off while a run is
    // processing.
    setUsable (processPlaylistButton, texts.processPlaylistEnabled);

    // Each layer button is enabled by its own entry, with index i matching the graph layer.
    for (size_t i = 0; i < layerButtons.size(); ++i)
        setUsable (*layerButtons[i], texts.layerButtonsEnabled[i]);

    repaint (graphBounds);
}

//==============================================================================
void BackingEqPage::paint (juce::Graphics& g)
{
    // The page covers the whole window, so nothing is drawn unless the backing EQ page is the open
    // one.
    if (! isOpen())
        return;

    // The panel background is painted first, then the graph over it using the current layer,
    // selected point and view mode.
    eq_panel::paintGraphPanel (g, panelBounds);

    eq_panel::GraphView view;
    view.layer = state.eqGraphLayer;
    view.selectedPoint = state.eqGraphSelectedPoint;
    view.advancedEqOpen = state.advancedEqOpen;
    eq_panel::paintPerformanceEqGraph (g, graphBounds, session.working.song.performanceEq, view);
}

bool BackingEqPage::hitTest (int x, int y)
{
    // The graph's touch trim, and the page's own controls; elsewhere the mouse goes on to the window.
    return (isOpen() && graphBounds.contains (x, y)) || juce::Component::hitTest (x, y);
}

// Bundles the page's graph state for eq_panel's touch functions. keepTouchState writes the result
// back, and only when a function reports it acted.
eq_panel::TouchState BackingEqPage::touchState() const
{
    eq_panel::TouchState touch;
    touch.layer = state.eqGraphLayer;
    touch.selectedPoint = state.eqGraphSelectedPoint;
    touch.dragging = state.eqGraphDragging;
    touch.dragStartY = dragStartY;
    touch.dragStartTrim = dragStartTrim;
    touch.pixelsPerDb = pixelsPerDb;
    return touch;
}

void BackingEqPage::keepTouchState (const eq_panel::TouchState& touch)
{
    state.eqGraphLayer = touch.layer;
    state.eqGraphSelectedPoint = touch.selectedPoint;
    state.eqGraphDragging = touch.dragging;
    dragStartY = touch.dragStartY;
    dragStartTrim = touch.dragStartTrim;
    pixelsPerDb = touch.pixelsPerDb;
}

// Presses count only while the page is open; the position is converted into page coordinates to
// match graphBounds.
void BackingEqPage::mouseDown (const juce::MouseEvent& e)
{
    if (! isOpen())
        return;

    auto touch = touchState();
    const auto outcome = eq_panel::pressGraph (touch, graphBounds, session.working.song.performanceEq, state.advancedEqOpen,
                                               e.getEventRelativeTo (this).position);
    // A press that eq_panel does not handle changes no state and does not clear the held outcome.
    if (! outcome.handled)
        return;

    beginAction();
    keepTouchState (touch);
    // A press can switch the graph layer, and then the layer buttons are recoloured.
    if (outcome.layerChanged)
        refreshControls();
    repaint (graphBounds);
}

void BackingEqPage::mouseDrag (const juce::MouseEvent& e)
{
    auto touch = touchState();
    // dragGraph edits the working EQ state directly from the vertical position alone; a false
    // return means no drag is in progress and nothing is kept.
    if (! eq_panel::dragGraph (touch, session.working.song.performanceEq, e.getEventRelativeTo (this).position.y))
        return;
    keepTouchState (touch);
    repaint (graphBounds);
}

void BackingEqPage::mouseUp (const juce::MouseEvent&)
{
    auto touch = touchState();
    // Only the release of a real drag commits the trimmed song and refreshes the texts.
    if (! eq_panel::releaseGraph (touch))
        return;
    keepTouchState (touch);
    commitWorkingState();
    refresh();
}

//==============================================================================
void BackingEqPage::showPlaylistMenu()
{
    // Does nothing without the host callback or while a playlist run is already going.
    if (callbacks.optimisePlaylistEq == nullptr || state.playlistEqProcessing)
        return;

    // The template takes the mode and amounts from the controls but zeroes both trim arrays, so
    // this song's fine trims are not copied to other songs.
    auto eqTemplate = session.working.song.performanceEq;
    eqTemplate.mode = (PerformanceEqMode) juce::jlimit (1, 3, eqModeBox.getSelectedId());
    eqTemplate.strengthPercent = (float) eqStrengthSlider.getValue();
    eqTemplate.vocalSpacePercent = (float) eqVoiceSpaceSlider.getValue();
    eqTemplate.venuePercent = (float) eqVenueAmountSlider.getValue();
    for (auto& t : eqTemplate.trim)
        t = 0.0f;
    for (auto& t : eqTemplate.touchTrim)
        t = 0.0f;

    juce::PopupMenu menu;
    menu.addItem (1, "PROCESS NEW / UNOPTIMISED SONGS");
    menu.addItem (2, "REPROCESS ALL SONGS");
    // The SafePointer lets a menu choice made after the page is destroyed do nothing; the template
    // is captured by value.
    juce::Component::SafePointer<BackingEqPage> page (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&processPlaylistButton),
                        [page, eqTemplate] (int result)
                        {
                            if (auto* p = page.getComponent())
                                p->playlistMenuChosen (result, eqTemplate);
                        });
}

void BackingEqPage::playlistMenuChosen (int result, const DazodPerformanceEqState& eqTemplate)
{
    // Dismissed without a choice.
    if (result != 1 && result != 2)
        return;
    // The callback is checked again because time has passed since the menu opened.
    if (callbacks.optimisePlaylistEq == nullptr)
        return;
    // beginAction comes only after a real choice, so a dismissed menu keeps the status as it was.
    beginAction();

    // The processing flag reaches the panel texts through refresh, and a stale after-design
    // message from an earlier run is cleared.
    state.playlistEqProcessing = true;
    state.playlistEqStatusAfterDesign.reset();
    refresh();

    juce::Component::SafePointer<BackingEqPage> page (this);
    // Item 1 processes only new or unoptimised songs; item 2 reprocesses all of them.
    const bool onlyNewOrUnoptimised = result == 1;
    callbacks.optimisePlaylistEq (eqTemplate, onlyNewOrUnoptimised, [page, onlyNewOrUnoptimised] (const PlaylistEqOutcome& outcome)
    {
        if (auto* p = page.getComponent())
            p->playlistRunFinished (outcome, onlyNewOrUnoptimised);
    });
}

// Ends the run state and builds the outcome text. For example, processed 8, total 10 and failed 2
// with only-new gives "New/unoptimised songs processed: 8 / 10 songs - 2 songs could not be
// processed (...)" in the waiting colour.
void BackingEqPage::playlistRunFinished (const PlaylistEqOutcome& outcome, bool onlyNewOrUnoptimised)
{
    state.playlistEqProcessing = false;

    juce::String text;
    juce::Colour colour = backingEqStatusWhite;
    if (outcome.result.failed())
    {
        text = outcome.result.getErrorMessage();
        colour = MixerWindowLook::failure;
    }
    else
    {
        // An only-new run with total 0 gets the all-current sentence; a full reprocess with total
        // 0 reads "Playlist reprocessed: 0 / 0 songs".
        if (outcome.total > 0 || ! onlyNewOrUnoptimised)
            text << (onlyNewOrUnoptimised ? "New/unoptimised songs processed: " : "Playlist reprocessed: ")
                 << outcome.processed << " / " << outcome.total << " songs";
        else
            text = "All playlist songs already have current Smart Backing EQ designs.";

        // Songs the run could not design are named after the counts.
        if (outcome.failed > 0)
        {
            // failed == 1 gives "1 song"; any other count gives "songs".
            text << " - " << outcome.failed << (outcome.failed == 1 ? " song" : " songs") << " could not be processed";
            if (outcome.firstError.isNotEmpty())
                text << " (" << outcome.firstError << ")";
            colour = MixerWindowLook::waiting;
        }

        // The run stored copies of the playlist; the selected song is designed again from this window's own.
        optimiseSelectedSong();
    }

    refresh();

    // Over what the refresh shows, and kept through the later ones until the next action.
    holdStatus (text, colour);
    // When the redesign above is waiting for the analysis, analysisDelivered would hide this text,
    // so a copy is kept for it to hold again after the design.
    if (state.pendingEqOptimise)
        state.playlistEqStatusAfterDesign = State::HeldStatus { text, colour };
}
