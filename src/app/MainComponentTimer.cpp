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

    if (! durationScanRunning && hasItemsNeedingDurationScan())
        scanMissingDurations();

    if ((playlistAutosaveDirty || pendingSetlistWrite) && ! playlistFilesWriteInProgress
        && deadlineHasPassed (now, playlistFilesDeadlineMs))
        startPlaylistFilesWrite();

    if (millisecondsSince (now, lastStatusPollMs) >= 33)
        pollStatus (now);

    if (! showPlayer.isPlaying())
        return;

    showPlayer.followPlayingEngine (now);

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

    if (showPlayer.isPlaying() && ! positionBarDragging && ! positionSeekDragActive && validRow)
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

    if (showPlayer.isPlaying() && showPlayer.getSongLengthSeconds() > 0.0
        && showPlayer.getPlayhead().playedSeconds >= getPlaybackEndSeconds() - 0.25)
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

void MainComponent::pollStatus (juce::uint32 now)
{
    lastStatusPollMs = now;
    ++statusPollCount;

    const int newAudioStatus = deviceManager.getCurrentAudioDevice() != nullptr ? 1 : 2;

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

    if (newAudioStatus != audioStatus || newMidiStatus != midiStatus)
    {
        audioStatus = newAudioStatus;
        midiStatus = newMidiStatus;
        repaint (0, 0, getWidth(), 64);
    }

    if (! showPlayer.isPlaying() && ! intermissionPlayer.isActive())
        audioEngine.clearMeters();

    if (trackInfoPanelArea.getWidth() > 0 && trackInfoPanelArea.getHeight() > 0)
        repaint (trackInfoPanelArea);
}
