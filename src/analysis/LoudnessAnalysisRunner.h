#pragma once

#include "common/JuceHeaders.h"
#include "common/WorkerThread.h"
#include "media/AudioReaderFactory.h"
#include "analysis/StemMix.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>
/*  Runs the loudness measurements of "Analyse Track" and "Analyse Playlist" off the
    message thread.

    Each analysis gets its own juce::Thread, owned here and never detached. Results come
    back to the message thread through MessageManager::callAsync holding a weak reference
    to this runner, so they are dropped once the runner (and with it its owner) is gone.
    Results carry the song's identity key (given by the caller when the run started), so
    the caller finds the song again by identity, not by the row it had at the start.

    Destroying the runner asks every thread to stop and joins it with a bound; a running
    measurement notices the request between chunks of audio.
*/

/** One song to measure, as copied from the setlist when the analysis starts. */
struct LoudnessJobItem
{
    juce::String songKey;             ///< identity of the song, as the caller keys its rows
    int rowHint = -1;                 ///< row at the start, looked at first
    juce::File mediaFile;             ///< the media of a single-file song
    std::vector<StemMixInput> stems;  ///< the stems of a multitrack song (then mediaFile is unused)

    bool isMultitrack() const noexcept { return ! stems.empty(); }
};

struct LoudnessJobResult
{
    juce::String songKey;
    int rowHint = -1;
    bool success = false;
    double lufs = 0.0;
};

/** True when every media file of the song exists (each stem for a multitrack song). */
bool songMediaIsPresent (const LoudnessJobItem& item);

/** Measures one song: the complete stem mix of a multitrack song, else its media file. */
bool measureSongLoudness (const LoudnessJobItem& item, const AudioReaderFactory& openReader, double& lufs);

/** The row that now holds the song with this identity: the hint row when it still does,
    else the first such row; -1 when the song is gone. keyOfRow gives a row's identity. */
int findSongRowByIdentity (int numRows,
                           const std::function<juce::String (int)>& keyOfRow,
                           const juce::String& songKey,
                           int rowHint);

class LoudnessAnalysisRunner
{
public:
    using MeasureFunction = std::function<bool (const LoudnessJobItem&, double& lufs)>;
    using TrackFinished = std::function<void (const LoudnessJobResult&)>;
    using PlaylistProgress = std::function<void (int k, int total, bool multitrack)>;
    using PlaylistFinished = std::function<void (const std::vector<LoudnessJobResult>& results,
                                                 bool cancelled, int processed, int total)>;

    /** Measures with measureSongLoudness through the given reader factory. */
    explicit LoudnessAnalysisRunner (AudioReaderFactory openReader);

    /** Measures with any function (called on the analysis threads). */
    explicit LoudnessAnalysisRunner (MeasureFunction measure);

    ~LoudnessAnalysisRunner();

    /** Replaces the measurement for analyses started from now on (tests hold songs back with it). */
    void setMeasureFunction (MeasureFunction measureToUse);

    //==============================================================================
    // Message thread only.

    /** Measures one song; onFinished runs later on the message thread. */
    void analyseTrack (LoudnessJobItem item, TrackFinished onFinished);

    /** Measures the songs in order. onProgress runs before each song, onFinished once at
        the end (also after a cancel). False, and nothing started, while a playlist
        analysis is running. */
    bool analysePlaylist (std::vector<LoudnessJobItem> items, PlaylistProgress onProgress, PlaylistFinished onFinished);

    /** Asks the running playlist analysis to stop before its next song; the song being
        measured finishes and its result is kept. */
    void requestPlaylistCancel() noexcept { *playlistCancelRequested = true; }

    bool isPlaylistRunning() const noexcept { return playlistRunning; }
    bool isPlaylistCancelRequested() const noexcept { return *playlistCancelRequested; }

    /** Stops every analysis thread and joins it. A measurement stops within a chunk or a
        read, so timeoutMs is enough; a thread that overruns it (a read that never returns) is
        let go, never killed: it holds only copies and shared state. Pending results are
        dropped. Called by the destructor. */
    void shutdown (int timeoutMs = 4000);

private:
    void startJob (std::function<void()> body);
    void reapFinishedThreads();

    MeasureFunction measure;
    std::vector<std::unique_ptr<WorkerThread>> threads;
    bool playlistRunning = false;
    // Shared with the playlist thread, which may outlive the runner when its stop overruns.
    std::shared_ptr<std::atomic<bool>> playlistCancelRequested = std::make_shared<std::atomic<bool>> (false);
    bool shuttingDown = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LoudnessAnalysisRunner)
    JUCE_DECLARE_NON_COPYABLE (LoudnessAnalysisRunner)
};
