#pragma once

#include "common/JuceHeaders.h"
#include "intermission/IntermissionPlayer.h"

// The intermission music: its playlist, player and settings, the playlist's autosave and
// the analysis of its tracks. Message thread; the audio callback renders getPlayer().
class IntermissionController
{
public:
    struct Settings
    {
        juce::String name { "Unsaved" };
        int resumeIndex = 0;
        double crossfadeSeconds = 6.0;
        double volumeDb = -6.0;
        double talkOverDuckDb = -18.0;
        bool shuffle = false;
        bool tempoMatch = false;
        bool crossfadeEnabled = true;
        bool tempoBridge = false;
        int tempoStrengthPercent = 6;
        double targetLUFS = -15.0;
        bool skipSilence = true;
        IntermissionCue startCue, stopCue;
    };

    IntermissionController();
    ~IntermissionController();

    // Lives as long as the controller; the audio callback may render it from the first
    // device opening on.
    IntermissionPlayer& getPlayer() noexcept { return player; }
    const IntermissionPlayer& getPlayer() const noexcept { return player; }
    bool isActive() const noexcept { return player.isActive(); }

    const juce::Array<IntermissionTrack>& getPlaylist() const noexcept { return playlist; }
    const Settings& getSettings() const noexcept { return settings; }

    // The timer's share: the autosave once its deadline has passed, then the player's state.
    void tick (juce::uint32 now);
    void pollPlayer();
    void togglePause();

    // The playlist is written once the deadline has passed (safe across the counter wrap).
    void scheduleAutosave (juce::uint32 deadlineMs);
    bool isAutosavePending() const noexcept { return autosaveDirty; }
    void autosavePlaylist();

    juce::ThreadPool& getAnalysisPool() noexcept { return analysisPool; }
    bool isAnalysisRunning() const noexcept { return analysisRunning.load(); }

    // Shut-down in two steps, as the rest of the shut-down needs: first the analysis jobs
    // (waited for, bounded) and the cancel request, then the playlist state and the player.
    void removeAnalysisJobs();
    void requestAnalysisCancel();
    void shutdown();

private:
    juce::Array<IntermissionTrack> playlist;
    IntermissionPlayer player;
    Settings settings;
    bool autosaveDirty = false;
    juce::uint32 autosaveDeadlineMs = 0;
    std::atomic<bool> analysisRunning { false }, analysisCancelRequested { false };
    juce::ThreadPool analysisPool { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntermissionController)
};
