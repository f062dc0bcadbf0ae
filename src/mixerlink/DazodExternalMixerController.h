#pragma once

#include "common/JuceHeaders.h"
#include "smartvocal/GlobalMixerSettings.h"

struct AppSettings;
struct PlaylistItem;

// Talks to the external mixer; holds the global mixer settings. No monitor runs until connected.
class DazodExternalMixerController
{
public:
    DazodExternalMixerController() = default;
    ~DazodExternalMixerController() = default;

    bool isMonitorRunning() const noexcept { return false; }

    // Replaces the global settings, the 64 singer profiles included; the port is kept
    // within 1..65535. A new host or port forgets the model found by the last test.
    void setGlobalSettings (const DazodExternalMixerGlobalSettings& newSettings);
    DazodExternalMixerGlobalSettings getGlobalSettings() const;

    // Settings: the global mixer settings.
    void applySettings (const AppSettings& settings);
    void storeSettings (AppSettings& settings) const;

    juce::String getDetectedModel() const;

    // The mixer's effects that a song wants silent are muted at its start.
    void muteEffectsForSong (const PlaylistItem& item);

private:
    mutable juce::CriticalSection settingsLock;
    DazodExternalMixerGlobalSettings settings;
    juce::String detectedModel;

    JUCE_DECLARE_NON_COPYABLE (DazodExternalMixerController)
};
