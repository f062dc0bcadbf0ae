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

    if (intermissionAutosaveDirty && deadlineHasPassed (now, intermissionAutosaveDeadlineMs))
        autosaveIntermissionPlaylist();

    pollIntermissionPlayer();

    if (! songAnalysis.isDurationScanRunning() && hasItemsNeedingDurationScan())
        scanMissingDurations();

    if ((playlistAutosaveDirty || pendingSetlistWrite) && ! playlistFilesWriteInProgress
        && deadlineHasPassed (now, playlistFilesDeadlineMs))
        startPlaylistFilesWrite();

    if (audioDevices.isStatusPollDue (now))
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
        if (cdgFollowMode && videoComponent != nullptr && videoComponent->isMediaOpen()
            && (! videoFollowHold.hold || deadlineHasPassed (now, videoFollowHold.holdDeadlineMs)))
        {
            videoComponent->followExternalClock (songTempoRatio * songPositionSeconds.load());
            videoFollowHold.hold = false;
        }
    }
    else if (multitrack != nullptr)
    {
        songPositionSeconds.store (multitrack->getCurrentPositionSeconds());
    }
    else if (videoEngineActive && videoComponent != nullptr)
    {
        songPositionSeconds.store (videoComponent->getCurrentPositionSeconds());
    }

    double length = songLengthSeconds;
    if (readerSource != nullptr)
        length = mainTransport.getLengthInSeconds();
    else if (ffmpegAudioReader != nullptr && ffmpegAudioReader->getSampleRate() > 0.0)
        length = mainTransport.getLengthInSeconds();
    else if (multitrack != nullptr)
        length = multitrack->getLengthSeconds();
    else if (videoEngineActive && videoComponent != nullptr)
        length = videoComponent->getDurationSeconds() / songTempoRatio;

    if (std::abs (length - songLengthSeconds) > 0.01)
        songLengthSeconds = length;
}

void MainComponent::pollStatus (juce::uint32 now)
{
    const bool audioStatusChanged = audioDevices.pollStatus (now);

    int newMidiStatus = 0;
    const std::vector<NamedMidiRoute>* lists[] = { &namedInputRoutes, &namedOutputRoutes, &namedNoteRoutes, &namedLightingRoutes };
    for (int kind = 0; kind < 4; ++kind)
        for (auto& route : *lists[kind])
            if (route.enabled)
            {
                const int status = getMidiRouteStatus (route, kind);
                if (status == 2)
                    newMidiStatus = 2;
                else if (newMidiStatus == 0)
                    newMidiStatus = 1;
            }

    if (audioStatusChanged || newMidiStatus != midiStatus)
    {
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
