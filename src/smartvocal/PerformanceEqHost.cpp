/*
 * Runs Performance EQ design over a whole setlist on worker threads and writes each design back
 * into its song on the message thread. optimisePlaylistPerformanceEq copies the songs, settings
 * and template into a PlaylistEqRun and starts a WorkerThread with a job id. The run analyses each
 * song with analysePerformanceEqProgramme, designs it with designPerformanceEq and posts one
 * RunResult. finishJob removes and joins that thread, then applyPlaylistEqResults stores each
 * design that still matches its song and reports to the completion. The shared stopping flag, set
 * by shutdown, stops the runs and suppresses any result that arrives afterwards.
 */
#include "smartvocal/PerformanceEqHost.h"

#include "analysis/AudioIntelligence.h"
#include "analysis/ProgrammeRender.h"
#include "analysis/SongAnalysisInputs.h"
#include "smartvocal/AnalysisMeasures.h"
#include "smartvocal/PerformanceEqDesign.h"
#include "smartvocal/SmartVocalHost.h"
#include "song/SongStateTransfer.h"

namespace
{
// A song as the run sees it: a copy, and the identity of the setlist record it came from.
struct RunSong
{
    PlaylistItem item;
    // The identity, not the row, decides which song a design belongs to; the row is only a quick
    // first guess.
    juce::uint64 identity = 0;
    int row = -1;
};

struct PlaylistEqRun
{
    std::vector<RunSong> songs;
    DazodExternalMixerGlobalSettings global;
    DazodLiveSpaceSettings liveSpace;
    DazodPerformanceEqState eqTemplate;
    bool onlyNewOrUnoptimised = false;
    std::function<void (const juce::File&)> rendered;

    bool isCurrent (const RunSong& song) const
    {
        const auto& stored = *song.item.performanceEq;
        // A stored design is current only when it was made from the same media and in the same
        // mode; the amounts are not compared.
        return stored.designed && stored.designSourceSignature == songMediaSignature (song.item)
               && stored.mode == eqTemplate.mode;
    }

    // Fills the result; false when the run was asked to stop before its end.
    bool run (const AudioReaderFactory& readers, const std::function<bool()>& shouldStop, PerformanceEqHost::RunResult& result) const
    {
        const auto fail = [&result] (const juce::String& error)
        {
            ++result.failed;
            if (result.firstError.isEmpty())
                result.firstError = error;
        };

        for (const auto& song : songs)
        {
            if (shouldStop())
                return false;
            // Songs skipped as current are not counted in total.
            if (onlyNewOrUnoptimised && isCurrent (song))
                continue;
            ++result.total;

            DazodExternalMixerAnalysis analysis;
            if (! analysePerformanceEqProgramme (song.item, readers, analysis, rendered))
            {
                // A failure caused by a stop request is not reported as an error; the run simply
                // ends.
                if (shouldStop())
                    return false;
                fail ("Could not analyse " + song.item.getDisplayName());
                continue;
            }

            const auto songState = buildExternalMixerSongState (song.item);
            // Starts from the song's own stored state, so its trims carry over; only the mode and
            // the three amounts come from the template.
            auto design = *song.item.performanceEq;
            design.mode = eqTemplate.mode;
            design.strengthPercent = eqTemplate.strengthPercent;
            design.vocalSpacePercent = eqTemplate.vocalSpacePercent;
            design.venuePercent = eqTemplate.venuePercent;

            if (const auto designed = designPerformanceEq (analysis, global, songState, liveSpace, design); designed.failed())
                fail (song.item.getDisplayName() + ": " + designed.getErrorMessage());
            else
                result.designs.push_back ({ song.identity, song.row, design });
        }
        return true;
    }
};
} // namespace

//==============================================================================
bool analysePerformanceEqProgramme (const PlaylistItem& item, const AudioReaderFactory& readers, DazodExternalMixerAnalysis& analysis,
                                    const std::function<void (const juce::File&)>& rendered)
{
    // The analysis always starts from the seed for this item, so fields the measurement does not
    // fill keep their seed values.
    analysis = SmartVocalHost::makeSeedAnalysis (item);

    if (! item.isMultitrack())
    {
        if (! item.path.existsAsFile())
            return false;
        // A single-file song is measured in place with no rendering.
        const bool measured = measureAnalysisFile (readers, item.path, analysis, true).ok;
        return measured && analysis.tonalMapValid;
    }

    // A private folder and an exclusive name: runs side by side never share a file, and nothing
    // planted in the temporary folder is followed. Removed when this returns.
    const auto programme = TemporaryProgrammeFile::create (PerformanceEqHost::programmeFilePrefix);
    // A failure to create or render the programme returns false before the rendered hook is
    // called.
    if (programme == nullptr || ! renderProgrammeWav (stemMixInputsFor (item), readers, programme->getFile()))
        return false;
    if (rendered != nullptr)
        rendered (programme->getFile());

    const bool measured = measureAnalysisFile (readers, programme->getFile(), analysis, false).ok;
    analysis.stereoLayout = (int) AudioSourceLayout::multitrack;
    // Counts the stems list when it has entries, otherwise the stem files.
    analysis.activeStems = ! item.stems.isEmpty() ? item.stems.size() : item.stemFiles.size();
    return measured && analysis.tonalMapValid;
}

//==============================================================================
PerformanceEqHost::PerformanceEqHost (SetlistModel& setlistToUse, SmartVocalMixer& mixerToUse, AudioReaderFactory analysisReaders)
    : setlist (setlistToUse), mixer (mixerToUse), readers (std::move (analysisReaders))
{
}

PerformanceEqHost::~PerformanceEqHost()
{
    // Stops and joins the runs before the members they report back to are destroyed.
    shutdown();
}

void PerformanceEqHost::optimisePlaylistPerformanceEq (const DazodPerformanceEqState& eqTemplate, bool onlyNewOrUnoptimised, Completion completion)
{
    // With no completion, or once shut down, nothing starts and nothing is reported.
    if (completion == nullptr || stopping->load())
        return;

    const auto& items = setlist.getItems();
    if (items.isEmpty())
    {
        PlaylistEqOutcome outcome;
        outcome.result = juce::Result::fail (noSongsText);
        // An empty setlist is reported straight away, on the caller's thread.
        completion (outcome);
        return;
    }

    PlaylistEqRun run;
    run.songs.reserve ((size_t) items.size());
    for (int row = 0; row < items.size(); ++row)
        run.songs.push_back ({ items.getReference (row), items.getReference (row).identity.get(), row });
    run.global = mixer.getGlobalSettings();
    run.liveSpace = hooks.loadLiveSpaceSettings != nullptr ? hooks.loadLiveSpaceSettings() : DazodLiveSpaceSettings();
    run.eqTemplate = eqTemplate;
    run.onlyNewOrUnoptimised = onlyNewOrUnoptimised;
    run.rendered = hooks.programmeRendered;

    const auto id = nextJobId++;
    // The stop flag is shared, so a body let go at shutdown can still read it after the host is
    // gone.
    const auto stop = stopping;
    // A weak reference, so a message posted after the host is destroyed does nothing.
    juce::WeakReference<PerformanceEqHost> host (this);

    // The body holds only copies and shared state, so one stuck in a read can be let go at quit.
    WorkerThread::Body body = [run = std::move (run), readersCopy = readers, stop, host, id, completion = std::move (completion)]() mutable
    {
        const auto shouldStop = [&stop] { return stop->load() || juce::Thread::currentThreadShouldExit(); };
        RunResult result;
        // A stopped run returns without posting, so its completion is never called.
        if (! run.run (readersCopy, shouldStop, result))
            return;
        result.completion = std::move (completion);

        juce::MessageManager::callAsync ([host, id, result = std::move (result)]() mutable
        {
            if (auto* h = host.get())
                h->finishJob (id, std::move (result));
        });
    };

    auto thread = std::make_unique<WorkerThread> ("Dazod Playlist Performance EQ", WorkerThread::Overrun::letGo, std::move (body));
    thread->start();
    // Stored under its id, so finishJob can find and join this thread.
    jobs.emplace (id, std::move (thread));
}

void PerformanceEqHost::finishJob (juce::uint64 id, RunResult result)
{
    // A missing id (for example, already joined by shutdown) is skipped.
    if (const auto it = jobs.find (id); it != jobs.end())
    {
        auto thread = std::move (it->second);
        jobs.erase (it);
        thread->stopAndJoin();   // its body has posted this and is returning
    }

    // After shutdown the results are dropped and the completion is not called.
    if (stopping->load())
        return;
    applyPlaylistEqResults (std::move (result));
}

void PerformanceEqHost::applyPlaylistEqResults (RunResult result)
{
    int processed = 0;
    for (const auto& designed : result.designs)
    {
        const auto& songs = setlist.getItems();
        int row = designed.rowHint;
        // The row hint is trusted only when its identity still matches; otherwise the song is
        // looked up by identity.
        if (! juce::isPositiveAndBelow (row, songs.size()) || songs.getReference (row).identity.get() != designed.identity)
            row = findSongRow (songs, designed.identity);

        // A song gone, or whose audio changed while the run worked, keeps what it has.
        if (row < 0 || songMediaSignature (songs.getReference (row)) != designed.design.designSourceSignature)
            continue;

        // Replaces the song's whole Performance EQ state with the design.
        setlist.editSong (designed.identity, SongField::smartVocal,
                          [&designed] (PlaylistItem& item) { item.performanceEq = designed.design; });
        ++processed;

        // The row is looked up again after the edit before the playing song's filter is reloaded.
        if (const int nowRow = findSongRow (setlist.getItems(), designed.identity); nowRow >= 0 && hooks.reloadPlayingSongFilter != nullptr)
            hooks.reloadPlayingSongFilter (nowRow);
    }

    if (result.completion == nullptr)
        return;

    PlaylistEqOutcome outcome;
    outcome.total = result.total;
    outcome.failed = result.failed;
    outcome.firstError = result.firstError;
    // Any stored design counts as success. Failure is reported only when songs were attempted or
    // an error was recorded and none was stored. When every song was skipped as current, the total
    // is reported as 0.
    if (processed > 0)
    {
        outcome.processed = processed;
    }
    else if (result.total > 0 || result.firstError.isNotEmpty())
    {
        outcome.result = juce::Result::fail (result.firstError.isNotEmpty() ? result.firstError : juce::String (nothingProcessedText));
    }
    else
    {
        outcome.total = 0;
    }
    result.completion (outcome);
}

void PerformanceEqHost::shutdown()
{
    // Set before joining, so every running body and any finishJob still queued sees the stop.
    stopping->store (true);

    stopAndJoinAll (jobs, shutdownBoundMs);
}
