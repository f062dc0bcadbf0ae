// The whole-song analysis jobs of the smart vocal host: one media file, or the mixed programme
// of a multitrack song, measured and given a tempo on a worker thread of the host.
#include "smartvocal/SmartVocalHost.h"

#include "analysis/AudioIntelligence.h"
#include "analysis/ProgrammeRender.h"
#include "analysis/SongAnalysisInputs.h"
#include "smartvocal/AnalysisMeasures.h"

namespace
{
// Copies the estimate field by field into the record's type. beatBpm becomes gridBpm, and feelBpm
// becomes tactusBpm.
DazodExternalMixerAnalysis::TempoEstimate toRecordTempo (const TrackTempoEstimate& e)
{
    DazodExternalMixerAnalysis::TempoEstimate t;
    t.bpm = e.bpm;
    t.gridBpm = e.beatBpm;
    t.tactusBpm = e.feelBpm;
    t.tempoConfidence = e.confidence;
    t.meterConfidence = e.metreConfidence;
    t.meterNumerator = e.metreNumerator;
    t.meterDenominator = e.metreDenominator;
    return t;
}

// Only 45 to 240 BPM inclusive counts. This decides whether a stem's estimate may replace a
// missing programme tempo.
bool isUsableTempo (double bpm) { return bpm >= 45.0 && bpm <= 240.0; }

// The beat-grid check reads the block levels of the file the job measured.
void mergeTempo (DazodExternalMixerAnalysis& a, const TrackTempoEstimate& estimate, std::vector<float> blockLevels)
{
    // blockLevels is taken by value so callers can either move it in or keep their own copy.
    a.mergeTempoEstimate (toRecordTempo (estimate), DazodExternalMixerAnalysis::tripleMeterCheck (std::move (blockLevels)));
}

struct SingleFileJob
{
    juce::File mediaFile;
    DazodExternalMixerAnalysis analysis;

    void run (const AudioReaderFactory& readers, const SmartVocalHost::TempoEstimator& tempo, const TempoCancel& cancel)
    {
        // The analysis starts as a copy of the seed, so these fields are set afresh for each run.
        analysis.multitrack = false;
        analysis.failure.clear();
        if (! mediaFile.existsAsFile())
        {
            analysis.failure = "the song's file is missing: " + mediaFile.getFullPathName();
            return;
        }

        // A failed measurement records the failure but does not return, so the tempo step below
        // still runs unless cancelled.
        auto measure = measureAnalysisFile (readers, mediaFile, analysis, true);
        if (! measure.ok)
            analysis.failure = "the song's file could not be read: " + mediaFile.getFullPathName();
        auto levels = std::move (measure.blockLevels);
        // A cancel after measuring keeps the loudness figures but skips the tempo search.
        if (cancel())
            return;
        mergeTempo (analysis, tempo (mediaFile, cancel), std::move (levels));
    }
};

struct ProgrammeJob
{
    std::vector<StemMixInput> stems;
    juce::Array<juce::File> stemFilesInOrder;   // the stem entries' files, else the bare stem files
    int stemCount = 0;
    DazodExternalMixerAnalysis analysis;

    void run (const AudioReaderFactory& readers, const SmartVocalHost::TempoEstimator& tempo, const TempoCancel& cancel)
    {
        analysis.multitrack = true;
        analysis.failure.clear();

        // A private folder and an exclusive name: jobs side by side never share a file, and
        // nothing planted in the temporary folder is followed. Removed when the job leaves.
        const auto programme = TemporaryProgrammeFile::create ("Dazod_SmartVocal_Programme");
        // A missing temporary file or a failed render leaves only the failure text, with no
        // measures.
        if (programme == nullptr || ! renderProgrammeWav (stems, readers, programme->getFile()))
        {
            analysis.failure = "the song's stems could not be read and mixed";
            return;
        }

        const auto measure = measureAnalysisFile (readers, programme->getFile(), analysis, false);
        if (! measure.ok)
            analysis.failure = "the song's mixed stems could not be measured";
        const auto& levels = measure.blockLevels;
        // The layout and stem count are set even when the measurement failed.
        analysis.stereoLayout = (int) AudioSourceLayout::multitrack;
        analysis.activeStems = stemCount;
        if (cancel())
            return;

        // levels is copied into mergeTempo's by-value parameter, so the stem fallback below can
        // pass it again.
        mergeTempo (analysis, tempo (programme->getFile(), cancel), levels);
        if (analysis.tempoValid)
            return;

        // No tempo in the mix: the most confident stem's (the earlier one on a tie).
        TrackTempoEstimate best;
        // Starts at -1 so the first usable stem is taken. The strict > keeps the earlier stem on a
        // tie: confidences 0.6, 0.8, 0.8 choose the second stem.
        double bestConfidence = -1.0;
        for (const auto& stem : stemFilesInOrder)
        {
            // Each stem needs its own tempo search, so a shutdown is checked between stems.
            if (cancel())
                return;
            if (! stem.existsAsFile())
                continue;
            const auto estimate = tempo (stem, cancel);
            if (isUsableTempo (estimate.bpm) && estimate.confidence > bestConfidence)
            {
                best = estimate;
                bestConfidence = estimate.confidence;
            }
        }
        // If no stem was usable, best keeps its default value and this check keeps it from being
        // merged.
        if (isUsableTempo (best.bpm))
            mergeTempo (analysis, best, levels);
    }
};
} // namespace

// The seed carries what the playlist already knows, such as loudness, gain and media signature.
// Tempo is cleared so that only the job's estimate can set it.
DazodExternalMixerAnalysis SmartVocalHost::makeSeedAnalysis (const PlaylistItem& item)
{
    DazodExternalMixerAnalysis seed;
    seed.multitrack = item.isMultitrack();
    seed.loudnessValid = item.loudnessMeasured;
    seed.integratedLufs = item.measuredLufs;
    seed.targetLufs = item.targetLufs;
    seed.songGainDb = item.gainDb;
    seed.tempoValid = false;
    seed.bpm = 0.0f;
    seed.mediaSignature = songMediaSignature (item);
    return seed;
}

void SmartVocalHost::setTempoEstimator (TempoEstimator estimator)
{
    // A null estimator restores the built-in analyseTrackBpm.
    tempoEstimator = estimator != nullptr ? std::move (estimator)
                                          : [] (const juce::File& file, const TempoCancel& cancel) { return analyseTrackBpm (file, cancel); };
}

void SmartVocalHost::startSmartVocalSongAnalysis (const PlaylistItem& item, const DazodExternalMixerAnalysis& seed, AnalysisCallback onResult)
{
    // With no callback, or while shutting down, no job starts and the callback is never called.
    if (onResult == nullptr || stopping->load())
        return;

    const auto id = nextJobId++;
    // The shared flag is copied, so the cancel test stays valid on the worker thread even after
    // the host is gone.
    const auto stop = stopping;
    // The tempo search asks now and then; it ends once the host shuts down.
    TempoCancel cancel = [stop] { return stop->load() || juce::Thread::currentThreadShouldExit(); };
    juce::WeakReference<SmartVocalHost> host (this);

    // The result is always handed back on the message thread. If the host has been destroyed, the
    // weak reference drops it.
    const auto deliver = [host, id] (AnalysisCallback callback, DazodExternalMixerAnalysis analysis)
    {
        juce::MessageManager::callAsync ([host, id, callback = std::move (callback), analysis = std::move (analysis)]() mutable
        {
            if (auto* h = host.get())
                h->finishJob (id, std::move (callback), std::move (analysis));
        });
    };

    WorkerThread::Body body;
    if (item.isMultitrack())
    {
        ProgrammeJob job;
        job.stems = stemMixInputsFor (item);
        // Stem entries give the files if there are any, otherwise the bare stem files are used.
        // stemCount is that list's length.
        if (! item.stems.isEmpty())
            for (const auto& stem : item.stems)
                job.stemFilesInOrder.add (stem.path);
        else
            job.stemFilesInOrder = item.stemFiles;
        job.stemCount = job.stemFilesInOrder.size();
        job.analysis = seed;

        // The body captures the job, the readers and the estimator by value, so the worker thread
        // reads nothing from the host while it runs.
        body = [job = std::move (job), readersCopy = readers, tempo = tempoEstimator, cancel, deliver, onResult]() mutable
        {
            job.run (readersCopy, tempo, cancel);
            deliver (std::move (onResult), std::move (job.analysis));
        };
    }
    else
    {
        SingleFileJob job { item.path, seed };
        body = [job = std::move (job), readersCopy = readers, tempo = tempoEstimator, cancel, deliver, onResult]() mutable
        {
            job.run (readersCopy, tempo, cancel);
            deliver (std::move (onResult), std::move (job.analysis));
        };
    }

    startJob (id, "Dazod Smart Vocal Analysis", std::move (body));
}

void SmartVocalHost::startJob (juce::uint64 id, const char* name, WorkerThread::Body body)
{
    // The body holds only copies and shared state, so one stuck in a read can be let go at quit.
    auto thread = std::make_unique<WorkerThread> (name, WorkerThread::Overrun::letGo, std::move (body));
    thread->start();
    jobs.emplace (id, std::move (thread));
}

bool SmartVocalHost::retireJob (juce::uint64 id)
{
    if (const auto it = jobs.find (id); it != jobs.end())
    {
        // The thread is removed from the map before the join, so the map no longer holds it while
        // it finishes.
        auto thread = std::move (it->second);
        jobs.erase (it);
        thread->stopAndJoin();   // its body has posted the result and is returning
    }
    // Returns false once the host is stopping, including for an id no longer in the map, so late
    // results are dropped.
    return ! stopping->load();
}

void SmartVocalHost::finishJob (juce::uint64 id, AnalysisCallback onResult, DazodExternalMixerAnalysis analysis)
{
    if (retireJob (id) && onResult != nullptr)
        onResult (std::move (analysis));
}

void SmartVocalHost::startVocalProfileFileAnalysis (const juce::File& file, VocalFileCallback onResult)
{
    if (onResult == nullptr || stopping->load())
        return;

    const auto id = nextJobId++;
    juce::WeakReference<SmartVocalHost> host (this);
    auto body = [host, id, file, readersCopy = readers, onResult]() mutable
    {
        // Stays "gone" unless the file exists. The checks below run in order: a failed or invalid
        // measure wins over a short one, and 1.5 s of audio gives tooShort.
        auto result = juce::Result::fail (vocalFileGoneText);
        DazodSpectralProfile profile;
        if (file.existsAsFile())
        {
            AudioIntelligenceRequest request;
            request.file = file;
            request.bandBalance = true;
            const auto measured = analyseAudioIntelligence (readersCopy, request);
            profile.valid = measured.bandBalance.valid;
            profile.bands = measured.bandBalance.share;
            if (! measured.ok || ! profile.valid)
                result = juce::Result::fail (vocalFileFailedText);
            else if (measured.durationSeconds < 2.0)
                result = juce::Result::fail (vocalFileTooShortText);
            else
                result = juce::Result::ok();
        }

        // The result and profile are copied into the posted call, and the worker's locals end with
        // the body.
        juce::MessageManager::callAsync ([host, id, onResult = std::move (onResult), result, profile]
        {
            // A host shut down (or gone) drops the result: the window asked it of a running show.
            if (auto* h = host.get(); h != nullptr && h->retireJob (id))
                onResult (result, profile);
        });
    };
    startJob (id, "Dazod Vocal Profile Import", std::move (body));
}

void SmartVocalHost::shutdown()
{
    // Set first so new jobs are refused, every cancel test returns true, and results posted
    // meanwhile are dropped by retireJob. Then the join of all jobs is bounded by shutdownBoundMs.
    stopping->store (true);

    stopAndJoinAll (jobs, shutdownBoundMs);
}
