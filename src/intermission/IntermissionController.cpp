/*
 * Runs the intermission music on the message thread: loading, saving and autosaving the playlist,
 * turning it into the player's queue, and polling the player on each timer tick. Loads replace the
 * playlist and settings and start tempo jobs and the loudness analysis. Edits and player changes
 * call markDirty, and tick writes the autosave once its deadline passes. tick also takes
 * interruptions and recorded MIDI before pollPlayer, which maps queue indices back to playlist
 * rows for cues and the resume point. Shut-down cancels the analysis and joins its thread before
 * the last autosave and the player stop.
 */
#include "intermission/IntermissionController.h"

#include "common/DazodFolders.h"
#include "common/MillisecondClock.h"
#include "common/TextFiles.h"
#include "common/WorkerThread.h"

// analysisReader falls back to a reader factory built on the program's format manager when none is
// given, while the player receives openReader exactly as passed, null included.
IntermissionController::IntermissionController (juce::File autosaveFile, AudioReaderFactory openReader)
    : autoSaveFile (std::move (autosaveFile)), player (openReader),
      analysisReader (openReader != nullptr ? openReader : makeMediaAudioReaderFactory (makeDazodAudioFormatManager()))
{
}

// Tempo jobs are removed first, with a bounded wait; then the run is asked to stop and its thread
// is joined.
IntermissionController::~IntermissionController()
{
    removeAnalysisJobs();
    requestAnalysisCancel();
    joinAnalysisThread();
}

juce::File IntermissionController::getDefaultAutoSaveFile()
{
    return DazodFolders::getDazodFolder().getChildFile ("IntermissionAutoSave.xml");
}

IntermissionController::LoadResult IntermissionController::loadPlaylistText (const juce::String& text,
                                                                             const juce::String& nameOverride, juce::uint32 now)
{
    LoadResult result;
    // While the music is active the load is refused: the result has loaded false and no message,
    // so the caller has nothing to show.
    if (player.isActive())
        return result;

    auto doc = readIntermissionPlaylistXml (text, nameOverride);
    if (! doc.has_value())
    {
        result.title = "Invalid Intermission Playlist";
        result.message = "The selected file is not a Dazod Intermission Music playlist.";
        return result;
    }

    playlist = std::move (doc->tracks);
    settings = doc->settings;
    talkOver = false;
    markDirty (now);
    result.loaded = true;
    result.missingCount = doc->missingCount;

    // The tracks are measured in the background: their tempo, then loudness and silence (a run
    // that is active now is asked to run once more when it ends).
    for (const auto& t : playlist)
        if (t.bpm <= 0.0 && t.bpmState != IntermissionTempoState::detecting && t.id.isNotEmpty())
            startBpmJob (t.id, false);
    // Without force, only tracks lacking a loudness or a duration are queued; if a run is already
    // active, this call only sets the re-run flag.
    startAnalysis (false);
    changed();
    return result;
}

IntermissionController::LoadResult IntermissionController::loadPlaylistFile (const juce::File& file, juce::uint32 now)
{
    // Anything other than a regular file returns a default result, with loaded false and no
    // message.
    if (! isRegularFile (file))
        return {};
    const auto bytes = [&file]
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }();
    // The file's name without its extension becomes the playlist's name override.
    auto result = loadPlaylistText (decodeTextBytes (bytes.getData(), bytes.getSize()), file.getFileNameWithoutExtension(), now);
    // The notice about missing music is set only when the load succeeded.
    if (result.loaded && result.missingCount > 0)
    {
        result.title = "Some Music Was Missing";
        result.message = describeMissingIntermissionTracks (result.missingCount);
    }
    return result;
}

bool IntermissionController::loadAutosave (juce::uint32 now)
{
    if (! isRegularFile (autoSaveFile))
        return false;
    juce::MemoryBlock bytes;
    if (! autoSaveFile.loadFileAsData (bytes))
        return false;
    // Named by its own document; missing music is not reported at start-up.
    return loadPlaylistText (decodeTextBytes (bytes.getData(), bytes.getSize()), {}, now).loaded;
}

juce::Result IntermissionController::savePlaylistAs (const juce::File& chosen, juce::uint32 now)
{
    if (chosen == juce::File())
        return juce::Result::fail ("No file was chosen.");
    if (playlist.isEmpty())
        return juce::Result::fail ("Import some music before saving an Intermission playlist.");
    // A name that already ends in the playlist extension is kept; any other extension is replaced,
    // so "show.xml" becomes "show" with the playlist extension.
    const auto file = chosen.hasFileExtension (intermissionPlaylistExtension) ? chosen : chosen.withFileExtension (intermissionPlaylistExtension);
    const auto previousName = settings.name;
    // The name is set before writing so the file records it, and it is restored if the write
    // fails, leaving the playlist's name unchanged after a failed save.
    settings.name = file.getFileNameWithoutExtension().isNotEmpty() ? file.getFileNameWithoutExtension() : juce::String ("Intermission Playlist");

    const auto written = replaceTextFileAtomically (file, intermissionPlaylistText (settingsForWriting(), playlist));
    if (written.failed())
    {
        settings.name = previousName;
        return juce::Result::fail ("Dazod could not save the Intermission Music playlist.");
    }
    markDirty (now);
    return juce::Result::ok();
}

void IntermissionController::setSettings (const Settings& s, juce::uint32 now)
{
    // The new strength is compared after snapping, so a value that snaps to the current one does
    // not count as a change. If the player refuses the new options, they stay pending and
    // pollPlayer retries them.
    const bool tempoChanged = s.tempoMatch != settings.tempoMatch || s.tempoBridge != settings.tempoBridge
                              || snapTempoStrengthPercent (s.tempoStrengthPercent) != settings.tempoStrengthPercent;
    settings = s;
    settings.tempoStrengthPercent = snapTempoStrengthPercent (s.tempoStrengthPercent);
    // The player receives volume, crossfade and Talk Over on every call, whether they changed or
    // not.
    player.setMasterVolumeDb (settings.volumeDb);
    player.setCrossfade (settings.crossfadeEnabled, settings.crossfadeSeconds);
    player.setTalkOver (talkOver, settings.talkOverDuckDb);
    // Only a change of the tempo options re-decides the ratios (and may retune the playing track).
    if (tempoChanged || tempoOptionsPending)
        tempoOptionsPending = ! player.setTempoOptions (settings.tempoMatch, settings.tempoBridge, settings.tempoStrengthPercent);
    markDirty (now);
}

bool IntermissionController::refreshAvailability()
{
    bool changedAny = false;
    for (auto& t : playlist)
    {
        // Each track's file is checked on disk again, and changedAny becomes true when any track
        // flips in either direction.
        const bool missing = ! isRegularFile (juce::File (t.filePath));
        changedAny = changedAny || missing != t.unavailable;
        t.unavailable = missing;
    }
    if (changedAny)
        changed();
    return changedAny;
}

std::vector<IntermissionQueueEntry> IntermissionController::buildQueue() const
{
    std::vector<IntermissionQueueEntry> queue;
    for (int i = 0; i < playlist.size(); ++i)
    {
        const auto& t = playlist.getReference (i);
        if (t.unavailable)
            continue;
        IntermissionQueueEntry e;
        e.id = t.id;
        e.path = t.filePath;
        e.title = t.title;
        e.bpm = t.bpm;
        e.trackGainDb = t.trackGainDb;
        e.playlistIndex = i;
        // Silence bounds are passed only when skip silence is on and the track is analysed, with a
        // positive duration and a non-empty audible range; otherwise the entry keeps its default
        // bounds.
        if (settings.skipSilence && t.analysisState == IntermissionAnalysisState::analysed && t.sourceDurationSeconds > 0.0 && t.audibleStartSeconds < t.audibleEndSeconds)
        {
            e.audibleStartSeconds = t.audibleStartSeconds;
            e.audibleEndSeconds = t.audibleEndSeconds;
            e.sourceDurationSeconds = t.sourceDurationSeconds;
        }
        queue.push_back (e);
    }
    return queue;
}

bool IntermissionController::startPlayback (int playlistIndex)
{
    const auto queue = buildQueue();
    int startIndex = 0;
    // Playback starts at the first queue entry at or after the requested row. With rows 0, 2 and 3
    // queued and row 1 requested, the start is queue index 1, which is row 2. A row past the end
    // falls back to index 0.
    for (size_t q = 0; q < queue.size(); ++q)
        if (queue[q].playlistIndex >= playlistIndex)
        {
            startIndex = (int) q;
            break;
        }

    IntermissionPlayer::StartOptions o;
    o.shuffle = settings.shuffle;
    o.crossfadeSeconds = settings.crossfadeSeconds;
    o.volumeDb = settings.volumeDb;
    o.tempoMatch = settings.tempoMatch;
    o.crossfadeEnabled = settings.crossfadeEnabled;
    o.tempoBridge = settings.tempoBridge;
    o.tempoStrengthPercent = settings.tempoStrengthPercent;
    if (! player.start (queue, startIndex, o))
        return false;
    // Talk Over is applied again after a successful start, so the current setting holds for the
    // new run.
    player.setTalkOver (talkOver, settings.talkOverDuckDb);
    return true;
}

int IntermissionController::playlistIndexOfQueue (int queueIndex) const noexcept
{
    const auto& queue = player.getQueue();
    // Queue indices out of range, such as -1 for no track, give -1.
    return queueIndex >= 0 && queueIndex < (int) queue.size() ? queue[(size_t) queueIndex].playlistIndex : -1;
}

int IntermissionController::getPlayingPlaylistIndex() const noexcept
{
    return player.isActive() ? playlistIndexOfQueue (player.getCurrentTrackIndex()) : -1;
}

IntermissionController::Settings IntermissionController::settingsForWriting() const
{
    auto s = settings;
    // While the music plays, the saved resume index is the player's resume candidate mapped to its
    // row; otherwise the settings are written as they are.
    if (player.isActive())
        if (const int resume = playlistIndexOfQueue (player.getResumeCandidate()); resume >= 0)
            s.resumeIndex = resume;
    return s;
}

void IntermissionController::tick (juce::uint32 now)
{
    lastTickMs = now;
    // An interruption is handled before recorded MIDI is taken and before the autosave and the
    // poll.
    if (player.takeInterruption())
        musicInterrupted();
    takeRecordedMidi (now);
    // The autosave is written on the first tick past its deadline, so at the earliest 500 ms after
    // the last edit.
    if (autosaveDirty && deadlineHasPassed (now, autosaveDeadlineMs))
        autosavePlaylist();

    pollPlayer();
}

IntermissionPollResult IntermissionController::pollPlayer()
{
    if (! player.isActive())
        return {};
    takeRecordedMidi (lastTickMs);   // while the music is still where the messages arrived
    const auto result = player.poll();
    if (result.newTrackIndex >= 0)
    {
        // A track the crossfade started: its own cue, its recorded events from the start again.
        sendTrackCue (playlistIndexOfQueue (result.newTrackIndex), true);
        if (const int resume = playlistIndexOfQueue (player.getResumeCandidate()); resume >= 0)
            settings.resumeIndex = resume;
        markDirty (lastTickMs);
    }
    else if (result.changed && ! result.stopped)
        if (const int resume = playlistIndexOfQueue (player.getResumeCandidate()); resume >= 0)
        {
            // Other changes move the resume point only when the candidate maps to a row; a stopped
            // result skips this step.
            settings.resumeIndex = resume;
            markDirty (lastTickMs);
        }

    // A stop returns before due events, pending tempo options and the changed() call below are
    // handled.
    if (result.stopped)
    {
        endOfMusic();
        return result;
    }
    fireDueEvents();
    // Pending tempo options wait until the player is in neither a crossfade nor a fade-out; a
    // refusal keeps them pending for the next poll.
    if (tempoOptionsPending && ! player.isInTransition() && ! player.isFadingOut())
        tempoOptionsPending = ! player.setTempoOptions (settings.tempoMatch, settings.tempoBridge, settings.tempoStrengthPercent);
    if (result.changed)
        changed();
    return result;
}

void IntermissionController::togglePause()
{
    if (! player.isActive())
        return;
    // The button state changes only when the player accepted the pause change, while changed() is
    // called either way.
    if (player.setPaused (! player.isPaused()))
        buttonState = player.isPaused() ? ButtonState::paused : ButtonState::playing;
    changed();
}

void IntermissionController::scheduleAutosave (juce::uint32 deadlineMs)
{
    autosaveDirty = true;
    autosaveDeadlineMs = deadlineMs;
}

void IntermissionController::autosavePlaylist()
{
    // The dirty flag is cleared before writing, so a failed write sets it again through
    // scheduleAutosave. With no autosave file, nothing is written and nothing is retried.
    autosaveDirty = false;
    if (autoSaveFile == juce::File())
        return;
    autoSaveFile.getParentDirectory().createDirectory();
    if (replaceTextFileAtomically (autoSaveFile, intermissionPlaylistText (settingsForWriting(), playlist)).failed())
        scheduleAutosave (lastTickMs + 5000);   // silent; tried again a little later
}

void IntermissionController::removeAnalysisJobs()
{
    // Removes the pool's tempo jobs with a bound of 10000 on the wait.
    analysisPool.removeAllJobs (true, 10000);
}

void IntermissionController::requestAnalysisCancel()
{
    // Sets the current run's flag, which is checked before each track, and also signals the worker
    // thread so a measurement in progress can stop.
    analysisCancelRequested->store (true);
    if (analysisThread != nullptr)
        analysisThread->signalStop();
}

void IntermissionController::shutdown()
{
    // The analysis is stopped and its thread joined before the playlist is written.
    requestAnalysisCancel();
    joinAnalysisThread();
    endLightingRecording (false);   // nothing is shown while the program closes
    // The next start resumes the intermission music where it stopped.
    if (player.isActive())
        settings = settingsForWriting();
    // The playlist is written at once, whatever the dirty flag says, and only then does the player
    // stop.
    autosavePlaylist();
    player.stop();
}
