#include "app/MainComponent.h"

void MainComponent::setShowMode (bool on)
{
    // The setlist window is an editing tool; the stage screen needs the list back.
    if (on && setlistExpanded)
        setSetlistExpanded (false);

    showMode = on;
    playlistBox.setRowHeight (showMode ? 58 : 36);

    headerBar.setShowMode (showMode);
    middlePanel.setShowMode (showMode);
    saveSetlistButton.setVisible (! showMode);

    updateLightingControlStates();

    for (auto* c : std::initializer_list<juce::Component*> { &playButton, &pauseButton, &stopButton })
        c->setVisible (true);
    liveExtendButton.setVisible (showMode);
    for (auto* c : std::initializer_list<juce::Component*> { &moveUpButton, &moveDownButton, &undockVideoButton,
                                                              &playlistBox, &positionStrip,
                                                              &songsSetlistsButton, &clearSetlistButton })
        c->setVisible (true);
    removeTrackButton.setVisible (! showMode);
    expandSetlistButton.setVisible (! showMode);
    windows.hideIntermissionWindow();

    // Rows are painted for the stage or for editing.
    playlistBox.updateContent();
    playlistBox.repaint();

    updateSongNotesPanel();
    updateTimeDisplay();
    updateVideoButtons();
    updateLyricsPresentation();

    resized();
    repaint();
}
