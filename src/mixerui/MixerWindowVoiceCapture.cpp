// CREATE PROFILE - SING 12s: a singer's LOW / MID / HIGH voice fingerprint, heard through the
// XR/MR analyser (stored in the selected singer) or through an input of the computer's audio
// device (named and stored in the vocal profile library).
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/VocalProfileLibrary.h"

// The device path runs for FLOW 8, and without a mixer only on the singer and venue page; one
// capture or import at a time.
bool ExternalMixerSetupWindow::startVoiceCaptureAdmitted()
{
    const int kind = getMixerKindIndex();
    const bool singerPage = state.working.singerVenuePageOpen && ! state.smartFxPageOpen && ! state.backingEqPageOpen;
    if (! (kind == 2 || (kind == 0 && singerPage)))
        return false;
    return ! state.voiceCaptureRunning && ! state.acappellaAnalysisRunning;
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
        const auto result = controller->setXAirRtaSource (juce::jlimit (1, 16, micInputBox.getSelectedId()));
        if (result.failed())
        {
            smartVocalStatusLabel.setText (result.getErrorMessage(), juce::dontSendNotification);
            return;
        }
        voiceRtaCapture.start (windowClock().now(), controller->getRtaRevision());
        state.voiceCaptureRunning = true;
        setUsable (createProfileButton, false);
        showVocalStatus ("CALIBRATING: sing a comfortable LOW note / phrase...", waiting);
        return;
    }

    if (! startVoiceCaptureAdmitted())
        return;
    if (getMixerKindIndex() == 2 && juce::jlimit (1, 7, state.working.selectedSingerSlot) == 7)
    {
        showVocalStatus ("FLOW USB/BT is a playback strip, not a FLOW recording input. Select Input 1-4, 5/6 or 7/8, or use IMPORT A CAPPELLA.", waiting);
        return;
    }
    chooseVoiceCaptureInput();
}

void ExternalMixerSetupWindow::runVoiceProfileCaptureStep()
{
    if (! voiceRtaCapture.isRunning())
        return;

    const int mic = juce::jlimit (1, 16, micInputBox.getSelectedId());
    VoiceRtaCapture::Readings readings;
    readings.revision = controller->getRtaRevision();
    readings.meterKnown = controller->hasChannelMeter (mic);
    readings.meterDb = readings.meterKnown ? controller->getChannelMeterDb (mic) : -100.0f;
    readings.readFrame = [this] (std::array<float, 100>& frame) { return controller->getRtaBands (frame); };

    const auto result = voiceRtaCapture.tick (windowClock().now(), readings);
    if (result.finished)
        finishVoiceProfileCapture (result);
    else
        smartVocalStatusLabel.setText (result.status, juce::dontSendNotification);
}

void ExternalMixerSetupWindow::finishVoiceProfileCapture (const VoiceRtaCapture::Result& result)
{
    using namespace MixerWindowLook;
    state.voiceCaptureRunning = false;
    auto& w = state.working;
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
    updateGlobalSingerSetupHeader();
    updateVocalProfileStatus();

    juce::Result committed = juce::Result::ok();
    const bool singerPage = w.singerVenuePageOpen && ! state.smartFxPageOpen && ! state.backingEqPageOpen;
    if (singerPage && state.callbacks.commitSongState != nullptr)
        committed = commitWithSend (false);

    updatePerformanceEqPanel();
    if (committed.failed())
        showVocalStatus ("VOICE PROFILE CAPTURED but could not be saved: " + committed.getErrorMessage(), failure);
    else
        showVocalStatus ("VOICE PROFILE CAPTURED - LOW / MID / HIGH stored for this singer", success);
    updateMixerKindEnablement();
}
