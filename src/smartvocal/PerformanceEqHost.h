#pragma once

#include "common/JuceHeaders.h"
#include "common/WorkerThread.h"
#include "media/AudioReaderFactory.h"
#include "settings/LiveSpaceSettings.h"
#include "setlist/SetlistModel.h"
#include "smartvocal/DazodExternalMixerAnalysis.h"
#include "smartvocal/PlaylistEqOutcome.h"
#include "smartvocal/SmartVocalMixer.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The playlist Performance EQ run: every song of the setlist analysed and designed in the
// background with the processing mode and amounts the mixer window chose, the designs stored
// into the songs they were made for.
//
// A run works on copies taken when it starts, on a worker thread of this host; its results
// come back in one message and are stored on the message thread into the song with the
// analysed song's identity, only while that song still plays the audio that was analysed. Runs
// side by side are independent. At shut-down the runs are asked to stop and joined (bounded);
// a result that comes later is dropped.
class PerformanceEqHost
{
public:
    using Completion = std::function<void (const PlaylistEqOutcome&)>;

    // What the host asks of the root; an empty hook is skipped.
    struct Hooks
    {
        // Tonight's Live Space settings, read afresh (the defaults when empty).
        std::function<DazodLiveSpaceSettings()> loadLiveSpaceSettings;
        // The song at this row plays or is paused: its Performance EQ is loaded again from the song.
        std::function<void (int row)> reloadPlayingSongFilter;
        // Called on a run's thread with each programme it rendered for a multitrack song.
        std::function<void (const juce::File&)> programmeRendered;
    };

    PerformanceEqHost (SetlistModel& setlist, SmartVocalMixer& mixer, AudioReaderFactory analysisReaders);
    ~PerformanceEqHost();

    Hooks hooks;

    // One song of a run: the setlist record's identity, with its row as a hint, and its design.
    struct DesignedSong
    {
        juce::uint64 identity = 0;
        int rowHint = -1;
        DazodPerformanceEqState design;
    };

    // What a run hands to the message thread.
    struct RunResult
    {
        std::vector<DesignedSong> designs;
        juce::String firstError;
        int failed = 0;
        int total = 0;
        Completion completion;
    };

    // Starts a run over the setlist as it is now and returns at once. eqTemplate gives the mode
    // and the three amounts; onlyNewOrUnoptimised skips songs whose stored design is current in
    // that mode. completion is called once on the message thread (at once for an empty setlist),
    // unless the host shuts down first. An empty completion starts nothing.
    void optimisePlaylistPerformanceEq (const DazodPerformanceEqState& eqTemplate, bool onlyNewOrUnoptimised, Completion completion);

    // Stores a run's designs into their songs and reports to its completion. Message thread.
    void applyPlaylistEqResults (RunResult result);

    int getRunningJobCount() const noexcept { return (int) jobs.size(); }

    // Asks every run to stop and joins them within shutdownBoundMs in all; a run stuck in a read
    // past that is let go (it holds only copies). Nothing is stored or reported afterwards.
    void shutdown();
    static constexpr int shutdownBoundMs = 4000;

    static constexpr const char* noSongsText = "There are no songs in the playlist.";
    static constexpr const char* nothingProcessedText = "No playlist songs could be processed.";
    static constexpr const char* programmeFilePrefix = "Dazod_PerformanceEQ_Programme";

private:
    void finishJob (juce::uint64 id, RunResult result);

    SetlistModel& setlist;
    SmartVocalMixer& mixer;
    AudioReaderFactory readers;

    std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>> (false);
    std::map<juce::uint64, std::unique_ptr<WorkerThread>> jobs;
    juce::uint64 nextJobId = 1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PerformanceEqHost)
    JUCE_DECLARE_NON_COPYABLE (PerformanceEqHost)
};

// The analysis one song's design needs: its media file, or its stems rendered into a private
// temporary programme (rendered is told the file), measured as the whole-song analysis measures.
// False when the programme cannot be rendered or the measurement gives no tonal map. Any thread.
bool analysePerformanceEqProgramme (const PlaylistItem& item, const AudioReaderFactory& readers, DazodExternalMixerAnalysis& analysis,
                                    const std::function<void (const juce::File&)>& rendered = nullptr);
