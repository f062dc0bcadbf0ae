#include "app/MainComponent.h"

void MainComponent::updateTrackInfoPanel()
{
    trackInfo.update();
    trackInfoPanel.refresh();
    playStateLabel.setTooltip (trackInfo.getSelectedSongTooltip());
    repaint (trackInfoPanelArea);
}
