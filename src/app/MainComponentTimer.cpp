#include "app/MainComponent.h"
#include "playback/PlaybackTimes.h"

namespace
{
// The position bar is repainted at most this often, whatever the timer's rate.
constexpr juce::uint32 framePeriodMs = 16;
} // namespace

void MainComponent::timerCallback()
{
    const bool empty = playlist.isEmpty();
    if (dropHintLabel.isVisible() != empty)
        dropHintLabel.setVisible (empty);

    const auto now = clock->now();

    intermission.tick (now);

    if (! durationScanRunning && hasItemsNeedingDurationScan())
        scanMissingDurations();

    if ((playlistAutosaveDirty || pendingSetlistWrite) && ! playlistFilesWriteInProgress
        && deadlineHasPassed (now, playlistFilesDeadlineMs))
        startPlaylistFilesWrite();

    if (millisecondsSince (now, lastStatusPollMs) >= 33)
        pollStatus (now);

    if (! songPlaying)
        return;

    followPlayingEngine (now);

    updateTimeDisplay();
    updateLyricsAutoScroll();
    updateLyricsPresentation();

    const bool validRow = juce::isPositiveAndBelow (playingIndex, playlist.size());

    if (liveExtendArmed && validRow)
    {
        const auto& item = playlist.getReference (playingIndex);
        if (! juce::isPositiveAndBelow (liveExtendSectionIndex, item.sections.size()))
        {
            resetLiveExtend();
        }
        else
        {
            const auto section = item.sections.getReference (liveExtendSectionIndex);
            const double end = getSectionEndTime (item, liveExtendSectionIndex);
            if (section.timeSeconds + 0.05 >= end)
            {
                resetLiveExtend();
            }
            else if (getSongPositionSeconds() >= end - 0.06)
            {
                const auto label = section.name + " +1";
                liveExtendArmed = false;
                liveExtendSectionIndex = -1;
                seekCurrentSong (section.timeSeconds, true);
                liveExtendLabel = label;
                liveExtendButton.setText (label);
            }
        }
    }

    if (songPlaying && ! positionBarDragging && ! positionSeekDragActive && validRow)
    {
        const auto& item = playlist.getReference (playingIndex);
        const int section = PlaybackTimes::sectionAt (item, getSongPositionSeconds() + 0.002);
        if (sectionCueTracking.row != playingIndex || sectionCueTracking.section != section)
        {
            sectionCueTracking.row = playingIndex;
            sectionCueTracking.section = section;
            if (section >= 0 && item.sections.getReference (section).cueIndex >= 0)
                sendLightingCue (item, item.sections.getReference (section).cueIndex, true);
        }
    }
    else
    {
        sectionCueTracking = {};
    }

    if (songPlaying && songLengthSeconds > 0.0
        && songPositionSeconds.load() >= getPlaybackEndSeconds() - 0.25)
    {
        handleSongEnd();
        return;
    }

    if (millisecondsSince (now, lastPositionRepaintMs) >= framePeriodMs)
    {
        lastPositionRepaintMs = now;
        repaint (positionBarArea);
    }
}

void MainComponent::followPlayingEngine (juce::uint32 now)
{
    auto multitrack = std::atomic_load (&multitrackSource);

    if (readerSource != nullptr || ffmpegAudioReader != nullptr)
    {
        const double pendingSeek = pendingTransportSeekSeconds.load();
        songPositionSeconds.store (pendingSeek >= 0.0 ? pendingSeek : mainTransport.getCurrentPosition());
        if (cdgFollowMode && presentation.getVideo() != nullptr && presentation.getVideo()->isMediaOpen()
            && (! videoFollowHold.hold || deadlineHasPassed (now, videoFollowHold.holdDeadlineMs)))
        {
            presentation.getVideo()->followExternalClock (songTempoRatio * songPositionSeconds.load());
            videoFollowHold.hold = false;
        }
    }
    else if (multitrack != nullptr)
    {
        songPositionSeconds.store (multitrack->getCurrentPositionSeconds());
    }
    else if (videoEngineActive && presentation.getVideo() != nullptr)
    {
        songPositionSeconds.store (presentation.getVideo()->getCurrentPositionSeconds());
    }

    double length = songLengthSeconds;
    if (readerSource != nullptr)
        length = mainTransport.getLengthInSeconds();
    else if (ffmpegAudioReader != nullptr && ffmpegAudioReader->getSampleRate() > 0.0)
        length = mainTransport.getLengthInSeconds();
    else if (multitrack != nullptr)
        length = multitrack->getLengthSeconds();
    else if (videoEngineActive && presentation.getVideo() != nullptr)
        length = presentation.getVideo()->getDurationSeconds() / songTempoRatio;

    if (std::abs (length - songLengthSeconds) > 0.01)
        songLengthSeconds = length;
}

void MainComponent::pollStatus (juce::uint32 now)
{
    lastStatusPollMs = now;
    ++statusPollCount;

    const int newAudioStatus = deviceManager.getCurrentAudioDevice() != nullptr ? 1 : 2;

    const int newMidiStatus = midi.getOverallRouteStatus();

    if (newAudioStatus != audioStatus || newMidiStatus != midiStatus)
    {
        audioStatus = newAudioStatus;
        midiStatus = newMidiStatus;
        repaint (0, 0, getWidth(), 64);
    }

    if (! songPlaying && ! intermission.isActive())
    {
        outputPeakLeft.exchange (0.0f);
        outputPeakRight.exchange (0.0f);
    }

    if (trackInfoPanelArea.getWidth() > 0 && trackInfoPanelArea.getHeight() > 0)
        repaint (trackInfoPanelArea);
}
