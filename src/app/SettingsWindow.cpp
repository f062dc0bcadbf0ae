#include "app/SettingsWindow.h"
#include "app/AudioSettingsPage.h"
#include "app/DisplaySettingsPage.h"
#include "app/GeneralSettingsPage.h"
#include "app/LegalDocuments.h"
#include "app/PendingSettingsPage.h"
#include "midi/MidiLearnSettingsPage.h"

namespace
{
const juce::Colour tabColour { 0xff20242c };

// The route pages come with the named MIDI routes; until then each tab shows what it will hold.
juce::Component* routesPage (const juce::String& title, const juce::String& what)
{
    return new PendingSettingsPage (title, what, { "Add Route", "Remove Route", "Device", "Channel", "Test Route" });
}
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
    auto& services = owner.services;

    tabs.addTab ("General", tabColour, new GeneralSettingsPage (services.updateChecker), true);

    auto* displays = new DisplaySettingsPage (services.presentation, services.show, services.setlistModel);
    displays->onSettingsChanged = [this] { owner.saveApplicationSettings(); };
    displays->onSetlistLookChanged = [this] { owner.getPlaylistBox().repaint(); };
    displays->onPresentationChanged = [this] { owner.updateLyricsPresentation(); };
    tabs.addTab ("Displays", tabColour, displays, true);

    tabs.addTab ("MIDI Learn", tabColour, new MidiLearnSettingsPage (services.midi), true);
    tabs.addTab ("MIDI I/O", tabColour,
                 PendingSettingsPage::withInnerTabs ({ { "Inputs", routesPage ("MIDI Inputs", "Named routes from the MIDI devices Dazod listens to.") },
                                                       { "Outputs", routesPage ("MIDI Outputs", "Named routes to the MIDI devices Dazod sends to.") } }).release(),
                 true);
    tabs.addTab ("Network MIDI", tabColour,
                 PendingSettingsPage::withInnerTabs ({ { "Receive", routesPage ("Network MIDI Receive", "Routes that receive MIDI over the network.") },
                                                       { "Send", routesPage ("Network MIDI Send", "Routes that send MIDI over the network.") } }).release(),
                 true);
    tabs.addTab ("Note Outputs", tabColour, routesPage ("Note Outputs", "Routes that play the songs' recorded and imported MIDI notes."), true);
    tabs.addTab ("Lighting", tabColour, routesPage ("Lighting", "Routes that send lighting cues over MIDI or OSC."), true);
    tabs.addTab ("Audio", tabColour, new AudioSettingsPage (services.audioDevices), true);

    auto* settingsFile = services.settingsStore.getProperties().getUserSettings();
    tabs.addTab ("Legal", tabColour,
                 new LegalSettingsPage (settingsFile, [this] (const juce::String& title, const juce::String& text)
                                        { owner.windows.showLegalDocument (title, text); }),
                 true);
}

void MainComponent::SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void MainComponent::SettingsPanel::resized()
{
    tabs.setBounds (getLocalBounds().reduced (10));
}
