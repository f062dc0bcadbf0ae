#include "app/MainComponent.h"

void MainComponent::loadApplicationSettings()
{
    settingsLoadInProgress = true;
    if (auto* settings = applicationProperties.getUserSettings())
        playedSongBehaviour = juce::jlimit (0, 2, settings->getIntValue ("playedSongBehaviour", 0));
    settingsLoadInProgress = false;
    saveApplicationSettings();
}

void MainComponent::saveApplicationSettings()
{
    if (settingsLoadInProgress)
        return;
    if (auto* settings = applicationProperties.getUserSettings())
    {
        settings->setValue ("playedSongBehaviour", playedSongBehaviour);
        settings->saveIfNeeded();
    }
}
