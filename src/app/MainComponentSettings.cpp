#include "app/MainComponent.h"

#include "app/DisplayList.h"
#include "midi/MidiDeviceSelection.h"

std::array<juce::ComboBox*, numLegacyMidiSelectors> MainComponent::getLegacyMidiSelectors()
{
    return {&midiInputSelector, &dazodMidiOutputSelector, &notesMidiOutputSelector, &lightingMidiOutputSelector};
}

void MainComponent::loadApplicationSettings()
{
    auto* file = applicationProperties.getUserSettings();
    if (file == nullptr)
        return;

    {
        const juce::ScopedValueSetter<bool> loading (settingsLoadInProgress, true);

        // The save at the end of the load replaces a damaged file; keep what was there.
        keepUnreadableSettingsFile (*file);

        applicationSettings.loadFrom (*file, DesktopDisplayList().getDisplays().size(), midi.getDeviceLists());
        mixerController.setGlobalSettings (applicationSettings.mixer);
        transferApplicationSettings (true);
        showApplicationSettings();
    }

    // Completes the move of older files to the current keys and creates a missing file.
    saveApplicationSettings();
}

void MainComponent::saveApplicationSettings()
{
    if (settingsLoadInProgress || routeSelectorSyncInProgress)
        return;

    auto* file = applicationProperties.getUserSettings();
    if (file == nullptr)
        return;

    transferApplicationSettings (false);

    // A failed write is not reported: the values stay in memory and the next save retries.
    applicationSettings.saveTo (*file, midi.getDeviceLists());

    // Saving settles the saved devices and seeds a route list that was emptied.
    transferApplicationSettings (true);
}

// One list of which member holds which stored setting, used in both directions.
void MainComponent::transferApplicationSettings (bool toMembers)
{
    auto& s = applicationSettings;
    const auto link = [toMembers] (auto& member, auto& stored)
    {
        if (toMembers)
            member = stored;
        else
            stored = member;
    };

    if (toMembers)
    {
        midi.applySettings (s);
        lighting.applySettings (s);
        presentation.applySettings (s);
    }
    else
    {
        midi.storeSettings (s);
        lighting.storeSettings (s);
        presentation.storeSettings (s);
    }

    link (audioEngine.getLimiter().enabled, s.peakSafeLimiterEnabled);
    link (show.playedSongBehaviourSetting(), s.playedSongBehaviour);

    if (! toMembers)
    {
        s.mixer = mixerController.getGlobalSettings();

        s.outputChannelMask = audioDevices.getOutputMaskText();
    }
}

void MainComponent::showApplicationSettings()
{
    const auto& s = applicationSettings;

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
