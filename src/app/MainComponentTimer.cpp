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

    const auto now = services.clock->now();

    services.intermission.tick (now);

    if (! services.songAnalysis.isDurationScanRunning() && hasItemsNeedingDurationScan())
        scanMissingDurations();

    services.setlistFiles.tick (now);

    if (services.audioDevices.isStatusPollDue (now))
        pollStatus (now);

    if (! services.showPlayer.isPlaying())
        return;

    services.showPlayer.followPlayingEngine (now);

    updateTimeDisplay();
    updateLyricsAutoScroll();
    updateLyricsPresentation();

    // Live Extend, section cues and the song's end; after the end the position bar waits.
    if (! services.show.tick (positionStrip.isSeekDragging()))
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
    services.audioDevices.pollStatus (now);
    headerBar.setAudioStatus (services.audioDevices.getAudioStatus());
    headerBar.setMidiStatus (services.midi.getOverallRouteStatus());

    if (! services.showPlayer.isPlaying() && ! services.intermission.getPlayer().isActive())
        services.audioEngine.clearMeters();

    if (trackInfoPanelArea.getWidth() > 0 && trackInfoPanelArea.getHeight() > 0)
        repaint (trackInfoPanelArea);
}
