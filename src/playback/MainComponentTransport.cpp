/*
 * Handles stopping, pausing, the end of a song, pre-show check, live extend and the transport
 * buttons. stopPlayback and togglePauseResume set songLoading while they change engine state. When
 * consumption is on, a stopped or finished song is marked played (playedSongBehaviour 1 or 2) or
 * removed (any other value); this is skipped while recordings are running. handleSongEnd goes
 * through startPlaylistItem and checks whether the next row really started. Pre-show check
 * snapshots the playlist and turns consumption off until it ends.
 */
#include "app/MainComponent.h"
#include "playback/PlaybackTimes.h"
#include "setlist/SetlistEditing.h"

// Video and multitrack are stopped before the engines are detached and retired.
void MainComponent::stopAndRetireEngines()
{
    if (videoComponent != nullptr)
    {
        videoComponent->setExternalClockMode (false);
        videoComponent->stop();
    }

    if (auto copy = std::atomic_load (&multitrackSource))
        copy->stop();

    detachAndRetireEngines();
}

void MainComponent::stopPlayback()
{
    resetLiveExtend();
    sectionCueTracking = {};
    songPaused = false;

    if (lightingRecordingActive)
        stopLightingRecording();

    // Held true while engines are torn down, then cleared at the end.
    songLoading.store (true);
    songPlaying = false;
    updatePauseButton();

    videoEngineActive = false;
    cdgFollowMode = false;
    videoFollowHold = {};
    limiter.requestReset();
    keyTempoShifter.reset();
    outputPeakLeft.store (0.0f);
    outputPeakRight.store (0.0f);

    stopAndRetireEngines();

    // Sent while playingIndex still names the stopped song, before it is cleared below.
    if (juce::isPositiveAndBelow (playingIndex, playlist.size()))
        sendSongStopToOutsideEquipment (playlist.getReference (playingIndex));

    releaseRouteMidiOutputs (true);
    toggleLightingBlackout();

    presentationHidden = false;
    presentationHiddenIsVideo = false;
    updateVideoButtons();
    closeVideoAndLyricsPresentation();
    setVisible (true);
    resized();
    repaint();

    // Read before finishRecordingsAtStop runs. If a recording was running, the playing row is
    // neither marked nor removed, and playingIndex is left as it is.
    const bool recordingWasRunning = ccRecordingActive || noteRecordingActive;
    finishRecordingsAtStop();

    if (! recordingWasRunning)
    {
        if (! consumePlayedSongs)
        {
            playingIndex = -1;
            playlistBox.repaint();
        }
        else if (juce::isPositiveAndBelow (playingIndex, playlist.size()))
        {
            const int r = playingIndex;
            // Behaviours 1 and 2 keep the row, mark it played, and select the next row, or the
            // same row if it was last.
            if (playedSongBehaviour == 1 || playedSongBehaviour == 2)
            {
                playlist.getReference (r).played = true;
                playingIndex = -1;
                playlistBox.repaint();
                playlistBox.selectRow (r + 1 < playlist.size() ? r + 1 : r);
            }
            else
            {
                // Any other behaviour removes the row. Removing the last of five (r = 4) selects
                // the new last row, 3.
                playlist.remove (r);
                playingIndex = -1;
                repaint (0, 0, getWidth(), 64);
                playlistBox.updateContent();
                playlistBox.repaint();
                if (! playlist.isEmpty())
                    selectRowAndRefresh (playlistBox, std::min (r, playlist.size() - 1));
                markPlaylistChanged (false);
            }
        }
        else
        {
            playingIndex = -1;
        }

        // A saved consume setting is restored once and then invalidated.
        if (consumePlayedSongsSavedValid)
        {
            consumePlayedSongs = consumePlayedSongsSaved;
            consumePlayedSongsSavedValid = false;
        }
        // Removing the played row can leave the selection on the same index with another song.
        updateTrackInfoPanel();
        updateSongNotesPanel();
    }

    songLoading.store (false);
}

// When nothing is playing or paused, only the button is refreshed.
void MainComponent::togglePauseResume()
{
    if (! songPlaying && ! songPaused)
    {
        updatePauseButton();
        return;
    }

    songLoading.store (true);

    if (juce::isPositiveAndBelow (playingIndex, playlist.size()))
        sendLightingPlayPause (playlist.getReference (playingIndex));

    auto multitrack = std::atomic_load (&multitrackSource);
    const bool transportHasSource = readerSource != nullptr || ffmpegAudioReader != nullptr;

    if (songPaused)
    {
        // Held route notes are turned back on before audio resumes.
        setHeldRouteNotes (true);
        if (multitrack != nullptr)
            multitrack->start();
        if (transportHasSource)
        {
            // Resume from the sample where the pause was taken (a seek while paused moved it).
            setTransportPosition (songPositionSeconds.load());
            mainTransport.start();
        }
        if (videoComponent != nullptr && (videoEngineActive || cdgFollowMode))
            videoComponent->play();
        songPlaying = true;
        songPaused = false;
    }
    else
    {
        // The pause point is taken from the active engine so resume and the time display agree.
        if (multitrack != nullptr)
            songPositionSeconds.store (multitrack->getCurrentPositionSeconds());
        else if (transportHasSource)
        {
            // A seek the audio thread has not applied yet is where the song stands.
            const double pendingSeek = pendingTransportSeekSeconds.load();
            songPositionSeconds.store (pendingSeek >= 0.0 ? pendingSeek : mainTransport.getCurrentPosition());
        }
        else if (videoEngineActive && videoComponent != nullptr)
            songPositionSeconds.store (videoComponent->getCurrentPositionSeconds());

        if (multitrack != nullptr)
            multitrack->stop();
        // The transport is not stopped: the callback stops pulling it while the song is paused.
        // Its stop() would wait up to a second for a fade-out block the silenced callback never renders.
        if (videoComponent != nullptr && (videoEngineActive || cdgFollowMode))
            videoComponent->stop();
        songPlaying = false;
        setHeldRouteNotes (false);
        songPaused = true;
        outputPeakLeft.store (0.0f);
        outputPeakRight.store (0.0f);
    }

    songLoading.store (false);
    updatePauseButton();
    repaint (positionBarArea);
}

// Continues only if the row has autoContinue set and a next row exists. Otherwise playback stops.
void MainComponent::handleSongEnd()
{
    const int r = playingIndex;
    if (juce::isPositiveAndBelow (r, playlist.size()) && playlist.getReference (r).autoContinue && r + 1 < playlist.size())
    {
        muteFlow8EffectsForSong (playlist.getReference (r));

        playlistBox.selectRow (r + 1);
        startPlaylistItem();

        // startPlaylistItem can refuse or fail, so success is judged by the next row actually
        // playing.
        if (songPlaying && playingIndex == r + 1)
        {
            if (consumePlayedSongs)
            {
                // Behaviour 0 removes the finished row, so the new song moves up to r: if row 2
                // ends and row 3 plays, it becomes row 2.
                if (playedSongBehaviour == 0)
                {
                    playlist.remove (r);
                    playingIndex = r;
                    repaint (0, 0, getWidth(), 64);
                    playlistBox.updateContent();
                    playlistBox.selectRow (playingIndex, true, true);
                    markPlaylistChanged (false);
                }
                else
                {
                    playlist.getReference (r).played = true;
                    playlistBox.repaint();
                }
            }
            updateSongColourButton();
            updateAfterSongButton();
            return;
        }

        // On a failed start, the finished row is restored so stopPlayback acts on it.
        playingIndex = r;
        playlistBox.selectRow (r);
    }

    stopPlayback();
}

// On entry, the playlist and selection are copied and consumption is turned off. On exit, playback
// stops, consumption is turned back on, the copy is cleared and the saved row is reselected,
// clamped to the current list.
void MainComponent::setPreShowCheck (bool on)
{
    if (on == preShowCheckActive)
        return;

    if (on)
    {
        if (intermissionPlayer.isActive())
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                    "Intermission Music Is Playing",
                                                    "Stop Intermission Music before entering Pre-Show Check.");
            return;
        }
        preShowCheckCopy = playlist;
        preShowCheckSelectedRow = playlistBox.getSelectedRow (0);
        preShowCheckActive = true;
        consumePlayedSongs = false;
        preShowCheckButton.setText ("Exit Check");
        preShowCheckButton.setColours (juce::Colour (0xffffd166), juce::Colour (0xff8a5200));
    }
    else
    {
        finishNoteRecordingAtCheckEnd();
        if (songPlaying || songPaused || ccRecordingActive)
            stopPlayback();

        preShowCheckActive = false;
        consumePlayedSongs = true;
        preShowCheckCopy.clear();
        playingIndex = -1;
        preShowCheckButton.setText ("Pre-Show Check");
        preShowCheckButton.setColours (juce::Colour (0xffffb020), juce::Colour (0xff30230c));
        playlistBox.updateContent();
        playlistBox.repaint();
        repaint (0, 0, getWidth(), 64);
        if (playlist.isEmpty())
            playlistBox.deselectAllRows();
        else
            playlistBox.selectRow (juce::jlimit (0, playlist.size() - 1, preShowCheckSelectedRow));
    }

    resized();
    repaint();
}

// Only works while a song plays. A second call disarms it. It arms only if the section at the
// current position allows live extend.
void MainComponent::toggleLiveExtend()
{
    if (! songPlaying || ! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return;

    if (liveExtendArmed)
    {
        resetLiveExtend();
        return;
    }

    const auto& item = playlist.getReference (playingIndex);
    const int index = PlaybackTimes::sectionAt (item, getSongPositionSeconds() + 0.001);
    if (index < 0 || ! item.sections.getReference (index).liveExtend)
        return;

    liveExtendArmed = true;
    liveExtendSectionIndex = index;
    liveExtendLabel = item.sections.getReference (index).name + " +1";
    liveExtendButton.setText (liveExtendLabel);
}

void MainComponent::resetLiveExtend()
{
    liveExtendArmed = false;
    liveExtendSectionIndex = -1;
    liveExtendLabel.clear();
    liveExtendButton.setText ("Live Extend");
}

// Also reflects the intermission player. The button is disabled while that player fades out.
void MainComponent::updatePauseButton()
{
    const bool intermissionActive = intermissionPlayer.isActive();
    const bool resume = songPaused || (intermissionActive && intermissionPlayer.isPaused());
    pauseButton.setText (resume ? "Resume" : "Pause");
    pauseButton.setColours (juce::Colour (0xffffe18c), juce::Colour (resume ? 0xff187a3c : 0xff735a14));
    pauseButton.setEnabled (songPlaying || songPaused || (intermissionActive && ! intermissionPlayer.isFadingOut()));
}

void MainComponent::updateStopButton()
{
    const bool intermissionActive = intermissionPlayer.isActive();
    stopButton.setEnabled (! intermissionActive);
    stopButton.setTooltip (intermissionActive ? "Show Stop is disabled during Intermission Music. Use Stop Intermission."
                                              : "Stop");
}

void MainComponent::updateAfterSongButton()
{
    const int row = playlistBox.getSelectedRow (0);
    const bool valid = juce::isPositiveAndBelow (row, playlist.size());
    bottomPanel.track.afterSongButton.setEnabled (valid);
    const bool next = valid && playlist.getReference (row).autoContinue;
    bottomPanel.track.afterSongButton.setText (next ? "After Song: PLAY NEXT ->" : "After Song: STOP");
    bottomPanel.track.afterSongButton.setColours (juce::Colours::white, juce::Colour (next ? 0xff146c43 : 0xff3a2227));
    bottomPanel.track.afterSongButton.setTooltip (next ? "Natural end: Dazod will continue directly into the next playlist item. Manual Stop still stops immediately."
                                     : "Natural end: Dazod will stop here. Click to continue into the next playlist item instead.");
}

// Flips the selected row's after-song choice and commits the edit.
void MainComponent::flipSelectedSongAutoContinue()
{
    const int row = playlistBox.getSelectedRow (0);
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;
    auto& item = playlist.getReference (row);
    item.autoContinue = ! item.autoContinue;
    updateAfterSongButton();
    commitPlaylistItemEdit (row);
    playlistBox.repaint();
}
