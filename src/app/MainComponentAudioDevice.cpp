#include "app/MainComponent.h"

void MainComponent::rebuildOutputChannelToggles()
{
    juce::BigInteger previouslyTicked;
    const int previousCount = outputChannelToggles.size();
    for (int i = 0; i < previousCount; ++i)
        previouslyTicked.setBit (i, outputChannelToggles[i]->getToggleState());

    outputChannelToggles.clear();
    outputTogglesBuilt = false;

    if (auto* device = getDeviceManager().getCurrentAudioDevice())
    {
        const auto names = device->getOutputChannelNames();
        const auto active = device->getActiveOutputChannels();
        for (int i = 0; i < names.size(); ++i)
        {
            auto name = names[i].trim();
            auto* toggle = outputChannelToggles.add (new juce::ToggleButton (name.isNotEmpty() ? name : "Output " + juce::String (i + 1)));
            toggle->setToggleState (i < previousCount ? previouslyTicked[i] : active[i], juce::dontSendNotification);
            toggle->onClick = [this] { outputToggleClicked(); };
        }
        outputTogglesBuilt = true;
    }

    juce::BigInteger ticked;
    for (int i = 0; i < outputChannelToggles.size(); ++i)
        ticked.setBit (i, outputChannelToggles[i]->getToggleState());
    setEnabledOutputChannels (outputChannelToggles.size(), ticked);
}

void MainComponent::outputToggleClicked()
{
    juce::BigInteger ticked;
    for (int i = 0; i < outputChannelToggles.size(); ++i)
        ticked.setBit (i, outputChannelToggles[i]->getToggleState());
    setEnabledOutputChannels (outputChannelToggles.size(), ticked);
    saveApplicationSettings();
}
