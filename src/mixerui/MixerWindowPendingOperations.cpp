// Operations of window features that are still to come. Each does nothing yet, and the controls
// that would reach it are off and say they are not available yet.
#include "mixerui/ExternalMixerSetupWindow.h"

void ExternalMixerSetupWindow::styleOtherPages() {}
void ExternalMixerSetupWindow::prepareSingersAndRack() {}
void ExternalMixerSetupWindow::refreshVenueCurve() {}
void ExternalMixerSetupWindow::fillVenueSourceCombo() {}
void ExternalMixerSetupWindow::updateLiveDeliveryText() {}
void ExternalMixerSetupWindow::updateGlobalSingerSetupHeader() {}
void ExternalMixerSetupWindow::refreshFlow8MidiOutputs() {}
void ExternalMixerSetupWindow::updateMixerModeDescription() {}
void ExternalMixerSetupWindow::rebuildSourceStrips() {}
void ExternalMixerSetupWindow::pushGlobalSettingsToController (bool) {}
void ExternalMixerSetupWindow::refreshFxRackControls() {}
void ExternalMixerSetupWindow::loadDynamicsControls() {}
void ExternalMixerSetupWindow::updateMixerKindEnablement() {}
void ExternalMixerSetupWindow::updateDynamicsEnablement() {}
void ExternalMixerSetupWindow::updateVocalProfileStatus() {}
void ExternalMixerSetupWindow::updateSingerLevelStatus() {}
void ExternalMixerSetupWindow::updateFxSlotEditButtons() {}
void ExternalMixerSetupWindow::refreshFxSlotChoices() {}
void ExternalMixerSetupWindow::updateFxSlotStatusLabels() {}
void ExternalMixerSetupWindow::selectDefaultSinger() {}
void ExternalMixerSetupWindow::loadSingerMixerSetupControls() {}
void ExternalMixerSetupWindow::updateSingerSetupSummary() {}
void ExternalMixerSetupWindow::refreshPerformanceEqControls() {}
void ExternalMixerSetupWindow::updatePerformanceEqPanel() {}
void ExternalMixerSetupWindow::updateVoiceSectionTexts() {}
void ExternalMixerSetupWindow::runVoiceProfileCaptureStep() {}
void ExternalMixerSetupWindow::runVenueCalibrationStep() {}
void ExternalMixerSetupWindow::runAutoVocalGainStep() {}
void ExternalMixerSetupWindow::syncLiveFxControls() {}
void ExternalMixerSetupWindow::adoptMixerChannelNames() {}
void ExternalMixerSetupWindow::runStripTimerSteps() {}
void ExternalMixerSetupWindow::closeAdvancedFxEditor() {}
void ExternalMixerSetupWindow::closeVoiceCaptureInput() {}
void ExternalMixerSetupWindow::stopMeasurementCapture() {}
void ExternalMixerSetupWindow::mixerKindChanged() {}
void ExternalMixerSetupWindow::runPendingDesignSteps() {}
void ExternalMixerSetupWindow::runSmartVocalForSong (bool) {}

void ExternalMixerSetupWindow::mouseDown (const juce::MouseEvent&) {}
void ExternalMixerSetupWindow::mouseDrag (const juce::MouseEvent&) {}
void ExternalMixerSetupWindow::mouseUp (const juce::MouseEvent&) {}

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
