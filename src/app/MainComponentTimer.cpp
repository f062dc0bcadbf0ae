#include "app/MainComponent.h"
#include "playback/PlaybackTimes.h"

void MainComponent::timerCallback()
{
    setlistPanel.setDropHintShown (getPlaylist().isEmpty());

    const auto now = services.clock->now();

    services.intermission.tick (now);

    // No pass over the rows per tick: the model answers from its last look until rows change.
    if (! services.songAnalysis.isDurationScanRunning() && services.setlistModel.mayNeedDurationScan())
        scanMissingDurations();

    services.setlistFiles.tick (now);
    services.songLibrary.tick (now);
    services.midi.collectRetiredPlans();

    if (services.audioDevices.isStatusPollDue (now))
        pollStatus (now);

    if (! services.showPlayer.isPlaying())
        return;

    services.showPlayer.followPlayingEngine (now);

    updateTimeDisplay();

    // What moves with the picture (the lyrics and the position bar) changes once per frame.
    const bool frame = positionStrip.takeFrame (now);
    if (frame)
    {
        updateLyricsAutoScroll();
        updateLyricsPresentation();
    }

    // Live Extend, section cues and the song's end; after the end the position bar waits.
    if (! services.show.tick (positionStrip.isSeekDragging()))
        return;

    if (frame)
        if (const auto changed = positionStrip.takeChangedPlayheadArea(); ! changed.isEmpty())
            repaint (changed);
}

void MainComponent::pollStatus (juce::uint32 now)
{
    // The pills repaint when what they show changed.
    services.audioDevices.pollStatus (now);
    headerBar.setAudioStatus (services.audioDevices.getAudioStatus());
    headerBar.setMidiStatus (services.midi.getOverallRouteStatus());

    if (! services.showPlayer.isPlaying() && ! services.intermission.getPlayer().isActive())
        services.audioEngine.clearMeters();

    if (const auto changed = trackInfoPanel.takeChangedMeterArea(); ! changed.isEmpty())
        repaint (changed);
}
