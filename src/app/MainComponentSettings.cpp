#include "app/MainComponent.h"

#include "midi/MidiDeviceSelection.h"

std::array<juce::ComboBox*, numLegacyMidiSelectors> MainComponent::getLegacyMidiSelectors()
{
    return {&midiInputSelector, &dazodMidiOutputSelector, &notesMidiOutputSelector, &lightingMidiOutputSelector};
}

// The owners take part in the settings' load and save in this order. The mixer's settings
// are only taken at start-up; the controls show what was loaded.
void MainComponent::wireSettingsStore()
{
    settingsStore.listMidiDevices = [this] { return midi.getDeviceLists(); };

    settingsStore.addOwner (mixerController, true);
    settingsStore.addOwner (midi);
    settingsStore.addOwner (lighting);
    settingsStore.addOwner (presentation);
    settingsStore.addOwner (audioEngine);
    settingsStore.addOwner (show);
    settingsStore.addParticipant ({ {}, [this] (AppSettings& s) { audioDevices.storeSettings (s); } });

    settingsStore.addParticipant ({ [this] (const AppSettings& s) { showApplicationSettings (s); }, {}, true });

    settingsStore.configure();
}

void MainComponent::showApplicationSettings (const AppSettings& s)
{
    // The selectors' own change handling opens the chosen devices.
    const auto selectors = getLegacyMidiSelectors();
    for (size_t i = 0; i < selectors.size(); ++i)
    {
        auto& combo = *selectors[i];
        const int itemId = s.selectorItemIds[i];

        if (itemId == missingMidiDeviceItemId && combo.indexOfItemId (missingMidiDeviceItemId) < 0)
            combo.addItem (getMissingMidiDeviceItemText (s.savedMidiDevices[i].name), missingMidiDeviceItemId);

        combo.setSelectedId (itemId, juce::sendNotificationSync);
    }

    const std::pair<juce::TextEditor*, int> fields[] = {
        {&dazodMidiChannelField, s.dazodMidiChannel},
        {&remoteListenChannelField, s.dazodRemoteListenChannel},
        {&lightingChannelField, s.lightingMidiChannel},
        {&noteVelocityField, s.lightingNoteVelocity},
        {&ccNumberField, s.lightingCCNumber},
        {&blackoutValueField, s.lightingBlackoutValue},
    };

    for (auto& [field, value] : fields)
        field->setText (juce::String (value), false);

    lightingTypeSelector.setSelectedId (s.lightingMessageType + 1, juce::dontSendNotification);
    updateLightingTypeFields();
    bottomPanel.track.peakSafeLimiterToggle.setToggleState (s.peakSafeLimiterEnabled, juce::dontSendNotification);
}
