#include "app/MainComponent.h"

MainScreenLayoutInput MainComponent::getLayoutInput() const
{
    MainScreenLayoutInput in;
    in.width = getWidth();
    in.height = getHeight();
    in.showMode = showMode;
    in.setlistExpanded = setlistExpanded;
    in.preShowCheckActive = show.isPreShowCheckActive();
    in.bottomPanelTab = bottomPanel.getTab();
    in.videoDocked = middlePanel.isHostingVideo();
    const int row = getSelectedRow();
    in.recordedLightingAutomation = row >= 0 && playlist.getReference (row).lightingMode;
    in.maestroShowVisible = bottomPanel.midiLighting.maestroShowButton.isVisible();
    return in;
}

void MainComponent::resized()
{
    applyLayout (computeMainScreenLayout (getLayoutInput()));
}

void MainComponent::applyLayout (const MainScreenLayout& layout)
{
    setlistPanelArea = layout.setlistPanelArea;
    trackInfoPanelArea = layout.trackInfoPanelArea;
    positionStrip.place (layout.positionBarArea, layout[ScreenControl::positionLabel], layout[ScreenControl::lengthLabel]);

    using C = ScreenControl;
    const std::pair<C, juce::Component*> controls[] {
        { C::songsSetlistsButton, &songsSetlistsButton }, { C::expandSetlistButton, &expandSetlistButton },
        { C::playlistBox, &playlistBox }, { C::dropHintLabel, &dropHintLabel },
        { C::saveSetlistButton, &saveSetlistButton }, { C::removeTrackButton, &removeTrackButton },
        { C::clearSetlistButton, &clearSetlistButton },
        { C::trackInfoTooltipLabel, nullptr },   // placed by trackInfoPanel
        { C::playButton, &playButton }, { C::pauseButton, &pauseButton }, { C::stopButton, &stopButton },
        { C::moveUpButton, &moveUpButton }, { C::moveDownButton, &moveDownButton },
        { C::undockVideoButton, &undockVideoButton }, { C::songNotesButton, &songNotesButton },
        { C::liveExtendButton, &liveExtendButton },
        { C::positionLabel, nullptr }, { C::lengthLabel, nullptr },   // placed by the strip
    };

    for (const auto& [id, component] : controls)
        if (component != nullptr && layout.isPlaced (id))
            component->setBounds (layout[id]);

    headerBar.applyLayout (layout);
    middlePanel.applyLayout (layout);
    trackInfoPanel.applyLayout (layout);
    bottomPanel.applyLayout (layout);
}
