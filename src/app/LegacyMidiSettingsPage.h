#pragma once

#include "settings/AppSettings.h"
#include "common/JuceHeaders.h"

#include <array>
#include <functional>

class LightingController;
class MidiManager;

// The older single-device MIDI choices and the lighting message settings, as one settings
// page. A selector opens or closes its device through the owners; a field sets its value,
// clamped to its range. MidiManager and LightingController hold the values; the page shows them.
class LegacyMidiSettingsPage : public juce::Component
{
public:
    LegacyMidiSettingsPage (MidiManager& midiToUse, LightingController& lightingToUse);
    ~LegacyMidiSettingsPage() override;

    // A value the settings store keeps was changed here.
    std::function<void()> onSettingsChanged;

    // Each choice's device list from the MIDI backend, nothing chosen; the selectors list them.
    void refreshDevices();

    // Shows the stored choices and values. The selectors' own change handling opens the
    // chosen devices; a saved device that is not connected gets a "Missing" item.
    void showSettings (const AppSettings& settings);

    // The choices and channels as the owners hold them now (a first route copied into them),
    // shown without running any handler.
    void showChoices();

    // A device choice the settings left empty is set to "None / Disabled" as if the user had
    // chosen it, so its handler closes that output.
    void chooseNoneWhereEmpty();

    // The velocity field is for notes only, the CC number for control changes only.
    void updateLightingTypeFields();

    // The selectors, indexed as LegacyMidiSelector.
    std::array<juce::ComboBox*, numLegacyMidiSelectors> getSelectors();

    void resized() override;

    juce::ComboBox dazodMidiOutputSelector, lightingMidiOutputSelector, midiInputSelector, notesMidiOutputSelector;
    juce::Label lightingTypeLabel, lightingChannelLabel, dazodMidiChannelLabel, noteVelocityLabel,
                ccNumberLabel, blackoutValueLabel, remoteListenChannelLabel;
    juce::ComboBox lightingTypeSelector;
    juce::TextEditor lightingChannelField, dazodMidiChannelField, noteVelocityField,
                     ccNumberField, blackoutValueField, remoteListenChannelField;

private:
    void fillDeviceSelector (LegacyMidiSelector which);
    void settingsChanged();

    MidiManager& midi;
    LightingController& lighting;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LegacyMidiSettingsPage)
};
