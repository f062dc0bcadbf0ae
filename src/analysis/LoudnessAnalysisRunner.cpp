/*
 * Measures song loudness off the message thread. A single-file song goes through
 * analyseAudioIntelligence with no optional measurement, and a multitrack song through
 * measureMultitrackMixLoudness over its stems. Each analyseTrack or analysePlaylist call starts
 * its own WorkerThread, whose body holds only copies (the measure function, the items, the
 * callbacks) and the shared cancel flag. Results are posted back with MessageManager::callAsync
 * under a weak reference, and shuttingDown silences any still in the queue. Ended threads are
 * reaped when a job starts or a result arrives.
 */
#include "analysis/LoudnessAnalysisRunner.h"
#include "analysis/AudioIntelligence.h"
#include "common/WorkerThread.h"

bool songMediaIsPresent (const LoudnessJobItem& item)
{
    // An empty stem list is not multitrack, so such a song is judged by mediaFile alone.
    if (item.isMultitrack())
        return std::all_of (item.stems.begin(), item.stems.end(),
                            [] (const StemMixInput& s) { return s.file.existsAsFile(); });

    return item.mediaFile.existsAsFile();
}

bool measureSongLoudness (const LoudnessJobItem& item, const AudioReaderFactory& openReader, double& lufs)
{
    // Zeroed first so that a failed measurement never hands back a stale value.
    lufs = 0.0;

    if (item.isMultitrack())
        return measureMultitrackMixLoudness (item.stems, openReader, lufs);

    // No optional flag is set, so only loudness, peak, audible range and length are measured.
    AudioIntelligenceRequest request;
    request.file = item.mediaFile;
    const auto r = analyseAudioIntelligence (openReader, request);
    lufs = r.lufs;
    return r.ok;
}

// With songKey "A" and rowHint 3: row 3 still keyed "A" gives 3; if "A" moved to row 5, the scan
// gives 5. A hint such as -1 fails isPositiveAndBelow and is skipped. An empty key gives -1, so it
// never matches rows that have no key.
int findSongRowByIdentity (int numRows,
                           const std::function<juce::String (int)>& keyOfRow,
                           const juce::String& songKey,
                           int rowHint)
{
    if (songKey.isEmpty() || keyOfRow == nullptr)
        return -1;

    if (juce::isPositiveAndBelow (rowHint, numRows) && keyOfRow (rowHint) == songKey)
        return rowHint;

    // The hint row was already checked, so it is skipped here.
    for (int row = 0; row < numRows; ++row)
        if (row != rowHint && keyOfRow (row) == songKey)
            return row;

    return -1;
}

//==============================================================================
LoudnessAnalysisRunner::LoudnessAnalysisRunner (AudioReaderFactory openReader)
    : measure ([readers = std::move (openReader)] (const LoudnessJobItem& item, double& lufs)
               { return measureSongLoudness (item, readers, lufs); })
{
}

LoudnessAnalysisRunner::LoudnessAnalysisRunner (MeasureFunction measureToUse)
    : measure (std::move (measureToUse))
{
}

LoudnessAnalysisRunner::~LoudnessAnalysisRunner()
{
    shutdown();
}

void LoudnessAnalysisRunner::setMeasureFunction (MeasureFunction measureToUse)
{
    JUCE_ASSERT_MESSAGE_THREAD
    measure = std::move (measureToUse);
}

void LoudnessAnalysisRunner::analyseTrack (LoudnessJobItem item, TrackFinished onFinished)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (shuttingDown)
        return;

    // The posted callbacks hold only this weak reference, so they do nothing once the runner is
    // destroyed.
    juce::WeakReference<LoudnessAnalysisRunner> weakThis (this);

    // measure is copied, so a later setMeasureFunction does not affect this job and the thread
    // never reads the runner.
    startJob ([weakThis, measureSong = measure, item = std::move (item), onFinished = std::move (onFinished)]
    {
        LoudnessJobResult result;
        result.songKey = item.songKey;
        result.rowHint = item.rowHint;
        result.success = measureSong (item, result.lufs);

        // When the thread is asked to exit (shutdown), nothing is posted.
        if (juce::Thread::currentThreadShouldExit())
            return;

        juce::MessageManager::callAsync ([weakThis, result, onFinished]
        {
            auto* runner = weakThis.get();
            if (runner == nullptr || runner->shuttingDown)
                return;

            runner->reapFinishedThreads();
            if (onFinished != nullptr)
                onFinished (result);
        });
    });
}

bool LoudnessAnalysisRunner::analysePlaylist (std::vector<LoudnessJobItem> items,
                                              PlaylistProgress onProgress,
                                              PlaylistFinished onFinished)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (playlistRunning || shuttingDown)
        return false;

    // Set before the thread starts and cleared only by the finish callback or shutdown, so a
    // second playlist is refused in between.
    playlistRunning = true;
    *playlistCancelRequested = false;

    juce::WeakReference<LoudnessAnalysisRunner> weakThis (this);

    startJob ([cancelRequested = playlistCancelRequested, weakThis, measureSong = measure, items = std::move (items),
               onProgress = std::move (onProgress), onFinished = std::move (onFinished)]
    {
        const int total = (int) items.size();
        std::vector<LoudnessJobResult> results;
        results.reserve (items.size());
        int processed = 0;

        for (const auto& item : items)
        {
            // Only copies and shared state here: a stop that overruns leaves this thread behind.
            if (juce::Thread::currentThreadShouldExit() || *cancelRequested)
                break;

            // k is 1-based and reported before the song is measured: the third of ten songs
            // reports (3, 10).
            const int k = processed + 1;
            const bool multitrack = item.isMultitrack();
            juce::MessageManager::callAsync ([weakThis, onProgress, k, total, multitrack]
            {
                if (auto* runner = weakThis.get(); runner != nullptr && ! runner->shuttingDown && onProgress != nullptr)
                    onProgress (k, total, multitrack);
            });

            LoudnessJobResult result;
            result.songKey = item.songKey;
            result.rowHint = item.rowHint;
            result.success = measureSong (item, result.lufs);
            results.push_back (std::move (result));
            ++processed;
        }

        // An exiting thread posts no finish callback; shutdown resets playlistRunning itself.
        if (juce::Thread::currentThreadShouldExit())
            return;

        // Read after the loop, so a cancel that arrives after the last song still reports
        // cancelled, even with processed equal to total.
        const bool cancelled = *cancelRequested;

        juce::MessageManager::callAsync ([weakThis, onFinished, results = std::move (results), cancelled, processed, total]
        {
            auto* runner = weakThis.get();
            if (runner == nullptr || runner->shuttingDown)
                return;

            // Cleared here so that the next analysePlaylist call is accepted.
            runner->playlistRunning = false;
            *runner->playlistCancelRequested = false;
            runner->reapFinishedThreads();

            if (onFinished != nullptr)
                onFinished (results, cancelled, processed, total);
        });
    });

    return true;
}

void LoudnessAnalysisRunner::shutdown (int timeoutMs)
{
    // Set before joining, so that results already queued by callAsync return without calling back.
    shuttingDown = true;
    *playlistCancelRequested = true;

    // Every thread is signalled before any is joined, so all of them start stopping at once rather
    // than one after another.
    for (auto& t : threads)
        t->signalStop();

    // Every measurement looks at its thread's exit flag between chunks and inside its reads,
    // so the bound holds; a thread is never killed.
    for (auto& t : threads)
        t->stopAndJoin (timeoutMs);

    threads.clear();
    playlistRunning = false;
}

void LoudnessAnalysisRunner::startJob (std::function<void()> body)
{
    // Ended threads are dropped before a new one is added, so the vector does not keep growing.
    reapFinishedThreads();

    threads.push_back (std::make_unique<WorkerThread> ("LoudnessAnalysis", WorkerThread::Overrun::letGo, std::move (body)));
    threads.back()->start();
}

void LoudnessAnalysisRunner::reapFinishedThreads()
{
    threads.erase (std::remove_if (threads.begin(), threads.end(),
                                   [] (const std::unique_ptr<WorkerThread>& t) { return t->hasFinished(); }),
                   threads.end());
}
