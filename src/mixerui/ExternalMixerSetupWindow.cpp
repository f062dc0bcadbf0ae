// The window's life: construction in its fixed order, the timer, the analysis status line and
// the teardown.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/AdvancedFxEditor.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"
#include "mixerui/SourceStrip.h"

ExternalMixerSetupWindow::ExternalMixerSetupWindow (DazodExternalMixerSongState songState,
                                                    DazodExternalMixerGlobalSettings globalSettings,
                                                    const DazodExternalMixerAnalysis& analysis,
                                                    const juce::StringArray& sourceNames,
                                                    bool multitrack,
                                                    juce::AudioDeviceManager* devices,
                                                    DazodLiveSpaceSettings liveSpace,
                                                    LiveSpaceStore onLiveSpaceChanged,
                                                    decltype (MixerWindowCallbacks::commitSongState) commitSongState,
                                                    decltype (MixerWindowCallbacks::requestSongAnalysis) requestSongAnalysis,
                                                    decltype (MixerWindowCallbacks::analyseVocalFile) analyseVocalFile,
                                                    decltype (MixerWindowCallbacks::testPlaySong) testPlaySong,
                                                    decltype (MixerWindowCallbacks::optimisePlaylistEq) optimisePlaylistEq,
                                                    bool batchMode,
                                                    MixerWindowServices windowServices)
    : deviceManager (devices), services (std::move (windowServices))
{
    // 1. State and the window's own controller.
    state.working.song = std::move (songState);
    state.working.settings = std::move (globalSettings);
    state.analysis = analysis;
    state.sourceNames = sourceNames;
    state.working.multitrack = multitrack;
    state.callbacks.commitSongState = std::move (commitSongState);
    state.callbacks.requestSongAnalysis = std::move (requestSongAnalysis);
    state.callbacks.analyseVocalFile = std::move (analyseVocalFile);
    state.callbacks.testPlaySong = std::move (testPlaySong);
    state.callbacks.optimisePlaylistEq = std::move (optimisePlaylistEq);
    state.callbacks.onLiveSpaceChanged = std::move (onLiveSpaceChanged);
    state.liveSpace = std::move (liveSpace);
    state.lastAppliedMixerKind = (int) state.working.song.kind;
    state.batchMode = batchMode;
    controller = std::make_unique<DazodExternalMixerController> (services.socketFactory, services.clock, services.midiBackend);
    state.working.detectedModel = [c = controller.get()] { return c->getDetectedModel(); };

    // 2. Every control with its first text.
    buildControlTable();
    createControls();

    // 3. Singers, rack and venue as the song opens.
    prepareSingersAndRack();
    refreshVenueCurve();
    state.working.singerVenuePageOpen = false;

    // 4. Looks, choices and values.
    styleFrameAndMixerPage();
    styleOtherPages();
    fillVenueSourceCombo();
    updateLiveDeliveryText();
    updateGlobalSingerSetupHeader();

    // 5. Children.
    addControlsAsChildren();

    // 6. Listeners and callbacks.
    registerListeners();
    installControlCallbacks();
    disablePendingControls();

    // 7. The FLOW 8 outputs, the kind's description, the strips.
    refreshFlow8MidiOutputs();
    updateMixerModeDescription();
    rebuildSourceStrips();

    // 8. The controller's settings; its monitor only for an XR/MR mixer with a host.
    pushGlobalSettingsToController (false);
    if (! state.batchMode && mixerKindBox.getSelectedId() == 2 && mixerIpEditor.getText().trim().isNotEmpty())
        controller->startXAirMonitor();

    // 9. What the controls show.
    refreshAudioIntelligenceStatus();
    refreshFxRackControls();
    loadDynamicsControls();
    updateMixerKindEnablement();
    updateDynamicsEnablement();
    updateVocalProfileStatus();
    updateSingerLevelStatus();
    updateFxSlotEditButtons();
    refreshFxSlotChoices();
    updateFxSlotStatusLabels();

    // 10. The singer the mixer page starts on.
    if (getMixerKindIndex() == 1)
        loadDefaultOrSelectedSinger();

    // 11.
    updateSingerSetupSummary();
    refreshPerformanceEqControls();
    updatePerformanceEqPanel();

    // 12. A batch window polls nothing.
    if (! state.batchMode)
        startTimerHz (timerHz);

    // 13.
    setSize (initialWidth, initialHeight);
    updateVoiceSectionTexts();
}

ExternalMixerSetupWindow::~ExternalMixerSetupWindow()
{
    // Captures end before anything goes, so the audio thread never calls into a window being
    // taken apart and the device is back as the show set it up.
    if (advancedFxWindow != nullptr && advancedFxWindow->isCurrentlyModal())
        advancedFxWindow->exitModalState (0);
    advancedFxWindow.reset();
    captureRestoreError.clear();
    closeVoiceCaptureInput();
    stopMeasurementCapture();
    if (captureRestoreError.isNotEmpty() && closingCaptureFailure != nullptr)
        closingCaptureFailure (captureRestoreError);
    stopTimer();
    if (connectionTest != nullptr)
        connectionTest->stopAndJoin();
    controller->stopXAirMonitor();
    stripViewport.setViewedComponent (nullptr, false);
    libraryViewport.setViewedComponent (nullptr, false);
    fxParameterViewport.setViewedComponent (nullptr, false);
}

int ExternalMixerSetupWindow::getMixerKindIndex() const
{
    return juce::jlimit (0, 2, mixerKindBox.getSelectedId() - 1);
}

void ExternalMixerSetupWindow::showSmartFxPage()
{
    state.smartFxPageOpen = true;
    state.backingEqPageOpen = false;
    state.working.singerVenuePageOpen = false;
    state.vocalProfileLibraryOpen = false;
    state.advancedEqOpen = false;
    updateVoiceSectionTexts();
}

//==============================================================================
void ExternalMixerSetupWindow::timerCallback()
{
    if (! state.wholeSongAnalysisRequested && ! state.working.multitrack)
        requestWholeSongAnalysis();

    // A LIVE SPACE TRIM value held back during a drag goes out once it is due.
    if (liveSpaceTrimThrottle.tick (windowClock().now()))
        storeAndResendLiveSpaceTrim();

    runVoiceProfileCaptureStep();
    runVenueCalibrationStep();
    runAutoVocalGainStep();
    syncLiveFxControls();
    adoptMixerChannelNames();
    updateFxSlotStatusLabels();
    runStripTimerSteps();
}

//==============================================================================
void ExternalMixerSetupWindow::requestWholeSongAnalysis()
{
    if (! state.beginWholeSongAnalysis())
        return;

    analyseAudioButton.setEnabled (false);
    audioIntelligenceLabel.setText (analysingWholeSongText, juce::dontSendNotification);

    juce::Component::SafePointer<ExternalMixerSetupWindow> window (this);
    state.callbacks.requestSongAnalysis ([window] (DazodExternalMixerAnalysis result)
    {
        if (auto* w = window.getComponent())
            w->handleWholeSongAnalysis (std::move (result));
    });
}

void ExternalMixerSetupWindow::refreshAudioIntelligenceStatus()
{
    audioIntelligenceLabel.setText (describeAudioIntelligence (state.analysis, state.wholeSongAnalysisRunning, state.working.multitrack),
                                    juce::dontSendNotification);
}

void ExternalMixerSetupWindow::handleWholeSongAnalysis (DazodExternalMixerAnalysis result)
{
    state.finishWholeSongAnalysis (std::move (result));
    analyseAudioButton.setEnabled (true);
    refreshAudioIntelligenceStatus();
    runPendingDesignSteps();
}

//==============================================================================
MixerLayoutInput ExternalMixerSetupWindow::makeLayoutInput() const
{
    MixerLayoutInput in;
    in.width = getWidth();
    in.height = getHeight();
    in.smartFxPageOpen = state.smartFxPageOpen;
    in.backingEqPageOpen = state.backingEqPageOpen;
    in.singerVenuePageOpen = state.working.singerVenuePageOpen;
    in.vocalProfileLibraryOpen = state.vocalProfileLibraryOpen;
    in.advancedEqOpen = state.advancedEqOpen;
    in.mixerKind = getMixerKindIndex();
    in.parallelRouting = routingBox.getSelectedId() == 2;
    in.numStrips = sourceStrips.size();
    for (size_t i = 0; i < in.profileConfigured.size(); ++i)
        in.profileConfigured[i] = state.working.settings.singers[i].configured;
    in.stripScrollBarThickness = stripViewport.getScrollBarThickness();
    return in;
}

void ExternalMixerSetupWindow::resized()
{
    layout = computeMixerWindowLayout (makeLayoutInput());

    for (int i = 0; i < numMixerControls; ++i)
        controlTable[(size_t) i]->setBounds (layout.bounds[(size_t) i]);

    eqGraphBounds = layout.eqGraph;
    if (layout.measurementCaption.isNotEmpty())
        measurementInputLabel.setText (layout.measurementCaption, juce::dontSendNotification);

    stripContainer.setBounds (layout.stripContainer);
    for (int i = 0; i < sourceStrips.size() && i < (int) layout.strips.size(); ++i)
        sourceStrips[i]->setBounds (layout.strips[(size_t) i]);

    libraryContainer.setBounds (layout.libraryContainer);
    for (size_t i = 0; i < libraryTicks.size(); ++i)
    {
        libraryTicks[i].setBounds (layout.libraryTicks[i]);
        libraryNames[i].setBounds (layout.libraryNames[i]);
    }

    repaint();
}

void ExternalMixerSetupWindow::paint (juce::Graphics& g)
{
    g.fillAll (MixerWindowLook::background);
    MixerWindowLook::paintFramePanels (g, getLocalBounds(), ! (state.backingEqPageOpen && state.advancedEqOpen));
    paintPerformanceEq (g);
    if (MixerWindowLook::pageShowsSectionPanels (state.working.singerVenuePageOpen, state.smartFxPageOpen, state.backingEqPageOpen,
                                                 currentKind() != DazodExternalMixerKind::none))
        for (const auto& section : { layout.rackPanel, layout.singerPanel, layout.singerFxPanel, layout.secondPanel })
            MixerWindowLook::drawSetupPanelBackground (g, section);
}
