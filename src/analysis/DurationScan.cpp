#include "analysis/DurationScan.h"
#include "media/FFmpegAudioFormat.h"
#include "media/FFmpegMediaReader.h"
#include "media/WavDataCheck.h"
#include "song/SongMedia.h"
#include "common/TextFiles.h"
#include "common/WorkerThread.h"

double cdgDurationSeconds (juce::int64 bytes) noexcept
{
    return bytes > 0 ? (double) bytes / cdgBytesPerSecond : 0.0;
}

double measureMediaFileDuration (const juce::File& file, juce::AudioFormatManager& formats)
{
    // Only regular files: a FIFO put in a media file's place would block the scan for good.
    if (! isRegularFile (file))
        return 0.0;

    // CDG graphics are timed from their size without being opened.
    if (file.hasFileExtension (".cdg"))
        if (const auto size = file.getSize(); size > 0)
            return cdgDurationSeconds (size);

    if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (file) })
        if (reader->sampleRate > 0.0)
        {
            useRealWavLength (*reader, file);   // a crashed recorder leaves a header that lies
            return (double) reader->lengthInSamples / reader->sampleRate;
        }

    // M4A, video and whatever else FFmpeg can open: the container's own duration.
    FFmpegMediaReader probe (192000, 102);
    if (probe.loadFile (file))
        if (const auto seconds = probe.getDurationSeconds(); seconds > 0.0)
            return seconds;

    return 0.0;
}

DurationScanResult scanDurationJob (const DurationScanJob& job, juce::AudioFormatManager& formats,
                                    const std::atomic<bool>* cancel)
{
    return scanDurationJob (job, [&formats] (const juce::File& f) { return measureMediaFileDuration (f, formats); }, cancel);
}

DurationScanResult scanDurationJob (const DurationScanJob& job, const MediaFileMeasure& measure,
                                    const std::atomic<bool>* cancel)
{
    DurationScanResult result { job.key, job.signature, -1.0 };

    double longest = 0.0;
    for (const auto& file : job.files)
    {
        if ((cancel != nullptr && cancel->load()) || juce::Thread::currentThreadShouldExit())
            return result;
        longest = std::max (longest, measure (file));
    }

    if (longest > 0.0)
        result.seconds = longest;
    return result;
}

bool hasDurationMedia (const PlaylistItem& item)
{
    return getExistingMediaFiles (item).isNotEmpty() && ! getExistingMediaFileList (item).isEmpty();
}

std::vector<DurationScanJob> planDurationScan (const juce::Array<PlaylistItem>& items)
{
    std::vector<DurationScanJob> jobs;
    for (const auto& item : items)
    {
        if (item.durationSeconds > 0.0)
            continue;

        DurationScanJob job { getExistingMediaFiles (item), songMediaSignature (item), getExistingMediaFileList (item) };
        if (job.key.isEmpty() || job.files.isEmpty())
            continue;

        // The same media twice in a set is measured once; both rows take the result.
        const bool planned = std::any_of (jobs.begin(), jobs.end(), [&] (const DurationScanJob& j)
                                          { return j.key == job.key && j.signature == job.signature; });
        if (! planned)
            jobs.push_back (std::move (job));
    }
    return jobs;
}

std::optional<double> scannedDurationOf (const PlaylistItem& item, const std::vector<DurationScanResult>& results)
{
    const auto key = getExistingMediaFiles (item);
    if (key.isEmpty())
        return std::nullopt;

    const auto signature = songMediaSignature (item);
    const auto match = std::find_if (results.begin(), results.end(), [&] (const DurationScanResult& r)
                                     { return r.key == key && r.signature == signature; });
    if (match == results.end())
        return std::nullopt;
    return match->seconds;
}

//==============================================================================
DurationScanner::DurationScanner (MediaFileMeasure measureToUse)
    : measure (std::move (measureToUse))
{
}

DurationScanner::~DurationScanner()
{
    stop (shutdownTimeoutMs);
}

void DurationScanner::start (std::vector<DurationScanJob> jobs, ResultsCallback onResults)
{
    // The previous thread delivered its results as its last act: it ends at once.
    stop (shutdownTimeoutMs);

    thread = std::make_unique<WorkerThread> ("Dazod duration scan", WorkerThread::Overrun::letGo,
                                             [jobs = std::move (jobs), onResults = std::move (onResults), measureFile = measure]
    {
        // The scan's own formats, so that nothing is shared with the message thread.
        juce::AudioFormatManager formats;
        registerDazodAudioFormats (formats);

        // The thread's exit flag stops a file between its reads (FFmpeg's interrupt check) and
        // the scan between files.
        std::vector<DurationScanResult> results;
        results.reserve (jobs.size());

        for (const auto& job : jobs)
        {
            if (juce::Thread::currentThreadShouldExit())
                return;

            results.push_back (measureFile != nullptr ? scanDurationJob (job, measureFile)
                                                      : scanDurationJob (job, formats));
        }

        if (! juce::Thread::currentThreadShouldExit() && onResults != nullptr)
            onResults (std::move (results));
    });

    thread->start();
}

bool DurationScanner::stop (int timeoutMs)
{
    if (thread == nullptr)
        return true;

    // A file stops within one read once the thread is asked to exit; one stuck in a read is let go.
    const bool inTime = thread->stopAndJoin (timeoutMs);
    thread.reset();
    return inTime;
}
