// The window's life: construction in its fixed order, the timer, the analysis status line and
// the teardown.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowVisibility.h"
#include "smartvocal/LiveSpaceTranslation.h"

ExternalMixerSetupWindow::ExternalMixerSetupWindow (MixerSession::Opening opening, MixerWindowCallbacks callbacks,
                                                    juce::AudioDeviceManager* devices, MixerWindowServices windowServices)
    : session (std::move (opening), &sessionHost), services (std::move (windowServices)),
      // The window's own controller, made before the pages that send through it.
      controller (std::make_unique<DazodExternalMixerController> (services.socketFactory, services.clock, services.midiBackend)),
      // The chooser's "no input" goes to the SMART VOCAL status line, whichever page asked.
      captureInput (devices, [this] (const juce::String& text) { showVocalStatus (text, MixerWindowLook::failure); })
{
    // 1. The callbacks. The session opened the song's singers, rack and selections as they open.
    state.callbacks = std::move (callbacks);
    session.working.detectedModel = [c = controller.get()] { return c->getDetectedModel(); };

    // 2. Every control with its first text.
    buildControlTable();
    createControls();

    // 3. The venue as the song opens.
    venueSection.refreshVenueCurve();

    // 4. Looks, choices and values.
    styleFrameAndMixerPage();
    venueSection.fillVenueSourceCombo();
    venueSection.showLiveDelivery();
    singerSetupPage.updateGlobalSingerSetupHeader();

    // 5. Children.
    addControlsAsChildren();

    // 6. The frame's buttons' handlers (the pages' controls have their own).
    setUpFrameButtons();
    disablePendingControls();

    // 7. The FLOW 8 outputs, the kind's description, the strips.
    connectionPanel.refreshFlow8Outputs (services.midiBackend);
    updateMixerModeDescription();
    stripsPage.rebuild();

    // 8. The controller's settings; its monitor only for an XR/MR mixer with a host.
    connectionPanel.pushSettings (false);
    if (session.getKind() == DazodExternalMixerKind::xair && connectionPanel.getMixerAddress().trim().isNotEmpty())
        controller->startXAirMonitor();

    // 9. What the controls show.
    refreshAudioIntelligenceStatus();
    smartFxPage.refreshFxRackControls();
    vocalDynamicsSection.loadDynamicsControls();
    updateMixerKindEnablement();
    vocalDynamicsSection.updateEnablement();
    singerSetupPage.updateVocalProfileStatus();
    vocalDynamicsSection.updateSingerLevelStatus();
    smartFxPage.updateFxSlotEditButtons();
    smartFxPage.refreshFxSlotChoices();
    smartFxPage.updateFxSlotStatusLabels();

    // 10. The singer the mixer page starts on: the session chose the default singer as it opened.
    singerSetupPage.showOpeningSinger();

    // 11.
    backingEqPage.refreshControls();
    backingEqPage.refresh();

    // 12. Page changes shown from here on.
    session.addListener (this);
    startTimerHz (timerHz);

    // 13.
    setSize (initialWidth, initialHeight);
    updateVoiceSectionTexts();
}

ExternalMixerSetupWindow::~ExternalMixerSetupWindow()
{
    // Captures end before anything goes, so the audio thread never calls into a window being
    // taken apart and the device is back as the show set it up.
    captureInput.closeAll();
    session.removeListener (this);
    stopTimer();
    controller->stopXAirMonitor();
}

int ExternalMixerSetupWindow::getMixerKindIndex() const
{
    return (int) session.getKind();
}

void ExternalMixerSetupWindow::showSmartFxPage()
{
    backingEqPage.closeAdvancedView();
    session.setPage (MixerPage::smartFx);
}

// Every page change, whatever asked for it, is shown here.
void ExternalMixerSetupWindow::sessionChanged (MixerSession::Change what)
{
    if (what != MixerSession::Change::page)
        return;

    const auto page = session.getPage();
    // The singer page opens on the default singer.
    if (page == MixerPage::singerSetup && currentKind() == DazodExternalMixerKind::xair)
        singerSetupPage.loadDefaultOrSelectedSinger();
    updateVoiceSectionTexts();
    if (showsSingerPageAlone (page))
        updateMixerKindEnablement();
}

//==============================================================================
void ExternalMixerSetupWindow::timerCallback()
{
    if (! session.analysisRequested && ! session.working.multitrack)
        requestWholeSongAnalysis();

    singerSetupPage.runVoiceCaptureStep();
    venueSection.runTimerStep();
    vocalDynamicsSection.runTimerStep();
    smartFxPage.syncLiveFxControls();
    smartVocalDesk.runTimerStep();
    adoptMixerChannelNames();
    smartFxPage.runTimerStep();
    stripsPage.runTimerStep();
}

//==============================================================================
void ExternalMixerSetupWindow::requestWholeSongAnalysis()
{
    if (state.callbacks.requestSongAnalysis == nullptr || ! session.beginAnalysis())
        return;

    analyseAudioButton.setEnabled (false);
    audioIntelligenceLabel.setText (analysingWholeSongText, juce::dontSendNotification);

    juce::Component::SafePointer<ExternalMixerSetupWindow> window (this);
    sessionHost.requestSongAnalysis ([window] (DazodExternalMixerAnalysis result)
    {
        if (auto* w = window.getComponent())
            w->handleWholeSongAnalysis (std::move (result));
    });
}

void ExternalMixerSetupWindow::refreshAudioIntelligenceStatus()
{
    audioIntelligenceLabel.setText (describeAudioIntelligence (session.analysis, session.analysisRunning, session.working.multitrack),
                                    juce::dontSendNotification);
}

void ExternalMixerSetupWindow::handleWholeSongAnalysis (DazodExternalMixerAnalysis result)
{
    session.deliverAnalysis (std::move (result));
    analyseAudioButton.setEnabled (true);
    refreshAudioIntelligenceStatus();
    smartVocalDesk.analysisDelivered();
    backingEqPage.analysisDelivered();
}

// What a smart vocal design changed in the song and the selection, shown on every page.
void ExternalMixerSetupWindow::showRunChanges()
{
    reloadSelectionControls();
    smartFxPage.updateFxSlotStatusLabels();
}

//==============================================================================
// What the SMART BACKING EQ page asks of the window.
juce::Result ExternalMixerSetupWindow::commitDesignedSong()
{
    if (state.callbacks.commitSongState == nullptr)
        return juce::Result::ok();
    return commitWithSend (false);
}

bool ExternalMixerSetupWindow::isPending (const juce::Component& control) const
{
    return pendingControls.count (const_cast<juce::Component*> (&control)) != 0;
}

void ExternalMixerSetupWindow::eqViewChanged()
{
    updateVoiceSectionTexts();
    resized();
}

// The strips' row changed: the layout places the new strips.
void ExternalMixerSetupWindow::stripsRebuilt()
{
    resized();
    repaint();
}

//==============================================================================
MixerLayoutInput ExternalMixerSetupWindow::makeLayoutInput() const
{
    MixerLayoutInput in;
    in.width = getWidth();
    in.height = getHeight();
    in.page = session.getPage();
    in.advancedEqOpen = backingEqPage.getState().advancedEqOpen;
    in.mixerKind = getMixerKindIndex();
    in.parallelRouting = singerSetupPage.isParallelRouting();
    in.numStrips = stripsPage.getNumStrips();
    for (size_t i = 0; i < in.profileConfigured.size(); ++i)
        in.profileConfigured[i] = session.working.settings.singers[i].configured;
    in.stripScrollBarThickness = stripsPage.getScrollBarThickness();
    return in;
}

void ExternalMixerSetupWindow::resized()
{
    layout = computeMixerWindowLayout (makeLayoutInput());

    // The pages cover the window, so their controls take the layout's places as they are.
    connectionPanel.setBounds (getLocalBounds());
    stripsPage.setBounds (getLocalBounds());
    backingEqPage.setBounds (getLocalBounds());
    backingEqPage.setGraphArea (layout.eqPanel, layout.eqGraph);
    libraryView.setBounds (getLocalBounds());
    venueSection.setBounds (getLocalBounds());
    singerSetupPage.setBounds (getLocalBounds());
    smartFxPage.setBounds (getLocalBounds());
    vocalDynamicsSection.setBounds (getLocalBounds());
    for (int i = 0; i < numMixerControls; ++i)
        controlTable[(size_t) i]->setBounds (layout.bounds[(size_t) i]);

    if (layout.measurementCaption.isNotEmpty())
        venueSection.showMeasurementCaption (layout.measurementCaption);

    stripsPage.placeStrips (layout.stripContainer, layout.strips);

    libraryView.layOutRows (layout);

    repaint();
}

void ExternalMixerSetupWindow::paint (juce::Graphics& g)
{
    g.fillAll (MixerWindowLook::background);
    MixerWindowLook::paintFramePanels (g, getLocalBounds(), ! (session.getPage() == MixerPage::backingEq
                                                               && backingEqPage.getState().advancedEqOpen));
    if (MixerWindowLook::pageShowsSectionPanels (session.getPage(), currentKind() != DazodExternalMixerKind::none))
        for (const auto& section : { layout.rackPanel, layout.singerPanel, layout.singerFxPanel, layout.secondPanel })
            MixerWindowLook::drawSetupPanelBackground (g, section);
}

//==============================================================================
// What the voice capture and the vocal profile library show and hand on
void ExternalMixerSetupWindow::showVocalStatus (const juce::String& text, juce::Colour colour)
{
    smartFxPage.showVocalStatus (text, colour);
}

// A profile stored in the library: the XR/MR singers or the FLOW 8 profile box, then the mixer.
void ExternalMixerSetupWindow::deliverVocalProfiles()
{
    const int kind = getMixerKindIndex();
    if (kind == 1)
        connectionPanel.pushSettings (false);
    if (kind == 2)
        singerSetupPage.fillFlowVocalProfileBox();
    controller->setGlobalSettings (collectGlobalSettings());
}

bool ExternalMixerSetupWindow::isVoiceMeasurementBusy() const
{
    // A voice capture or the auto vocal gain owns the input (or the mixer's analyser) while it runs.
    return state.voiceCaptureRunning || captureInput.holdsVoice() || vocalDynamicsSection.isAutoGainRunning();
}

void ExternalMixerSetupWindow::holdLibraryButtons (bool includingImport)
{
    setUsable (*getControl (MixerControl::createProfileButton), false);
    if (includingImport)
        setUsable (*getControl (MixerControl::importAcappellaButton), false);
}

//==============================================================================
// What the singer set-up page's handlers ask of the window.
void ExternalMixerSetupWindow::followFxSelection (bool slotChanged)
{
    smartFxPage.forgetLiveFxSyncReading();
    smartFxPage.syncLiveFxControls();
    if (slotChanged)
        smartFxPage.updateFxSlotEditButtons();
}

void ExternalMixerSetupWindow::showSingerDynamics()
{
    vocalDynamicsSection.updateEnablement();
    vocalDynamicsSection.updateSingerLevelStatus();
}

void ExternalMixerSetupWindow::routingChanged()
{
    updateVoiceSectionTexts();
    resized();
}

//==============================================================================
// What each page shows, the tab colours and the texts of the mixer family.
void ExternalMixerSetupWindow::updateVoiceSectionTexts()
{
    smartFxPage.rebuildRackChoicesForKind();

    MixerVisibilityInput in;
    in.mixerKind = getMixerKindIndex();
    in.page = session.getPage();
    in.advancedEqOpen = backingEqPage.getState().advancedEqOpen;
    in.parallelRouting = singerSetupPage.isParallelRouting();
    in.advancedFxEditorOpen = smartFxPage.isAdvancedFxEditorOpen();
    in.advancedFxWindowVisible = smartFxPage.isAdvancedFxWindowVisible();
    in.reverbWetEqPreset = reverbWetEqPreset.load();
    const auto v = computeMixerVisibility (in);

    for (int i = 0; i < numMixerControls; ++i)
        if (isVoiceSectionControl ((MixerControl) i))
            controlTable[(size_t) i]->setVisible (v.isVisible ((MixerControl) i));

    tabMixer.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::mixer));
    tabSingerSetup.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::singerSetup));
    tabSmartFx.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::smartFx));
    tabBackingEq.setColour (juce::TextButton::buttonColourId, v.tabColour (MixerTab::backingEq));
    setUsable (tabSmartFx, v.smartFxTabEnabled);

    if (v.closeAdvancedFxWindow)
    {
        smartFxPage.closeAdvancedFxEditor();
        updateMixerKindEnablement();
    }
    if (v.resetReverbWetEqPreset)
        venueSection.resetReverbWetEq();
    if (v.refreshVocalProfileLibrary)
        libraryView.refresh();

    libraryView.showCaptureTexts (v.captureButtonText, v.captureButtonTooltip);
    smartFxPage.showSectionTexts (v);

    venueSection.showLiveDelivery();
    backingEqPage.refresh();
    resized();
    for (int i = 0; i < numMixerControls; ++i)
        if (v.zeroBounds[(size_t) i])
            controlTable[(size_t) i]->setBounds ({});
    repaint();
}
