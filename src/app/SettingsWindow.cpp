/*
 * Builds the settings window and its tabbed panel. The window hands its closing to owner.windows.
 * The panel creates every page fresh and wires page callbacks back to MainComponent for saving,
 * repainting the playlist box, refreshing the lyrics presentation and refilling the MIDI
 * destination menu. One lambda builds all route pages; the input/output pairs are grouped under
 * inner tabs.
 */
#include "app/SettingsWindow.h"
#include "app/AudioSettingsPage.h"
#include "app/DisplaySettingsPage.h"
#include "app/GeneralSettingsPage.h"
#include "app/LegalDocuments.h"
#include "app/SettingsInnerTabs.h"
#include "app/MidiLearnSettingsPage.h"
#include "app/NamedMidiRoutesPage.h"

MainComponent::SettingsWindow::SettingsWindow (MainComponent& ownerToUse)
    : juce::DocumentWindow ("Dazod Settings", juce::Colour (0xff555555), juce::DocumentWindow::closeButton, true),
      owner (ownerToUse)
{
    // A native title bar with both resize flags off gives a fixed-size window.
    setUsingNativeTitleBar (true);
    setResizable (false, false);
}

void MainComponent::SettingsWindow::closeButtonPressed()
{
    // Closing is posted rather than done here, so the window is not deleted during its own
    // callback.
    owner.windows.closeSettingsWindowLater();
}

MainComponent::SettingsPanel::SettingsPanel (MainComponent& ownerToUse)
    : owner (ownerToUse)
{
    addAndMakeVisible (tabs);
    auto& services = owner.services;

    // true hands ownership of each page to the tab bar, which deletes it with the panel.
    tabs.addTab ("General", settingsTabColour, new GeneralSettingsPage (services.updateChecker), true);

    auto* displays = new DisplaySettingsPage (services.presentation, services.show, services.setlistModel);
    // Each callback captures the panel and reaches MainComponent through owner.
    displays->onSettingsChanged = [this] { owner.saveApplicationSettings(); };
    displays->onSetlistLookChanged = [this] { owner.getPlaylistBox().repaint(); };
    displays->onPresentationChanged = [this] { owner.getServices().presentation.updateLyricsPresentation(); };
    tabs.addTab ("Displays", settingsTabColour, displays, true);

    tabs.addTab ("MIDI Learn", settingsTabColour, new MidiLearnSettingsPage (services.midi), true);
    // Every route page edits MIDI's lists; a change is saved and reaches the main screen's
    // destination menu.
    const auto routesPage = [this, &services] (NamedMidiRouteKind kind, bool network) -> juce::Component*
    {
        // Each call builds a new page; kind and network choose which of MIDI's route lists it
        // edits.
        auto* page = new NamedMidiRoutesPage (services.midi, services.midiBackend, services.lighting, services.lightingUdp,
                                              kind, network);
        page->onSettingsChanged = [this] { owner.saveApplicationSettings(); };
        // The route id passed on lets the destination menu be refilled around the route the page
        // wants chosen.
        page->onRoutesChanged = [this] (const juce::String& wantedRouteId) { owner.fillMidiDestinationMenu (wantedRouteId); };
        return page;
    };
    // release hands the wrapper to the tab bar, which deletes it; the wrapper in turn deletes its
    // inner pages.
    tabs.addTab ("MIDI I/O", settingsTabColour,
                 makeSettingsInnerTabsPage ({ { "Inputs", routesPage (NamedMidiRouteKind::Input, false) },
                                             { "Outputs", routesPage (NamedMidiRouteKind::Output, false) } }).release(),
                 true);
    tabs.addTab ("Network MIDI", settingsTabColour,
                 makeSettingsInnerTabsPage ({ { "Receive", routesPage (NamedMidiRouteKind::Input, true) },
                                             { "Send", routesPage (NamedMidiRouteKind::Output, true) } }).release(),
                 true);
    tabs.addTab ("Note Outputs", settingsTabColour, routesPage (NamedMidiRouteKind::Notes, false), true);
    tabs.addTab ("Lighting", settingsTabColour, routesPage (NamedMidiRouteKind::Lighting, false), true);
    tabs.addTab ("Audio", settingsTabColour, new AudioSettingsPage (services.audioDevices), true);

    // The Legal page gets the settings file from the store's ApplicationProperties.
    auto* settingsFile = services.settingsStore.getProperties().getUserSettings();
    tabs.addTab ("Legal", settingsTabColour,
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
    // A 10 px margin shows the panel's dark fill around the tabs.
    tabs.setBounds (getLocalBounds().reduced (10));
}
