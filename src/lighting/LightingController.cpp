#include "lighting/LightingController.h"

#include "app/AppSettings.h"

LightingController::LightingController() = default;

LightingController::~LightingController() = default;

void LightingController::sendCue (const PlaylistItem&, int, bool) {}

void LightingController::sendPlayPause (const PlaylistItem&) {}

void LightingController::toggleBlackout() {}

void LightingController::setCueFromText (const juce::String&) {}

void LightingController::modeChanged() {}

void LightingController::routeChanged() {}

void LightingController::midiOutputChanged() {}

void LightingController::editShowName() {}

void LightingController::recordAutomation() {}

void LightingController::stopRecording() { recordingActive = false; }

void LightingController::clearSongAutomation() {}

void LightingController::applySettings (const AppSettings& s)
{
    messageType = s.lightingMessageType;
    midiChannel = s.lightingMidiChannel;
    noteVelocity = s.lightingNoteVelocity;
    ccNumber = s.lightingCCNumber;
    blackoutValue = s.lightingBlackoutValue;
    recordingInputRouteId = s.lightingRecordingInputRouteId;
}

void LightingController::storeSettings (AppSettings& s) const
{
    s.lightingMessageType = messageType;
    s.lightingMidiChannel = midiChannel;
    s.lightingNoteVelocity = noteVelocity;
    s.lightingCCNumber = ccNumber;
    s.lightingBlackoutValue = blackoutValue;
    s.lightingRecordingInputRouteId = recordingInputRouteId;
}
