#include "app/MainComponent.h"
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
