/*
 * Runs the setlist's playback: starts the selected song through ShowPlayer's plan, load and start
 * steps, and handles stop, pause, test plays, the pre-show check, Live Extend, seeking and the
 * periodic tick that fires section cues and song ends. The playing row, the row of the section-cue
 * state and the selection saved by the check are rows that SetlistModel keeps current when rows
 * are removed. The rest of the application is reached through hooks, which are skipped when unset,
 * and through listener calls. consumePlayedSongs decides whether a song that ended or stopped is
 * marked played or removed; test plays and the check set it aside and bring it back.
 */
#include "show/ShowController.h"
#include "settings/AppSettings.h"
#include "dsp/LoudnessAutoLevel.h"
#include "song/PlaybackTimes.h"
#include "common/Hooks.h"

// GCC 12 takes ListenerList's iterator bookkeeping for a dangling pointer.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

ShowController::ShowController (ShowPlayer& playerToUse, ShowAudioEngine& engineToUse, ProgrammeSource& intermission,
                                SetlistModel& setlistToUse)
    : player (playerToUse), engine (engineToUse), intermissionPlayer (intermission),
      setlist (setlistToUse), playlist (setlistToUse.getItems())
{
    // Registered here and undone in reverse order in the destructor.
    setlist.trackRow (playingIndex);
    setlist.trackRow (sectionCueTracking.row);
    // The selection the check gives back stays at its place when its song goes.
    setlist.trackRow (preShowCheckSelectedRow, SetlistModel::WhenRemoved::keepPlace);
}

ShowController::~ShowController()
{
    setlist.stopTrackingRow (preShowCheckSelectedRow);
    setlist.stopTrackingRow (sectionCueTracking.row);
    setlist.stopTrackingRow (playingIndex);
}

//==================================================================================
void ShowController::startPlaylistItem()
{
    // A song may not start over playing intermission music; the user is warned and nothing
    // changes.
    if (intermissionPlayer.isActive())
    {
        callIfSet (hooks.warn, "Intermission Music Is Playing",
                   "Stop Intermission Music and allow its fade-out to finish before starting a show playlist song.");
        return;
    }

    const int row = setlist.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    const auto item = playlist.getReference (row);

    const auto plan = player.planStart (item);
    if (! plan.has_value())
        return; // the previous song, if any, keeps playing

    // Legacy MIDI events are migrated in memory before the song's settings load.
    setlist.editSongAt (row, SongField::inMemory, [this] (PlaylistItem& song) { callIfSet (hooks.migrateLegacyMidiEvents, song); });
    callIfSet (hooks.releaseRouteMidiOutputs, true);

    callIfSet (hooks.loadSongNotesEditor);
    // Set before startEngines so the hooks and listeners called during the start see the new row.
    playingIndex = row;
    callIfSet (hooks.songChosen);

    player.loadSongSettings (item, *plan);
    listeners.call ([&] (Listener& l) { l.songGainShown (item.gainDb); });

    // From here on every return calls endLoading, including the failure path.
    player.beginLoading();

    // The previous song is already retired by then. With nothing playing, the row that could not
    // start is not the playing one: Stop must not remove or mark a song that never played.
    if (! player.startEngines (item, *plan))
    {
        playingIndex = -1;
        listeners.call ([] (Listener& l) { l.playingRowChanged(); });
        listeners.call ([] (Listener& l) { l.playStateChanged(); });
        player.endLoading();
        return;
    }

    listeners.call ([] (Listener& l) { l.playStateChanged(); });

    // Events before the trimmed start are not fired at once; the rest are sent when due.
    const double m = std::max (item.trimStart, 0.0);
    setlist.editSongAt (playingIndex, SongField::inMemory,
                        [this, m] (PlaylistItem& song) { callIfSet (hooks.markRouteEventsSentBefore, song, m); });
    callIfSet (hooks.sendSongStartToOutsideEquipment, playlist.getReference (playingIndex)); // with the migrated route events

    // A start at the top sends the first section's cue; a later start chases the state instead.
    sectionCueTracking.row = playingIndex;
    // The 0.002 s offset makes a start exactly on a section boundary find that section. A trim of
    // 0 looks up 0.002 and sends that section's cue; a trim above 0.001 sends no cue and chases
    // MIDI state instead.
    sectionCueTracking.section = PlaybackTimes::sectionAt (item, m + 0.002);
    if (sectionCueTracking.section >= 0 && m <= 0.001)
        if (const int cue = item.sections.getReference (sectionCueTracking.section).cueIndex; cue >= 0)
            callIfSet (hooks.sendLightingCue, item, cue, true);
    if (m > 0.001)
        callIfSet (hooks.chaseMidiStateAtPosition, playingIndex, m);

    listeners.call ([] (Listener& l) { l.timesChanged(); });
    callIfSet (hooks.updateSongNotesPanel);

    player.endLoading();
}

void ShowController::stopPlayback()
{
    // Live Extend and section-cue tracking are cleared first, so nothing fires from a song that is
    // stopping.
    resetLiveExtend();
    sectionCueTracking = {};
    player.clearPaused();

    callIfSet (hooks.stopLightingRecordingIfActive);

    player.beginLoading();
    // The stopped state is published to listeners before the engines stop.
    player.markStopped();
    listeners.call ([] (Listener& l) { l.playStateChanged(); });

    player.stopEngines();

    if (juce::isPositiveAndBelow (playingIndex, playlist.size()))
        callIfSet (hooks.sendSongStopToOutsideEquipment, playlist.getReference (playingIndex));

    callIfSet (hooks.releaseRouteMidiOutputs, true);
    callIfSet (hooks.blackoutAtStop);
    callIfSet (hooks.restoreScreenAfterStop);

    // While a recording was still finishing, the played row is neither marked nor removed, and
    // playingIndex keeps its value.
    const bool recordingWasRunning = hooks.finishRecordingsAtStop != nullptr && hooks.finishRecordingsAtStop();

    if (! recordingWasRunning)
    {
        if (! consumePlayedSongs)
        {
            playingIndex = -1;
            listeners.call ([] (Listener& l) { l.playingRowChanged(); });
        }
        else if (juce::isPositiveAndBelow (playingIndex, playlist.size()))
        {
            const int r = playingIndex;
            // Marked played: the selection moves to the next row, or stays on the last one; with 5
            // rows, stopping row 4 selects row 4.
            if (playedSongBehaviour != PlayedSongBehaviour::remove)
            {
                setlist.editSongAt (r, SongField::played, [] (PlaylistItem& song) { song.played = true; });
                playingIndex = -1;
                listeners.call ([] (Listener& l) { l.playingRowChanged(); });
                setlist.selectRow (r + 1 < playlist.size() ? r + 1 : r);
            }
            else
            {
                // Removed: with 5 rows, removing row 4 leaves 4 rows and selects min(4, 3), which
                // is 3.
                setlist.removeRow (r);   // rows kept by index elsewhere follow their songs
                playingIndex = -1;
                listeners.call ([] (Listener& l) { l.headerChanged(); });
                callIfSet (hooks.setlistRowsChanged);
                listeners.call ([] (Listener& l) { l.playingRowChanged(); });
                if (! playlist.isEmpty())
                    callIfSet (hooks.selectRowAndRefresh, std::min (r, playlist.size() - 1));
            }
        }
        else
        {
            playingIndex = -1;
        }

        // Removing the played row can leave the selection on the same index with another song.
        callIfSet (hooks.updateSongNotesPanel);
    }

    // Brings back the consume setting that a test play set aside; this does nothing outside a test
    // play.
    endTestPlay();
    player.endLoading();
}

void ShowController::stopPlaybackKeepingSong()
{
    if (! player.isPlaying() && ! player.isPaused())
        return;
    // Set aside for this stop only; a test play's stop already brought the handling back.
    const bool consuming = consumePlayedSongs;
    const bool wasTestPlay = testPlayOverride;
    consumePlayedSongs = false;
    stopPlayback();
    // After a test play, stopPlayback's endTestPlay has already restored the saved value; writing
    // back the false read above would undo it.
    if (! wasTestPlay)
        consumePlayedSongs = consuming;
}

void ShowController::startTestPlay (int row)
{
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    // The setting is saved only when the first test play starts, so test plays started back to
    // back keep the user's original setting.
    if (! testPlayOverride)
    {
        consumePlayedSongsSaved = consumePlayedSongs;
        testPlayOverride = true;
    }
    consumePlayedSongs = false;

    setlist.selectRow (row);   // the list scrolls to it
    startPlaylistItem();
}

// With nothing playing, the override is still ended, so a test play that never started does not
// leave consumePlayedSongs off.
void ShowController::stopTestPlay()
{
    if (player.isPlaying() || player.isPaused())
        stopPlayback();
    else
        endTestPlay();
}

void ShowController::endTestPlay()
{
    if (! testPlayOverride)
        return;
    consumePlayedSongs = consumePlayedSongsSaved;
    testPlayOverride = false;
}

void ShowController::reloadPerformanceEqIfPlaying (int row)
{
    // Only the playing row, and only while it plays or is paused; a design change for any other
    // row waits for that song's start.
    if (row != playingIndex || ! juce::isPositiveAndBelow (row, playlist.size()) || ! (player.isPlaying() || player.isPaused()))
        return;

    // The filter takes the new design whole at a block's start and glides to it, so the song
    // plays on through the change.
    engine.restorePerformanceEqForSong (playlist.getReference (row), PerformanceEq::Change::glide);
}

void ShowController::togglePauseResume()
{
    // With nothing playing or paused, only the play state is announced again.
    if (! player.isPlaying() && ! player.isPaused())
    {
        listeners.call ([] (Listener& l) { l.playStateChanged(); });
        return;
    }

    player.beginLoading();

    if (juce::isPositiveAndBelow (playingIndex, playlist.size()))
        callIfSet (hooks.sendLightingPlayPause, playlist.getReference (playingIndex));

    // On resume, the held-notes hook runs before the engines restart; on pause, it runs after they
    // stop, and the paused mark comes last.
    if (player.isPaused())
    {
        callIfSet (hooks.setHeldRouteNotes, true);
        player.resumeEngines();
    }
    else
    {
        player.pauseEngines();
        callIfSet (hooks.setHeldRouteNotes, false);
        player.markPaused();
    }

    player.endLoading();
    listeners.call ([] (Listener& l) { l.playStateChanged(); });
    listeners.call ([] (Listener& l) { l.positionBarChanged(); });
}

void ShowController::handleSongEnd()
{
    const int r = playingIndex;
    // Auto-continue needs a next row; the last song of the set always goes to stopPlayback.
    if (juce::isPositiveAndBelow (r, playlist.size()) && playlist.getReference (r).autoContinue && r + 1 < playlist.size())
    {
        callIfSet (hooks.muteEffectsForSong, playlist.getReference (r));

        setlist.selectRow (r + 1);
        // The start can fail (intermission music playing, no plan, or engines that will not
        // start), so the result is checked below.
        startPlaylistItem();

        // Success means the next row is now the playing one. Only then is the ended row marked or
        // removed while the new song plays on.
        if (player.isPlaying() && playingIndex == r + 1)
        {
            if (consumePlayedSongs)
            {
                if (playedSongBehaviour == PlayedSongBehaviour::remove)
                {
                    setlist.removeRow (r);   // the playing row, tracked, moves up with its song
                    jassert (playingIndex == r);
                    listeners.call ([] (Listener& l) { l.headerChanged(); });
                    callIfSet (hooks.setlistRowsChanged);
                    callIfSet (hooks.selectRowAndReveal, playingIndex);
                }
                else
                {
                    setlist.editSongAt (r, SongField::played, [] (PlaylistItem& song) { song.played = true; });
                    listeners.call ([] (Listener& l) { l.playingRowChanged(); });
                }
            }
            listeners.call ([] (Listener& l) { l.songEndContinued(); });
            return;
        }

        // After a failed start, the ended row becomes the playing row again so that stopPlayback
        // marks or removes it.
        playingIndex = r;
        setlist.selectRow (r);
    }

    stopPlayback();
}

void ShowController::setPreShowCheck (bool on)
{
    // Asking for the state already in force does nothing, including the listener calls.
    if (on == preShowCheckActive)
        return;

    if (on)
    {
        if (intermissionPlayer.isActive())
        {
            callIfSet (hooks.warn, "Intermission Music Is Playing", "Stop Intermission Music before entering Pre-Show Check.");
            return;
        }
        // A copy of the playlist and the current selection are kept, and played songs are not
        // consumed during the check.
        preShowCheckCopy = playlist;
        preShowCheckSelectedRow = setlist.getSelectedRow();
        preShowCheckActive = true;
        consumePlayedSongs = false;
        listeners.call ([] (Listener& l) { l.preShowCheckChanged(); });
    }
    else
    {
        callIfSet (hooks.finishNoteRecordingAtCheckEnd);
        if (player.isPlaying() || player.isPaused() || (hooks.isCcRecording != nullptr && hooks.isCcRecording()))
            stopPlayback();

        preShowCheckActive = false;
        // Leaving the check always turns consuming back on, whatever it was before the check.
        consumePlayedSongs = true;
        preShowCheckCopy.clear();
        playingIndex = -1;
        listeners.call ([] (Listener& l) { l.preShowCheckChanged(); });
        callIfSet (hooks.setlistRowsChanged);
        listeners.call ([] (Listener& l) { l.playingRowChanged(); });
        listeners.call ([] (Listener& l) { l.headerChanged(); });
        if (playlist.isEmpty())
            callIfSet (hooks.deselectAllRows);
        else
            setlist.selectRow (juce::jlimit (0, playlist.size() - 1, preShowCheckSelectedRow));
    }

    listeners.call ([] (Listener& l) { l.layoutChanged(); });
}

//==================================================================================
void ShowController::toggleLiveExtend()
{
    // Live Extend works only while a song is actually playing; a second press disarms it.
    if (! player.isPlaying() || ! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return;

    if (liveExtendArmed)
    {
        resetLiveExtend();
        return;
    }

    const auto& item = playlist.getReference (playingIndex);
    // Arming needs the current section to allow Live Extend; otherwise the press is ignored.
    const int index = PlaybackTimes::sectionAt (item, player.getSongPositionSeconds() + 0.001);
    if (index < 0 || ! item.sections.getReference (index).liveExtend)
        return;

    liveExtendArmed = true;
    liveExtendSectionIndex = index;
    liveExtendLabel = item.sections.getReference (index).name + " +1";
    listeners.call ([] (Listener& l) { l.liveExtendChanged(); });
}

void ShowController::resetLiveExtend()
{
    liveExtendArmed = false;
    liveExtendSectionIndex = -1;
    liveExtendLabel.clear();
    listeners.call ([] (Listener& l) { l.liveExtendChanged(); });
}

void ShowController::seekCurrentSong (double mediaSeconds, bool chase)
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return;

    // Negative positions are clamped to 0.
    const double x = std::max (mediaSeconds, 0.0);
    player.seekToMediaSeconds (x);

    // The chase also updates the section-cue state to the section landed in, so the next tick
    // sends no cue for it.
    if (chase)
    {
        callIfSet (hooks.chaseMidiStateAtPosition, playingIndex, x);
        sectionCueTracking.row = playingIndex;
        sectionCueTracking.section = PlaybackTimes::sectionAt (playlist.getReference (playingIndex), x + 0.002);
    }

    listeners.call ([] (Listener& l) { l.positionJumped(); });
}

bool ShowController::tick (bool positionDragged)
{
    // The song end counts as due 0.25 s early: with an end of 180 s, it is due from 179.75 s of
    // played time.
    const auto songEndIsDue = [this]
    {
        return player.isPlaying() && player.getSongLengthSeconds() > 0.0
               && player.getPlayhead().playedSeconds >= getPlaybackEndSeconds() - 0.25;
    };

    const bool validRow = juce::isPositiveAndBelow (playingIndex, playlist.size());

    if (liveExtendArmed && validRow)
    {
        const auto& item = playlist.getReference (playingIndex);
        // A section index that no longer exists, because the sections were edited, disarms Live
        // Extend.
        if (! juce::isPositiveAndBelow (liveExtendSectionIndex, item.sections.size()))
        {
            resetLiveExtend();
        }
        else
        {
            const auto section = item.sections.getReference (liveExtendSectionIndex);
            const double end = PlaybackTimes::sectionEndTime (item, liveExtendSectionIndex);
            // A section shorter than 0.05 s, for example one from 60.00 s to 60.04 s, cannot be
            // repeated, so Live Extend disarms.
            if (section.timeSeconds + 0.05 >= end)
            {
                resetLiveExtend();
            }
            // A section that runs to the song's end (or past END) is repeated before the song
            // would end, which happens earlier than 0.06 s before that end.
            else if (player.getSongPositionSeconds() >= end - 0.06 || songEndIsDue())
            {
                // The label is set again after the seek and stays on screen while Live Extend is
                // already disarmed.
                const auto label = section.name + " +1";
                liveExtendArmed = false;
                liveExtendSectionIndex = -1;
                seekCurrentSong (section.timeSeconds, true);
                liveExtendLabel = label;
                listeners.call ([] (Listener& l) { l.liveExtendChanged(); });
                return true;   // the song goes on from the section's start: no song end this tick
            }
        }
    }

    // Cues follow only real playback. While paused, stopped or dragging, the tracking is cleared,
    // so the comparison starts afresh once play resumes.
    if (player.isPlaying() && ! positionDragged && validRow)
    {
        const auto& item = playlist.getReference (playingIndex);
        const int section = PlaybackTimes::sectionAt (item, player.getSongPositionSeconds() + 0.002);
        if (sectionCueTracking.row != playingIndex || sectionCueTracking.section != section)
        {
            sectionCueTracking.row = playingIndex;
            sectionCueTracking.section = section;
            if (section >= 0 && item.sections.getReference (section).cueIndex >= 0)
                callIfSet (hooks.sendLightingCue, item, item.sections.getReference (section).cueIndex, true);
        }
    }
    else
    {
        sectionCueTracking = {};
    }

    // handleSongEnd either continues to the next song or stops; false tells the caller that a song
    // end was handled on this tick.
    if (songEndIsDue())
    {
        handleSongEnd();
        return false;
    }
    return true;
}

//==================================================================================
void ShowController::setSelectedSongKey (int semitones)
{
    const int row = setlist.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    // The key is clamped to -3 to 3 semitones, so stepping up from 3 stays at 3.
    setlist.editSongAt (row, SongField::keyTempo, [semitones] (PlaylistItem& song) { song.keyShift = juce::jlimit (-3, 3, semitones); });
    const auto& item = playlist.getReference (row);
    // Only the playing row's shifter follows the change; other rows just store the new key.
    if ((player.isPlaying() || player.isPaused()) && row == playingIndex)
        engine.getShifter().setKeySemitones (item.keyShift); // the audio thread ramps to it

    callIfSet (hooks.updateStartEndEditButtons);
    listeners.call ([] (Listener& l) { l.playingRowChanged(); });
}

void ShowController::setSelectedSongTempo (int percent)
{
    const int row = setlist.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    const auto& item = playlist.getReference (row);
    // Read before the edit, because item refers to the row that the edit rewrites.
    const int oldPercent = item.tempoPercent;
    // The tempo is clamped to 80 to 120 percent; 110 becomes a shifter ratio of 1.1, and the
    // player gets the old and new ratios.
    setlist.editSongAt (row, SongField::keyTempo, [percent] (PlaylistItem& song) { song.tempoPercent = juce::jlimit (80, 120, percent); });
    if ((player.isPlaying() || player.isPaused()) && row == playingIndex)
    {
        engine.getShifter().setTempoRatio ((float) PlaybackTimes::clampTempo (item.tempoPercent / 100.0));
        applyTempoChangeToPlayingSong (oldPercent / 100.0, item.tempoPercent / 100.0);
    }

    callIfSet (hooks.updateStartEndEditButtons);
    listeners.call ([] (Listener& l) { l.playingRowChanged(); });
    listeners.call ([] (Listener& l) { l.headerChanged(); });
}

void ShowController::stepSelectedSongKey (int semitones)
{
    const int row = setlist.getSelectedRow();
    if (juce::isPositiveAndBelow (row, playlist.size()))
        setSelectedSongKey (playlist.getReference (row).keyShift + semitones);
}

void ShowController::stepSelectedSongTempo (int percent)
{
    const int row = setlist.getSelectedRow();
    if (juce::isPositiveAndBelow (row, playlist.size()))
        setSelectedSongTempo (playlist.getReference (row).tempoPercent + percent);
}

void ShowController::setSelectedSongGainDb (double gainDb)
{
    const int row = setlist.getSelectedRow();
    if (! juce::isPositiveAndBelow (row, playlist.size()))
        return;

    setlist.editSongAt (row, SongField::gain, [gainDb] (PlaylistItem& song) { song.gainDb = (float) gainDb; });
    // The gain goes to the engine whenever this row is the playing row, paused or not.
    if (row == playingIndex)
        engine.setSongGainLinear (songGainLinearFor (playlist.getReference (row).gainDb));

    listeners.call ([] (Listener& l) { l.playingRowChanged(); });
}

void ShowController::applyTempoChangeToPlayingSong (double oldRatio, double newRatio)
{
    // Listeners hear of a new length only when the player applied the change.
    if (! player.applyTempoChange (oldRatio, newRatio))
        return;

    listeners.call ([] (Listener& l) { l.songLengthChanged(); });
}

double ShowController::getPlaybackStartSeconds() const
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return 0.0;
    // The start and end follow the song's tempo ratio; with no playing row, the end is the
    // player's raw song length.
    return PlaybackTimes::playbackStartSeconds (playlist.getReference (playingIndex), player.getSongTempoRatio());
}

double ShowController::getPlaybackEndSeconds() const
{
    if (! juce::isPositiveAndBelow (playingIndex, playlist.size()))
        return player.getSongLengthSeconds();
    return PlaybackTimes::playbackEndSeconds (playlist.getReference (playingIndex), player.getSongTempoRatio(),
                                              player.getSongLengthSeconds());
}


void ShowController::applySettings (const AppSettings& s)
{
    playedSongBehaviour = s.playedSongBehaviour;   // clamped when read
}

void ShowController::storeSettings (AppSettings& s) const
{
    s.playedSongBehaviour = playedSongBehaviour;
}
