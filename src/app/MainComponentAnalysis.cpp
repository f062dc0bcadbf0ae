#include "app/MainComponent.h"
#include "dsp/LoudnessAutoLevel.h"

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

// The measured song's gain edit went through the setlist (a loaded saved setlist takes it
// too). The selected song's new gain goes through the Volume slider's own change step, as if
// the user had set it (also when the slider already showed that value).
void MainComponent::measuredSongGainReady (int row)
{
    if (row == services.setlistModel.getSelectedRow())
    {
        bottomPanel.track.songGainSlider.setValue (getPlaylist().getReference (row).gainDb, juce::dontSendNotification);
        services.show.setSelectedSongGainDb (bottomPanel.track.songGainSlider.getValue());
    }
}

void MainComponent::analysedSongsChanged (bool showSelectedSong, bool)
{
    getPlaylistBox().repaint();
    if (const int row = services.setlistModel.getSelectedRow(); showSelectedSong && row >= 0)
    {
        const auto& song = getPlaylist().getReference (row);
        bottomPanel.track.songGainSlider.setValue (song.gainDb, juce::dontSendNotification);
        bottomPanel.track.measuredLufsLabel.setText (measuredLoudnessLabelText (song.loudnessMeasured, song.measuredLufs),
                                                     juce::dontSendNotification);
    }
}

void MainComponent::durationScanChanged() { refreshHeaderBar(); }

void MainComponent::durationsScanned (const std::vector<DurationScanResult>& results)
{
    if (services.show.isPreShowCheckActive())
        for (auto& song : services.show.getPreShowCheckCopy())
            if (const auto seconds = scannedDurationOf (song, results))
                song.durationSeconds = *seconds;
}

void MainComponent::durationScanFinished()
{
    if (services.startEndEditor.isEditing())
    {
        updateStartEndEditButtons();
        repaint (positionStrip.getBarArea());
    }
}
