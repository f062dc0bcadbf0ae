#include "app/MainComponent.h"
#include "app/AudioSettingsPage.h"
#include "app/SettingsWindow.h"

void MainComponent::openSettingsWindow()
{
    if (settingsWindow == nullptr)
    {
        auto window = std::make_unique<SettingsWindow> (*this);
        auto panel = std::make_unique<SettingsPanel> (*this);
        panel->setSize (900, 650);
        window->setContentOwned (panel.release(), true);
        window->centreWithSize (900, 650);
        settingsWindow = std::move (window);
    }

    // A second press re-centres the open window at its full size and raises it.
    settingsWindow->centreWithSize (900, 650);
    settingsWindow->setVisible (true);
    settingsWindow->toFront (true);
}

namespace
{
MainComponent::AudioSettingsPage* findAudioSettingsPage (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* page = dynamic_cast<MainComponent::AudioSettingsPage*> (child))
            return page;
        if (auto* page = findAudioSettingsPage (*child))
            return page;
    }
    return nullptr;
}
} // namespace

void MainComponent::layOutAudioSettingsPage()
{
    if (settingsWindow == nullptr)
        return;

    if (auto* page = findAudioSettingsPage (*settingsWindow))
    {
        page->resized();
        page->repaint();
    }
}
