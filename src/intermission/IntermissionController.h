#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "intermission/IntermissionMidiRecorder.h"
#include "intermission/IntermissionPlayer.h"
#include "intermission/IntermissionPlaylist.h"
#include "analysis/TrackTempoAnalysis.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class WorkerThread;

// The intermission music: its playlist, settings and player, the playlist's file and autosave,
// and the analysis pool of its tracks. Message thread; the audio callback renders getPlayer().
class IntermissionController
{
public:
    using Settings = IntermissionSettings;

    // The autosave goes to autosaveFile; the reader factory opens the tracks (null: every format
    // the program reads, audio only).
    explicit IntermissionController (juce::File autosaveFile = getDefaultAutoSaveFile(), AudioReaderFactory openReader = {});
    ~IntermissionController();

    // What the intermission asks of the show, the screen and the MIDI routes; set by the root
    // before the first use. An empty hook is skipped (an empty question answers no).
    struct Hooks
    {
        std::function<bool()> isShowPlayingOrPaused, isPreShowCheckActive;
        // A refusal: warning or information box, title and one sentence.
        std::function<void (bool warning, const juce::String& title, const juce::String& message)> tell;
        std::function<void()> resetShowLimiter;
        std::function<void (bool allNotesOff)> releaseRouteMidiOutputs;
        std::function<void (const IntermissionCue&)> sendCue;
        std::function<void (const IntermissionMidiEvent&)> sendEvent;
        // The intermission button's state, the Pause and Stop buttons (and the open window).
        std::function<void()> stateChanged;
    };
    Hooks hooks;

    // What the main screen's Intermission Music button shows.
    enum class ButtonState { idle, playing, paused, fading };
    ButtonState getButtonState() const noexcept { return buttonState; }
    static juce::String buttonText (ButtonState s);
    static juce::Colour buttonColour (ButtonState s);

    // "IntermissionAutoSave.xml" in the Dazod folder.
    static juce::File getDefaultAutoSaveFile();
    const juce::File& getAutoSaveFile() const noexcept { return autoSaveFile; }

    // Lives as long as the controller; the audio callback may render it from the first
    // device opening on.
    IntermissionPlayer& getPlayer() noexcept { return player; }
    const IntermissionPlayer& getPlayer() const noexcept { return player; }
    bool isActive() const noexcept { return player.isActive(); }

    //==================================================================================
    // The playlist
    const juce::Array<IntermissionTrack>& getPlaylist() const noexcept { return playlist; }
    const Settings& getSettings() const noexcept { return settings; }

    struct LoadResult
    {
        bool loaded = false;
        int missingCount = 0;
        juce::String title, message;   // what to tell the user when not empty
    };
    // Replaces the playlist with a document's (refused while the music plays) and starts the
    // analysis of its tracks. Tracks whose files are missing stay in the playlist, marked
    // unavailable, and are not played.
    LoadResult loadPlaylistText (const juce::String& text, const juce::String& nameOverride, juce::uint32 now);
    // A file the user chose: the playlist is named after it and missing tracks are reported.
    LoadResult loadPlaylistFile (const juce::File& file, juce::uint32 now);
    // Looks at every track's file again: a track whose file came back can play, one whose file
    // went is marked missing. True when any track changed.
    bool refreshAvailability();
    // At start-up: the autosave, when there is one, silently.
    bool loadAutosave (juce::uint32 now);
    // Writes a copy (".korvuintermission" put in place of another extension) and names the playlist
    // after it; an empty playlist is not written.
    juce::Result savePlaylistAs (const juce::File& chosen, juce::uint32 now);

    // Edits: each marks the playlist changed, so the autosave follows 500 ms after the last one.
    void setSettings (const Settings& newSettings, juce::uint32 now);
    bool removeTrack (const juce::String& id, juce::uint32 now);
    void markDirty (juce::uint32 now) { scheduleAutosave (now + 500); }

    // The player's queue: the available tracks in playlist order; the silence bounds only where
    // skip silence applies to an analysed track.
    std::vector<IntermissionQueueEntry> buildQueue() const;

    //==================================================================================
    // Playback (refused while not prepared, or with nothing to play)
    bool startPlayback (int playlistIndex);

    // Intermission music as the show starts it: refused, with the reason told, while a show song
    // plays or is paused, during Pre-Show Check, with an empty playlist or a missing file. Then the
    // start cue and the first track's cue. trackIndex < 0: the resume point.
    bool startIntermission (int trackIndex);
    // Stop Intermission: fades out over 1.25 s; the poll then ends the music with the stop cue.
    bool fadeOutIntermission();
    // Next: the history's next entry, or the queue's next track, with its cue.
    bool skipToNextTrack();
    // Clears the track's recorded events' sent flags and sends its cue (after All Notes Off).
    void sendTrackCue (int playlistIndex, bool releaseOutputsFirst);
    // MIDI lighting recording into the playing track, onto a named lighting route: refused while
    // the music does not play or without a route. Each message the MIDI input brings is added to
    // the track playing then, at its time there, and passes through to the route at the next poll.
    bool startLightingRecording (const juce::String& lightingRouteId);
    // Takes what arrived before the stop, then writes the autosave at once.
    void stopLightingRecording();
    bool isRecording() const noexcept { return midiRecorder.isRecording(); }
    const juce::String& getRecordingRoute() const noexcept { return recordingRoute; }
    // The MIDI input's tap (the root registers it with the MIDI manager).
    IntermissionMidiRecorder& getMidiRecorder() noexcept { return midiRecorder; }
    // A recorded event lands in its track (the playlist row), unsent, so the next poll sends it.
    void addRecordedEvent (int playlistIndex, const IntermissionMidiEvent& event, juce::uint32 now);
    bool fadeOut() { return player.startFadeOut(); }
    void setTalkOver (bool on) { talkOver = on; player.setTalkOver (on, settings.talkOverDuckDb); }
    bool isTalkOverOn() const noexcept { return talkOver; }
    // The playlist row of the player's track, -1 when none.
    int getPlayingPlaylistIndex() const noexcept;

    // The timer's share: the autosave once its deadline has passed, then the player's state.
    void tick (juce::uint32 now);
    IntermissionPollResult pollPlayer();
    void togglePause();

    // The playlist is written once the deadline has passed (safe across the counter wrap).
    void scheduleAutosave (juce::uint32 deadlineMs);
    bool isAutosavePending() const noexcept { return autosaveDirty; }
    // Writes the playlist to the autosave file; a failure is silent and tried again five seconds later.
    void autosavePlaylist();

    JobPool& getAnalysisPool() noexcept { return analysisPool; }
    bool isAnalysisRunning() const noexcept { return analysisRunning.load(); }

    //==================================================================================
    // Analysis of the tracks: loudness, peak, audible range and duration on one thread per run,
    // tempo one track at a time on the analysis pool. Results come back on the message thread
    // and find their track by id.
    // A run over every track (selectedId empty) or one; force: also tracks already measured.
    // While a run is active the request is remembered for one re-run.
    void startAnalysis (bool force, const juce::String& selectedId = {});
    void startBpmJob (const juce::String& id, bool force);
    // Asks the run to stop before its next track.
    void cancelAnalysis() { analysisCancelRequested->store (true); }
    int findTrackById (const juce::String& id) const noexcept;
    const juce::String& getAnalysisStatus() const noexcept { return analysisStatus; }
    int getAnalysedCount() const noexcept { return analysedCount; }
    int getAnalysisTotal() const noexcept { return analysisTotal; }
    // The tempo analysis' readers and external decoder (tests give their own).
    void setTempoOptions (TrackTempoOptions o) { tempoOptions = std::move (o); }

    // The playlist edits of the window that change a track's tempo (typed, 0 clears it).
    void setTrackBpm (const juce::String& id, double bpm, juce::uint32 now);
    //==================================================================================
    // Playlist editing (IntermissionEditing.cpp). Edits find their track by id, mark the playlist
    // changed and report through stateChanged. While the music plays only moves and removals of
    // upcoming tracks are taken: the playing track stays where it is and the player takes the
    // new order at once, or the previous order comes back.
    enum class EditResult { done, nothing, playing, transition, protectedTrack, notApplied };
    // The file types a playlist takes: mp3, wav, mp4, m4a, aac, flac, ogg (any case).
    static bool isAcceptedAudioFile (const juce::File& file);
    // Appends the existing files of an accepted type whose path is not in the playlist yet, then
    // starts their tempo jobs and the analysis of unmeasured tracks. Nothing while the music
    // plays. Returns how many were added.
    int addFiles (const juce::Array<juce::File>& files, juce::uint32 now);
    // delta -1 moves the track up a row, +1 down.
    EditResult moveTrack (const juce::String& id, int delta, juce::uint32 now);
    EditResult deleteTrack (const juce::String& id, juce::uint32 now);
    // Hands the edited playlist to a playing player: true when nothing had to be done or it took it.
    bool rebuildQueue (juce::uint32 now);
    EditResult clearPlaylist (juce::uint32 now);
    EditResult clearTrackAutomation (const juce::String& id, juce::uint32 now);
    void setTrackGain (const juce::String& id, float gainDb, juce::uint32 now);
    void setTrackCue (const juce::String& id, const IntermissionCue& cue, juce::uint32 now);
    // A tapped tempo (45..240): tempo source and state "tapped", the given confidence.
    void setTappedBpm (const juce::String& id, double bpm, double confidence, juce::uint32 now);
    // The playlist's target loudness (-30..-5) and the gain of every measured track.
    void setTargetLufs (float target, juce::uint32 now);
    // Previous: the play history's earlier entry, with its cue.
    bool skipToPreviousTrack();
    // The position bar: seconds from the current track's start; not during a crossfade or fade-out.
    bool seekCurrentTrack (double seconds);
    // Talk Over: turns on only while the music plays and is not fading out; always turns off.
    bool toggleTalkOver();

    // Shut-down in two steps, as the rest of the shut-down needs: first the analysis jobs
    // (waited for, bounded) and the cancel request, then the playlist state and the player.
    void removeAnalysisJobs();
    void requestAnalysisCancel();
    void joinAnalysisThread();
    void shutdown();

private:
    struct AnalysisResult;
    class BpmJob;
    void storeAnalysisResult (const AnalysisResult& r, float target);
    void finishAnalysis (const std::vector<AnalysisResult>& results, float target, bool cancelled);
    void storeBpmResult (const juce::String& id, const TrackTempoEstimate& result);
    void endOfMusic();
    // The audio device stopped under the music: it ends as a fade-out would, and the next start
    // plays the interrupted track again.
    void musicInterrupted();
    // The messages the MIDI input took since the last tick, into the playing track (the
    // message-thread step of a recording; the playlist is marked changed once for them all).
    void takeRecordedMidi (juce::uint32 now);
    bool appendRecordedEvent (int playlistIndex, const IntermissionMidiEvent& event);
    // Takes what arrived before the end; messages the full ring refused are told about.
    void endLightingRecording (bool tellWhatWasLost = true);
    void fireDueEvents();
    void changed() { if (hooks.stateChanged != nullptr) hooks.stateChanged(); }
    void tell (bool warning, const juce::String& title, const juce::String& message);

    Settings settingsForWriting() const;
    int playlistIndexOfQueue (int queueIndex) const noexcept;

    juce::File autoSaveFile;
    juce::Array<IntermissionTrack> playlist;
    IntermissionPlayer player;
    Settings settings;
    bool talkOver = false;
    bool autosaveDirty = false;
    bool tempoOptionsPending = false;   // refused during a crossfade or fade; applied after it
    juce::uint32 autosaveDeadlineMs = 0, lastTickMs = 0;
    std::atomic<bool> analysisRunning { false };
    // Shared with the analysis thread, which may outlive this controller when its stop overruns.
    std::shared_ptr<std::atomic<bool>> analysisCancelRequested = std::make_shared<std::atomic<bool>> (false);
    bool analysisRerun = false;
    int analysedCount = 0, analysisTotal = 0;
    juce::String analysisStatus;
    std::map<juce::String, IntermissionAnalysisState> analysisStateBeforeRun;   // by track id: what a track showed before this run took it
    AudioReaderFactory analysisReader;
    TrackTempoOptions tempoOptions;
    std::unique_ptr<WorkerThread> analysisThread;
    JobPool analysisPool { 1 };

    ButtonState buttonState = ButtonState::idle;
    IntermissionMidiRecorder midiRecorder { player };
    juce::String recordingRoute;
    // Where the music was when the recording last looked (its row, the track's time, the
    // millisecond counter then): what arrived before the music ended, and is taken after, is
    // timed from it.
    struct RecordingPlace
    {
        int row = -1;
        double position = 0.0, readAtMs = 0.0;
        bool paused = false;
    };
    RecordingPlace recordingPlace;

    JUCE_DECLARE_WEAK_REFERENCEABLE (IntermissionController)
    JUCE_DECLARE_NON_COPYABLE (IntermissionController)
};
