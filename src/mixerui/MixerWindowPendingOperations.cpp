// Operations of window features that are still to come. Each does nothing yet, and the controls
// that would reach it are off and say they are not available yet.
#include "mixerui/ExternalMixerSetupWindow.h"

void ExternalMixerSetupWindow::refreshVenueCurve() {}
void ExternalMixerSetupWindow::fillVenueSourceCombo() {}
void ExternalMixerSetupWindow::updateLiveDeliveryText() {}
void ExternalMixerSetupWindow::updateVocalProfileStatus() {}
void ExternalMixerSetupWindow::updateSingerLevelStatus() {}
void ExternalMixerSetupWindow::runVoiceProfileCaptureStep() {}
void ExternalMixerSetupWindow::runVenueCalibrationStep() {}
void ExternalMixerSetupWindow::runAutoVocalGainStep() {}
void ExternalMixerSetupWindow::syncLiveFxControls() {}
void ExternalMixerSetupWindow::closeAdvancedFxEditor() {}
void ExternalMixerSetupWindow::closeVoiceCaptureInput() {}
void ExternalMixerSetupWindow::stopMeasurementCapture() {}
void ExternalMixerSetupWindow::runPendingDesignSteps() {}
void ExternalMixerSetupWindow::runSmartVocalForSong (bool) {}

void ExternalMixerSetupWindow::applyLiveSongFxEdit (int, int, float) {}
void ExternalMixerSetupWindow::sendGlobalFxParameterLive (int) {}
void ExternalMixerSetupWindow::sendGlobalFxSendLive () {}
void ExternalMixerSetupWindow::applyThisVocalFxSends () {}
void ExternalMixerSetupWindow::sendSingerFxSendLive (bool) {}
void ExternalMixerSetupWindow::singerFxUseToggled (int) {}
void ExternalMixerSetupWindow::useGlobalRackToggled() {}
void ExternalMixerSetupWindow::recallGlobalRackToggled() {}
void ExternalMixerSetupWindow::forgetLiveFxSyncReading() {}
void ExternalMixerSetupWindow::applySongFxRackSlot (int) {}
void ExternalMixerSetupWindow::designAndApplyVocalDynamics () {}
void ExternalMixerSetupWindow::finishBatchRun (const juce::Result&) {}
void ExternalMixerSetupWindow::startVoiceCalibration () {}
void ExternalMixerSetupWindow::startVoiceCaptureFromInput () {}
void ExternalMixerSetupWindow::finishVoiceProfileCapture () {}
void ExternalMixerSetupWindow::finishVoiceCaptureFromInput (bool) {}
void ExternalMixerSetupWindow::chooseVoiceCaptureInput () {}
int ExternalMixerSetupWindow::vocalProfileSlotForCapture () const { return 0; }
void ExternalMixerSetupWindow::saveCapturedVocalProfile () {}
void ExternalMixerSetupWindow::storeVocalProfileInLibrary (int, const DazodVoiceBandProfile&, const DazodVoiceBandProfile&, const DazodVoiceBandProfile&, const DazodVoiceBandProfile&, const juce::String&, const juce::String&) {}
void ExternalMixerSetupWindow::refreshVocalProfileLibrary () {}
void ExternalMixerSetupWindow::renameSelectedVocalProfile () {}
void ExternalMixerSetupWindow::confirmDeleteSelectedVocalProfile () {}
void ExternalMixerSetupWindow::removeVocalProfileFromLibrary (int, const juce::String&) {}
void ExternalMixerSetupWindow::importAcappellaVocal () {}
void ExternalMixerSetupWindow::analyseAcappellaFile (const juce::File&) {}
void ExternalMixerSetupWindow::handleAcappellaProfile (const juce::Result&, const DazodSpectralProfile&) {}
void ExternalMixerSetupWindow::finishAutoVocalGain () {}
void ExternalMixerSetupWindow::audienceLoadChanged () {}
void ExternalMixerSetupWindow::furnishingChanged () {}
void ExternalMixerSetupWindow::startVenueCalibration () {}
void ExternalMixerSetupWindow::startVenueCalibrationFromInput () {}
void ExternalMixerSetupWindow::finishVenueCalibration (bool) {}
void ExternalMixerSetupWindow::measureVenueDecay () {}

void ExternalMixerSetupWindow::applyFxRackSlotChoice (int) {}
void ExternalMixerSetupWindow::venueSourceChanged() {}
void ExternalMixerSetupWindow::openAdvancedFxEditor() {}
void ExternalMixerSetupWindow::showFxSummaryWindow() {}


void ExternalMixerSetupWindow::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputChannelData,
                                                                 int numOutputChannels, int numSamples,
                                                                 const juce::AudioIODeviceCallbackContext&)
{
    for (int c = 0; c < numOutputChannels; ++c)
        if (outputChannelData[c] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[c], numSamples);
}

void ExternalMixerSetupWindow::audioDeviceAboutToStart (juce::AudioIODevice*) {}
void ExternalMixerSetupWindow::audioDeviceStopped() {}
