#include "app/MainComponent.h"

void MainComponent::timerCallback()
{
    dropHintLabel.setVisible (playlist.isEmpty());

    const auto now = clock->now();

    if (millisecondsSince (now, lastStatusPollMs) >= 33)
        pollStatus (now);
}

void MainComponent::pollStatus (juce::uint32 now)
{
    lastStatusPollMs = now;

    const int newAudioStatus = deviceManager.getCurrentAudioDevice() != nullptr ? 1 : 2;
    const int newMidiStatus = 0;

    if (newAudioStatus != audioStatus || newMidiStatus != midiStatus)
    {
        audioStatus = newAudioStatus;
        midiStatus = newMidiStatus;
        repaint (0, 0, getWidth(), 64);
    }

    if (! songPlaying && ! intermissionPlayer.isActive())
    {
        outputPeakLeft.exchange (0.0f);
        outputPeakRight.exchange (0.0f);
    }

    if (trackInfoPanelArea.getWidth() > 0 && trackInfoPanelArea.getHeight() > 0)
        repaint (trackInfoPanelArea);
}
