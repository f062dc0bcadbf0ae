/*
 * Lays out the main screen: getLayoutInput gathers the size and the state the layout depends on,
 * computeMainScreenLayout turns that into rectangles, and applyLayout hands the rectangles to the
 * position strip and to each panel. Code that changes any of those inputs calls resized to run the
 * chain again.
 */
#include "app/MainComponent.h"
#include "lighting/SongLightingEditor.h"

MainScreenLayoutInput MainComponent::getLayoutInput() const
{
    MainScreenLayoutInput in;
    in.width = getWidth();
    in.height = getHeight();
    in.showMode = services.show.isShowMode();
    in.setlistExpanded = windows.isSetlistExpanded();
    in.preShowCheckActive = services.show.isPreShowCheckActive();
    in.bottomPanelTab = bottomPanel.getTab();
    in.videoDocked = middlePanel.isHostingVideo();
    const int row = services.setlistModel.getSelectedRow();
    // With nothing selected (row -1) this is false, and the playlist is not read.
    in.recordedLightingAutomation = row >= 0 && isRecordedLightingEffective (getPlaylist().getReference (row), services.midi.getRoutes().lighting);
    in.maestroShowVisible = bottomPanel.midiLighting.maestroShowButton.isVisible();
    return in;
}

void MainComponent::resized()
{
    applyLayout (computeMainScreenLayout (getLayoutInput()));
}

void MainComponent::applyLayout (const MainScreenLayout& layout)
{
    positionStrip.place (layout.positionBarArea, layout[ScreenControl::positionLabel], layout[ScreenControl::lengthLabel]);

    headerBar.applyLayout (layout);
    middlePanel.applyLayout (layout);
    setlistPanel.applyLayout (layout);
    transportBar.applyLayout (layout);
    trackInfoPanel.applyLayout (layout);
    bottomPanel.applyLayout (layout);
}
