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
    in.videoDocked = presentation.getVideo() != nullptr && presentation.getVideo()->getParentComponent() == this;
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
    headerCaptionArea = layout.headerCaptionArea;
    preShowBannerArea = layout.preShowBannerArea;
    trackInfoPanelArea = layout.trackInfoPanelArea;
    notesPanelArea = layout.notesPanelArea;
    positionStrip.place (layout.positionBarArea, layout[ScreenControl::positionLabel], layout[ScreenControl::lengthLabel]);

    using C = ScreenControl;
    const std::pair<C, juce::Component*> controls[] {
        { C::showModeButton, &showModeButton }, { C::helpButton, &helpButton }, { C::settingsButton, &settingsButton },
        { C::preShowCheckButton, &preShowCheckButton }, { C::intermissionButton, &intermissionButton },
        { C::headerClickLabel, &midiStatusLabel },
        { C::selectedSongLabel, &playStateLabel }, { C::videoComponent, presentation.getVideo() },
        { C::trackInfoTooltipLabel, nullptr },   // placed by trackInfoPanel
        { C::positionLabel, nullptr }, { C::lengthLabel, nullptr },   // placed by the strip
        { C::songNotesEditor, &songNotesEditor }, { C::autoScrollToggle, &autoScrollToggle },
        { C::findLyricsButton, &findLyricsButton }, { C::notesTopButton, &notesTopButton },
        { C::notesTextSizeLabel, &notesTextSizeLabel }, { C::notesTextSizeSlider, &notesTextSizeSlider },
        { C::scrollSpeedLabel, &scrollSpeedLabel }, { C::scrollSpeedSlider, &scrollSpeedSlider },
        { C::scrollDelayLabel, &scrollDelayLabel }, { C::scrollDelaySlider, &scrollDelaySlider },
    };

    for (const auto& [id, component] : controls)
        if (component != nullptr && layout.isPlaced (id))
            component->setBounds (layout[id]);

    setlistPanel.applyLayout (layout);
    transportBar.applyLayout (layout);
    trackInfoPanel.applyLayout (layout);
    bottomPanel.applyLayout (layout);
}
