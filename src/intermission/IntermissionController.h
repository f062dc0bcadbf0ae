#pragma once

#include "common/JuceHeaders.h"
#include "intermission/IntermissionPlayer.h"
#include "intermission/IntermissionPlaylist.h"

#include <vector>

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
    // Replaces the playlist with a document's (refused while the music plays). Tracks whose files
    // are missing stay in the playlist, marked unavailable, and are never played.
    LoadResult loadPlaylistText (const juce::String& text, const juce::String& nameOverride, juce::uint32 now);
    // A file the user chose: the playlist is named after it and missing tracks are reported.
    LoadResult loadPlaylistFile (const juce::File& file, juce::uint32 now);
    // At start-up: the autosave, when there is one, silently.
    bool loadAutosave (juce::uint32 now);
    // Writes a copy (".korvuintermission" put in place of another extension) and names the playlist after it.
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

    juce::ThreadPool& getAnalysisPool() noexcept { return analysisPool; }
    bool isAnalysisRunning() const noexcept { return analysisRunning.load(); }

    // Shut-down in two steps, as the rest of the shut-down needs: first the analysis jobs
    // (waited for, bounded) and the cancel request, then the playlist state and the player.
    void removeAnalysisJobs();
    void requestAnalysisCancel();
    void shutdown();

private:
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
    std::atomic<bool> analysisRunning { false }, analysisCancelRequested { false };
    juce::ThreadPool analysisPool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntermissionController)
};
