/*
 * Updates the track info model first, so the panel and tooltip show its new values.
 */
#include "app/MainComponent.h"

void MainComponent::updateTrackInfoPanel()
{
    services.trackInfo.update();
    trackInfoPanel.refresh();
    middlePanel.selectedSongLabel.setTooltip (services.trackInfo.getSelectedSongTooltip());
    repaint (trackInfoPanel.getBounds());
}
