/*
 * Measures intermission tracks in the background and folds the results back into the controller's
 * playlist on the message thread. startAnalysis picks the tracks, remembers what each showed
 * before, marks them analysing and hands id and file pairs to one worker thread. Each measured
 * track is posted back through storeAnalysisResult, and a last post calls finishAnalysis, which
 * restores untouched tracks, writes the summary, autosaves and runs a queued re-run. Tempo runs
 * apart: startBpmJob queues a BpmJob, whose result reaches storeBpmResult. Both paths find their
 * track by id and drop posts whose controller no longer exists.
 */
#include "intermission/IntermissionAnalysis.h"

#include "common/WorkerThread.h"
#include "intermission/IntermissionController.h"
#include "analysis/AudioIntelligence.h"

// Copies the loudness, peak, audible range and duration of one AudioIntelligence analysis into a
// measurement tagged with the track id; ok is passed on as reported, and storeAnalysisResult reads
// the other fields only when it is true.
IntermissionTrackMeasurement measureIntermissionTrack (const AudioReaderFactory& openReader, const juce::String& id, const juce::File& file)
{
    IntermissionTrackMeasurement m;
    m.id = id;
    AudioIntelligenceRequest request;
    request.file = file;
    const auto r = analyseAudioIntelligence (openReader, request);
    m.ok = r.ok;
    m.measuredLufs = r.lufs;
    m.peakDb = r.peakDb;
    m.audibleStartSeconds = r.audibleStartSeconds;
    m.audibleEndSeconds = r.audibleEndSeconds;
    m.durationSeconds = r.durationSeconds;
    return m;
}

float intermissionTrackGainDb (float targetLufs, float measuredLufs) noexcept
{
    // The correction is clamped to -24..+12 dB: a target of -14 with a measurement of -40 asks for
    // +26 dB and gets +12, while a measurement of -2 asks for -12 and keeps it.
    return juce::jlimit (-24.0f, 12.0f, targetLufs - measuredLufs);
}

juce::String intermissionAnalysisSummary (int okCount, int failedCount, bool cancelled)
{
    if (cancelled)
        return "Intermission analysis cancelled.";
    // Only a count of exactly one is singular: 1 gives "Analysed 1 track" and 0 gives "Analysed 0
    // tracks".
    auto text = "Analysed " + juce::String (okCount) + " track" + (okCount == 1 ? "" : "s");
    if (failedCount > 0)
        text << " | " << failedCount << " failed";
    return text;
}

//==================================================================================
struct IntermissionController::AnalysisResult : IntermissionTrackMeasurement
{
};

// A pool job that estimates one track's tempo. It holds the track's id and file rather than the
// track, plus a weak reference to the controller, so its result can still be delivered after the
// playlist changed or after the controller was destroyed.
class IntermissionController::BpmJob : public PoolJob
{
public:
    BpmJob (IntermissionController& owner, juce::String trackId, juce::File trackFile, TrackTempoOptions o)
        : PoolJob ("Dazod Intermission BPM"), controller (&owner), id (std::move (trackId)),
          file (std::move (trackFile)), options (std::move (o))
    {
    }

    JobStatus runJob() override
    {
        // The exit check lets a pool removal interrupt the estimate, and a result from an
        // interrupted job is not posted at all.
        const auto result = analyseTrackBpm (file, [this] { return shouldExit(); }, options);
        if (! shouldExit())
            juce::MessageManager::callAsync ([c = controller, id = id, result]
            {
                // This runs on the message thread. Once the controller is destroyed the weak
                // reference gives null and the result is dropped.
                if (auto* owner = c.get())
                    owner->storeBpmResult (id, result);
            });
        return jobHasFinished;
    }

private:
    juce::WeakReference<IntermissionController> controller;
    juce::String id;
    juce::File file;
    TrackTempoOptions options;
};

// A linear search by id that returns -1 when the id is absent. Each caller here checks for -1,
// because results can arrive after edits that removed the track.
int IntermissionController::findTrackById (const juce::String& id) const noexcept
{
    for (int i = 0; i < playlist.size(); ++i)
        if (playlist.getReference (i).id == id)
            return i;
    return -1;
}

void IntermissionController::startAnalysis (bool force, const juce::String& selectedId)
{
    // Only a flag is kept. The re-run in finishAnalysis is startAnalysis(false) over all tracks,
    // without this call's force or selection.
    if (analysisRunning.load())
    {
        analysisRerun = true;
        return;
    }

    std::vector<std::pair<juce::String, juce::File>> pairs;
    std::map<juce::String, IntermissionAnalysisState> before;
    for (auto& t : playlist)
    {
        if (selectedId.isNotEmpty() && selectedId != t.id)
            continue;
        // Without force, a track counts as measured only when it has both a loudness and a
        // positive duration.
        if (! force && t.hasMeasuredLUFS && t.sourceDurationSeconds > 0.0)
            continue;
        const juce::File file (t.filePath);
        // Tracks whose files are missing are skipped and keep their current state.
        if (! file.existsAsFile())
            continue;
        // The state is saved before it is overwritten, so that finishAnalysis can restore the
        // tracks the run never reached.
        before.emplace (t.id, t.analysisState);
        t.analysisState = IntermissionAnalysisState::analysing;
        pairs.emplace_back (t.id, file);
        // Tempo jobs start alongside the run, only for tracks without a tempo unless forced;
        // startBpmJob itself skips tracks that are already detecting.
        if (force || t.bpm <= 0.0)
            startBpmJob (t.id, force);
    }

    if (pairs.empty())
    {
        analysisStatus = selectedId.isNotEmpty() ? "Selected track is already analysed." : "All Intermission tracks are analysed.";
        changed();
        return;
    }

    // This point is reached only while analysisRunning is false, so the joined thread has already
    // posted its last result; joining frees it before a new thread is made.
    joinAnalysisThread();   // a finished run's thread
    analysisRunning.store (true);
    analysisRerun = false;
    // Each run has its own flag, which also tells its results from those of a run left behind.
    analysisCancelRequested = std::make_shared<std::atomic<bool>> (false);
    analysisStateBeforeRun = std::move (before);
    analysedCount = 0;
    analysisTotal = (int) pairs.size();
    analysisStatus = selectedId.isNotEmpty() ? "Analysing selected Intermission track..." : "Analysing Intermission tracks...";
    changed();

    // The target is captured once, so every track in the run uses the loudness target in force
    // when the run started, even if the settings change meanwhile.
    const float target = settings.targetLUFS;
    analysisThread = std::make_unique<WorkerThread> ("Dazod Intermission Analysis", WorkerThread::Overrun::letGo,
        [cancel = analysisCancelRequested, pairs = std::move (pairs), target, reader = analysisReader,
         weak = juce::WeakReference<IntermissionController> (this)]
        {
            // Results are kept here as well as posted one at a time. finishAnalysis stores them
            // again with the same values and counts ok and failed from this list.
            auto results = std::make_shared<std::vector<AnalysisResult>>();
            for (size_t i = 0; i < pairs.size(); ++i)
            {
                // Only shared state here: a stop that overruns its bound leaves this thread behind.
                if (cancel->load() || juce::Thread::currentThreadShouldExit())
                    break;
                AnalysisResult r;
                // Only the measurement base is assigned, since AnalysisResult adds no members of
                // its own.
                static_cast<IntermissionTrackMeasurement&> (r) = measureIntermissionTrack (reader, pairs[i].first, pairs[i].second);
                if (juce::Thread::currentThreadShouldExit())
                    break;   // stopped mid-file: not a failure of the track
                results->push_back (r);
                // count is the number of tracks measured so far, counting from one: after the
                // third pair it is 3.
                juce::MessageManager::callAsync ([weak, cancel, r, target, count = (int) i + 1]
                {
                    if (auto* owner = weak.get(); owner != nullptr && owner->analysisCancelRequested == cancel)
                    {
                        owner->storeAnalysisResult (r, target);
                        owner->analysedCount = count;
                        owner->changed();
                    }
                });
            }
            // The flags are read after the loop, so a cancel that arrives during the last track
            // still reports the run as cancelled, even though all its results were kept.
            const bool wasCancelled = cancel->load() || juce::Thread::currentThreadShouldExit();
            juce::MessageManager::callAsync ([weak, cancel, results, target, wasCancelled]
            {
                if (auto* owner = weak.get(); owner != nullptr && owner->analysisCancelRequested == cancel)
                    owner->finishAnalysis (*results, target, wasCancelled);
            });
        });
    analysisThread->start();
}

void IntermissionController::joinAnalysisThread()
{
    if (analysisThread != nullptr)
    {
        analysisThread->stopAndJoin();
        analysisThread.reset();
    }
}

void IntermissionController::storeAnalysisResult (const AnalysisResult& r, float target)
{
    // A failed measurement keeps the old loudness and bounds and only marks the state failed. In
    // both cases the id leaves the before-run map, so finishAnalysis will not restore this track.
    const int index = findTrackById (r.id);
    if (index < 0)
        return;
    auto& t = playlist.getReference (index);
    if (r.ok)
    {
        t.measuredLUFS = (float) r.measuredLufs;
        t.hasMeasuredLUFS = true;
        // The gain comes from the run's captured target: a target of -16 with a measurement of -10
        // gives -6 dB.
        t.trackGainDb = intermissionTrackGainDb (target, t.measuredLUFS);
        t.peakDb = (float) r.peakDb;
        t.audibleStartSeconds = r.audibleStartSeconds;
        t.audibleEndSeconds = r.audibleEndSeconds;
        t.sourceDurationSeconds = r.durationSeconds;
        t.analysisState = IntermissionAnalysisState::analysed;
    }
    else
    {
        t.analysisState = IntermissionAnalysisState::failed;
    }
    analysisStateBeforeRun.erase (r.id);
}

void IntermissionController::finishAnalysis (const std::vector<AnalysisResult>& results, float target, bool cancelled)
{
    int ok = 0, failed = 0;
    for (auto& r : results)
    {
        storeAnalysisResult (r, target);
        (r.ok ? ok : failed)++;
    }
    // Tracks the run never reached show again what they showed before it took them.
    for (auto& [id, state] : analysisStateBeforeRun)
        if (const int index = findTrackById (id); index >= 0 && playlist.getReference (index).analysisState == IntermissionAnalysisState::analysing)
            playlist.getReference (index).analysisState = state == IntermissionAnalysisState::analysing ? IntermissionAnalysisState::notAnalysed : state;
    // Cleared so the next run starts with an empty map. An entry whose saved state was analysing
    // came back as notAnalysed, so no track is left showing analysing.
    analysisStateBeforeRun.clear();

    // analysisRunning goes false only here. Until then, every startAnalysis call, including those
    // made while these results wait in the queue, sets the re-run flag instead of starting a run.
    analysisRunning.store (false);
    analysisCancelRequested->store (false);
    // The count is the number of results actually kept, which after a cancel is below
    // analysisTotal.
    analysedCount = (int) results.size();
    analysisStatus = intermissionAnalysisSummary (ok, failed, cancelled);
    // The playlist is written at once rather than after the 500 ms delay of markDirty.
    autosavePlaylist();
    changed();

    if (analysisRerun)
    {
        analysisRerun = false;
        // The re-run covers every track but, without force, skips the tracks this run measured.
        startAnalysis (false);
    }
}

// A missing file or a track already detecting stops the request, so asking again while a job is
// pending does nothing. Force clears the old tempo first, even one the user set; without force,
// any known tempo stops the request.
void IntermissionController::startBpmJob (const juce::String& id, bool force)
{
    const int index = findTrackById (id);
    if (index < 0)
        return;
    auto& t = playlist.getReference (index);
    const juce::File file (t.filePath);
    if (! file.existsAsFile() || t.bpmState == IntermissionTempoState::detecting)
        return;
    if (force)
    {
        t.bpm = 0.0;
        t.bpmSource = IntermissionTempoSource::none;
        t.bpmConfidence = 0.0;
    }
    else if (t.bpm > 0.0)
        return;

    t.bpmState = IntermissionTempoState::detecting;
    changed();
    // The job keeps its own copy of tempoOptions as they are now, so later setTempoOptions calls
    // do not reach jobs already queued.
    analysisPool.addJob (new BpmJob (*this, id, file, tempoOptions), true);
}

void IntermissionController::storeBpmResult (const juce::String& id, const TrackTempoEstimate& result)
{
    const int index = findTrackById (id);
    if (index < 0)
        return;
    auto& t = playlist.getReference (index);
    // A tempo the user typed while the job ran takes precedence over the detected one.
    if (t.bpmSource == IntermissionTempoSource::user && t.bpm > 0.0)
    {
        t.bpmState = IntermissionTempoState::known;   // the user set a tempo meanwhile
        return;
    }
    // Only 45..240 BPM is accepted; any other estimate clears the tempo and marks the detection
    // failed.
    if (result.bpm >= 45.0 && result.bpm <= 240.0)
    {
        // The tempo is rounded to one decimal: 127.46 becomes 1274.6, llround gives 1275, and the
        // result is 127.5.
        t.bpm = (double) std::llround (result.bpm * 10.0) / 10.0;
        t.bpmSource = IntermissionTempoSource::detected;
        t.bpmState = IntermissionTempoState::known;
        // A tempo read from a tag counts as fully confident. Otherwise the estimate's confidence
        // is clamped to 0..1: -0.2 becomes 0, 1.3 becomes 1, and 0.7 stays.
        t.bpmConfidence = result.fromTag ? 1.0 : result.confidence < 0.0 ? 0.0 : std::min (result.confidence, 1.0);
    }
    else
    {
        t.bpm = 0.0;
        t.bpmSource = IntermissionTempoSource::none;
        t.bpmState = IntermissionTempoState::failed;
        t.bpmConfidence = 0.0;
    }
    // A posted result has no clock of its own, so the time of the last tick dates the edit.
    markDirty (lastTickMs);
    changed();
}

// The tempo is clamped to 0..300, a wider range than detection accepts. Zero or below clears it:
// -5 becomes 0, with source none, state none and confidence 0. A value of 128 becomes a user tempo
// with confidence 1.
void IntermissionController::setTrackBpm (const juce::String& id, double bpm, juce::uint32 now)
{
    const int index = findTrackById (id);
    if (index < 0)
        return;
    auto& t = playlist.getReference (index);
    t.bpm = juce::jlimit (0.0, 300.0, bpm);
    const bool set = t.bpm > 0.0;
    t.bpmSource = set ? IntermissionTempoSource::user : IntermissionTempoSource::none;
    t.bpmState = set ? IntermissionTempoState::known : IntermissionTempoState::none;
    t.bpmConfidence = set ? 1.0 : 0.0;
    markDirty (now);
}
