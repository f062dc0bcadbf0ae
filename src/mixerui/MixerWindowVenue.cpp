// The venue: the three-clap calibration (device input or the mixer's analyser), the VENUE SOURCE
// list, the audience and furnishing boxes, and the venue layer of the song's Performance EQ.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "venue/VenueEstimate.h"

namespace
{
// Used when the Live Space settings could not be stored. It replaces the "SAVED VENUE: " lead of
// the saved-venue text in finishVenueCalibration.
const juce::String notSavedPrefix { "VENUE MEASURED BUT NOT SAVED (the settings file could not be written): " };
const juce::String songNotCommittedText { "The song could not be updated with the venue: " };

// VENUE SOURCE combo ids from this base name saved venues by list index: 1000 is venues[0] and
// 1002 is venues[2]. Ids 1..7 are the built-in estimates, so the two ranges cannot meet.
constexpr int savedVenueIdBase = 1000;
} // namespace

void ExternalMixerSetupWindow::setLiveSpaceStatus (const juce::String& text, juce::Colour colour)
{
    liveSpaceStatusLabel.setText (text, juce::dontSendNotification);
    liveSpaceStatusLabel.setColour (juce::Label::textColourId, colour);
}

//==============================================================================
// The calibration
void ExternalMixerSetupWindow::startVenueCalibration()
{
    // A second press never restarts a running measurement.
    if (venueCalibration.isActive())
        return;

    // Every mixer kind index other than 1 measures through a device input the user picks. If no
    // input is chosen, nothing starts.
    if (getMixerKindIndex() != 1)
    {
        if (chooseVoiceCaptureInput())
            startVenueCalibrationFromInput();
        return;
    }

    // The analyser path refuses while any voice capture, voice listening or auto gain holds the
    // input, and says so in the venue status.
    if (state.voiceCaptureRunning || captureInput.isListening (CaptureInput::voice) || capture.isVoiceCaptureActive() || state.autoGainActive)
    {
        setLiveSpaceStatus (venuecalibration::busyWithSingerText, MixerWindowLook::waiting);
        return;
    }

    auto& live = session.liveSpace;
    // The controls are copied into the session before the global settings are pushed, so the RTA
    // source set below uses the chosen measurement channel.
    venuecalibration::readControls (live, measurementInputBox.getSelectedId(), micProfileBox.getSelectedId(),
                                    wirelessBox.getSelectedId(), venueNameEditor.getText());
    pushGlobalSettingsToController (false);
    if (! controller->isMonitorRunning())
        controller->startXAirMonitor();
    const auto result = controller->setXAirRtaSource (live.measurementInputChannel);
    // If the RTA source fails, the monitor started just above stays running and no calibration
    // begins.
    if (result.failed())
    {
        setLiveSpaceStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    // Any device measurement is ended and an old restore error dropped before a mixer-fed level
    // source replaces the previous one.
    capture.endMeasurement();
    captureRestoreError.clear();
    venueLevelSource = std::make_unique<MixerVenueLevelSource<DazodExternalMixerController>> (*controller, live.measurementInputChannel,
                                                                                          windowClock());
    venueCalibration.start();
    // Both buttons stay disabled while the calibration runs. finishVenueCalibration enables the
    // calibrate button again.
    calibrateVenueButton.setEnabled (false);
    deleteVenueButton.setEnabled (false);
    setLiveSpaceStatus (venuecalibration::mixerStartText, MixerWindowLook::waiting);
}

void ExternalMixerSetupWindow::startVenueCalibrationFromInput()
{
    // On this path even a running calibration is reported as busy, rather than being ignored
    // silently.
    if (venueCalibration.isActive() || state.voiceCaptureRunning || captureInput.isListening (CaptureInput::voice) || capture.isVoiceCaptureActive() || state.autoGainActive)
    {
        setLiveSpaceStatus (venuecalibration::busyWithAnalysisText, MixerWindowLook::waiting);
        return;
    }

    auto& live = session.liveSpace;
    venuecalibration::readControls (live, measurementInputBox.getSelectedId(), micProfileBox.getSelectedId(),
                                    wirelessBox.getSelectedId(), venueNameEditor.getText());

    // The chosen input must still be there.
    juce::AudioIODeviceType* type = nullptr;
    // The device type is matched by name, and the last match in the list wins. It is rescanned
    // before the name check, so an input unplugged since it was chosen fails here instead of at
    // open.
    if (deviceManager != nullptr && captureInputDeviceType.isNotEmpty() && captureInputDeviceName.isNotEmpty())
        for (auto* t : deviceManager->getAvailableDeviceTypes())
            if (t->getTypeName() == captureInputDeviceType)
                type = t;
    if (type != nullptr)
        type->scanForDevices();
    if (type == nullptr || ! type->getDeviceNames (true).contains (captureInputDeviceName))
    {
        setLiveSpaceStatus (venuecalibration::inputUnavailableText, MixerWindowLook::failure);
        return;
    }

    if (isProgrammePlaying())
    {
        setLiveSpaceStatus (programmePlayingText, MixerWindowLook::failure);
        return;
    }

    captureRestoreError.clear();
    // The stored channel is 1-based and the capture takes 0-based indexes, so channel 1 opens
    // index 0.
    const auto error = openCaptureInput (CaptureInput::measurement, { live.measurementInputChannel - 1 });
    if (error.isNotEmpty())
    {
        // A failed open still stops the measurement capture. Any restore error recorded by the
        // open or the stop is appended to the failure text.
        stopMeasurementCapture();
        auto text = venuecalibration::openFailedText (error);
        if (captureRestoreError.isNotEmpty())
            text << "  " << captureRestoreError;
        setLiveSpaceStatus (text, MixerWindowLook::failure);
        return;
    }

    // The capture is marked measuring and listening before the level source is built on it and the
    // calibration starts.
    capture.beginMeasurement();
    captureInput.listen (CaptureInput::measurement);
    updateMixerKindEnablement();   // the voice captures cannot take the input now
    venueLevelSource = std::make_unique<DeviceVenueLevelSource> (capture);
    venueCalibration.start();
    calibrateVenueButton.setEnabled (false);
    deleteVenueButton.setEnabled (false);
    setLiveSpaceStatus (venuecalibration::deviceStartText (captureInputDeviceName, live.measurementInputChannel),
                        MixerWindowLook::waiting);
}

void ExternalMixerSetupWindow::runVenueCalibrationStep()
{
    // Each call advances a running calibration by one step. It does nothing when no calibration or
    // no level source exists.
    if (! venueCalibration.isActive() || venueLevelSource == nullptr)
        return;

    const auto outcome = venueCalibration.step (*venueLevelSource);
    if (outcome == VenueCalibration::Outcome::running)
    {
        // The prompt keeps its colour; only its words move on.
        if (liveSpaceStatusLabel.getText() != venueCalibration.getStatusText())
            liveSpaceStatusLabel.setText (venueCalibration.getStatusText(), juce::dontSendNotification);
        return;
    }
    // Any outcome other than running ends the calibration, and only succeeded counts as success.
    finishVenueCalibration (outcome == VenueCalibration::Outcome::succeeded);
}

VenueMeasurement ExternalMixerSetupWindow::measureVenueDecay()
{
    return venueCalibration.measureVenue (session.liveSpace, juce::Time::currentTimeMillis());
}

void ExternalMixerSetupWindow::finishVenueCalibration (bool success)
{
    // The clap count and status text used below are read after this cancel.
    venueCalibration.cancel();
    venueLevelSource.reset();
    // The measurement capture is stopped if any trace of it remains: still measuring, still
    // listening, or still holding a saved setup to restore.
    if (capture.isMeasuring() || captureInput.isListening (CaptureInput::measurement) || captureInput.holdsSavedSetup (CaptureInput::measurement))
        stopMeasurementCapture();
    updateMixerKindEnablement();   // the input is free for the voice captures again
    calibrateVenueButton.setEnabled (true);

    // Appends any capture restore error, two spaces after the message, to every final venue
    // status.
    const auto restoreNote = [this] (juce::String text)
    {
        if (captureRestoreError.isNotEmpty())
            text << "  " << captureRestoreError;
        return text;
    };

    // A reported success with fewer than minimumClapsForVenue claps is still handled as a failure.
    if (! success || venueCalibration.getClapCount() < VenueCalibration::minimumClapsForVenue)
    {
        updateLiveDeliveryText();
        // The calibration says why: no clean claps, or no quiet room to measure the noise in.
        const auto& why = venueCalibration.getStatusText();
        // The calibration's own reason is shown when it has one, and the generic failure text
        // otherwise.
        setLiveSpaceStatus (restoreNote (why.isNotEmpty() ? why : venuecalibration::failureText), MixerWindowLook::failure);
        return;
    }

    // The decay is measured against the session's live space and stamped with the current time in
    // milliseconds.
    const auto measurement = measureVenueDecay();
    if (measurement.refused)
    {
        // A decay that could not be measured is not stored as a venue.
        updateLiveDeliveryText();
        setLiveSpaceStatus (restoreNote (measurement.message), MixerWindowLook::failure);
        return;
    }
    const auto& venue = measurement.venue;
    // The venue is stored and the toggle set on before the commits below, so the song commit
    // carries the venue switched on.
    venuecalibration::storeMeasuredVenue (session.liveSpace, venue);
    // The venue is switched on as it is stored; the toggle shows it, as the commit reads it.
    useLiveSpaceToggle.setToggleState (true, juce::dontSendNotification);

    refreshVenueCurve();
    fillVenueSourceCombo();
    commitLiveSpaceControls();
    // The save result is taken right after commitLiveSpaceControls and before the song commit.
    const bool saved = liveSpaceSaved;
    const auto committed = commitWithSend (false);

    updateLiveDeliveryText();
    session.eqInputsChanged();
    applyLiveSpaceToMixer();

    const auto savedText = venuecalibration::savedText (venue);
    // When the settings were not saved, the part after "SAVED VENUE: " follows the not-saved
    // prefix. If that marker is absent, JUCE returns an empty remainder and only the prefix is
    // left.
    auto text = saved ? savedText : notSavedPrefix + savedText.fromFirstOccurrenceOf ("SAVED VENUE: ", false, false);
    if (committed.failed())
        text << "  " << songNotCommittedText << committed.getErrorMessage();
    // Success colour needs all three: settings saved, song committed and no restore error.
    const bool allWell = saved && committed.wasOk() && captureRestoreError.isEmpty();
    setLiveSpaceStatus (restoreNote (text), allWell ? MixerWindowLook::success : MixerWindowLook::failure);
}

//==============================================================================
// VENUE SOURCE, audience and furnishing
void ExternalMixerSetupWindow::fillVenueSourceCombo()
{
    // The refreshing flag is raised while the list is rebuilt and then put back to its previous
    // value, so an outer refresh stays marked.
    const bool wasRefreshing = state.refreshingControls;
    state.refreshingControls = true;

    const auto& live = session.liveSpace;
    venueSourceBox.clear (juce::dontSendNotification);
    for (int id = 1; id <= 7; ++id)
        venueSourceBox.addItem ("Built-in estimate: " + venueTypeName (id), id);
    if (! live.venues.isEmpty())
    {
        venueSourceBox.addSeparator();
        for (int i = 0; i < live.venues.size(); ++i)
            venueSourceBox.addItem ("Measured / saved: " + live.venues.getReference (i).name, savedVenueIdBase + i);
    }

    // The first venue of the name: the one the estimate and the calibration use.
    int selected = juce::jlimit (1, 7, live.activeBuiltInId);
    if (live.activeCustomName.isNotEmpty())
        for (int i = 0; i < live.venues.size(); ++i)
            if (live.venues.getReference (i).name == live.activeCustomName)
            {
                selected = savedVenueIdBase + i;
                break;
            }
    venueSourceBox.setSelectedId (selected, juce::dontSendNotification);

    state.refreshingControls = wasRefreshing;
}

void ExternalMixerSetupWindow::venueSourceChanged()
{
    auto& live = session.liveSpace;
    const int id = venueSourceBox.getSelectedId();
    // A saved-venue id beyond the list changes nothing. Choosing a saved venue keeps
    // activeBuiltInId, so the built-in choice returns when the custom name is cleared. An id of 0
    // changes neither, but the chain still runs.
    if (id >= savedVenueIdBase)
    {
        if (const int i = id - savedVenueIdBase; juce::isPositiveAndBelow (i, live.venues.size()))
            live.activeCustomName = live.venues.getReference (i).name;
    }
    else if (id >= 1 && id <= 7)
    {
        live.activeBuiltInId = id;
        live.activeCustomName.clear();
    }
    runVenueChangeChain();
}

void ExternalMixerSetupWindow::audienceLoadChanged()
{
    // Nothing selected (id 0) is clamped to 1.
    session.liveSpace.audienceLoadId = juce::jlimit (1, 4, audienceBox.getSelectedId());
    runVenueChangeChain();
}

void ExternalMixerSetupWindow::furnishingChanged()
{
    session.liveSpace.furnishingId = juce::jlimit (1, 4, furnishingBox.getSelectedId());
    runVenueChangeChain();
}

// Without a commit callback this does nothing. A failed commit is reported on the connection
// status, not the venue status.
void ExternalMixerSetupWindow::commitSongForVenue()
{
    if (state.callbacks.commitSongState == nullptr)
        return;
    const auto result = commitWithSend (false);
    if (result.failed())
        setConnectionStatus (songNotCommittedText + result.getErrorMessage(), MixerWindowLook::failure);
}

// The curve is refreshed first so the saved settings and the song commit carry the new venue
// layer. The mixer is updated last, after the EQ inputs are flagged as changed.
void ExternalMixerSetupWindow::runVenueChangeChain()
{
    refreshVenueCurve();
    commitLiveSpaceControls();
    commitSongForVenue();
    updateLiveDeliveryText();
    session.eqInputsChanged();
    applyLiveSpaceToMixer();
}

void ExternalMixerSetupWindow::refreshVenueCurve()
{
    auto& eq = session.working.song.performanceEq;
    // Only a designed Performance EQ in singer-and-venue mode gets a venue curve.
    if (! eq.designed || eq.mode != PerformanceEqMode::withSingerAndVenue)
        return;

    auto& live = session.liveSpace;
    live.applyVenueCurve (eq);
    // A layer is kept only when the curve used a measured venue and a saved venue is active.
    if (! eq.usedMeasuredVenue || live.activeCustomName.isEmpty())
        return;

    // The layer is kept for tonight's audience; another audience makes a new one.
    live.keepVenueLayer (eq);
}
