/*
 * Maps between the position bar, played seconds and media seconds (played = media /
 * songTempoRatio) and sends seeks to whichever engine is active. setTransportPosition defers
 * transport seeks to the audio thread through pendingTransportSeekSeconds while the device runs.
 * mouseDown decides whether a press grabs a section marker, a trim marker or starts a seek drag.
 * It records that choice in draggedSectionMarker, draggedTrimMarker or positionSeekDragActive,
 * which mouseDrag and mouseUp then follow. Drags update without chasing, and mouseUp commits with
 * chase.
 */
#include "app/MainComponent.h"
#include "playback/PlaybackTimes.h"
#include "timeline/MarkerRules.h"

#include <climits>

// Zero when nothing valid is playing; otherwise the item's trimmed start at the current tempo.
double MainComponent::getPlaybackStartSeconds() const
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return 0.0;
    return PlaybackTimes::playbackStartSeconds (playlist.getReference (playingIndex), songTempoRatio);
}

double MainComponent::getPlaybackEndSeconds() const
{
    // Falls back to the full length when nothing valid is playing.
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
    // Once the device stops, no block is reading, so the transport can be moved directly.
    if (device != nullptr && device->isPlaying())
        pendingTransportSeekSeconds.store (playedSeconds);
    else
        mainTransport.setPosition (playedSeconds);
}

// Takes media seconds. For example, 60 s at ratio 1.2 becomes 50 played seconds. The ratio floor
// avoids dividing by zero.
void MainComponent::seekCurrentSong (double mediaSeconds, bool chase)
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return;

    const double x = std::max (mediaSeconds, 0.0);
    const double p = x / std::max (songTempoRatio, 0.0001);

    // In follow mode the transport moves in played seconds, while the graphics clock and picture
    // take media seconds.
    if (cdgFollowMode && presentation.getVideo() != nullptr)
    {
        setTransportPosition (p);
        presentation.getVideo()->setExternalClockTime (x);
        presentation.getVideo()->seek (x);
        presentation.getVideo()->followExternalClock (x);
    }
    else if (auto mt = std::atomic_load (&multitrackSource))
    {
        mt->seek (p);
    }
    else if (videoEngineActive)
    {
        // With no presentation video, the transport takes the seek.
        if (presentation.getVideo() != nullptr)
            presentation.getVideo()->seek (x);
        else
            setTransportPosition (p);
    }
    else
    {
        setTransportPosition (p);
    }

    // Stored in played seconds; the time display and resume from pause both read it.
    songPositionSeconds.store (p);
    keyTempoShifter.reset();

    if (chase)
    {
        chaseMidiStateAtPosition (playingIndex, x);
        sectionCueTracking.row = playingIndex;
        // The 2 ms nudge makes a section that begins exactly at x count as current.
        sectionCueTracking.section = PlaybackTimes::sectionAt (playlist.getReference (playingIndex), x + 0.002);
    }

    updateTimeDisplay();
    repaint (positionBarArea);
}

// Maps a bar x to played seconds. In show mode the bar spans only the trimmed range: with the bar
// at x 100, width 400 and a click at 300, f is 0.5, and a range of 10 to 210 s gives 110 s.
void MainComponent::seekToPositionBarX (int x, bool chase)
{
    // Does nothing when the length is unknown or the bar has no width.
    if (songLengthSeconds <= 0.0 || positionBarArea.getWidth() < 1)
        return;

    const auto bar = positionBarArea;
    const double f = (double) (juce::jlimit (bar.getX(), bar.getRight(), x) - bar.getX()) / bar.getWidth();

    double start = 0.0, end = songLengthSeconds;
    if (showMode && juce::isPositiveAndBelow (playingIndex, playlist.size()))
    {
        start = getPlaybackStartSeconds();
        end = getPlaybackEndSeconds();
    }
    const double p = std::max (end - start, 0.0) * f + start;

    if (cdgFollowMode && presentation.getVideo() != nullptr)
    {
        setTransportPosition (p);
        // While dragging, the graphics only follow the clock; the full seek happens on release,
        // when chase is set.
        if (chase)
            presentation.getVideo()->seek (p * songTempoRatio);
        presentation.getVideo()->followExternalClock (p * songTempoRatio);
        presentation.getVideo()->repaint();
    }
    else if (videoEngineActive && presentation.getVideo() != nullptr)
    {
        presentation.getVideo()->seek (p * songTempoRatio);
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

    // Chasing converts played seconds back to media seconds. When paused, the route notes the
    // chase turned on are released again.
    if (chase && juce::isPositiveAndBelow (playingIndex, playlist.size()) && (songPlaying || songPaused))
    {
        chaseMidiStateAtPosition (playingIndex, std::max (songTempoRatio, 0.0001) * p);
        if (songPaused)
            setHeldRouteNotes (false);
    }

    updateTimeDisplay();
    repaint (positionBarArea);
}

// In show mode both values are relative to the trimmed start: a position of 70 s with a range of
// 10 to 210 s shows 60 of 200 seconds.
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
    // Labels are set only on change, to avoid needless repaints.
    if (positionLabel.getText() != elapsed)
        positionLabel.setText (elapsed, juce::dontSendNotification);
    if (lengthLabel.getText() != length)
        lengthLabel.setText (length, juce::dontSendNotification);
}

// Presses outside the bar are ignored. Marker grabbing happens only outside show mode with a valid
// selected row. Otherwise the press starts a seek drag.
void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! positionBarArea.contains (e.getPosition()))
        return;

    const int row = playlistBox.getSelectedRow (0);
    if (! showMode && juce::isPositiveAndBelow (row, playlist.size()))
    {
        const auto& item = playlist.getReference (row);
        // Markers are placed against the item's stored duration, not the playing song's length.
        const double d = std::max (item.durationSeconds, 0.0);
        const bool editing = startEndEditing && startEndEditingRow == row;
        const auto bar = positionBarArea;
        const int t = juce::roundToInt (e.position.x);

        auto markerX = [&] (double seconds) { return MarkerRules::xOfTime (seconds, bar.getX(), bar.getWidth(), d); };

        auto trySectionMarker = [&]() -> bool
        {
            // Section markers respond only while editing this row's start and end, with its
            // section markers selected.
            if (! editing || selectedSectionMarkerRow != row || d <= 0.0)
                return false;
            // Picks the closest section marker within 14 px of the press.
            int best = -1, bestDistance = 15;
            for (int i = 0; i < item.sections.size(); ++i)
            {
                const int distance = std::abs (markerX (item.sections.getReference (i).timeSeconds) - t);
                if (distance <= 14 && distance < bestDistance)
                {
                    best = i;
                    bestDistance = distance;
                }
            }
            if (best < 0)
                return false;
            selectedSectionMarker = best;
            draggedSectionMarker = best;
            dragSectionMarker (t, false);
            return true;
        };

        // A press more than 7 px below the bar's top tries section markers first. Higher presses
        // give trim markers priority.
        if (e.position.y > bar.getY() + 7 && trySectionMarker())
            return;

        const bool hasStart = (editing || item.trimStart > 0.001) && d > 0.0;
        // A trimEnd of zero or less means the end of the media.
        const double endSeconds = item.trimEnd <= 0.0 ? d : std::min (d, item.trimEnd);
        const bool hasEnd = (editing || item.trimEnd > 0.001) && d > 0.0;
        const int startDistance = hasStart ? std::abs (markerX (item.trimStart) - t) : INT_MAX;
        const int endDistance = hasEnd ? std::abs (markerX (endSeconds) - t) : INT_MAX;

        // A trim marker within 20 px wins. On a tie the start marker (1) is dragged rather than
        // the end (2).
        if (startDistance <= 20 || endDistance <= 20)
        {
            draggedTrimMarker = (endDistance < startDistance) ? 2 : 1;
            dragStartEndMarker (t, false);
            return;
        }

        if (trySectionMarker())
            return;
    }

    // No marker was hit, so a seek drag starts without chasing.
    positionSeekDragActive = true;
    seekToPositionBarX (juce::roundToInt (e.position.x), false);
}

// Sends the move to whichever drag mouseDown began, section marker first.
void MainComponent::mouseDrag (const juce::MouseEvent& e)
{
    const int x = juce::roundToInt (e.position.x);
    if (draggedSectionMarker >= 0)
        dragSectionMarker (x, false);
    else if (draggedTrimMarker != 0)
        dragStartEndMarker (x, false);
    else if (positionSeekDragActive)
        seekToPositionBarX (x, false);
}

// Commits the active drag with its final flag set, then clears that drag state.
void MainComponent::mouseUp (const juce::MouseEvent& e)
{
    const int x = juce::roundToInt (e.position.x);
    if (draggedSectionMarker >= 0)
    {
        dragSectionMarker (x, true);
        draggedSectionMarker = -1;
    }
    else if (draggedTrimMarker != 0)
    {
        dragStartEndMarker (x, true);
        draggedTrimMarker = 0;
    }
    else if (positionSeekDragActive)
    {
        seekToPositionBarX (x, true);
        positionSeekDragActive = false;
    }
}

// Outside show mode, a double click seeks with chase and opens the start/end point editor.
void MainComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (showMode || ! positionBarArea.contains (e.getPosition()))
        return;
    seekToPositionBarX (juce::roundToInt (e.position.x), true);
    openStartEndPoints();
}
