// Operations of window features that are still to come. Each does nothing yet, and the controls
// that would reach it are off and say they are not available yet.
#include "mixerui/ExternalMixerSetupWindow.h"

// Each body in this file is empty. Callers get no side effect and no error: labels, controls,
// session and window state stay as they were.
void ExternalMixerSetupWindow::updateLiveDeliveryText() {}
void ExternalMixerSetupWindow::updateVocalProfileStatus() {}
void ExternalMixerSetupWindow::updateSingerLevelStatus() {}
void ExternalMixerSetupWindow::refreshPerformanceEqControls() {}
void ExternalMixerSetupWindow::updatePerformanceEqPanel() {}
void ExternalMixerSetupWindow::runVoiceProfileCaptureStep() {}
void ExternalMixerSetupWindow::runAutoVocalGainStep() {}
void ExternalMixerSetupWindow::syncLiveFxControls() {}
void ExternalMixerSetupWindow::closeAdvancedFxEditor() {}
void ExternalMixerSetupWindow::runPendingDesignSteps() {}
// The bool argument is unnamed and ignored, as is every parameter of the bodies below.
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
// The batch result is ignored whether it failed or not, so no status line changes.
void ExternalMixerSetupWindow::finishBatchRun (const juce::Result&) {}
void ExternalMixerSetupWindow::startVoiceCalibration () {}
void ExternalMixerSetupWindow::startVoiceCaptureFromInput () {}
void ExternalMixerSetupWindow::finishVoiceProfileCapture () {}
void ExternalMixerSetupWindow::finishVoiceCaptureFromInput (bool) {}
// Returns 0, which is below the 1-based numbering the library rows use (row + 1). A caller
// therefore gets no real profile slot.
int ExternalMixerSetupWindow::vocalProfileSlotForCapture () const { return 0; }
void ExternalMixerSetupWindow::saveCapturedVocalProfile () {}
void ExternalMixerSetupWindow::storeVocalProfileInLibrary (int, const DazodVoiceBandProfile&, const DazodVoiceBandProfile&, const DazodVoiceBandProfile&, const DazodVoiceBandProfile&, const juce::String&, const juce::String&) {}
void ExternalMixerSetupWindow::refreshVocalProfileLibrary () {}
void ExternalMixerSetupWindow::renameSelectedVocalProfile () {}
void ExternalMixerSetupWindow::confirmDeleteSelectedVocalProfile () {}
void ExternalMixerSetupWindow::removeVocalProfileFromLibrary (int, const juce::String&) {}
void ExternalMixerSetupWindow::setEqVocalProfileSelection (int, bool) {}
void ExternalMixerSetupWindow::eqVocalParticipantToggled (int) {}
void ExternalMixerSetupWindow::importAcappellaVocal () {}
void ExternalMixerSetupWindow::analyseAcappellaFile (const juce::File&) {}
// Both the analysis result and the analysed profile are dropped, so nothing reaches the library.
void ExternalMixerSetupWindow::handleAcappellaProfile (const juce::Result&, const DazodSpectralProfile&) {}
void ExternalMixerSetupWindow::finishAutoVocalGain () {}
void ExternalMixerSetupWindow::optimiseSelectedSongEq () {}
void ExternalMixerSetupWindow::handlePlaylistEqResult (const juce::Result&, int, int) {}
// Returns an empty string, so any text built from it carries no vocal description.
juce::String ExternalMixerSetupWindow::describeEqVocals () const { return {}; }

// The chosen slot is ignored and nothing is applied.
void ExternalMixerSetupWindow::applyFxRackSlotChoice (int) {}
void ExternalMixerSetupWindow::openAdvancedFxEditor() {}
void ExternalMixerSetupWindow::showFxSummaryWindow() {}

// The three mouse handlers ignore their events, so presses, drags and releases on the window
// change nothing.
void ExternalMixerSetupWindow::mouseDown (const juce::MouseEvent&) {}
void ExternalMixerSetupWindow::mouseDrag (const juce::MouseEvent&) {}
void ExternalMixerSetupWindow::mouseUp (const juce::MouseEvent&) {}
