/*
 * Recomputes the track info, redraws its panel and renews the song label's tooltip.
 */
#include "app/MainComponent.h"

void MainComponent::updateTrackInfoPanel()
{
    trackInfo.update();
    trackInfoPanel.refresh();
    middlePanel.selectedSongLabel.setTooltip (trackInfo.getSelectedSongTooltip());
    repaint (trackInfoPanelArea);
}
