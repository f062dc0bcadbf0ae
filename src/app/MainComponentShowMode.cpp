#include "app/MainComponent.h"

void MainComponent::setShowMode (bool on)
{
    // The setlist window is an editing tool; the stage screen needs the list back.
    if (on && setlistExpanded)
        setSetlistExpanded (false);

    showMode = on;
    playlistBox.setRowHeight (showMode ? 58 : 36);

    showModeButton.setText (showMode ? "Edit Mode" : "Show Mode");
    showModeButton.iconColour = showMode ? juce::Colours::white : juce::Colour (0xff50aaf0);
    showModeButton.repaint();

    for (auto* c : { &saveSetlistButton, &settingsButton, &helpButton })
        c->setVisible (! showMode);

    updateLightingControlStates();

    for (auto* c : std::initializer_list<juce::Component*> { &playButton, &pauseButton, &stopButton })
        c->setVisible (true);
    liveExtendButton.setVisible (showMode);
    for (auto* c : std::initializer_list<juce::Component*> { &moveUpButton, &moveDownButton, &undockVideoButton,
                                                              &playlistBox, &positionStrip,
                                                              &songsSetlistsButton, &clearSetlistButton })
        c->setVisible (true);
    removeTrackButton.setVisible (! showMode);
    showModeButton.setVisible (true);
    expandSetlistButton.setVisible (! showMode);
    preShowCheckButton.setVisible (true);
    intermissionButton.setVisible (true);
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
