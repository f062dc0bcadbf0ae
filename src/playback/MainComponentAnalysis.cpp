#include "app/MainComponent.h"
#include "playback/LoudnessAutoLevel.h"

// What the song analysis reports, put on the main screen's controls. The analysis itself holds
// no control; the Volume slider's own change step reports a measured song's new gain.

void MainComponent::connectSongAnalysis()
{
    struct View : SongAnalysis::Listener
    {
        explicit View (MainComponent& m) : main (m) {}

        void analysisMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
        {
            juce::AlertWindow::showMessageBoxAsync (icon, title, text);
        }

        void analyseTrackEnabledChanged (bool enabled) override { main.bottomPanel.track.analyseTrackButton.setEnabled (enabled); }
        void measuredLoudnessTextChanged (const juce::String& text) override { main.bottomPanel.track.measuredLufsLabel.setText (text, juce::dontSendNotification); }
        void playlistAnalysisTextChanged (const juce::String& text) override { main.bottomPanel.track.analysePlaylistButton.setButtonText (text); }

        void songAutoLevelled (int row) override
        {
            if (row == main.services.show.getPlayingIndex())
                main.services.audioEngine.setSongGainLinear (songGainLinearFor (main.playlist.getReference (row).gainDb));
        }

        // The new gain goes through the Volume slider's own change step, as if the user had set
        // it (also when the slider already showed that value): that reports the edit, so a loaded
        // saved setlist takes the measured song too. The slider shows the selected song; an
        // analysed song no longer selected reports its edit directly.
        void measuredSongGainReady (int row) override
        {
            if (row == main.getSelectedRow())
            {
                main.bottomPanel.track.songGainSlider.setValue (main.playlist.getReference (row).gainDb, juce::dontSendNotification);
                main.setSelectedSongGainDb (main.bottomPanel.track.songGainSlider.getValue());
            }
            else
            {
                main.commitPlaylistItemEdit (row);
            }
        }

        void analysedSongsChanged (bool showSelectedSong, bool edited) override
        {
            main.getPlaylistBox().repaint();
            if (const int row = main.getSelectedRow(); showSelectedSong && row >= 0)
            {
                const auto& song = main.playlist.getReference (row);
                main.bottomPanel.track.songGainSlider.setValue (song.gainDb, juce::dontSendNotification);
                main.bottomPanel.track.measuredLufsLabel.setText (measuredLoudnessLabelText (song.loudnessMeasured, song.measuredLufs),
                                                juce::dontSendNotification);
            }
            main.updateTrackInfoPanel();

            if (edited)
                main.markPlaylistChanged (false);
        }

        void durationScanChanged() override { main.refreshHeaderBar(); }

        void durationsScanned (const std::vector<DurationScanResult>& results) override
        {
            if (main.services.show.isPreShowCheckActive())
                applyDurationScanResults (main.services.show.getPreShowCheckCopy(), results);
        }

        void durationScanFinished() override
        {
            if (main.services.startEndEditor.isEditing())
            {
                main.updateStartEndEditButtons();
                main.repaint (main.getPositionBarArea());
            }
        }

        MainComponent& main;
    };

    songAnalysisView = std::make_unique<View> (*this);
    services.songAnalysis.addListener (songAnalysisView.get());
}
