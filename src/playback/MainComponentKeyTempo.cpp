/*
 * Applies edits of the selected row's key, tempo and gain to its playlist item, commits the edit
 * and, when that row is the playing song, passes the new value on to the audio path. A tempo
 * change on a playing or paused song re-attaches its source at the new rate and rescales the
 * position so the same point of the song stays under the playhead.
 */
#include "app/MainComponent.h"
#include "playback/LoudnessAutoLevel.h"
#include "playback/PlaybackTimes.h"

void MainComponent::setSelectedSongKey (int semitones)
{
    const int row = playlistBox.getSelectedRow (0);
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    auto& item = playlist.getReference (row);
    // Same -3..3 range as the shifter's own key clamp.
    item.keyShift = juce::jlimit (-3, 3, semitones);
    if ((songPlaying || songPaused) && row == playingIndex)
        keyTempoShifter.setKeySemitones (item.keyShift); // the audio thread ramps to it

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
    if ((songPlaying || songPaused) && row == playingIndex)
    {
        // The shifter gets the ratio to shift the varispeed pitch back; the source itself is
        // re-rated in applyTempoChangeToPlayingSong.
        keyTempoShifter.setTempoRatio ((float) PlaybackTimes::clampTempo (item.tempoPercent / 100.0));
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
    // Unlike key and tempo, this needs only the row to match the playing index, not a playing or
    // paused song.
    if (row == playingIndex)
        songGainLinear.store (songGainLinearFor (item.gainDb));

    commitPlaylistItemEdit (row);
    playlistBox.repaint();
}

void MainComponent::applyTempoChangeToPlayingSong (double oldRatio, double newRatio)
{
    oldRatio = PlaybackTimes::clampTempo (oldRatio);
    newRatio = PlaybackTimes::clampTempo (newRatio);

    // With no song running, or a change under 0.0001, only the stored ratio changes.
    if ((! songPlaying && ! songPaused) || std::abs (oldRatio - newRatio) < 0.0001)
    {
        songTempoRatio = newRatio;
        return;
    }

    if (readerSource != nullptr || ffmpegAudioReader != nullptr)
    {
        const bool wasPlaying = mainTransport.isPlaying();
        // A seek not yet applied gives the position to keep; exchange also clears it, since the
        // position is set again below.
        const double pendingSeek = pendingTransportSeekSeconds.exchange (-1.0);
        const double p = songPaused ? songPositionSeconds.load()
                                    : (pendingSeek >= 0.0 ? pendingSeek : mainTransport.getCurrentPosition());

        // Detach while the source is re-attached at its new rate, so no block reads it halfway.
        // setSource stops the transport; stop() would wait for a block the silenced callback
        // never renders.
        songLoading.store (true);

        if (readerSource != nullptr && readerSource->getAudioFormatReader() != nullptr)
        {
            auto* reader = readerSource->getAudioFormatReader();
            mainTransport.setSource (readerSource.get(), 65536, &readAheadThread,
                                     reader->sampleRate * newRatio, (int) reader->numChannels);
        }
        else if (ffmpegAudioReader != nullptr)
        {
            // As at song start: two channels at least, so a mono song stays on both sides.
            mainTransport.setSource (ffmpegAudioReader.get(), 0, nullptr, ffmpegAudioReader->getSampleRate() * newRatio,
                                     juce::jmax (2, ffmpegAudioReader->getNumChannels()));
        }

        // Transport time is file time divided by the ratio, so positions scale by old/new: 60 s at
        // 100 % becomes 60 × 1.0 / 1.2 = 50 s at 120 %.
        mainTransport.setPosition (p * oldRatio / newRatio);
        if (wasPlaying)
            mainTransport.start();
        songLoading.store (false);

        // Position and length are read back from the transport, now in the new rate's time.
        songPositionSeconds.store (mainTransport.getCurrentPosition());
        if (cdgFollowMode && presentation.getVideo() != nullptr)
        {
            // Video following is held until 250 ms after the jump on the clock.
            videoFollowHold.hold = true;
            videoFollowHold.holdDeadlineMs = clock->now() + 250;
        }
        songLengthSeconds = mainTransport.getLengthInSeconds();
    }
    else if (auto mt = std::atomic_load (&multitrackSource))
    {
        mt->setTempoRatio (newRatio);
        songPositionSeconds.store (mt->getCurrentPositionSeconds());
        songLengthSeconds = mt->getLengthSeconds();
    }
    else if (videoEngineActive && presentation.getVideo() != nullptr)
    {
        presentation.getVideo()->setPlaybackSpeed (newRatio);
        songPositionSeconds.store (presentation.getVideo()->getCurrentPositionSeconds());
        // Length in played time: a 300 s video at ratio 1.2 lasts 300 / 1.2 = 250 s.
        songLengthSeconds = presentation.getVideo()->getDurationSeconds() / newRatio;
    }

    songTempoRatio = newRatio;
    lengthLabel.setText (PlaybackTimes::formatMinutesSeconds (songLengthSeconds), juce::dontSendNotification);
    repaint (positionBarArea);
}
