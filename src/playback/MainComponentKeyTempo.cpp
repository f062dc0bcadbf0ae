#include "app/MainComponent.h"
#include "playback/LoudnessAutoLevel.h"
#include "playback/PlaybackTimes.h"

void MainComponent::setSelectedSongKey (int semitones)
{
    const int row = playlistBox.getSelectedRow (0);
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    auto& item = playlist.getReference (row);
    item.keyShift = juce::jlimit (-3, 3, semitones);
    if ((showPlayer.isPlaying() || showPlayer.isPaused()) && row == playingIndex)
        audioEngine.getShifter().setKeySemitones (item.keyShift); // the audio thread ramps to it

    updateStartEndEditButtons();
    commitPlaylistItemEdit (row);
    playlistBox.repaint();
}

void MainComponent::setSelectedSongTempo (int percent)
{
    const int row = playlistBox.getSelectedRow (0);
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    auto& item = playlist.getReference (row);
    const int oldPercent = item.tempoPercent;
    item.tempoPercent = juce::jlimit (80, 120, percent);
    if ((showPlayer.isPlaying() || showPlayer.isPaused()) && row == playingIndex)
    {
        audioEngine.getShifter().setTempoRatio ((float) PlaybackTimes::clampTempo (item.tempoPercent / 100.0));
        applyTempoChangeToPlayingSong (oldPercent / 100.0, item.tempoPercent / 100.0);
    }

    updateStartEndEditButtons();
    commitPlaylistItemEdit (row);
    playlistBox.repaint();
    repaint (0, 0, getWidth(), 64);
}

void MainComponent::setSelectedSongGainDb (double gainDb)
{
    const int row = getSelectedRow();
    if (row < 0)
        return;

    auto& item = playlist.getReference (row);
    item.gainDb = (float) gainDb;
    if (row == playingIndex)
        audioEngine.setSongGainLinear (songGainLinearFor (item.gainDb));

    commitPlaylistItemEdit (row);
    playlistBox.repaint();
}

void MainComponent::applyTempoChangeToPlayingSong (double oldRatio, double newRatio)
{
    if (! showPlayer.applyTempoChange (oldRatio, newRatio))
        return;

    lengthLabel.setText (PlaybackTimes::formatMinutesSeconds (showPlayer.getSongLengthSeconds()), juce::dontSendNotification);
    repaint (positionBarArea);
}
