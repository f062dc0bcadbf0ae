#include "lighting/LightingController.h"

#include "app/AppSettings.h"
#include "lighting/LightingAutomationFile.h"
#include "midi/SongMidiEvents.h"
#include "setlist/SetlistModel.h"

LightingController::LightingController (SetlistModel& setlistToUse)
    : setlist (setlistToUse)
{
}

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

juce::Result LightingController::clearSongAutomation()
{
    const int row = setlist.getSelectedRow();
    if (row < 0)
        return juce::Result::ok();

    auto& item = setlist.getItems().getReference (row);
    if (auto* group = findRouteEvents (item, midiRouteKindLighting, item.lightingRoute))
    {
        group->pcEvents.clear();
        group->ccEvents.clear();
        group->noteEvents.clear();
    }

    // A failed write leaves the old file whole; the setlist's own copy is cleared and saved.
    const auto written = writeLightingAutomationFile (item);

    if (onSongAutomationCleared)
        onSongAutomationCleared (row);

    return written;
}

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
