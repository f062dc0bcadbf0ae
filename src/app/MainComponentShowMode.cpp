#include "app/MainComponent.h"

void MainComponent::setShowMode (bool on)
{
    // The setlist window is an editing tool; the stage screen needs the list back.
    if (on && setlistExpanded)
        setSetlistExpanded (false);

    showMode = on;

    showModeButton.setText (showMode ? "Edit Mode" : "Show Mode");
    showModeButton.iconColour = showMode ? juce::Colours::white : juce::Colour (0xff50aaf0);
    showModeButton.repaint();

    for (auto* c : { &settingsButton, &helpButton })
        c->setVisible (! showMode);

    updateLightingControlStates();

    transportBar.setShowMode (showMode);
    setlistPanel.setShowMode (showMode);
    positionStrip.setVisible (true);
    showModeButton.setVisible (true);
    preShowCheckButton.setVisible (true);
    intermissionButton.setVisible (true);
    windows.hideIntermissionWindow();

    updateSongNotesPanel();
    updateTimeDisplay();
    updateVideoButtons();
    updateLyricsPresentation();

    resized();
    repaint();
}
