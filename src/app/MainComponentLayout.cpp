#include "app/MainComponent.h"

MainScreenLayoutInput MainComponent::getLayoutInput() const
{
    MainScreenLayoutInput in;
    in.width = getWidth();
    in.height = getHeight();
    in.showMode = showMode;
    in.setlistExpanded = setlistExpanded;
    in.preShowCheckActive = show.isPreShowCheckActive();
    in.bottomPanelTab = bottomPanelTab;
    in.videoDocked = presentation.getVideo() != nullptr && presentation.getVideo()->getParentComponent() == this;
    const int row = getSelectedRow();
    in.recordedLightingAutomation = row >= 0 && playlist.getReference (row).lightingMode;
    in.maestroShowVisible = maestroShowButton.isVisible();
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
    setlistPanelArea = layout.setlistPanelArea;
    trackInfoPanelArea = layout.trackInfoPanelArea;
    trackPanelArea = layout.trackPanelArea;
    midiLightingPanelArea = layout.midiLightingPanelArea;
    audioLoudnessCardArea = layout.audioLoudnessCardArea;
    performanceAdjustmentsCardArea = layout.performanceAdjustmentsCardArea;
    trackOptionsCardArea = layout.trackOptionsCardArea;
    programChangeCardArea = layout.programChangeCardArea;
    automationRecordingCardArea = layout.automationRecordingCardArea;
    lightingCueCardArea = layout.lightingCueCardArea;
    notesPanelArea = layout.notesPanelArea;
    positionStrip.place (layout.positionBarArea, layout[ScreenControl::positionLabel], layout[ScreenControl::lengthLabel]);

    using C = ScreenControl;
    const std::pair<C, juce::Component*> controls[] {
        { C::showModeButton, &showModeButton }, { C::helpButton, &helpButton }, { C::settingsButton, &settingsButton },
        { C::preShowCheckButton, &preShowCheckButton }, { C::intermissionButton, &intermissionButton },
        { C::headerClickLabel, &midiStatusLabel },
        { C::songsSetlistsButton, &songsSetlistsButton }, { C::expandSetlistButton, &expandSetlistButton },
        { C::playlistBox, &playlistBox }, { C::dropHintLabel, &dropHintLabel },
        { C::saveSetlistButton, &saveSetlistButton }, { C::removeTrackButton, &removeTrackButton },
        { C::clearSetlistButton, &clearSetlistButton },
        { C::selectedSongLabel, &playStateLabel }, { C::videoComponent, presentation.getVideo() },
        { C::trackInfoTooltipLabel, nullptr },   // placed by trackInfoPanel
        { C::playButton, &playButton }, { C::pauseButton, &pauseButton }, { C::stopButton, &stopButton },
        { C::moveUpButton, &moveUpButton }, { C::moveDownButton, &moveDownButton },
        { C::undockVideoButton, &undockVideoButton }, { C::songNotesButton, &songNotesButton },
        { C::liveExtendButton, &liveExtendButton },
        { C::positionLabel, nullptr }, { C::lengthLabel, nullptr },   // placed by the strip
        { C::songNotesEditor, &songNotesEditor }, { C::autoScrollToggle, &autoScrollToggle },
        { C::findLyricsButton, &findLyricsButton }, { C::notesTopButton, &notesTopButton },
        { C::notesTextSizeLabel, &notesTextSizeLabel }, { C::notesTextSizeSlider, &notesTextSizeSlider },
        { C::scrollSpeedLabel, &scrollSpeedLabel }, { C::scrollSpeedSlider, &scrollSpeedSlider },
        { C::scrollDelayLabel, &scrollDelayLabel }, { C::scrollDelaySlider, &scrollDelaySlider },
        { C::trackTabButton, &trackTabButton }, { C::midiLightingTabButton, &midiLightingTabButton },
        { C::volumeLabel, &volumeLabel }, { C::songGainSlider, &songGainSlider },
        { C::targetLufsLabel, &targetLufsLabel }, { C::targetLufsField, &targetLufsField },
        { C::analyseTrackButton, &analyseTrackButton }, { C::measuredLufsLabel, &measuredLufsLabel },
        { C::peakSafeLimiterToggle, &peakSafeLimiterToggle }, { C::analysePlaylistButton, &analysePlaylistButton },
        { C::keyLabel, &keyLabel }, { C::keyDownButton, &keyDownButton }, { C::keyResetButton, &keyResetButton },
        { C::keyUpButton, &keyUpButton }, { C::tempoLabel, &tempoLabel }, { C::tempoDownButton, &tempoDownButton },
        { C::tempoResetButton, &tempoResetButton }, { C::tempoUpButton, &tempoUpButton },
        { C::resetKeyTempoButton, &resetKeyTempoButton }, { C::startEndButton, &startEndButton },
        { C::sectionsButton, &sectionsButton },
        { C::songColourButton, &songColourButton }, { C::afterSongButton, &afterSongButton },
        { C::multitrackRoutingButton, &multitrackRoutingButton }, { C::editMultitrackButton, &editMultitrackButton },
        { C::smartMixerButton, &smartMixerButton },
        { C::midiDestinationLabel, &midiDestinationLabel }, { C::midiDestinationSelector, &midiDestinationSelector },
        { C::programChangeField, &programChangeField }, { C::setProgramChangeButton, &setProgramChangeButton },
        { C::recordCcButton, &recordCcButton }, { C::recordNotesButton, &recordNotesButton },
        { C::lightingModeSelector, &lightingModeSelector }, { C::playbackToLabel, &playbackToLabel },
        { C::lightingRouteSelector, &lightingRouteSelector }, { C::recordFromLabel, &recordFromLabel },
        { C::recordFromSelector, &recordFromSelector }, { C::lightingStatusLabel, &lightingStatusLabel },
        { C::recordLightingButton, &recordLightingButton }, { C::clearLightingButton, &clearLightingButton },
        { C::maestroShowButton, &maestroShowButton }, { C::lightingCueField, &lightingCueField },
        { C::setLightingButton, &setLightingButton },
    };
    static_assert (std::size (controls) == (size_t) C::count, "every placed control has a member");

    for (const auto& [id, component] : controls)
        if (component != nullptr && layout.isPlaced (id))
            component->setBounds (layout[id]);

    trackInfoPanel.applyLayout (layout);
}
