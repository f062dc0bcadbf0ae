#include "app/MainComponent.h"

void MainComponent::updateTrackInfoPanel()
{
    trackInfo.update();
    trackInfoTooltipLabel.setTooltip (trackInfo.getSongTooltip());
    playStateLabel.setTooltip (trackInfo.getSelectedSongTooltip());
    repaint (trackInfoPanelArea);
}
