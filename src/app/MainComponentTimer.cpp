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

    setlistFiles.tick (now);

    if (audioDevices.isStatusPollDue (now))
        pollStatus (now);

    if (! showPlayer.isPlaying())
        return;

    showPlayer.followPlayingEngine (now);

    updateTimeDisplay();
    updateLyricsAutoScroll();
    updateLyricsPresentation();

    // Live Extend, section cues and the song's end; after the end the position bar waits.
    if (! show.tick (positionStrip.isSeekDragging()))
        return;

    if (millisecondsSince (now, lastPositionRepaintMs) >= framePeriodMs)
    {
        lastPositionRepaintMs = now;
        repaint (getPositionBarArea());
    }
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

    if (! showPlayer.isPlaying() && ! intermissionPlayer.isActive())
        audioEngine.clearMeters();

    if (trackInfoPanelArea.getWidth() > 0 && trackInfoPanelArea.getHeight() > 0)
        repaint (trackInfoPanelArea);
}
