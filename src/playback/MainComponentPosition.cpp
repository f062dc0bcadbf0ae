#include "app/MainComponent.h"
#include "playback/PlaybackTimes.h"

double MainComponent::getPlaybackStartSeconds() const
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return 0.0;
    return PlaybackTimes::playbackStartSeconds (playlist.getReference (playingIndex), songTempoRatio);
}

double MainComponent::getPlaybackEndSeconds() const
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return songLengthSeconds;
    return PlaybackTimes::playbackEndSeconds (playlist.getReference (playingIndex), songTempoRatio, songLengthSeconds);
}

double MainComponent::getSectionEndTime (const PlaylistItem& item, int sectionIndex) const
{
    return PlaybackTimes::sectionEndTime (item, sectionIndex);
}

void MainComponent::setTransportPosition (double playedSeconds)
{
    // While the device runs, the audio thread moves the read position between blocks, so a
    // seek never races a block that is reading.
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device != nullptr && device->isPlaying())
        pendingTransportSeekSeconds.store (playedSeconds);
    else
        mainTransport.setPosition (playedSeconds);
}

void MainComponent::seekCurrentSong (double mediaSeconds, bool chase)
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return;

    const double x = std::max (mediaSeconds, 0.0);
    const double p = x / std::max (songTempoRatio, 0.0001);

    if (cdgFollowMode && videoComponent != nullptr)
    {
        setTransportPosition (p);
        videoComponent->setExternalClockTime (x);
        videoComponent->seek (x);
        videoComponent->followExternalClock (x);
    }
    else if (auto mt = std::atomic_load (&multitrackSource))
    {
        mt->seek (p);
    }
    else if (videoEngineActive)
    {
        if (videoComponent != nullptr)
            videoComponent->seek (x);
        else
            setTransportPosition (p);
    }
    else
    {
        setTransportPosition (p);
    }

    songPositionSeconds.store (p);
    keyTempoShifter.reset();

    if (chase)
    {
        chaseMidiStateAtPosition (playingIndex, x);
        sectionCueTracking.row = playingIndex;
        sectionCueTracking.section = PlaybackTimes::sectionAt (playlist.getReference (playingIndex), x + 0.002);
    }

    updateTimeDisplay();
    repaint (getPositionBarArea());
}

void MainComponent::seekToPositionBarX (int x, bool chase)
{
    if (songLengthSeconds <= 0.0 || getPositionBarArea().getWidth() < 1)
        return;

    const auto bar = getPositionBarArea();
    const double f = (double) (juce::jlimit (bar.getX(), bar.getRight(), x) - bar.getX()) / bar.getWidth();

    double start = 0.0, end = songLengthSeconds;
    if (showMode && juce::isPositiveAndBelow (playingIndex, playlist.size()))
    {
        start = getPlaybackStartSeconds();
        end = getPlaybackEndSeconds();
    }
    const double p = std::max (end - start, 0.0) * f + start;

    if (cdgFollowMode && videoComponent != nullptr)
    {
        setTransportPosition (p);
        if (chase)
            videoComponent->seek (p * songTempoRatio);
        videoComponent->followExternalClock (p * songTempoRatio);
        videoComponent->repaint();
    }
    else if (videoEngineActive && videoComponent != nullptr)
    {
        videoComponent->seek (p * songTempoRatio);
    }
    else if (auto mt = std::atomic_load (&multitrackSource))
    {
        mt->seek (p);
    }
    else
    {
        setTransportPosition (p);
    }

    keyTempoShifter.reset();
    songPositionSeconds.store (p);

    if (chase && juce::isPositiveAndBelow (playingIndex, playlist.size()) && (songPlaying || songPaused))
    {
        chaseMidiStateAtPosition (playingIndex, std::max (songTempoRatio, 0.0001) * p);
        if (songPaused)
            setHeldRouteNotes (false);
    }

    updateTimeDisplay();
    repaint (getPositionBarArea());
}

void MainComponent::updateTimeDisplay()
{
    double a = songPositionSeconds.load(), b = songLengthSeconds;
    if (showMode && juce::isPositiveAndBelow (playingIndex, playlist.size()))
    {
        const double start = getPlaybackStartSeconds();
        const double end = getPlaybackEndSeconds();
        a = std::max (a - start, 0.0);
        b = std::max (end - start, 0.0);
    }

    const auto elapsed = PlaybackTimes::formatMinutesSeconds (a);
    const auto length = PlaybackTimes::formatMinutesSeconds (b);
    positionStrip.setTimes (elapsed, length);
}
