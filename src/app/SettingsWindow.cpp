#include "app/SettingsWindow.h"
#include "app/AudioSettingsPage.h"
#include "app/DisplaySettingsPage.h"
#include "app/GeneralSettingsPage.h"
#include "app/LegalDocuments.h"
#include "app/PendingSettingsPage.h"
#include "midi/MidiLearnSettingsPage.h"
#include "midi/NamedMidiRoutesPage.h"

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
    auto& services = owner.services;

    tabs.addTab ("General", tabColour, new GeneralSettingsPage (services.updateChecker), true);

    auto* displays = new DisplaySettingsPage (services.presentation, services.show, services.setlistModel);
    displays->onSettingsChanged = [this] { owner.saveApplicationSettings(); };
    displays->onSetlistLookChanged = [this] { owner.getPlaylistBox().repaint(); };
    displays->onPresentationChanged = [this] { owner.updateLyricsPresentation(); };
    tabs.addTab ("Displays", tabColour, displays, true);

    tabs.addTab ("MIDI Learn", tabColour, new MidiLearnSettingsPage (services.midi), true);
    // Every route page edits MIDI's lists; a change is saved and reaches the main screen's
    // destination menu.
    const auto routesPage = [this, &services] (NamedMidiRouteKind kind, bool network) -> juce::Component*
    {
        auto* page = new NamedMidiRoutesPage (services.midi, services.midiBackend, services.lighting, services.lightingUdp,
                                              kind, network);
        page->onSettingsChanged = [this] { owner.saveApplicationSettings(); };
        page->onRoutesChanged = [this] (const juce::String& wantedRouteId) { owner.fillMidiDestinationMenu (wantedRouteId); };
        return page;
    };
    tabs.addTab ("MIDI I/O", tabColour,
                 PendingSettingsPage::withInnerTabs ({ { "Inputs", routesPage (NamedMidiRouteKind::Input, false) },
                                                       { "Outputs", routesPage (NamedMidiRouteKind::Output, false) } }).release(),
                 true);
    tabs.addTab ("Network MIDI", tabColour,
                 PendingSettingsPage::withInnerTabs ({ { "Receive", routesPage (NamedMidiRouteKind::Input, true) },
                                                       { "Send", routesPage (NamedMidiRouteKind::Output, true) } }).release(),
                 true);
    tabs.addTab ("Note Outputs", tabColour, routesPage (NamedMidiRouteKind::Notes, false), true);
    tabs.addTab ("Lighting", tabColour, routesPage (NamedMidiRouteKind::Lighting, false), true);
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
