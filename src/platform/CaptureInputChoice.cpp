/*
 * Turns scanned input device names into chooser entries, picks the entry to preselect and builds
 * the device setup that opens the chosen input. None of these functions hold state. The caller
 * passes the entries to preselectCaptureInput and the chosen device name to makeCaptureInputSetup.
 */
#include "platform/CaptureInputChoice.h"

std::vector<CaptureInputEntry> makeCaptureInputEntries (const std::vector<CaptureInputDeviceList>& types)
{
    std::vector<CaptureInputEntry> entries;
    for (const auto& type : types)
        for (const auto& name : type.inputDeviceNames)
            if (name.trim().isNotEmpty())
                entries.push_back ({ name + "  [" + type.typeName + "]", type.typeName, name });
    return entries;
}

int preselectCaptureInput (const std::vector<CaptureInputEntry>& entries, const juce::String& storedType,
                           const juce::String& storedDevice, bool flow8, const juce::String& currentType,
                           const juce::String& currentInputDevice)
{
    if (entries.empty())
        return -1;

    auto find = [&] (auto&& matches)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (matches (entries[i]))
                return (int) i;
        return -1;
    };

    auto index = find ([&] (const CaptureInputEntry& e) { return e.deviceName == storedDevice && e.typeName == storedType; });
    if (index < 0 && flow8)
        index = find ([] (const CaptureInputEntry& e) { return e.deviceName.contains ("FLOW 8") || e.deviceName.contains ("FLOW8"); });
    if (index < 0)
        index = find ([&] (const CaptureInputEntry& e) { return e.typeName == currentType && e.deviceName == currentInputDevice; });
    // When there are entries, a search that matches nothing still gives 0, never -1.
    return index < 0 ? 0 : index;
}

juce::AudioDeviceManager::AudioDeviceSetup makeCaptureInputSetup (const juce::AudioDeviceManager::AudioDeviceSetup& current,
                                                                 const juce::String& inputDeviceName,
                                                                 const std::vector<int>& inputChannels)
{
    auto setup = current;
    setup.inputDeviceName = inputDeviceName;
    // Without this, the device manager would use its default channels and ignore the bits set
    // below; an empty list then opens no input channels.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    for (const auto channel : inputChannels)
        if (channel >= 0)
            setup.inputChannels.setBit (channel);
    return setup;
}
