/*
 * Builds the settings window for this screen, puts a SettingsPanel in it that the window owns,
 * sizes both to WindowManager's settings size, and hands the window to the caller.
 */
#include "app/MainComponent.h"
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
