#include "app/MainComponent.h"
#include "playback/LoudnessAutoLevel.h"
#include "playback/SongAnalysisInputs.h"

// Analyse Track and Analyse Playlist: the measurements run on the loudness runner's threads
// with copies of the songs; everything that touches the setlist or the controls happens here,
// on the message thread, after the song has been found again by its media signature.

void MainComponent::analyseSelectedTrackLoudness()
{
    const int row = getSelectedRow();
    if (row < 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "No Track Selected", "Please select a track first.");
        return;
    }

    const auto& song = playlist.getReference (row);
    auto job = loudnessJobItemFor (song, row, songMediaSignature (song));
    const float targetLufs = bottomPanel.track.targetLufsField.getText().getFloatValue();   // as typed

    bottomPanel.track.measuredLufsLabel.setText (job.isMultitrack() ? "Analysing multitrack mix..." : "Analysing...",
                                                 juce::dontSendNotification);
    bottomPanel.track.analyseTrackButton.setEnabled (false);

    juce::Component::SafePointer<MainComponent> safeThis (this);
    loudnessRunner.analyseTrack (std::move (job), [safeThis, targetLufs] (const LoudnessJobResult& result)
    {
        if (auto* self = safeThis.getComponent())
            self->showMeasurementResult (result, targetLufs);
    });
}

void MainComponent::showMeasurementResult (const LoudnessJobResult& result, float targetLufs)
{
    bottomPanel.track.analyseTrackButton.setEnabled (true);

    if (! result.success)
    {
        bottomPanel.track.measuredLufsLabel.setText ("Measurement Failed", juce::dontSendNotification);
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "LUFS Analysis Failed",
                                                "Could not analyse the selected track or its complete multitrack mix.");
        return;
    }

    const int row = findAnalysedSongRow (result);
    if (row < 0)
    {
        bottomPanel.track.measuredLufsLabel.setText ("Track No Longer Available", juce::dontSendNotification);
        return;
    }

    applySongAutoLevel (row, targetLufs, result.lufs);

    // The new gain goes through the Volume slider's own change step, as if the user had set it
    // (also when the slider already showed that value): that reports the edit, so a loaded saved
    // setlist takes the measured song too. The slider shows the selected song; an analysed song
    // no longer selected reports its edit directly.
    if (row == getSelectedRow())
    {
        bottomPanel.track.songGainSlider.setValue (playlist.getReference (row).gainDb, juce::dontSendNotification);
        setSelectedSongGainDb (bottomPanel.track.songGainSlider.getValue());
    }
    else
    {
        commitPlaylistItemEdit (row);
    }

    const float gainDb = playlist.getReference (row).gainDb;

    bottomPanel.track.measuredLufsLabel.setText ("Measured: " + juce::String (result.lufs, 1) + " LUFS", juce::dontSendNotification);
    playlistBox.repaint();
    updateTrackInfoPanel();
    markPlaylistChanged (false);

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Auto Level Complete",
                                            autoLevelCompleteMessage (result.lufs, gainDb));
}

void MainComponent::analysePlaylistLoudness()
{
    if (playlistLoudnessAnalysisRunning)
    {
        playlistLoudnessCancelRequested.store (true);
        loudnessRunner.requestPlaylistCancel();
        bottomPanel.track.analysePlaylistButton.setButtonText ("Cancelling...");
        return;
    }

    std::vector<LoudnessJobItem> work;
    for (int row = 0; row < playlist.size(); ++row)
    {
        const auto& song = playlist.getReference (row);
        auto job = loudnessJobItemFor (song, row, songMediaSignature (song));
        if (songMediaIsPresent (job))
            work.push_back (std::move (job));
    }

    if (work.empty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "No Tracks To Analyse",
                                                "The current show playlist has no available audio or multitrack items for LUFS analysis.");
        return;
    }

    const double targetLufs = clampPlaylistTargetLufs (bottomPanel.track.targetLufsField.getText().getDoubleValue());

    juce::Component::SafePointer<MainComponent> safeThis (this);
    const bool started = loudnessRunner.analysePlaylist (
        std::move (work),
        [safeThis] (int k, int total, bool multitrack)
        {
            if (auto* self = safeThis.getComponent())
                self->showPlaylistLoudnessItemProgress (k, total, multitrack);
        },
        [safeThis, targetLufs] (const std::vector<LoudnessJobResult>& results, bool cancelled, int processed, int total)
        {
            if (auto* self = safeThis.getComponent())
                self->showPlaylistLoudnessProgress (results, targetLufs, cancelled, processed, total);
        });

    if (! started)
        return;

    playlistLoudnessAnalysisRunning = true;
    playlistLoudnessCancelRequested.store (false);
    bottomPanel.track.analyseTrackButton.setEnabled (false);
    bottomPanel.track.analysePlaylistButton.setButtonText ("Cancel Analysis");
}

void MainComponent::showPlaylistLoudnessItemProgress (int k, int total, bool multitrack)
{
    // A step posted just before the user cancelled must not hide "Cancelling...".
    if (! playlistLoudnessAnalysisRunning || playlistLoudnessCancelRequested.load())
        return;

    bottomPanel.track.analysePlaylistButton.setButtonText (playlistProgressButtonText (multitrack, k, total));
}

void MainComponent::showPlaylistLoudnessProgress (const std::vector<LoudnessJobResult>& results, double targetLufs,
                                                  bool cancelled, int processed, int total)
{
    int levelled = 0, notAnalysed = 0;

    for (const auto& result : results)
    {
        const int row = result.success ? findAnalysedSongRow (result) : -1;
        if (row < 0)
        {
            ++notAnalysed;
            continue;
        }

        applySongAutoLevel (row, (float) targetLufs, result.lufs);
        ++levelled;
    }

    playlistLoudnessAnalysisRunning = false;
    playlistLoudnessCancelRequested.store (false);
    bottomPanel.track.analyseTrackButton.setEnabled (true);
    bottomPanel.track.analysePlaylistButton.setButtonText ("Analyse Playlist");

    playlistBox.repaint();
    if (const int row = getSelectedRow(); row >= 0)
    {
        const auto& song = playlist.getReference (row);
        bottomPanel.track.songGainSlider.setValue (song.gainDb, juce::dontSendNotification);
        bottomPanel.track.measuredLufsLabel.setText (measuredLoudnessLabelText (song.loudnessMeasured, song.measuredLufs),
                                                     juce::dontSendNotification);
    }
    updateTrackInfoPanel();

    if (levelled > 0)
        markPlaylistChanged (false);

    const auto summary = buildPlaylistLevelSummary (levelled, notAnalysed, cancelled, processed, total);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, summary.title, summary.message);
}

int MainComponent::findAnalysedSongRow (const LoudnessJobResult& result) const
{
    return findSongRowByIdentity (playlist.size(),
                                  [this] (int row) { return songMediaSignature (playlist.getReference (row)); },
                                  result.songKey, result.rowHint);
}

void MainComponent::applySongAutoLevel (int row, float targetLufs, double measuredLufs)
{
    auto& song = playlist.getReference (row);
    applyAutoLevel (song, targetLufs, measuredLufs);

    if (row == playingIndex)
        songGainLinear.store (songGainLinearFor (song.gainDb));
}
