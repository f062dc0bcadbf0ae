// The window's own mixer controller: what it is handed and when its monitor runs.
#include "mixerui/ExternalMixerSetupWindow.h"

void ExternalMixerSetupWindow::pushGlobalSettingsToController (bool startMonitor)
{
    auto settings = state.working.settings;
    settings.xairHost = mixerIpEditor.getText().trim();
    // The stored port stays: the window has no port control, and a mixer on another port would
    // be lost at the first live send.

    const int index = flow8OutputBox.getSelectedId() - 2;
    if (juce::isPositiveAndBelow (index, state.working.flow8Outputs.size()))
    {
        settings.flow8MidiIdentifier = state.working.flow8Outputs.getReference (index).identifier;
        settings.flow8MidiName = state.working.flow8Outputs.getReference (index).name;
    }
    else
    {
        settings.flow8MidiIdentifier = {};
        settings.flow8MidiName = {};
    }

    controller->setGlobalSettings (settings);

    const int kind = getMixerKindIndex();
    if (kind == 1 && startMonitor)
        controller->startXAirMonitor();
    else if (kind != 1)
        controller->stopXAirMonitor();
}
