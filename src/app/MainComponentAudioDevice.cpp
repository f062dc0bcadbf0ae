/*
 * Fills the Audio settings page's driver and output-device selectors from the device manager,
 * opens what the user picks, and keeps the Output toggles and the status label in step with the
 * open device. A driver change or an output-device change refreshes the lists, opens all outputs,
 * rebuilds the toggles, updates the status and saves the settings, in that order. An output-device
 * change does this only once the device manager accepts the new setup. While a list is being
 * refilled, deviceListRefreshInProgress makes both change handlers return at once. Every toggle
 * rebuild or click ends in handOutputTogglesToAudioThread.
 */
#include "app/MainComponent.h"
#include "app/AudioSettingsLayout.h"

// The audio device controls of the Audio settings page. Every output of the open device is
// kept open; the Output toggles decide which ones sound, and reach the audio thread as one
// published set (OutputChannelSelection), so a block uses either the old or the new set.

void MainComponent::refreshDriverTypeList()
{
    // While this is set, the two change handlers ignore the selector, so refilling it cannot
    // switch the driver.
    const juce::ScopedValueSetter<bool> refreshing (deviceListRefreshInProgress, true);

    audioDriverTypeSelector.clear (juce::dontSendNotification);
    const auto& types = deviceManager.getAvailableDeviceTypes();
    // IDs are index + 1 because a combo box ID of 0 means no selection. audioDriverTypeChanged
    // maps back through the selected index, not the ID.
    for (int i = 0; i < types.size(); ++i)
        audioDriverTypeSelector.addItem (types[i]->getTypeName(), i + 1);

    const auto current = deviceManager.getCurrentAudioDeviceType();
    // Matches by type name. With no current type, nothing is selected.
    for (int i = 0; i < audioDriverTypeSelector.getNumItems(); ++i)
        if (audioDriverTypeSelector.getItemText (i) == current)
            audioDriverTypeSelector.setSelectedItemIndex (i, juce::dontSendNotification);
}

void MainComponent::refreshOutputDeviceList()
{
    const juce::ScopedValueSetter<bool> refreshing (deviceListRefreshInProgress, true);

    audioOutputDeviceSelector.clear (juce::dontSendNotification);
    // An empty type name means no driver is chosen. The selector then holds only a placeholder
    // item.
    if (auto* type = deviceManager.getCurrentDeviceTypeObject(); type != nullptr && deviceManager.getCurrentAudioDeviceType().isNotEmpty())
    {
        type->scanForDevices();
        const auto names = type->getDeviceNames (false);
        for (int i = 0; i < names.size(); ++i)
            audioOutputDeviceSelector.addItem (names[i], i + 1);

        // indexOf gives -1 when the open device is missing from this scan, and the selector is
        // then left with no selection.
        const auto chosen = names.indexOf (deviceManager.getAudioDeviceSetup().outputDeviceName);
        if (chosen >= 0)
            audioOutputDeviceSelector.setSelectedItemIndex (chosen, juce::dontSendNotification);
    }
    else
    {
        // With no current type, audioOutputDeviceChanged returns before reading this placeholder.
        audioOutputDeviceSelector.addItem ("No audio driver selected", 1);
        audioOutputDeviceSelector.setSelectedId (1, juce::dontSendNotification);
    }
}

void MainComponent::enableAllOutputChannels()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;

    const int n = device->getOutputChannelNames().size();
    if (n <= 0)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    juce::BigInteger all;
    // Bits 0 to n-1. For example, n = 4 gives the set {0, 1, 2, 3}.
    all.setRange (0, n, true);
    // Already open explicitly on every output: returning here avoids reopening the device.
    if (! setup.useDefaultOutputChannels && setup.outputChannels == all)
        return;

    setup.useDefaultOutputChannels = false;
    setup.outputChannels = all;
    // Carries the running rate and buffer size over, so the reopen does not change them.
    setup.sampleRate = device->getCurrentSampleRate();
    setup.bufferSize = device->getCurrentBufferSizeSamples();
    deviceManager.setAudioDeviceSetup (setup, true); // an error leaves the outputs as they were
}

void MainComponent::rebuildOutputChannelToggles()
{
    // Keeps the old ticks by position. If two toggles existed and the new device has four outputs,
    // channels 0 and 1 keep their ticks and channels 2 and 3 take the active bits.
    juce::BigInteger previouslyTicked;
    const int previousCount = outputChannelToggles.size();
    for (int i = 0; i < previousCount; ++i)
        previouslyTicked.setBit (i, outputChannelToggles[i]->getToggleState());

    outputChannelToggles.clear();
    // Stays false when no device is open.
    outputTogglesBuilt = false;

    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto names = device->getOutputChannelNames();
        // JACK reports a channel active only once its port connection has gone through, which
        // can lag the opening; the channels the device was opened with count as active too.
        auto active = device->getActiveOutputChannels();
        active |= deviceManager.getAudioDeviceSetup().outputChannels;
        for (int i = 0; i < names.size(); ++i)
        {
            auto name = names[i].trim();
            // A blank channel name becomes "Output " plus its 1-based number, so the third channel
            // reads "Output 3".
            auto* toggle = outputChannelToggles.add (new juce::ToggleButton (name.isNotEmpty() ? name : "Output " + juce::String (i + 1)));
            toggle->setToggleState (i < previousCount ? previouslyTicked[i] : active[i], juce::dontSendNotification);
            toggle->onClick = [this] { outputToggleClicked(); };
        }
        outputTogglesBuilt = true;
    }

    // Runs even without a device, so the audio thread is handed an empty set of size 0.
    handOutputTogglesToAudioThread();

    layOutAudioSettingsPage();
    updateAudioDeviceStatus();
}

void MainComponent::updateAudioDeviceStatus()
{
    // The page is laid out again only when the button's visibility actually flips.
    const bool buttonWasVisible = asioControlPanelButton.isVisible();
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
    {
        deviceStatusLabel.setText ("No audio device open", juce::dontSendNotification);
        asioControlPanelButton.setVisible (false);
        asioControlPanelButton.setEnabled (false);
    }
    else
    {
        deviceStatusLabel.setText (formatAudioDeviceStatus (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                                                            device->getXRunCount()),
                                   juce::dontSendNotification);

        // Only an ASIO driver has a panel of its own; on this platform the button stays hidden.
        const bool panel = device->getTypeName() == "ASIO" && device->hasControlPanel();
        asioControlPanelButton.setVisible (panel);
        asioControlPanelButton.setEnabled (panel);
        asioControlPanelButton.setTooltip (panel ? "Open the selected ASIO driver's buffer and sample-rate control panel." : "");
    }

    if (asioControlPanelButton.isVisible() != buttonWasVisible)
        layOutAudioSettingsPage();
}

void MainComponent::audioDriverTypeChanged()
{
    if (deviceListRefreshInProgress)
        return;

    const auto& types = deviceManager.getAvailableDeviceTypes();
    const int index = audioDriverTypeSelector.getSelectedItemIndex();
    // Rejects -1, which means nothing is selected.
    if (! juce::isPositiveAndBelow (index, types.size()))
        return;

    // Passing true takes the new type as the user's explicit choice.
    deviceManager.setCurrentAudioDeviceType (types[index]->getTypeName(), true);
    refreshDriverTypeList();
    refreshOutputDeviceList();
    // Opens every output before the rebuild, so the toggles read the full channel list.
    enableAllOutputChannels();
    rebuildOutputChannelToggles();
    updateAudioDeviceStatus();
    saveApplicationSettings();
}

void MainComponent::audioOutputDeviceChanged()
{
    if (deviceListRefreshInProgress)
        return;

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr || deviceManager.getCurrentAudioDeviceType().isEmpty())
        return;

    type->scanForDevices();
    const auto names = type->getDeviceNames (false);
    // The selected index is mapped to a name from a fresh scan of the current type.
    const int index = audioOutputDeviceSelector.getSelectedItemIndex();
    if (! juce::isPositiveAndBelow (index, names.size()))
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = names[index];
    // Opens the new device on its default channels; enableAllOutputChannels then switches it to
    // all outputs.
    setup.useDefaultOutputChannels = true;

    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    // On failure the previous device, lists and toggles stay, and nothing is saved.
    if (error.isNotEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio Device Error",
                                                "Could not switch audio output device:\n\n" + error);
        return;
    }

    enableAllOutputChannels();
    refreshOutputDeviceList();
    rebuildOutputChannelToggles();
    updateAudioDeviceStatus();
    saveApplicationSettings();
}

void MainComponent::outputToggleClicked()
{
    // The new set is published first. enableAllOutputChannels reopens the device only if it is not
    // already open on all outputs.
    handOutputTogglesToAudioThread();
    enableAllOutputChannels();
    updateAudioDeviceStatus();
    saveApplicationSettings();
}

void MainComponent::openAudioDeviceControlPanel()
{
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->hasControlPanel())
    {
        device->showControlPanel();
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "ASIO Control Panel",
                                            "The selected audio device does not provide a control panel.");
}

void MainComponent::playOutputTestTone()
{
    // A press while the tone is still requested is ignored, so the tone is neither restarted nor
    // lengthened.
    if (audioEngine.isTestToneRequested())
        return;

    // The audio thread sets the generator to 440 Hz at 0.2 at the tone's first block and
    // silences it after the last, so the generator is never written while it renders.
    audioEngine.setTestToneRequested (true);

    juce::WeakReference<MainComponent> weakThis (this);
    // The weak reference lets the callback do nothing if the component is gone before the 500 ms
    // pass.
    juce::Timer::callAfterDelay (500, [weakThis]
    {
        if (auto* self = weakThis.get())
            self->audioEngine.setTestToneRequested (false);
    });
}

void MainComponent::handOutputTogglesToAudioThread()
{
    juce::BigInteger ticked;
    // Bit i holds toggle i's state. The toggle count is passed with the bits, so unticked trailing
    // channels still belong to the set.
    for (int i = 0; i < outputChannelToggles.size(); ++i)
        ticked.setBit (i, outputChannelToggles[i]->getToggleState());
    setEnabledOutputChannels (outputChannelToggles.size(), ticked);
}
