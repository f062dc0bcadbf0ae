#include "app/SettingsWindow.h"
#include "app/AudioSettingsPage.h"
#include "midi/MidiLearnSettingsPage.h"

namespace
{
const juce::Colour tabColour { 0xff20242c };
}

MainComponent::SettingsWindow::SettingsWindow (MainComponent& ownerToUse)
    : juce::DocumentWindow ("Dazod Settings", juce::Colour (0xff555555), juce::DocumentWindow::closeButton, true),
      owner (ownerToUse)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
}

void MainComponent::SettingsWindow::closeButtonPressed()
{
    owner.windows.closeSettingsWindowLater();
}

MainComponent::SettingsPanel::SettingsPanel (MainComponent& ownerToUse)
    : owner (ownerToUse)
{
    addAndMakeVisible (tabs);
    tabs.addTab ("Audio", tabColour, new AudioSettingsPage (owner.services.audioDevices), true);
    tabs.addTab ("MIDI Learn", tabColour, new MidiLearnSettingsPage (owner.services.midi), true);
}

void MainComponent::SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void MainComponent::SettingsPanel::resized()
{
    tabs.setBounds (getLocalBounds().reduced (10));
}
