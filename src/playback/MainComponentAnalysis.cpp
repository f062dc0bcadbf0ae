#include "app/MainComponent.h"
#include "playback/LoudnessAutoLevel.h"

// What the song analysis reports, put on the main screen's controls. The analysis itself holds
// no control; the Volume slider's own change step reports a measured song's new gain.

void MainComponent::connectSongAnalysis()
{
    services.songAnalysis.addListener (this);
}

void MainComponent::analysisMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, text);
}


void MainComponent::songAutoLevelled (int row)
{
    if (row == services.show.getPlayingIndex())
        services.audioEngine.setSongGainLinear (songGainLinearFor (getPlaylist().getReference (row).gainDb));
}

// The new gain goes through the Volume slider's own change step, as if the user had set
// it (also when the slider already showed that value): that reports the edit, so a loaded
// saved setlist takes the measured song too. The slider shows the selected song; an
// analysed song no longer selected reports its edit directly.
void MainComponent::measuredSongGainReady (int row)
{
    if (row == services.setlistModel.getSelectedRow())
    {
        bottomPanel.track.songGainSlider.setValue (getPlaylist().getReference (row).gainDb, juce::dontSendNotification);
        services.show.setSelectedSongGainDb (bottomPanel.track.songGainSlider.getValue());
    }
    else
    {
        commitPlaylistItemEdit (row);
    }
}

void MainComponent::analysedSongsChanged (bool showSelectedSong, bool edited)
{
    getPlaylistBox().repaint();
    if (const int row = services.setlistModel.getSelectedRow(); showSelectedSong && row >= 0)
    {
        const auto& song = getPlaylist().getReference (row);
        bottomPanel.track.songGainSlider.setValue (song.gainDb, juce::dontSendNotification);
        bottomPanel.track.measuredLufsLabel.setText (measuredLoudnessLabelText (song.loudnessMeasured, song.measuredLufs),
                                                     juce::dontSendNotification);
    }
    updateTrackInfoPanel();

    if (edited)
        markPlaylistChanged (false);
}

void MainComponent::durationScanChanged() { refreshHeaderBar(); }

void MainComponent::durationsScanned (const std::vector<DurationScanResult>& results)
{
    if (services.show.isPreShowCheckActive())
        applyDurationScanResults (services.show.getPreShowCheckCopy(), results);
}

void MainComponent::durationScanFinished()
{
    if (services.startEndEditor.isEditing())
    {
        updateStartEndEditButtons();
        repaint (positionStrip.getBarArea());
    }
}
