/*
 * Maps between the items of a MIDI device selector and the connected devices, where list position
 * p shows as item p + 2, and keeps the identifier and name of the chosen device.
 */
#include "settings/MidiDeviceSelection.h"

juce::String getMissingMidiDeviceItemText (const juce::String& savedName)
{
    return "Missing: " + (savedName.isNotEmpty() ? savedName : juce::String ("Saved MIDI device"));
}

int findMidiDeviceIndex (const juce::Array<juce::MidiDeviceInfo>& devices,
                         const juce::String& identifier, const juce::String& name)
{
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices.getReference (i);
        // An identifier match and a name match count the same, so an earlier device with the saved
        // name is chosen over a later one with the saved identifier.
        if ((identifier.isNotEmpty() && device.identifier == identifier) || (name.isNotEmpty() && device.name == name))
            return i;
    }

    return -1;
}

int selectSavedMidiDevice (int schemaVersion, int legacyItemId,
                           const SavedMidiDeviceSelection& saved,
                           const juce::Array<juce::MidiDeviceInfo>& devices)
{
    if (! saved.isEmpty())
    {
        const int index = findMidiDeviceIndex (devices, saved.identifier, saved.name);
        // A saved device at list position 2 is item 4; a saved device that is not connected shows
        // the missing item.
        return index >= 0 ? index + 2 : missingMidiDeviceItemId;
    }

    const int numDevices = devices.size();

    // Old ids counted devices from 1, so legacy id 1 becomes item 2; 0 or an id past the last
    // device selects None.
    if (schemaVersion < 2)
        return (legacyItemId > 0 && legacyItemId <= numDevices) ? legacyItemId + 1 : noMidiDeviceItemId;

    // These ids already use the current numbering; 1 and anything past the last device give None.
    return (legacyItemId > 1 && legacyItemId <= numDevices + 1) ? legacyItemId : noMidiDeviceItemId;
}

int getRouteDeviceItemId (const NamedMidiRoute& route, const juce::Array<juce::MidiDeviceInfo>& devices)
{
    if (! route.enabled || ! route.hasDevice())
        return noMidiDeviceItemId;

    const int index = findMidiDeviceIndex (devices, route.deviceIdentifier, route.deviceName);
    return index >= 0 ? index + 2 : missingMidiDeviceItemId;
}

void storeSelectedMidiDevice (int itemId, const juce::Array<juce::MidiDeviceInfo>& devices,
                              SavedMidiDeviceSelection& saved)
{
    if (itemId == noMidiDeviceItemId)
    {
        saved = {};
        return;
    }

    const int index = itemId - 2;
    // The missing item and ids outside the list leave the saved selection as it was.
    if (itemId != missingMidiDeviceItemId && juce::isPositiveAndBelow (index, devices.size()))
        saved = {devices.getReference (index).identifier, devices.getReference (index).name};
}
