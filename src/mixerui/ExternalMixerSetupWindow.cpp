// The mixer setup window: its life in its fixed order, its frame's controls and buttons, the
// mixer kind, the controls' way into and out of the working state, the timer, the analysis
// status line, the layout and what each page shows, and its answers to the pages' frames.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/MixerKindEnablement.h"
#include "mixersession/MixerValueText.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowVisibility.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"
#include "ui/ControlSetup.h"

#include <algorithm>
#include <set>
#include <utility>

namespace
{
// SEND SONG TO MIXER NOW while the sending controller still has part of the song queued.
const juce::String songStillSendingText { "SONG MIXER SETTINGS SENT - still going out to the mixer" };
} // namespace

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
    showSelection();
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
    runSongSendStep();
    adoptMixerChannelNames();
    smartFxPage.runTimerStep();
    stripsPage.runTimerStep();
}

//==============================================================================
// Construction: the controls' first texts, the frame and MIXER page looks, the children, the
// frame's buttons and the table the layout places the controls by.
namespace
{
void setText (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }
} // namespace

void ExternalMixerSetupWindow::createControls()
{
    // Frame and MIXER page
    setText (title, "Smart Mixer");
    setText (subtitle, "Dazod controls the real mixer live - while the existing Dazod track/stem mixer and LUFS system stay independent.");
    analyseAudioButton.setButtonText ("ANALYSE AUDIO");
    testPlayButton.setButtonText ("TEST PLAY - KEEPS SONG");
    stopButton.setButtonText ("STOP");
    tabMixer.setButtonText ("MIXER");
    tabBackingEq.setButtonText ("PERFORMANCE EQ");
    tabSmartFx.setButtonText ("SMART VOCAL");
    tabSingerSetup.setButtonText ("SINGER SETUP...");
    saveSingerProfileButton.setButtonText ("SAVE SINGER PROFILE");

    // Footer
    saveCloseButton.setButtonText ("SAVE & CLOSE");
    sendSongButton.setButtonText ("SEND SONG TO MIXER NOW");
    cancelButton.setButtonText ("CANCEL");
}

void ExternalMixerSetupWindow::styleFrameAndMixerPage()
{
    using namespace MixerWindowLook;

    styleSetupLabel (title, juce::Colours::white, 24.0f, true);
    styleSetupLabel (subtitle, juce::Colours::white.withAlpha (0.62f), 11.5f, false);
    subtitle.setMinimumHorizontalScale (0.7f);

    tabMixer.setButtonText ("SMART MIXER");
    tabBackingEq.setButtonText ("SMART BACKING EQ");
    tabSmartFx.setButtonText ("SMART FX");
    tabSingerSetup.setButtonText ("SMART SINGER + VENUE SETUP");
    tabMixer.setColour (juce::TextButton::buttonColourId, activeTab);
    for (auto* tab : { &tabBackingEq, &tabSmartFx, &tabSingerSetup })
        tab->setColour (juce::TextButton::buttonColourId, inactiveTab);
    tabSingerSetup.setTooltip ("Global Singer Profile, measurement input and Venue / Live Space setup. These settings are reused by Smart FX and Smart Backing EQ.");

    saveSingerProfileButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    saveSingerProfileButton.setTooltip ("Save this singer/profile, Mic input, live vocal/dynamics channel, routing, parallel FX feed, Gate/Compressor defaults, Global FX Rack participation and FX1-FX4 Use slots. Per-song send dB amounts are NOT saved here.");
    saveCloseButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    sendSongButton.setColour (juce::TextButton::buttonColourId, secondaryButton);
    sendSongButton.setTooltip ("Resend this song's mixer mappings, effect rack, singer sends and dynamics, with the current Live Space translation, to the connected mixer. The Smart Backing EQ is internal to Dazod and is not recalled by this button.");
    cancelButton.setColour (juce::TextButton::buttonColourId, cancelColour);

    styleSetupLabel (audioIntelligenceLabel, juce::Colours::white.withAlpha (0.8f), 11.5f, false);
    analyseAudioButton.setColour (juce::TextButton::buttonColourId, neutralButton);
    testPlayButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    testPlayButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    testPlayButton.setTooltip ("Play this song for mixer/gain testing without removing it from the playlist");
    stopButton.setColour (juce::TextButton::buttonColourId, destructiveButton);
    stopButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    stopButton.setTooltip ("Stop mixer test playback");
}

void ExternalMixerSetupWindow::addControlsAsChildren()
{
    // A page's controls are its own children: the page takes their place in the order.
    for (auto* control : controlTable)
    {
        if (auto* page = control->getParentComponent(); page == nullptr || page == this)
            addAndMakeVisible (control);
        else if (page->getParentComponent() != this)
            addAndMakeVisible (page);
    }
}

// Each of the frame's buttons has its own handler; the pages' buttons have theirs.
void ExternalMixerSetupWindow::setUpFrameButtons()
{
    analyseAudioButton.onClick = [this] { requestWholeSongAnalysis(); };
    testPlayButton.onClick = [this]
    {
        const auto result = commitWithSend (false);
        if (result.failed())
            connectionPanel.showStatus (result.getErrorMessage(), MixerWindowLook::failure);
        else if (state.callbacks.testPlaySong != nullptr)
            state.callbacks.testPlaySong (true);
    };
    stopButton.onClick = [this]
    {
        if (state.callbacks.testPlaySong != nullptr)
            state.callbacks.testPlaySong (false);
    };

    // Leaving for a page other than the singer page stores what the singer page shows.
    const std::pair<juce::TextButton*, MixerPage> tabs[] { { &tabMixer, MixerPage::mixer },
                                                           { &tabSmartFx, MixerPage::smartFx },
                                                           { &tabBackingEq, MixerPage::backingEq } };
    for (const auto& [tab, page] : tabs)
        tab->onClick = [this, page = page]
        {
            singerSetupPage.storeSingerOnSingerPage();
            session.setPage (page);
        };
    tabSingerSetup.onClick = [this]
    {
        backingEqPage.closeAdvancedView();
        session.setPage (MixerPage::singerSetup);
    };
    saveSingerProfileButton.onClick = [this] { singerSetupPage.saveSingerProfile(); };

    saveCloseButton.onClick = [this]
    {
        const auto result = commitWithSend (false);
        if (result.failed())
            connectionPanel.showStatus (result.getErrorMessage(), MixerWindowLook::failure);
        else
            endDialog (1);
    };
    sendSongButton.onClick = [this]
    {
        // Whatever controller sends the song, what it queues reports here.
        auto sends = std::make_shared<MixerDelivery>();
        auto result = juce::Result::ok();
        {
            const MixerDelivery::Scope toThisLine (sends);
            result = commitWithSend (true);
        }
        if (result.wasOk())
        {
            smartFxPage.songSentToMixer();
            // The host's controller sent the song: what this window's monitor still holds of
            // those values is from before, and the live effect sync must not take it back.
            if (currentKind() == DazodExternalMixerKind::xair)
                controller->awaitReportsOf (controller->xairRecallValues (session.working.song), sends);
        }
        if (result.wasOk() && ! sends->isOut())
        {
            songSends.push_back (std::move (sends));
            connectionPanel.showStatus (songStillSendingText, MixerWindowLook::waiting);
            return;
        }
        if (result.wasOk())
            result = sends->getResult();   // all out already, a queued part of it failed maybe
        showSongSendOutcome (result);
    };
    cancelButton.onClick = [this] { endDialog (0); };
}

// The controls whose features are built; every other control is off and says it is not
// available yet, so that nothing silently does nothing.
void ExternalMixerSetupWindow::disablePendingControls()
{
    static const std::set<MixerControl> built {
        MixerControl::analyseAudioButton, MixerControl::cancelButton,
        MixerControl::mixerKindBox, MixerControl::mixerIpEditor, MixerControl::flow8OutputBox, MixerControl::connectButton,
        MixerControl::recallOnPlayToggle, MixerControl::testPlayButton, MixerControl::stopButton,
        MixerControl::tabMixer, MixerControl::tabSingerSetup, MixerControl::tabSmartFx, MixerControl::tabBackingEq,
        MixerControl::saveSingerProfileButton, MixerControl::saveCloseButton, MixerControl::sendSongButton,
        // Venue: stored and delivered live
        MixerControl::useLiveSpaceToggle, MixerControl::liveSpaceTrimSlider, MixerControl::measurementInputBox,
        MixerControl::micProfileBox, MixerControl::wirelessBox, MixerControl::reverbWetEqBox, MixerControl::venueNameEditor,
        // Singer set-up and dynamics
        MixerControl::singerProfileBox, MixerControl::micInputBox, MixerControl::vocalChannelBox, MixerControl::vocalProfileBox,
        MixerControl::routingBox, MixerControl::fxFeedBox, MixerControl::fxRackSlotBox,
        MixerControl::includeGateToggle, MixerControl::includeCompressorToggle, MixerControl::recallDynamicsToggle,
        MixerControl::vocalLeadSlider,
        // Vocal profile library
        MixerControl::openLibraryButton, MixerControl::backToSingerButton, MixerControl::newProfileButton,
        MixerControl::renameProfileButton, MixerControl::deleteProfileButton, MixerControl::importAcappellaButton,
        // Voice capture through the XR/MR analyser (the device path comes with the capture input)
        MixerControl::createProfileButton,
        // Rack slot choices (staged for APPLY) and the Global FX section's live send
        MixerControl::slotChoice1, MixerControl::slotChoice2, MixerControl::slotChoice3, MixerControl::slotChoice4,
        MixerControl::selectedSlotSendSlider,
        // The singer's Global FX Rack participation (stored, its sends delivered)
        MixerControl::singerUseGlobalRackToggle,
        // Singer level: the one-pass auto vocal gain
        MixerControl::autoVocalGainButton,
        // The FX summary and the Advanced FX Tweaks editor
        MixerControl::viewFxSummaryButton, MixerControl::advancedFxButton,
        // Smart vocal design: the one-click run, the singer's sends, the rack toggles, the dynamics
        MixerControl::designRackButton, MixerControl::autoSetFxSendsButton, MixerControl::designDynamicsButton,
        MixerControl::sendUse1, MixerControl::sendUse2, MixerControl::sendUse3, MixerControl::sendUse4,
        MixerControl::sendSlider1, MixerControl::sendSlider2, MixerControl::sendSlider3, MixerControl::sendSlider4,
        MixerControl::useGlobalRackToggle, MixerControl::recallGlobalRackToggle,
        // SMART BACKING EQ: designs, shows and trims the song's Performance EQ; PROCESS PLAYLIST runs in the host
        MixerControl::usePerformanceEqToggle, MixerControl::eqModeBox, MixerControl::processSelectedSongButton,
        MixerControl::processPlaylistButton, MixerControl::abOptimisedButton, MixerControl::resetEqButton,
        MixerControl::advancedTweaksButton, MixerControl::eqLayerAll, MixerControl::eqLayerBacking,
        MixerControl::eqLayerSinger, MixerControl::eqLayerVenue, MixerControl::eqLayerFinal,
        MixerControl::eqStrengthSlider, MixerControl::eqVoiceSpaceSlider, MixerControl::eqVenueAmountSlider,
        MixerControl::eqTrimSlider1, MixerControl::eqTrimSlider2, MixerControl::eqTrimSlider3,
        MixerControl::eqTrimSlider4, MixerControl::eqTrimSlider5,
        // Venue measurement and the venue choice
        MixerControl::calibrateVenueButton, MixerControl::deleteVenueButton, MixerControl::venueSourceBox,
        MixerControl::audienceBox, MixerControl::furnishingBox
    };

    for (int i = 0; i < numMixerControls; ++i)
    {
        auto* control = controlTable[(size_t) i];
        const bool interactive = dynamic_cast<juce::Button*> (control) != nullptr
                              || dynamic_cast<juce::ComboBox*> (control) != nullptr
                              || dynamic_cast<juce::Slider*> (control) != nullptr
                              || dynamic_cast<juce::TextEditor*> (control) != nullptr;
        if (interactive && built.count ((MixerControl) i) == 0)
        {
            ControlSetup::setNotAvailableYet (*control);
            pendingControls.insert (control);
        }
    }

}

void ExternalMixerSetupWindow::buildControlTable()
{
#define DAZOD_CONTROL_ENTRY(type, name) controlTable[(size_t) MixerControl::name] = &name;
    DAZOD_MIXER_WINDOW_CONTROLS_TITLE (DAZOD_CONTROL_ENTRY)
    DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_STRIPS (DAZOD_CONTROL_ENTRY)
    DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_EQ (DAZOD_CONTROL_ENTRY)
    DAZOD_MIXER_WINDOW_CONTROLS_FOOTER (DAZOD_CONTROL_ENTRY)
#undef DAZOD_CONTROL_ENTRY
    connectionPanel.addToControlTable (controlTable);
    stripsPage.addToControlTable (controlTable);
    backingEqPage.addToControlTable (controlTable);
    libraryView.addToControlTable (controlTable);
    venueSection.addToControlTable (controlTable);
    singerSetupPage.addToControlTable (controlTable);
    smartFxPage.addToControlTable (controlTable);
    vocalDynamicsSection.addToControlTable (controlTable);
}

namespace
{
#define DAZOD_COUNT_CONTROL(type, name) + 1
constexpr int listedControls = 0 DAZOD_MIXER_WINDOW_CONTROLS (DAZOD_COUNT_CONTROL);
#undef DAZOD_COUNT_CONTROL
static_assert (listedControls == numMixerControls, "every layout control is a window member and the other way round");
} // namespace

//==============================================================================
// The window's commits are the session's: what the controls show goes into it first, then the
// session collects and stores, as it does for the one-click run.
juce::Result ExternalMixerSetupWindow::commitWithSend (bool sendToMixer)
{
    if (currentKind() == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
        singerSetupPage.storeSingerSetup (false);
    session.controls = readControlValues();
    return session.commit (sendToMixer);
}

void ExternalMixerSetupWindow::showSongSendOutcome (const juce::Result& result)
{
    if (result.failed())
        connectionPanel.showStatus (result.getErrorMessage(), MixerWindowLook::failure);
    // Sends to a network mixer do not fail when nothing is there: say so when it never answered.
    else if (currentKind() == DazodExternalMixerKind::xair && ! controller->isMixerAnswering())
        connectionPanel.showStatus ("SONG MIXER SETTINGS SENT - the mixer has not answered yet: check its IP address and CONNECT / TEST",
                                    MixerWindowLook::waiting);
    else
        connectionPanel.showStatus ("SONG MIXER SETTINGS SENT OK", MixerWindowLook::success);
}

void ExternalMixerSetupWindow::runSongSendStep()
{
    if (songSends.empty() || ! std::all_of (songSends.begin(), songSends.end(), [] (const auto& d) { return d->isOut(); }))
        return;
    auto result = juce::Result::ok();
    for (const auto& d : songSends)
        if (result.wasOk())
            result = d->getResult();
    songSends.clear();
    // A failure is shown whatever the line says now; an outcome that went well only over the
    // line that still says it is going out.
    if (result.failed() || connectionPanel.getStatusText() == songStillSendingText)
        showSongSendOutcome (result);
}

void ExternalMixerSetupWindow::endDialog (int result)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

//==============================================================================
// The mixer kind as the window follows it: a kind chosen, what each kind enables, and the mixer's
// answer to CONNECT / TEST.
void ExternalMixerSetupWindow::mixerKindChosen (DazodExternalMixerKind kind)
{
    auto& w = session.working;
    if (stripsPage.getNumStrips() > 0 && session.getKind() != DazodExternalMixerKind::none)
        w.song = collectSongState (session.getKind());

    // The strips page hears the new kind and rebuilds its strips from the song.
    w.song.kind = kind;
    session.setKind (kind);

    updateMixerModeDescription();
    updateMixerKindEnablement();
}

void ExternalMixerSetupWindow::updateMixerModeDescription()
{
    connectionPanel.showKind();
    setUsable (sendSongButton, mixerConnectionRow (currentKind()).recallControlsEnabled);
    updateVoiceSectionTexts();
}

void ExternalMixerSetupWindow::updateMixerKindEnablement()
{
    MixerKindEnablementInputs in;
    in.kind = currentKind();
    in.useGlobalRackForSong = smartFxPage.isUsingGlobalRack();
    MixerControlValues page;
    singerSetupPage.readValues (page);
    in.routingId = page.routingId;
    in.singerProfileId = page.singerProfileId;
    in.singerSetupPageOnItsOwn = showsSingerPageAlone (session.getPage());
    in.voiceCaptureRunning = state.voiceCaptureRunning;
    in.acappellaImportRunning = libraryView.isImportRunning();
    in.captureInputOpen = isCaptureCallbackAdded();
    in.venueCalibrationRunning = isVenueCalibrationActive();
    in.autoGainRunning = vocalDynamicsSection.isAutoGainRunning();
    const auto e = mixerKindEnablement (in);

    smartFxPage.showEnablement (e);
    singerSetupPage.showEnablement (e);
    smartFxPage.refreshFxParameterControls();
    setUsable (*getControl (MixerControl::createProfileButton), e.createProfile);
    setUsable (*getControl (MixerControl::importAcappellaButton), e.importAcappella);

    vocalDynamicsSection.updateEnablement();
    resized();
    repaint();
}

// CONNECT / TEST reached the mixer: the singers it has, its channel names, what each page shows.
void ExternalMixerSetupWindow::mixerAnswered (DazodExternalMixerKind kind)
{
    if (kind == DazodExternalMixerKind::xair)
    {
        session.adoptAnsweredSingerSlots (controller->xairChannelCount());
        adoptMixerChannelNames();
        smartFxPage.updateFxSlotStatusLabels();
        singerSetupPage.updateGlobalSingerSetupHeader();
        singerSetupPage.loadDefaultOrSelectedSinger();
        if (session.working.selectedSingerSlot > session.working.singerSlotCount)
            selectSingerAndFxSlot (1, session.working.selectedFxSlot);
        stripsPage.refreshGainSections();
        updateMixerKindEnablement();
    }
    else if (kind == DazodExternalMixerKind::flow8)
    {
        session.adoptAnsweredSingerSlots (controller->xairChannelCount());
        singerSetupPage.updateGlobalSingerSetupHeader();
        if (session.working.selectedSingerSlot > 7)
            selectSingerAndFxSlot (1, juce::jmin (session.working.selectedFxSlot, 2));
        stripsPage.refreshGainSections();
        smartFxPage.updateFxSlotEditButtons();
        smartFxPage.refreshFxSlotChoices();
        updateMixerKindEnablement();
        vocalDynamicsSection.updateSingerLevelStatus();
    }
}

//==============================================================================
// The window's side of its working state: what the controls hold goes in, the selected singer
// and rack slot come back out into the controls.
void ExternalMixerSetupWindow::setUsable (juce::Component& control, bool usable)
{
    control.setEnabled (usable && pendingControls.count (&control) == 0);
}

MixerControlValues ExternalMixerSetupWindow::readControlValues() const
{
    MixerControlValues v;
    v.mixerKind = currentKind();
    v.recallOnPlay = connectionPanel.getRecallOnPlay();
    v.mixerIp = connectionPanel.getMixerAddress();
    v.flow8OutputId = connectionPanel.getFlow8OutputId();
    v.strips = stripsPage.readStripValues();

    singerSetupPage.readValues (v);
    vocalDynamicsSection.readValues (v);
    smartFxPage.readValues (v);
    return v;
}

DazodExternalMixerGlobalSettings ExternalMixerSetupWindow::collectGlobalSettings()
{
    if (currentKind() == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
        singerSetupPage.storeSingerSetup (false);
    return ::collectGlobalSettings (session.working, readControlValues());
}

DazodExternalMixerSongState ExternalMixerSetupWindow::collectSongState (DazodExternalMixerKind kind)
{
    return ::collectSongState (session.working, readControlValues(), kind);
}

void ExternalMixerSetupWindow::storeSingerSendControls()
{
    ::storeSingerSendControls (session.working, readControlValues());
}

// The selected singer and rack slot, shown on every page.
void ExternalMixerSetupWindow::reloadSelectionControls()
{
    RefreshingControls loading (state.refreshingControls);
    showSelection();
    singerSetupPage.updateGlobalSingerSetupHeader();
}

// What every page shows of the selected singer and rack slot.
void ExternalMixerSetupWindow::showSelection()
{
    smartFxPage.refreshFxRackControls();
    vocalDynamicsSection.loadDynamicsControls();
    updateMixerKindEnablement();
    vocalDynamicsSection.updateEnablement();
    singerSetupPage.updateVocalProfileStatus();
    vocalDynamicsSection.updateSingerLevelStatus();
    smartFxPage.updateFxSlotEditButtons();
    smartFxPage.refreshFxSlotChoices();
}

void ExternalMixerSetupWindow::selectSingerAndFxSlot (int singerSlot, int fxSlot)
{
    ::selectSingerAndFxSlot (session.working, currentKind(), singerSlot, fxSlot);
    connectionPanel.pushSettings (false);
    reloadSelectionControls();
}

void ExternalMixerSetupWindow::adoptMixerChannelNames()
{
    const auto channelName = [this] (int channel, juce::String& name) { return controller->getChannelName (channel, name); };
    const bool changed = ::adoptMixerChannelNames (session.working, currentKind(), controller->isMonitorRunning(), channelName);

    juce::String reported;
    if (currentKind() == DazodExternalMixerKind::xair)
        for (int n = 1; n <= 16; ++n)
            if (juce::String name; channelName (n, name))
                reported << n << '=' << name.trim() << '\n';
    const bool namesMoved = reported != channelNamesShown;
    channelNamesShown = reported;

    if (changed || namesMoved)
    {
        singerSetupPage.updateGlobalSingerSetupHeader();
        singerSetupPage.updateVocalProfileStatus();
    }
}

//==============================================================================
// The whole-song analysis and its status line.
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
    in.mixerKind = currentKind();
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
    const auto kind = currentKind();
    if (kind == DazodExternalMixerKind::xair)
        connectionPanel.pushSettings (false);
    if (kind == DazodExternalMixerKind::flow8)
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
    in.mixerKind = currentKind();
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
