#include "app/MainComponent.h"

void MainComponent::setShowMode (bool on)
{
    // The setlist window is an editing tool; the stage screen needs the list back.
    if (on && windows.isSetlistExpanded())
        windows.setSetlistExpanded (false);

    services.show.setShowMode (on);

    headerBar.setShowMode (on);
    middlePanel.setShowMode (on);

    updateLightingControlStates();

    transportBar.setShowMode (on);
    setlistPanel.setShowMode (on);
    positionStrip.setVisible (true);
    windows.hideIntermissionWindow();

    services.presentation.updateSongNotesPanel();
    updateTimeDisplay();
    updateVideoButtons();
    services.presentation.updateLyricsPresentation();

    resized();
    repaint();
}
