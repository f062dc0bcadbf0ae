#pragma once

#include "common/JuceHeaders.h"
#include "song/NamedMidiRoutes.h"

// Item ids of every MIDI device selector: 1 "None / Disabled", list position + 2 for a
// device, 1001 for a saved device that is not connected.
constexpr int noMidiDeviceItemId = 1;
constexpr int missingMidiDeviceItemId = 1001;

// "Missing: " and the saved name of a device that is not connected.
juce::String getMissingMidiDeviceItemText (const juce::String& savedName);

// The first device whose identifier equals the given one (when not empty) or whose name
// equals the given one (when not empty); -1 when none does.
int findMidiDeviceIndex (const juce::Array<juce::MidiDeviceInfo>& devices,
                         const juce::String& identifier, const juce::String& name);

// The start-up choice of a single-device selector from its stored keys. Selections stored
// before identifiers were kept (schema below 2) counted devices from item id 1.
int selectSavedMidiDevice (int schemaVersion, int legacyItemId,
                           const SavedMidiDeviceSelection& saved,
                           const juce::Array<juce::MidiDeviceInfo>& devices);

// The selector item that shows a route's device.
int getRouteDeviceItemId (const NamedMidiRoute& route, const juce::Array<juce::MidiDeviceInfo>& devices);

// What choosing an item does to the saved selection: "None / Disabled" clears it, a
// device takes its identifier and name, the missing placeholder and any unknown id keep it.
void storeSelectedMidiDevice (int itemId, const juce::Array<juce::MidiDeviceInfo>& devices,
                              SavedMidiDeviceSelection& saved);
