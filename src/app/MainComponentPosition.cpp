/*
 * Turns clicks on the position bar into seeks and fills in the elapsed and total times. Both
 * methods use the same window: normally the whole song, but in show mode with a playing row, the
 * start-to-end range. This keeps the bar and the times consistent.
 */
#include "app/MainComponent.h"
#include "song/PlaybackTimes.h"

void MainComponent::seekToPositionBarX (int x, bool chase)
{
    if (services.showPlayer.getSongLengthSeconds() <= 0.0 || positionStrip.getBarArea().getWidth() < 1)
        return;

    const auto bar = positionStrip.getBarArea();
    // Clamps x to the bar. For a bar at x 100 and 200 wide, a click at 150 gives f = 0.25.
    const double f = (double) (juce::jlimit (bar.getX(), bar.getRight(), x) - bar.getX()) / bar.getWidth();

    double start = 0.0, end = services.showPlayer.getSongLengthSeconds();
    if (services.show.isShowMode() && services.show.hasPlayingRow())
    {
        start = services.show.getPlaybackStartSeconds();
        end = services.show.getPlaybackEndSeconds();
    }
    // With start 30 and end 190, f = 0.25 gives p = 160 × 0.25 + 30 = 70 seconds.
    const double p = std::max (end - start, 0.0) * f + start;

    services.showPlayer.seekToPlayedSeconds (p, chase);

    if (chase && services.show.hasPlayingRow() && (services.showPlayer.isPlaying() || services.showPlayer.isPaused()))
    {
        // Media time is played time scaled by the tempo ratio, floored at 0.0001. A ratio of 1.25
        // and p = 40 give 50.
        const double mediaSeconds = std::max (services.showPlayer.getSongTempoRatio(), 0.0001) * p;
        chaseMidiStateAtPosition (services.show.getPlayingIndex(), mediaSeconds);
        // Notes the chase pressed again stay silent until the song resumes.
        if (services.showPlayer.isPaused())
            services.midi.setHeldRouteNotes (false, mediaSeconds);
    }

    updateTimeDisplay();
    repaint (positionStrip.getBarArea());
}

void MainComponent::updateTimeDisplay()
{
    double a = services.showPlayer.getPlayhead().playedSeconds, b = services.showPlayer.getSongLengthSeconds();
    if (services.show.isShowMode() && services.show.hasPlayingRow())
    {
        const double start = services.show.getPlaybackStartSeconds();
        const double end = services.show.getPlaybackEndSeconds();
        // Times are relative to the start point and never negative.
        a = std::max (a - start, 0.0);
        b = std::max (end - start, 0.0);
    }

    positionStrip.setTimesInSeconds (a, b);
}
