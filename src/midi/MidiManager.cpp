#include "midi/MidiManager.h"

#include "app/AppSettings.h"
#include "lighting/LightingAutomationFile.h"
#include "midi/MidiAutomationFiles.h"
#include "midi/MidiDeviceSelection.h"
#include "setlist/PlaylistItem.h"

#include <optional>

MidiManager::MidiManager (MidiBackend& backendToUse)
    : backend (backendToUse)
{
}

MidiManager::~MidiManager() = default;

//==================================================================================
void MidiManager::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&)
{
}

//==================================================================================
namespace
{
// Ready only for what can be seen: an OSC target that can be addressed, or a MIDI device the
// system lists at this moment. A device that is not there is never reported ready.
int routeStatusAgainst (const NamedMidiRoute& route, int kind,
                        const juce::Array<juce::MidiDeviceInfo>& presentDevices)
{
    if (! route.enabled)
        return 0;

    if (kind == (int) NamedMidiRouteKind::Lighting && route.usesOsc())
        return route.lightingOscHost.trim().isNotEmpty() && route.lightingOscPort >= 1 && route.lightingOscPort <= 65535
                   ? 1 : 2;

    if (! route.hasDevice())
        return 0;

    return findMidiDeviceIndex (presentDevices, route.deviceIdentifier, route.deviceName) >= 0 ? 1 : 2;
}
} // namespace

int MidiManager::getRouteStatus (const NamedMidiRoute& route, int kind) const
{
    const bool input = kind == (int) NamedMidiRouteKind::Input;
    return routeStatusAgainst (route, kind, input ? backend.getAvailableInputs() : backend.getAvailableOutputs());
}

int MidiManager::getOverallRouteStatus() const
{
    // The system's device lists are asked once per look, and only when a route needs them.
    std::optional<juce::Array<juce::MidiDeviceInfo>> inputs, outputs;
    const auto presentFor = [&] (int kind) -> const juce::Array<juce::MidiDeviceInfo>&
    {
        auto& list = kind == (int) NamedMidiRouteKind::Input ? inputs : outputs;
        if (! list.has_value())
            list = kind == (int) NamedMidiRouteKind::Input ? backend.getAvailableInputs() : backend.getAvailableOutputs();
        return *list;
    };

    int status = 0;
    for (int kind = 0; kind < 4; ++kind)
        for (auto& route : routes.forKind (kind))
            if (route.enabled)
            {
                const bool needsDevices = route.hasDevice() && ! (kind == (int) NamedMidiRouteKind::Lighting && route.usesOsc());
                static const juce::Array<juce::MidiDeviceInfo> none;
                const int routeStatus = routeStatusAgainst (route, kind, needsDevices ? presentFor (kind) : none);
                if (routeStatus == 2)
                    status = 2;
                else if (routeStatus == 1 && status == 0)
                    status = 1;
            }

    return status;
}

void MidiManager::releaseRouteOutputs (bool) {}

void MidiManager::chaseStateAtPosition (int, double) {}

void MidiManager::setHeldRouteNotes (bool) {}

void MidiManager::updateEventHints() {}

//==================================================================================
void MidiManager::refreshLegacyDevices()
{
    for (size_t i = 0; i < legacyChoices.size(); ++i)
    {
        auto& legacy = legacyChoices[i];
        legacy.devices = i == (size_t) LegacyMidiSelector::input ? backend.getAvailableInputs() : backend.getAvailableOutputs();
        legacy.selectedItemId = 0;
    }
}

MidiManager::LegacyDeviceChoice& MidiManager::choice (LegacyMidiSelector which)
{
    return legacyChoices[(size_t) which];
}

const MidiManager::LegacyDeviceChoice& MidiManager::getLegacyChoice (LegacyMidiSelector which) const
{
    return legacyChoices[(size_t) which];
}

void MidiManager::setLegacySelectedItem (LegacyMidiSelector which, int itemId)
{
    choice (which).selectedItemId = itemId;
}

MidiDeviceLists MidiManager::getDeviceLists() const
{
    // The lists the choices were filled from, so that item ids and devices agree.
    return {getLegacyChoice (LegacyMidiSelector::input).devices, getLegacyChoice (LegacyMidiSelector::output).devices};
}

void MidiManager::programOutputChanged() {}

void MidiManager::notesOutputChanged() {}

void MidiManager::inputSelectionChanged() {}

void MidiManager::setProgramChange (const juce::String&) {}

//==================================================================================
void MidiManager::recordCcAutomation() {}

void MidiManager::showNoteRecordingMenu() {}

void MidiManager::finishNoteRecordingAtCheckEnd() { noteRecordingActive = false; }

void MidiManager::finishRecordingsAtStop()
{
    ccRecordingActive = false;
    noteRecordingActive = false;
}

//==================================================================================
SongMidiRoutes MidiManager::getSongMidiRoutes() const
{
    return SongMidiRoutes::fromRoutes (routes.outputs, routes.notes);
}

juce::String MidiManager::buildMidiAssignmentsXml (const PlaylistItem& item) const
{
    return ::buildMidiAssignmentsXml (item);
}

bool MidiManager::parseMidiAssignmentsXml (PlaylistItem& item, const juce::String& text) const
{
    // The ".cc.txt" override belongs to the setlist reader, which knows whether it read one.
    return ::parseMidiAssignmentsXml (item, text, getSongMidiRoutes());
}

void MidiManager::migrateLegacyMidiEvents (PlaylistItem& item) const
{
    ::migrateLegacyMidiEvents (item, getSongMidiRoutes());
}

void MidiManager::syncLegacyMidiEventsFromRoutes (PlaylistItem& item) const
{
    ::syncLegacyMidiEventsFromRoutes (item, getSongMidiRoutes());
}

void MidiManager::readCcAutomationFile (PlaylistItem& item) const
{
    ::readCcAutomationFile (item);
}

void MidiManager::readNoteAutomationFile (PlaylistItem& item) const
{
    ::readNoteAutomationFile (item);
}

void MidiManager::readLightingAutomationFile (PlaylistItem& item) const
{
    ::readLightingAutomationFile (item);
}

void MidiManager::writeCcAutomationFile (const PlaylistItem& item) const
{
    // A failed write leaves the old file whole and is not reported.
    ::writeCcAutomationFile (item);
}

//==================================================================================
void MidiManager::applySettings (const AppSettings& s)
{
    for (size_t i = 0; i < legacyChoices.size(); ++i)
    {
        legacyChoices[i].savedIdentifier = s.savedMidiDevices[i].identifier;
        legacyChoices[i].savedName = s.savedMidiDevices[i].name;
    }

    programChannel = s.dazodMidiChannel;
    remoteListenChannel = s.dazodRemoteListenChannel;
    learnAssignments = s.midiLearn;

    // The audio and MIDI threads look routes up under the MIDI output lock.
    const juce::ScopedLock sl (midiOutputLock);
    routes = s.routes;
}

void MidiManager::storeSettings (AppSettings& s) const
{
    for (size_t i = 0; i < legacyChoices.size(); ++i)
    {
        s.savedMidiDevices[i] = { legacyChoices[i].savedIdentifier, legacyChoices[i].savedName };
        s.selectorItemIds[i] = legacyChoices[i].selectedItemId;
    }

    s.dazodMidiChannel = programChannel;
    s.dazodRemoteListenChannel = remoteListenChannel;
    s.midiLearn = learnAssignments;

    const juce::ScopedLock sl (midiOutputLock);
    s.routes = routes;
}
