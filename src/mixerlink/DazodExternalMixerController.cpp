#include "mixerlink/DazodExternalMixerController.h"

#include "app/AppSettings.h"

void DazodExternalMixerController::setGlobalSettings (const DazodExternalMixerGlobalSettings& newSettings)
{
    const juce::ScopedLock sl (settingsLock);

    const auto previousHost = settings.xairHost;
    const auto previousPort = settings.xairPort;

    settings = newSettings;
    settings.xairPort = juce::jlimit (1, 65535, settings.xairPort);

    if (settings.xairHost != previousHost || settings.xairPort != previousPort)
        detectedModel.clear();
}

DazodExternalMixerGlobalSettings DazodExternalMixerController::getGlobalSettings() const
{
    const juce::ScopedLock sl (settingsLock);
    return settings;
}

void DazodExternalMixerController::muteEffectsForSong (const PlaylistItem&) {}

juce::String DazodExternalMixerController::getDetectedModel() const
{
    const juce::ScopedLock sl (settingsLock);
    return detectedModel;
}

void DazodExternalMixerController::applySettings (const AppSettings& s)
{
    setGlobalSettings (s.mixer);
}

void DazodExternalMixerController::storeSettings (AppSettings& s) const
{
    s.mixer = getGlobalSettings();
}
