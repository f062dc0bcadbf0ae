#include "app/MainComponent.h"

// The owners take part in the settings' load and save in this order. The mixer's settings
// are only taken at start-up; the controls show what was loaded.
void MainComponent::wireSettingsStore()
{
    services.settingsStore.listMidiDevices = [this] { return services.midi.getDeviceLists(); };
    services.settingsStore.tell = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };

    services.settingsStore.addOwner (services.mixerController, true);
    services.settingsStore.addOwner (services.midi);
    services.settingsStore.addOwner (services.lighting);
    services.settingsStore.addOwner (services.presentation);
    services.settingsStore.addOwner (services.audioEngine);
    services.settingsStore.addOwner (services.show);
    services.settingsStore.addParticipant ({ {}, [this] (AppSettings& s) { services.audioDevices.storeSettings (s); } });

    services.settingsStore.addParticipant ({ [this] (const AppSettings& s) { legacyMidiPage.showSettings (s); }, {}, true });
    services.settingsStore.addParticipant ({ [this] (const AppSettings& s)
                                    { bottomPanel.track.showLimiterEnabled (s.peakSafeLimiterEnabled); },
                                    {}, true });

    services.settingsStore.configure();
}
