// Operations of window features that are still to come. Each does nothing yet, and the controls
// that would reach it are off and say they are not available yet.
#include "mixerui/ExternalMixerSetupWindow.h"

void ExternalMixerSetupWindow::refreshVenueCurve() {}
void ExternalMixerSetupWindow::fillVenueSourceCombo() {}
void ExternalMixerSetupWindow::runVenueCalibrationStep() {}
void ExternalMixerSetupWindow::closeVoiceCaptureInput() {}
void ExternalMixerSetupWindow::stopMeasurementCapture() {}

void ExternalMixerSetupWindow::startVoiceCaptureFromInput () {}
void ExternalMixerSetupWindow::finishVoiceCaptureFromInput (bool) {}
void ExternalMixerSetupWindow::chooseVoiceCaptureInput () {}
void ExternalMixerSetupWindow::audienceLoadChanged () {}
void ExternalMixerSetupWindow::furnishingChanged () {}
void ExternalMixerSetupWindow::startVenueCalibration () {}
void ExternalMixerSetupWindow::startVenueCalibrationFromInput () {}
void ExternalMixerSetupWindow::finishVenueCalibration (bool) {}
void ExternalMixerSetupWindow::measureVenueDecay () {}

void ExternalMixerSetupWindow::venueSourceChanged() {}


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
