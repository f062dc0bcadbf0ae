#pragma once

#include "common/JuceHeaders.h"
#include "common/WorkerThread.h"
#include "song/PlaylistItem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/*  The duration scan: finds the length of the setlist songs that have none, so that the set
    time can be shown.

    Jobs are made on the message thread from the songs; the scan thread only reads files and
    works on its own copies. Its results carry the song's media key (its existing media files)
    and its media signature from when the job was made, and are matched against the setlist
    again when they arrive: a song that moved is found, a song that was removed or whose media
    changed meanwhile is not written.
*/

/** One song to measure. */
struct DurationScanJob
{
    juce::String key;               ///< the song's existing media files joined by "|"
    juce::String signature;         ///< songMediaSignature when the job was made
    juce::Array<juce::File> files;  ///< the files measured; the longest gives the duration
};

struct DurationScanResult
{
    juce::String key, signature;
    double seconds = -1.0;          ///< -1: not measurable
};

/** A CDG graphics stream runs at 300 packets of 24 bytes a second. */
constexpr double cdgBytesPerSecond = 7200.0;

/** Seconds of song that a CDG file of this size covers. */
double cdgDurationSeconds (juce::int64 bytes) noexcept;

/** One file's length in seconds: a CDG file from its size, else the first registered format
    that opens it, else the container duration FFmpeg reports; 0 when the file is gone or none
    of these gives a length. Any thread: `formats` is only read. */
double measureMediaFileDuration (const juce::File& file, juce::AudioFormatManager& formats);

/** How the scan measures one file: its length in seconds, 0 when it has none. */
using MediaFileMeasure = std::function<double (const juce::File&)>;

/** A song's duration: the longest of its files; -1 when that is not above 0. Stops early and
    gives -1 when `cancel` is set or the calling juce::Thread is asked to exit. Any thread. */
DurationScanResult scanDurationJob (const DurationScanJob& job, const MediaFileMeasure& measure,
                                    const std::atomic<bool>* cancel = nullptr);

/** The same, measuring with measureMediaFileDuration over `formats`. */
DurationScanResult scanDurationJob (const DurationScanJob& job, juce::AudioFormatManager& formats,
                                    const std::atomic<bool>* cancel = nullptr);

/** The jobs for every song whose duration is not above 0, one per distinct song media. A song
    with no existing media file gets no job (its duration is -1: see hasDurationMedia). */
std::vector<DurationScanJob> planDurationScan (const juce::Array<PlaylistItem>& items);

/** Whether a song has an existing media file to measure. */
bool hasDurationMedia (const PlaylistItem& item);

/** The result whose media key and signature equal the song's, or nothing. Each song of the set
    takes it by its identity through the setlist. */
std::optional<double> scannedDurationOf (const PlaylistItem& item, const std::vector<DurationScanResult>& results);

/** Runs a scan on a thread of its own, one scan at a time.

    The thread works on its own copies of the jobs and formats. Stopping asks it to exit, which
    ends the file being read within one read (FFmpeg's interrupt check) and the scan before the
    next file, and joins it within a bound; a read that never returns is left to finish on its
    own (it holds only its copies) and delivers nothing. */
class DurationScanner
{
public:
    /** Called on the scan thread with every result, unless the scan was stopped first. */
    using ResultsCallback = std::function<void (std::vector<DurationScanResult>)>;

    /** Measures with measureMediaFileDuration over the scan's own formats. */
    DurationScanner() = default;

    /** Measures every file with `measure` (called on the scan thread). */
    explicit DurationScanner (MediaFileMeasure measure);

    ~DurationScanner();

    /** Message thread. Starts a scan thread for the jobs. A previous scan has delivered its
        results (or was stopped) by now, so its thread is joined first. */
    void start (std::vector<DurationScanJob> jobs, ResultsCallback onResults);

    /** Message thread. Asks a running scan to stop and joins its thread for up to timeoutMs;
        nothing is delivered afterwards. True when it ended in time (else it was let go). */
    bool stop (int timeoutMs);

    static constexpr int shutdownTimeoutMs = 4000;

private:
    MediaFileMeasure measure;
    std::unique_ptr<WorkerThread> thread;

    JUCE_DECLARE_NON_COPYABLE (DurationScanner)
};
