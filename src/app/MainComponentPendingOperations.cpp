#include "app/MainComponent.h"

// Operations that belong to subsystems not built yet. Each does the least that keeps the
// program correct (usually nothing) and moves to its own subsystem's folder when that
// subsystem is built. Keep them alphabetical.

void MainComponent::loadSongNotesEditor() {}

void MainComponent::openLyricsSearch() {}

void MainComponent::openMultitrackBuilder() {}

void MainComponent::openSongTimeline (bool) {}

void MainComponent::resetSongNotesScroll() {}

// At song start: the external mixer recall, the song's route outputs and program changes, the
// lighting show name and the song's lighting cue.
void MainComponent::sendSongStartToOutsideEquipment (const PlaylistItem&) {}

void MainComponent::sendSongStopToOutsideEquipment (const PlaylistItem&) {}

void MainComponent::showMultitrackRoutingWindow() {}

void MainComponent::showSmartMixerMenu() {}

// Shows the tab buttons and the selected bottom panel's controls in Edit Mode; hides them
// all in Show Mode.
void MainComponent::updateLightingControlStates()
{
    const std::initializer_list<juce::Component*> trackPanel {
        &volumeLabel, &songGainSlider, &targetLufsLabel, &targetLufsField, &analyseTrackButton,
        &analysePlaylistButton, &measuredLufsLabel, &peakSafeLimiterToggle, &multitrackRoutingButton,
        &editMultitrackButton, &smartMixerButton, &songColourButton, &afterSongButton, &keyLabel, &tempoLabel,
        &keyDownButton, &keyResetButton, &keyUpButton, &tempoDownButton, &tempoResetButton, &tempoUpButton,
        &resetKeyTempoButton, &startEndButton, &sectionsButton };
    const std::initializer_list<juce::Component*> midiPanel {
        &midiDestinationLabel, &midiDestinationSelector, &programChangeField, &setProgramChangeButton,
        &recordCcButton, &recordNotesButton, &lightingModeSelector, &playbackToLabel, &lightingRouteSelector,
        &recordFromLabel, &recordFromSelector, &lightingStatusLabel, &recordLightingButton,
        &clearLightingButton, &lightingCueField, &setLightingButton };

    trackTabButton.setVisible (! showMode);
    midiLightingTabButton.setVisible (! showMode);
    trackTabButton.backgroundColour = juce::Colour (bottomPanelTab == 0 ? 0xff0b6fa4 : 0xff19232e);
    midiLightingTabButton.backgroundColour = juce::Colour (bottomPanelTab == 1 ? 0xff0b6fa4 : 0xff19232e);
    trackTabButton.repaint();
    midiLightingTabButton.repaint();

    for (auto* c : trackPanel)
        c->setVisible (! showMode && bottomPanelTab == 0);
    for (auto* c : midiPanel)
        c->setVisible (! showMode && bottomPanelTab == 1);

    // Only an OSC lighting route uses a MaestroDMX show name; none exists yet.
    maestroShowButton.setVisible (false);
}

void MainComponent::updateSongLibraryEntry (int, int, bool) {}

void MainComponent::updateSongNotesPanel() {}

void MainComponent::updateVideoButtons() {}
