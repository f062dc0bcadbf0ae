#pragma once

#include "common/JuceHeaders.h"

#include <vector>

// The input choices of the microphone chooser and the device setup that opens a capture input.
// Plain functions: the window scans the device types and runs the dialog.

struct CaptureInputEntry
{
    juce::String displayText;   // "<device>  [<type>]"
    juce::String typeName;
    juce::String deviceName;
};

// The input device names of one device type, as its scan gave them.
struct CaptureInputDeviceList
{
    juce::String typeName;
    juce::StringArray inputDeviceNames;
};

// One entry per input device whose trimmed name is not empty, device types in the given order.
std::vector<CaptureInputEntry> makeCaptureInputEntries (const std::vector<CaptureInputDeviceList>& types);

// The entry to preselect, first match wins: the stored choice (device and type); for the FLOW 8
// the first device whose name holds "FLOW 8" or "FLOW8"; the device manager's current type and
// input device; else the first entry. -1 when there are no entries.
int preselectCaptureInput (const std::vector<CaptureInputEntry>& entries, const juce::String& storedType,
                           const juce::String& storedDevice, bool flow8, const juce::String& currentType,
                           const juce::String& currentInputDevice);

// The setup that opens a capture input: the current setup with the chosen input device and
// only the given 0-based input channels; outputs, sample rate and buffer size stay as they are.
juce::AudioDeviceManager::AudioDeviceSetup makeCaptureInputSetup (const juce::AudioDeviceManager::AudioDeviceSetup& current,
                                                                 const juce::String& inputDeviceName,
                                                                 const std::vector<int>& inputChannels);
