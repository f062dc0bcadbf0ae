#include "app/MainComponent.h"

void MainComponent::setShowMode (bool on)
{
    // The setlist window is an editing tool; the stage screen needs the list back.
    if (on && setlistExpanded)
        setSetlistExpanded (false);

    showMode = on;

    headerBar.setShowMode (showMode);
    middlePanel.setShowMode (showMode);

    updateLightingControlStates();

    transportBar.setShowMode (showMode);
    setlistPanel.setShowMode (showMode);
    positionStrip.setVisible (true);
    windows.hideIntermissionWindow();

    updateSongNotesPanel();
    updateTimeDisplay();
    updateVideoButtons();
    updateLyricsPresentation();

    resized();
    repaint();
}
