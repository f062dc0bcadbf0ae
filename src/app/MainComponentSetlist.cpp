/*
 * Updates the per-song controls for a new selection. For a row inside the list, it loads that
 * song's MIDI hints, lighting cue and mode, automation, gain and name into the panels. Otherwise
 * it clears the name label and the program-change field. The start/end editor then gets the row or
 * -1, and the buttons, notes panel and lighting controls are refreshed.
 */
#include "app/MainComponent.h"

// The model reports every selection the list made; the per-song controls follow it.
void MainComponent::setlistSelectionChanged (int lastRowSelected)
{
    const bool inside = juce::isPositiveAndBelow (lastRowSelected, getPlaylist().size());

    if (inside)
    {
        // Legacy MIDI events are migrated in memory before the song is read, so the reference
        // below sees the migrated song.
        services.setlistModel.editSongAt (lastRowSelected, SongField::inMemory,
                                          [this] (PlaylistItem& song) { services.midi.migrateLegacyMidiEvents (song); });
        const auto& item = getPlaylist().getReference (lastRowSelected);
        updateMidiEventHints();
        bottomPanel.midiLighting.lightingCueField.setText (juce::String (item.lightingCue), false);
        bottomPanel.midiLighting.lightingModeSelector.setSelectedId (item.lightingMode ? 2 : 1, juce::dontSendNotification);
        services.lighting.reloadSongAutomation (lastRowSelected);
        bottomPanel.track.songGainSlider.setValue (item.gainDb, juce::dontSendNotification);
        middlePanel.selectedSongLabel.setText (item.getDisplayName(), juce::dontSendNotification);
    }
    else
    {
        middlePanel.selectedSongLabel.setText ({}, juce::dontSendNotification);
        bottomPanel.midiLighting.programChangeField.clear();
    }

    // Any row outside the list, including -1, reaches the editor as -1.
    services.startEndEditor.selectionChanged (inside ? lastRowSelected : -1);

    updateStartEndEditButtons();
    updateSongColourButton();
    updateAfterSongButton();
    services.presentation.resetSongNotesScroll();
    services.presentation.updateSongNotesPanel();
    updateLightingControlStates();
    resized();
    repaint (trackInfoPanel.getBounds());
}
