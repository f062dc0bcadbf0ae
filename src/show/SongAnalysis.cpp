/*
 * Measures songs of a setlist and writes the results back into it: one selected song's or the
 * whole playlist's loudness, sent to a loudness runner and turned into auto-level gain edits, and
 * the lengths of songs that have none, found by a duration scanner. Work is handed off with
 * callbacks that hold a weak reference, so results arriving after this object is gone are dropped.
 * Because rows can move or change while work runs, each result is matched back to a row by a key
 * rather than trusted by index. Running and cancel or rescan flags make overlapping requests
 * cancel or collapse instead of starting twice. Progress text, button states and message boxes all
 * go out through the listeners.
 */
#include "show/SongAnalysis.h"
#include "dsp/LoudnessAutoLevel.h"
#include "analysis/SongAnalysisInputs.h"

// GCC 12 takes ListenerList's iterator bookkeeping for a dangling pointer.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

namespace
{
// A measurement belongs to its row, and only while that row still has the media it measured:
// the same media may stand in the set twice, and a row's media may change during a run.
juce::String analysedSongKey (const PlaylistItem& song)
{
    // The newline joins identity and media signature; a result finds its row only when both still
    // match, so a row whose media was swapped mid-run is treated as gone.
    return songIdentityKey (song) + "\n" + songMediaSignature (song);
}
} // namespace

SongAnalysis::SongAnalysis (SetlistModel& setlistToUse)
    : setlist (setlistToUse), playlist (setlistToUse.getItems())
{
    // Paired with the removal in the destructor; the setlist must outlive this object.
    setlist.addListener (this);
}

SongAnalysis::~SongAnalysis()
{
    setlist.removeListener (this);
}

void SongAnalysis::setlistChanged (const SetlistChange& change)
{
    // Only a whole-set replacement starts a duration scan; edits to single rows do not.
    if (change.kind == SetlistChange::Kind::setReplaced)
        scanMissingDurations();
}

void SongAnalysis::message (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text)
{
    // Message boxes are not shown here; each listener decides how to present them.
    listeners.call ([&] (Listener& l) { l.analysisMessage (icon, title, text); });
}

//==============================================================================
void SongAnalysis::analyseSelectedTrack (float targetLufs)
{
    const int row = setlist.getSelectedRow();
    if (row < 0)
    {
        message (juce::MessageBoxIconType::WarningIcon, "No Track Selected", "Please select a track first.");
        return;
    }

    const auto& song = playlist.getReference (row);
    // The key is taken now, before the measurement, so the result can be matched against the row
    // as it was when the job began.
    auto job = loudnessJobItemFor (song, row, analysedSongKey (song));

    const juce::String analysing = job.isMultitrack() ? "Analysing multitrack mix..." : "Analysing...";
    listeners.call ([&] (Listener& l) { l.measuredLoudnessTextChanged (analysing); });
    // Disabled until showMeasurementResult re-enables it, on success and failure alike.
    listeners.call ([] (Listener& l) { l.analyseTrackEnabledChanged (false); });

    juce::WeakReference<SongAnalysis> weakThis (this);
    loudnessRunner.analyseTrack (std::move (job), [weakThis, targetLufs] (const LoudnessJobResult& result)
    {
        if (auto* self = weakThis.get())
            self->showMeasurementResult (result, targetLufs);
    });
}

void SongAnalysis::showMeasurementResult (const LoudnessJobResult& result, float targetLufs)
{
    listeners.call ([] (Listener& l) { l.analyseTrackEnabledChanged (true); });

    if (! result.success)
    {
        listeners.call ([] (Listener& l) { l.measuredLoudnessTextChanged ("Measurement Failed"); });
        message (juce::MessageBoxIconType::WarningIcon, "LUFS Analysis Failed",
                 "Could not analyse the selected track or its complete multitrack mix.");
        return;
    }

    // Looked up again because the set may have changed while measuring; a negative row means no
    // row still has the measured key.
    const int row = findAnalysedSongRow (result);
    if (row < 0)
    {
        listeners.call ([] (Listener& l) { l.measuredLoudnessTextChanged ("Track No Longer Available"); });
        return;
    }

    // The performer asked for this song's level: it is the song's gain edit.
    applySongAutoLevel (row, targetLufs, result.lufs, SongField::gain);
    listeners.call ([row] (Listener& l) { l.measuredSongGainReady (row); });

    // Read after the edit, so the message reports the gain the auto-level just set.
    const float gainDb = playlist.getReference (row).gainDb;

    const auto measured = "Measured: " + juce::String (result.lufs, 1) + " LUFS";
    listeners.call ([&] (Listener& l) { l.measuredLoudnessTextChanged (measured); });
    listeners.call ([] (Listener& l) { l.analysedSongsChanged (false, true); });

    message (juce::MessageBoxIconType::InfoIcon, "Auto Level Complete", autoLevelCompleteMessage (result.lufs, gainDb));
}

void SongAnalysis::analysePlaylist (double typedTargetLufs)
{
    // A second call while a run is active acts as the cancel button. The flag is raised before the
    // runner is told, so progress steps already posted stay hidden.
    if (playlistLoudnessAnalysisRunning)
    {
        playlistLoudnessCancelRequested.store (true);
        loudnessRunner.requestPlaylistCancel();
        listeners.call ([] (Listener& l) { l.playlistAnalysisTextChanged ("Cancelling..."); });
        return;
    }

    std::vector<LoudnessJobItem> work;
    for (int row = 0; row < playlist.size(); ++row)
    {
        const auto& song = playlist.getReference (row);
        auto job = loudnessJobItemFor (song, row, analysedSongKey (song));
        // Rows without their media are left out of the work and are not counted as not analysed in
        // the summary.
        if (songMediaIsPresent (job))
            work.push_back (std::move (job));
    }

    if (work.empty())
    {
        message (juce::MessageBoxIconType::InfoIcon, "No Tracks To Analyse",
                 "The current show playlist has no available audio or multitrack items for LUFS analysis.");
        return;
    }

    const double targetLufs = clampPlaylistTargetLufs (typedTargetLufs);

    juce::WeakReference<SongAnalysis> weakThis (this);
    const bool started = loudnessRunner.analysePlaylist (
        std::move (work),
        [weakThis] (int k, int total, bool multitrack)
        {
            if (auto* self = weakThis.get())
                self->showPlaylistLoudnessItemProgress (k, total, multitrack);
        },
        [weakThis, targetLufs] (const std::vector<LoudnessJobResult>& results, bool cancelled, int processed, int total)
        {
            if (auto* self = weakThis.get())
                self->showPlaylistLoudnessProgress (results, targetLufs, cancelled, processed, total);
        });

    // When the runner refuses to start, no flag or button text changes.
    if (! started)
        return;

    playlistLoudnessAnalysisRunning = true;
    playlistLoudnessCancelRequested.store (false);
    listeners.call ([] (Listener& l) { l.analyseTrackEnabledChanged (false); });
    listeners.call ([] (Listener& l) { l.playlistAnalysisTextChanged ("Cancel Analysis"); });
}

void SongAnalysis::showPlaylistLoudnessItemProgress (int k, int total, bool multitrack)
{
    // A step posted just before the user cancelled must not hide "Cancelling...".
    if (! playlistLoudnessAnalysisRunning || playlistLoudnessCancelRequested.load())
        return;

    const auto text = playlistProgressButtonText (multitrack, k, total);
    listeners.call ([&] (Listener& l) { l.playlistAnalysisTextChanged (text); });
}

void SongAnalysis::showPlaylistLoudnessProgress (const std::vector<LoudnessJobResult>& results, double targetLufs,
                                                 bool cancelled, int processed, int total)
{
    int levelled = 0, notAnalysed = 0;

    for (const auto& result : results)
    {
        // A failed measurement and a row that no longer matches both count as not analysed.
        const int row = result.success ? findAnalysedSongRow (result) : -1;
        if (row < 0)
        {
            ++notAnalysed;
            continue;
        }

        // Playlist results are tagged as an analysis edit, not as the song's gain edit used for a
        // single track.
        applySongAutoLevel (row, (float) targetLufs, result.lufs, SongField::analysis);
        ++levelled;
    }

    // Reset whether the run finished or was cancelled, so the button returns to "Analyse
    // Playlist".
    playlistLoudnessAnalysisRunning = false;
    playlistLoudnessCancelRequested.store (false);
    listeners.call ([] (Listener& l) { l.analyseTrackEnabledChanged (true); });
    listeners.call ([] (Listener& l) { l.playlistAnalysisTextChanged ("Analyse Playlist"); });
    listeners.call ([levelled] (Listener& l) { l.analysedSongsChanged (true, levelled > 0); });

    const auto summary = buildPlaylistLevelSummary (levelled, notAnalysed, cancelled, processed, total);
    message (juce::MessageBoxIconType::InfoIcon, summary.title, summary.message);
}

int SongAnalysis::findAnalysedSongRow (const LoudnessJobResult& result) const
{
    // The row hint is passed along with the key, so a row that moved can still be found by its
    // key.
    return findSongRowByIdentity (playlist.size(),
                                  [this] (int row) { return analysedSongKey (playlist.getReference (row)); },
                                  result.songKey, result.rowHint);
}

void SongAnalysis::applySongAutoLevel (int row, float targetLufs, double measuredLufs, SongField field)
{
    // Edits go through the setlist tagged with the field, rather than touching the playlist item
    // directly.
    setlist.editSongAt (row, field, [=] (PlaylistItem& song) { applyAutoLevel (song, targetLufs, measuredLufs); });
    listeners.call ([row] (Listener& l) { l.songAutoLevelled (row); });
}

void SongAnalysis::shutdownLoudness()
{
    // Raised before the runner shuts down, so any progress steps still delivered are ignored.
    playlistLoudnessCancelRequested.store (true);
    loudnessRunner.shutdown();
}

//==============================================================================
void SongAnalysis::scanMissingDurations()
{
    // Requests during a scan collapse into one rescan when it finishes.
    if (durationScanRunning)
    {
        // Any number of requests during a scan leave just this one flag, giving a single rescan.
        durationRescanRequested = true;
        return;
    }

    // A song with no media to measure is shown without a length.
    for (int row = 0; row < playlist.size(); ++row)
        if (const auto& song = playlist.getReference (row);
            song.durationSeconds <= 0.0 && song.durationSeconds != -1.0 && ! hasDurationMedia (song))
            setlist.editSongAt (row, SongField::inMemory, [] (PlaylistItem& s) { s.durationSeconds = -1.0; });

    // Songs already marked with a length of -1 are left unscanned by this pass; those with a
    // length of zero or less and media present remain for the planner.
    auto jobs = planDurationScan (playlist);
    // Sent even when there are no jobs, so the -1 marks just set are shown.
    listeners.call ([] (Listener& l) { l.durationScanChanged(); });

    if (jobs.empty())
        return;

    durationScanRunning = true;
    durationRescanRequested = false;
    listeners.call ([] (Listener& l) { l.durationScanChanged(); });

    juce::WeakReference<SongAnalysis> weakThis (this);
    durationScanner.start (std::move (jobs), [weakThis] (std::vector<DurationScanResult> results)
    {
        // The scanner's callback is not assumed to run on the message thread; results are moved
        // into an async call, and the weak reference is checked there.
        juce::MessageManager::callAsync ([weakThis, results = std::move (results)]
        {
            if (auto* self = weakThis.get())
                self->applyScannedDurations (results);
        });
    });
}

void SongAnalysis::applyScannedDurations (const std::vector<DurationScanResult>& results)
{
    // Rows may have moved or gone since the scan started: matched again by their media.
    for (int row = 0; row < playlist.size(); ++row)
        if (const auto seconds = scannedDurationOf (playlist.getReference (row), results))
            setlist.editSongAt (row, SongField::inMemory, [s = *seconds] (PlaylistItem& song) { song.durationSeconds = s; });
    // Listeners receive every result, including any that matched no row.
    listeners.call ([&] (Listener& l) { l.durationsScanned (results); });

    durationScanRunning = false;
    // Read before clearing, because scanMissingDurations below would otherwise see it still set
    // and only request another rescan.
    const bool rescan = durationRescanRequested;
    durationRescanRequested = false;
    listeners.call ([] (Listener& l) { l.durationScanChanged(); });
    listeners.call ([] (Listener& l) { l.durationScanFinished(); });

    // Also rescans when rows needing a length were added during the scan without going through
    // scanMissingDurations.
    if (rescan || setlist.hasItemsNeedingDurationScan())
        scanMissingDurations();
}

void SongAnalysis::stopDurationScan()
{
    // Bounded by the scanner's shutdown timeout rather than waiting indefinitely.
    durationScanner.stop (DurationScanner::shutdownTimeoutMs);
}
