#include "app/MainComponent.h"
#include "song/PlaybackTimes.h"

namespace
{
constexpr int busyIntervalMs = 1;

// Anything a tick must follow to the millisecond: a song, the intermission music, a deadline
// that is queued or work under way whose progress the screen shows.
bool needsBusyTimer (AppServices& services, bool durationScanWanted)
{
    const auto& files = services.setlistFiles;
    return services.showPlayer.isPlaying() || services.showPlayer.isPaused() || services.showPlayer.isLoading()
        || services.intermission.isActive() || services.intermission.isAutosavePending()
        || files.isPlaylistAutosavePending() || files.isPlaylistFilesWriteInProgress() || files.isLoadInProgress()
        || files.isSaveInProgress() || files.getPortableShowTask() != SetlistFiles::PortableShowTask::none
        || services.songLibrary.isWriteWaiting()
        || durationScanWanted || services.songAnalysis.isDurationScanRunning();
}

// While nothing moves, the next tick is the one at which the device and MIDI status are
// looked at again (33 ms apart): no tick between two looks would change anything.
int idleIntervalMs (const AudioDeviceService& devices, juce::uint32 now)
{
    constexpr int longest = 33;
    for (int ms = 1; ms < longest; ++ms)
        if (devices.isStatusPollDue (now + (juce::uint32) ms))
            return ms;
    return longest;
}
} // namespace

void MainComponent::timerCallback()
{
    setlistPanel.setDropHintShown (getPlaylist().isEmpty());

    const auto now = services.clock->now();

    services.intermission.tick (now);

    // No pass over the rows per tick: the model answers from its last look until rows change.
    // At the idle rate a tick stands for the milliseconds since the last one, so the model's
    // looks for lengths edited in place keep their pace in time.
    bool durationScanWanted = false;
    if (! services.songAnalysis.isDurationScanRunning())
    {
        const int ticksDue = juce::jmax (1, getTimerInterval());
        for (int i = 0; i < ticksDue && ! durationScanWanted; ++i)
            durationScanWanted = services.setlistModel.mayNeedDurationScan();
        if (durationScanWanted)
            services.songAnalysis.scanMissingDurations();
    }

    services.setlistFiles.tick (now);
    services.songLibrary.tick (now);
    services.midi.collectRetiredPlans();

    if (services.audioDevices.isStatusPollDue (now))
        pollStatus (now);

    // The timer slows down while nothing plays or waits; a start brings it back at once
    // (playStateChanged), anything else on the next tick.
    const int interval = needsBusyTimer (services, durationScanWanted) ? busyIntervalMs : idleIntervalMs (services.audioDevices, now);
    if (interval != getTimerInterval())
        startTimer (interval);

    if (! services.showPlayer.isPlaying())
        return;

    services.showPlayer.followPlayingEngine (now);

    updateTimeDisplay();

    // What moves with the picture (the lyrics and the position bar) changes once per frame.
    const bool frame = positionStrip.takeFrame (now);
    if (frame)
    {
        services.presentation.updateLyricsAutoScroll();
        services.presentation.updateLyricsPresentation();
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
