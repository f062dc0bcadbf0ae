#include "app/MainComponent.h"
#include "playback/PlaybackTimes.h"

namespace
{
// The position bar is repainted at most this often, whatever the timer's rate.
constexpr juce::uint32 framePeriodMs = 16;
} // namespace

void MainComponent::timerCallback()
{
    setlistPanel.setDropHintShown (playlist.isEmpty());

    const auto now = clock->now();

    intermission.tick (now);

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
    // The pills repaint when what they show changed.
    audioDevices.pollStatus (now);
    headerBar.setAudioStatus (audioDevices.getAudioStatus());
    headerBar.setMidiStatus (midi.getOverallRouteStatus());

    if (! showPlayer.isPlaying() && ! intermission.getPlayer().isActive())
        audioEngine.clearMeters();

    if (trackInfoPanelArea.getWidth() > 0 && trackInfoPanelArea.getHeight() > 0)
        repaint (trackInfoPanelArea);
}
