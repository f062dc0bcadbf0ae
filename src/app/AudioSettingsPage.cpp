#include "app/AudioSettingsPage.h"
#include "app/AudioSettingsLayout.h"

MainComponent::AudioSettingsPage::AudioSettingsPage (MainComponent& ownerToUse)
    : owner (ownerToUse)
{
    for (juce::Component* c : { (juce::Component*) &owner.audioDriverTypeLabel, (juce::Component*) &owner.audioDriverTypeSelector,
                                (juce::Component*) &owner.audioOutputDeviceLabel, (juce::Component*) &owner.audioOutputDeviceSelector,
                                (juce::Component*) &owner.deviceStatusTitleLabel, (juce::Component*) &owner.deviceStatusLabel,
                                (juce::Component*) &owner.audioOutputsLabel, (juce::Component*) &owner.outputTestButton })
        addAndMakeVisible (c);

    // Shown only for a device with a control panel of its own (updateAudioDeviceStatus decides).
    addChildComponent (owner.asioControlPanelButton);

    adoptOutputChannelToggles();
    owner.updateAudioDeviceStatus();
    startTimer (200);
}

MainComponent::AudioSettingsPage::~AudioSettingsPage()
{
    stopTimer();
    // The controls belong to the main component: hand them back without a parent.
    removeAllChildren();
}

void MainComponent::AudioSettingsPage::timerCallback()
{
    adoptOutputChannelToggles();
    owner.updateAudioDeviceStatus();
}

void MainComponent::AudioSettingsPage::adoptOutputChannelToggles()
{
    bool takenOver = false;
    for (auto* toggle : owner.outputChannelToggles)
    {
        if (toggle->getParentComponent() != this || ! toggle->isVisible())
        {
            addAndMakeVisible (toggle);
            takenOver = true;
        }
    }

    const int count = owner.outputChannelToggles.size();
    if (count != laidOutToggleCount || layoutPending)
    {
        laidOutToggleCount = count;
        layoutPending = false;
        resized();
        repaint();
    }
    else if (takenOver)
    {
        resized();
        repaint();
    }
}

void MainComponent::AudioSettingsPage::resized()
{
    for (auto* toggle : owner.outputChannelToggles)
        if (toggle->getParentComponent() != this || ! toggle->isVisible())
            addAndMakeVisible (toggle);

    const auto layout = layOutAudioSettings (getLocalBounds(), owner.asioControlPanelButton.isVisible(),
                                             owner.outputChannelToggles.size());

    owner.audioDriverTypeLabel.setBounds (layout.driverType.label);
    owner.audioDriverTypeSelector.setBounds (layout.driverType.control);
    owner.audioOutputDeviceLabel.setBounds (layout.outputDevice.label);
    owner.audioOutputDeviceSelector.setBounds (layout.outputDevice.control);
    owner.deviceStatusTitleLabel.setBounds (layout.deviceStatus.label);
    owner.deviceStatusLabel.setBounds (layout.deviceStatus.control);
    owner.asioControlPanelButton.setBounds (layout.controlPanelButton);
    owner.audioOutputsLabel.setBounds (layout.outputsHeading);

    for (int i = 0; i < owner.outputChannelToggles.size(); ++i)
        owner.outputChannelToggles[i]->setBounds (layout.toggles[i]);

    owner.outputTestButton.setVisible (true);
    owner.outputTestButton.setBounds (layout.testButton);
    owner.outputTestButton.toFront (false);
}
