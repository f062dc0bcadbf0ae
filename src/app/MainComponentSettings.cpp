#include "app/MainComponent.h"

// The owners take part in the settings' load and save in this order. The mixer's settings
// are only taken at start-up; the controls show what was loaded.
void MainComponent::wireSettingsStore()
{
    settingsStore.listMidiDevices = [this] { return midi.getDeviceLists(); };

    settingsStore.addOwner (mixerController, true);
    settingsStore.addOwner (midi);
    settingsStore.addOwner (lighting);
    settingsStore.addOwner (presentation);
    settingsStore.addOwner (audioEngine);
    settingsStore.addOwner (show);
    settingsStore.addParticipant ({ {}, [this] (AppSettings& s) { audioDevices.storeSettings (s); } });

    settingsStore.addParticipant ({ [this] (const AppSettings& s) { legacyMidiPage.showSettings (s); }, {}, true });
    settingsStore.addParticipant ({ [this] (const AppSettings& s)
                                    { bottomPanel.track.peakSafeLimiterToggle.setToggleState (s.peakSafeLimiterEnabled, juce::dontSendNotification); },
                                    {}, true });

    settingsStore.configure();
}
