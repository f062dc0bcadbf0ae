// CREATE PROFILE - SING 12s: a singer's LOW / MID / HIGH voice fingerprint, heard through the
// XR/MR analyser (stored in the selected singer) or through an input of the computer's audio
// device (named and stored in the vocal profile library); the SMART VOCAL and vocal profile status lines.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/VocalProfileLibrary.h"

// The device path runs for FLOW 8, and without a mixer only on the singer and venue page; one
// capture or import at a time.
bool ExternalMixerSetupWindow::startVoiceCaptureAdmitted()
{
    const int kind = getMixerKindIndex();
    const bool singerPage = showsSingerPageAlone (session.getPage());
    if (! (kind == 2 || (kind == 0 && singerPage)))
        return false;
    if (state.voiceCaptureRunning || libraryView.isImportRunning())
        return false;
    // The venue measurement holds the window's one input and the device set-up it will put back.
    if (venueSection.getVenueCalibration().isActive())
    {
        showVocalStatus ("A venue measurement is running - let it finish, then capture the voice.", MixerWindowLook::waiting);
        return false;
    }
    return true;
}

// The device input channels (0-based) of the selected FLOW 8 strip, or, without a mixer, the
// MEASUREMENT INPUT the chooser names; a pair is averaged.
static std::vector<int> voiceInputChannels (int kind, int strip, int measurementInput)
{
    if (kind != 2)
        return { juce::jlimit (1, 16, measurementInput) - 1 };
    if (strip <= 4)
        return { strip - 1 };
    return strip == 5 ? std::vector<int> { 4, 5 } : std::vector<int> { 6, 7 };
}

void ExternalMixerSetupWindow::startVoiceCalibration()
{
    using namespace MixerWindowLook;
    if (getMixerKindIndex() == 1)
    {
        if (state.voiceCaptureRunning)
            return;
        pushGlobalSettingsToController (false);
        if (! controller->isMonitorRunning())
            controller->startXAirMonitor();
        const auto result = controller->setXAirRtaSource (juce::jlimit (1, 16, singerSetupPage.getMicInputId()));
        if (result.failed())
        {
            smartFxPage.getVocalStatusLine().setText (result.getErrorMessage(), juce::dontSendNotification);
            return;
        }
        voiceRtaCapture.start (windowClock().now(), controller->getRtaRevision());
        state.voiceCaptureRunning = true;
        setUsable (*getControl (MixerControl::createProfileButton), false);
        showVocalStatus ("CALIBRATING: sing a comfortable LOW note / phrase...", waiting);
        return;
    }

    if (! startVoiceCaptureAdmitted())
        return;
    if (getMixerKindIndex() == 2 && juce::jlimit (1, 7, session.working.selectedSingerSlot) == 7)
    {
        showVocalStatus ("FLOW USB/BT is a playback strip, not a FLOW recording input. Select Input 1-4, 5/6 or 7/8, or use IMPORT A CAPPELLA.", waiting);
        return;
    }
    if (chooseVoiceCaptureInput())
        startVoiceCaptureFromInput();
}

void ExternalMixerSetupWindow::startVoiceCaptureFromInput()
{
    using namespace MixerWindowLook;
    const int kind = getMixerKindIndex();
    const int strip = juce::jlimit (1, 7, session.working.selectedSingerSlot);
    if (! startVoiceCaptureAdmitted() || (kind == 2 && strip == 7))
        return;

    const auto channels = voiceInputChannels (kind, strip, venueSection.getMeasurementInputId());
    captureRestoreError.clear();
    const auto error = openCaptureInput (CaptureInput::voice, channels);
    if (error.isNotEmpty())
    {
        closeVoiceCaptureInput();
        auto text = "Could not open the selected vocal audio input '" + captureInputDeviceName + "': " + error;
        if (captureRestoreError.isNotEmpty())
            text << "  " << captureRestoreError;
        showVocalStatus (text, failure);
        return;
    }

    // The callback is handed the opened channels only, packed in channel order.
    const auto* device = deviceManager->getCurrentAudioDevice();
    const auto active = device != nullptr ? device->getActiveInputChannels() : juce::BigInteger();
    const int primary = juce::jmax (0, packedInputIndex (active, channels.front()));
    const int secondary = channels.size() > 1 ? packedInputIndex (active, channels[1]) : -1;
    capture.beginVoiceCapture (primary, secondary);
    state.voiceCaptureRunning = true;
    voiceInputStartMs = windowClock().now();
    captureInput.listen (CaptureInput::voice);
    setUsable (*getControl (MixerControl::createProfileButton), false);
    setUsable (*getControl (MixerControl::importAcappellaButton), false);
    showVocalStatus ((kind == 2 ? "FLOW PROFILE via " : "VOICE PROFILE via ") + captureInputDeviceName
                         + ": LOW voice - sing a comfortable low phrase...",
                     waiting);
}

void ExternalMixerSetupWindow::finishVoiceCaptureFromInput (bool success)
{
    using namespace MixerWindowLook;
    const bool flow8 = getMixerKindIndex() == 2;
    MeasurementCapture::VoiceSegments segments;
    const bool haveSegments = capture.getVoiceSegments (segments);
    capture.clearVoiceDone();
    state.voiceCaptureRunning = false;
    closeVoiceCaptureInput();

    if (! success || ! haveSegments)
    {
        showVocalStatus (flow8 ? "FLOW Vocal Profile needs usable LOW, MID and HIGH voice audio. Check the selected FLOW input and try again."
                               : "Vocal Profile needs usable LOW, MID and HIGH voice audio. Check the selected audio input and try again.",
                         failure);
        updateMixerKindEnablement();
        return;
    }

    DazodSpectralProfile low, mid, high;
    if (! normaliseBandEnergies (segments.energy[0], low) || ! normaliseBandEnergies (segments.energy[1], mid)
        || ! normaliseBandEnergies (segments.energy[2], high))
    {
        showVocalStatus (flow8 ? "FLOW Vocal Profile did not contain enough usable spectral energy."
                               : "Vocal Profile did not contain enough usable spectral energy.",
                         failure);
        updateMixerKindEnablement();
        return;
    }

    const auto suggested = flow8 ? "FLOW Vocal " + juce::String (juce::jlimit (1, 6, session.working.selectedSingerSlot))
                                 : juce::String ("Performance EQ Vocal Profile");
    libraryView.saveCapturedProfile ({ low, mid, high, wholeVoiceOf (low, mid, high) }, suggested,
                                     flow8 ? "FLOW VOCAL PROFILE CAPTURED" : "VOCAL PROFILE CAPTURED");
    updateMixerKindEnablement();
}

void ExternalMixerSetupWindow::runVoiceProfileCaptureStep()
{
    if (capture.isVoiceCaptureActive() || capture.isVoiceCaptureDone())
    {
        if (capture.isVoiceCaptureDone())
        {
            MeasurementCapture::VoiceSegments segments;
            const bool all = capture.getVoiceSegments (segments)
                          && segments.samples[0] > 0 && segments.samples[1] > 0 && segments.samples[2] > 0;
            finishVoiceCaptureFromInput (all);
            return;
        }
        // A device that stopped, or one that hands no input, never reaches 12 s: the capture ends
        // after a bound rather than running on without a way to stop it.
        if (millisecondsSince (windowClock().now(), voiceInputStartMs) >= voiceInputBoundMs)
        {
            finishVoiceCaptureFromInput (false);
            return;
        }
        const double rate = capture.getVoiceSampleRate();
        const double t = rate > 0.0 ? (double) capture.getVoicePosition() / rate : 0.0;
        const juce::String prefix = getMixerKindIndex() == 2 ? "FLOW PROFILE: " : "VOICE PROFILE: ";
        smartFxPage.getVocalStatusLine().setText (prefix + (t < 4.0 ? "LOW voice - sing a comfortable low phrase..."
                                                  : t < 8.0 ? "MID voice - sing comfortably..."
                                                            : "HIGH voice - comfortable, not forced..."),
                                       juce::dontSendNotification);
        return;
    }

    if (! voiceRtaCapture.isRunning())
        return;

    const int mic = juce::jlimit (1, 16, singerSetupPage.getMicInputId());
    VoiceRtaCapture::Readings readings;
    readings.revision = controller->getRtaRevision();
    readings.meterKnown = controller->hasChannelMeter (mic);
    readings.meterDb = readings.meterKnown ? controller->getChannelMeterDb (mic) : -100.0f;
    readings.readFrame = [this] (std::array<float, 100>& frame) { return controller->getRtaBands (frame); };

    const auto result = voiceRtaCapture.tick (windowClock().now(), readings);
    if (result.finished)
        finishVoiceProfileCapture (result);
    else
        smartFxPage.getVocalStatusLine().setText (result.status, juce::dontSendNotification);
}

void ExternalMixerSetupWindow::finishVoiceProfileCapture (const VoiceRtaCapture::Result& result)
{
    using namespace MixerWindowLook;
    state.voiceCaptureRunning = false;
    auto& w = session.working;
    auto& settings = w.settings;

    if (! result.success)
    {
        // The singer keeps the fingerprint it had: the next collection copies the window's current
        // voice into the singer's saved profile, so an empty one would erase it.
        const auto* saved = juce::isPositiveAndNotGreaterThan (w.selectedSingerSlot, numSingerProfiles)
                                ? &settings.singers[(size_t) w.selectedSingerSlot - 1] : nullptr;
        if (saved != nullptr && saved->configured)
        {
            settings.voiceLow = saved->voiceLow;
            settings.voiceMid = saved->voiceMid;
            settings.voiceHigh = saved->voiceHigh;
            settings.voice = saved->voice;
        }
        else
        {
            settings.voiceLow = settings.voiceMid = settings.voiceHigh = settings.voice = DazodSpectralProfile();
        }
        showVocalStatus (result.failure, failure);
        updateVocalProfileStatus();
        updateMixerKindEnablement();   // the button is usable again at once
        return;
    }

    settings.voiceLow = result.low;
    settings.voiceMid = result.mid;
    settings.voiceHigh = result.high;
    settings.voice = result.whole;
    ensureSingerSlotConfigured (w.selectedSingerSlot);
    vocallibrary::markEqForReprocess (w.song.performanceEq, "REPROCESS: Singer Profile changed.");

    controller->setGlobalSettings (collectGlobalSettings());
    singerSetupPage.updateGlobalSingerSetupHeader();
    updateVocalProfileStatus();

    juce::Result committed = juce::Result::ok();
    const bool singerPage = showsSingerPageAlone (session.getPage());
    if (singerPage && state.callbacks.commitSongState != nullptr)
        committed = commitWithSend (false);

    session.eqInputsChanged();
    if (committed.failed())
        showVocalStatus ("VOICE PROFILE CAPTURED but could not be saved: " + committed.getErrorMessage(), failure);
    else
        showVocalStatus ("VOICE PROFILE CAPTURED - LOW / MID / HIGH stored for this singer", success);
    updateMixerKindEnablement();
}

//==============================================================================
// What the voice capture and the vocal profile library show and hand on
void ExternalMixerSetupWindow::showVocalStatus (const juce::String& text, juce::Colour colour)
{
    smartFxPage.showVocalStatus (text, colour);
}

void ExternalMixerSetupWindow::updateVocalProfileStatus()
{
    const int kind = getMixerKindIndex();
    const DazodSingerProfile* flowProfile = kind == 2 ? singerProfileForSlot (juce::jlimit (1, 7, session.working.selectedSingerSlot)) : nullptr;
    smartFxPage.showVocalProfileStatus (vocallibrary::statusText (session.working, kind, session.getPage() == MixerPage::backingEq, flowProfile));
}

// A profile stored in the library: the XR/MR singers or the FLOW 8 profile box, then the mixer.
void ExternalMixerSetupWindow::deliverVocalProfiles()
{
    const int kind = getMixerKindIndex();
    if (kind == 1)
        pushGlobalSettingsToController (false);
    if (kind == 2)
        singerSetupPage.fillFlowVocalProfileBox();
    controller->setGlobalSettings (collectGlobalSettings());
}
