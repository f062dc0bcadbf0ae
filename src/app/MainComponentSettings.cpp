#include "app/MainComponent.h"

#include "app/DisplayList.h"
#include "midi/MidiDeviceSelection.h"

MidiDeviceLists MainComponent::getMidiDeviceLists() const
{
    // The lists the selectors were filled from, so that item ids and devices agree.
    return {midiInputSelector.devices, dazodMidiOutputSelector.devices};
}

std::array<MainComponent::LegacyMidiDeviceSelector*, numLegacyMidiSelectors> MainComponent::getLegacyMidiSelectors()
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

        applicationSettings.loadFrom (*file, DesktopDisplayList().getDisplays().size(), getMidiDeviceLists());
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
    applicationSettings.saveTo (*file, getMidiDeviceLists());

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

    const auto selectors = getLegacyMidiSelectors();
    for (size_t i = 0; i < selectors.size(); ++i)
    {
        link (selectors[i]->savedIdentifier, s.savedMidiDevices[i].identifier);
        link (selectors[i]->savedName, s.savedMidiDevices[i].name);

        if (! toMembers)
            s.selectorItemIds[i] = selectors[i]->selector.getSelectedId();
    }

    link (dazodMidiChannel, s.dazodMidiChannel);
    link (dazodRemoteListenChannel, s.dazodRemoteListenChannel);
    link (lightingMessageType, s.lightingMessageType);
    link (lightingMidiChannel, s.lightingMidiChannel);
    link (lightingNoteVelocity, s.lightingNoteVelocity);
    link (lightingCCNumber, s.lightingCCNumber);
    link (lightingBlackoutValue, s.lightingBlackoutValue);
    link (limiter.enabled, s.peakSafeLimiterEnabled);
    link (videoOutputDisplayIndex, s.videoOutputDisplayIndex);
    link (lyricsOutputDisplayIndex, s.lyricsOutputDisplayIndex);
    link (videoPresentationMode, s.videoPresentationMode);
    link (lyricsPresentationMode, s.lyricsPresentationMode);
    link (playedSongBehaviour, s.playedSongBehaviour);
    link (midiLearnAssignments, s.midiLearn);

    if (toMembers)
    {
        autoFullscreenVideoOutput = s.videoOutputOn();
        autoFullscreenLyricsOutput = s.lyricsOutputOn();
    }
    else
    {
        s.mixer = mixerController.getGlobalSettings();

        s.outputChannelMask.clear();
        for (auto* toggle : outputChannelToggles)
            s.outputChannelMask << (toggle->getToggleState() ? "1" : "0");
    }

    // The audio and MIDI threads look routes up under the MIDI output lock.
    const juce::ScopedLock sl (midiOutputLock);
    link (namedInputRoutes, s.routes.inputs);
    link (namedOutputRoutes, s.routes.outputs);
    link (namedNoteRoutes, s.routes.notes);
    link (namedLightingRoutes, s.routes.lighting);
    link (lightingRecordingInputRouteId, s.lightingRecordingInputRouteId);
}

void MainComponent::showApplicationSettings()
{
    const auto& s = applicationSettings;

    // The selectors' own change handling opens the chosen devices.
    const auto selectors = getLegacyMidiSelectors();
    for (size_t i = 0; i < selectors.size(); ++i)
    {
        auto& combo = selectors[i]->selector;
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
