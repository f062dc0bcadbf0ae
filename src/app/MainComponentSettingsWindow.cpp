#include "app/MainComponent.h"
#include "app/AudioSettingsPage.h"
#include "app/SettingsWindow.h"

std::unique_ptr<juce::DocumentWindow> MainComponent::makeSettingsWindow()
{
    auto window = std::make_unique<SettingsWindow> (*this);
    auto panel = std::make_unique<SettingsPanel> (*this);
    panel->setSize (WindowManager::settingsWidth, WindowManager::settingsHeight);
    window->setContentOwned (panel.release(), true);
    window->centreWithSize (WindowManager::settingsWidth, WindowManager::settingsHeight);
    return window;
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
    auto* settingsWindow = windows.getSettingsWindow();
    if (settingsWindow == nullptr)
        return;

    if (auto* page = findAudioSettingsPage (*settingsWindow))
    {
        page->resized();
        page->repaint();
    }
}
