#pragma once

#include "common/JuceHeaders.h"
#include "common/WorkerThread.h"
#include "analysis/TrackTempoAnalysis.h"
#include "media/AudioReaderFactory.h"
#include "setlist/SetlistModel.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "settings/DazodSpectralProfile.h"
#include "smartvocal/SmartVocalMixer.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// What the mixer setup window and the Smart FX batch ask of the running system: the whole-song
// analysis of a song, storing what a window designed (the song state into its song, the global
// settings into the mixer), the test play of the window's song and whether a song already has
// a Smart FX design.
//
// The analyses run on worker threads of this host, each on its own copies; each started job
// delivers one record on the message thread, unless the host was shut down first (the record is
// then dropped). The rest is message thread only. Songs are written through the setlist, found
// by their identity on every call, so an edit of the setlist behind an open window never lands
// on another song.
class SmartVocalHost
{
public:
    using AnalysisCallback = std::function<void (DazodExternalMixerAnalysis)>;
    using TempoEstimator = std::function<TrackTempoEstimate (const juce::File&, const TempoCancel&)>;

    // What the host asks of the show and the settings; set by the root, an empty hook is skipped.
    struct Hooks
    {
        std::function<void()> saveSettings;
        // The song at this row plays or is paused: its Performance EQ is loaded again from the song.
        std::function<void (int row)> reloadPlayingSongFilter;
        // Starts the row as a test play (played songs are kept until it stops) / stops it.
        std::function<void (int row)> startTestPlay;
        std::function<void()> stopTestPlay;
    };

    // The analyses open media through analysisReaders (safe from any thread).
    SmartVocalHost (SetlistModel& setlist, SmartVocalMixer& mixer, AudioReaderFactory analysisReaders);
    ~SmartVocalHost();

    Hooks hooks;

    //==================================================================================
    // Whole-song analysis

    // The record a request starts from: the song's loudness, target, gain and media signature.
    static DazodExternalMixerAnalysis makeSeedAnalysis (const PlaylistItem& item);

    // Starts the analysis of a copy of the song (its stems' mix for a multitrack song, else its
    // media file) and returns at once; onResult gets the record on the message thread. An empty
    // onResult, or a host that is shut down, starts nothing.
    void startSmartVocalSongAnalysis (const PlaylistItem& item, const DazodExternalMixerAnalysis& seed, AnalysisCallback onResult);

    // Analyses a solo vocal recording into a five-band fingerprint on a job of this host and
    // returns at once; onResult gets the outcome on the message thread. The failure texts are
    // the ones below; the profile comes back as the analysis left it, also with a failure.
    using VocalFileCallback = std::function<void (juce::Result, DazodSpectralProfile)>;
    void startVocalProfileFileAnalysis (const juce::File& file, VocalFileCallback onResult);
    static constexpr const char* vocalFileGoneText = "The selected vocal recording is no longer available.";
    static constexpr const char* vocalFileFailedText = "Dazod could not analyse that vocal file. Try a clean MP3, WAV or M4A solo/a cappella vocal recording.";
    static constexpr const char* vocalFileTooShortText = "That vocal recording is too short for a reliable Vocal Profile. Use at least a few seconds of solo voice.";

    int getRunningJobCount() const noexcept { return (int) jobs.size(); }

    // Asks every job to stop and joins them within shutdownBoundMs in all; a job stuck in a read
    // past that is let go (it holds only copies) and its record is dropped, as are records still
    // on their way. Nothing starts afterwards.
    void shutdown();
    static constexpr int shutdownBoundMs = 4000;

    // The tempo estimate of a file (tests give their own); by default the track tempo analysis.
    void setTempoEstimator (TempoEstimator estimator);

    //==================================================================================
    // Songs of an open window or a batch step

    // A song as a window holds it: the setlist record's identity, with the row it had as a hint.
    struct SongRef
    {
        juce::uint64 identity = 0;
        int rowHint = -1;
    };
    SongRef songAtRow (int row) const;
    // The song's row now, -1 when it is gone.
    int findRow (const SongRef& song) const;

    // Stores a window's song state and global settings. settingsWhenOpened are the settings the
    // window started from: a singer profile counts as removed only when the window removed it,
    // and a profile the window left as it was keeps the mixer's current one (another window or
    // the batch may have changed it meanwhile). Songs that used a removed profile lose those
    // singers. The playing song's filter follows the stored design. With sendToMixer the result
    // is the song's mixer recall; the state stays stored when it fails.
    juce::Result commitSongStateForRow (const SongRef& song, const DazodExternalMixerSongState& state,
                                        const DazodExternalMixerGlobalSettings& settings,
                                        const DazodExternalMixerGlobalSettings& settingsWhenOpened, bool sendToMixer);

    // The save step of one batch song: a failed design is passed on unchanged; otherwise the
    // song state is stored, and of the settings only what the design changed from
    // settingsWhenStarted (the copy it began with), field by field and profile by profile; the
    // rest stays as the mixer has it now. completion is called exactly once.
    void saveSmartVocalDesignForRow (const SongRef& song, const juce::Result& result, const DazodExternalMixerSongState& state,
                                     const DazodExternalMixerGlobalSettings& settings,
                                     const DazodExternalMixerGlobalSettings& settingsWhenStarted,
                                     const std::function<void (const juce::Result&)>& completion);

    // TEST PLAY (start) and STOP of a window.
    void testPlaySongForRow (const SongRef& song, bool start);

    // Whether the row's rack holds a designed effect: slots 1-2 on a FLOW 8, 1-4 otherwise.
    bool playlistRowHasSmartFxDesign (int row) const;

    static constexpr const char* songGoneText = "The song is no longer available.";
    static constexpr const char* batchSongGoneText = "The song was removed before its Smart Vocal design could be saved.";
    static constexpr const char* reprocessText = "REPROCESS: a Vocal Profile used by this song was deleted.";

private:
    void finishJob (juce::uint64 id, AnalysisCallback onResult, DazodExternalMixerAnalysis analysis);
    // Takes a finished job's thread off the list and joins it; false once the host is shut down.
    bool retireJob (juce::uint64 id);
    void startJob (juce::uint64 id, const char* name, WorkerThread::Body body);
    void removeSingersOfProfiles (const std::array<bool, numSingerProfiles>& removed);

    SetlistModel& setlist;
    SmartVocalMixer& mixer;
    AudioReaderFactory readers;
    TempoEstimator tempoEstimator;

    // Read by the jobs' tempo cancel: true once the host shuts down.
    std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>> (false);
    std::map<juce::uint64, std::unique_ptr<WorkerThread>> jobs;
    juce::uint64 nextJobId = 1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SmartVocalHost)
    JUCE_DECLARE_NON_COPYABLE (SmartVocalHost)
};
