#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// One waveform picture being decoded: shared by the window that draws it and the job that
// fills it, so a job that outlives its window writes into a picture nobody draws. The flags
// are written by one side and read by the other without the lock; the lock guards `peaks` only.
struct WaveformPeaksState
{
    using Peak = std::pair<float, float>;   // minimum, maximum, each in -1..1

    juce::CriticalSection lock;
    std::vector<Peak> peaks;

    std::atomic<bool> hasPeaks { false };
    std::atomic<bool> finished { false };   // ended, completed or failed
    std::atomic<bool> failed { false };
    std::atomic<bool> cancelled { false };  // the window is gone: stop at the next block
    std::atomic<bool> changed { false };    // published since the window last looked
    std::atomic<double> durationSeconds { 0.0 };
    std::atomic<int> publications { 0 };    // pictures published, the last one included

    // The published picture, copied under the lock.
    std::vector<Peak> copyPeaks() const;

    // Reads and clears `changed` in one step.
    bool takeChanged() noexcept { return changed.exchange (false); }
};

// The song timeline's waveforms: the thumbnail cache the thumbnails of readable audio files
// share, and the one-thread pool on which every other file (video, the AAC family, anything a
// thumbnail cannot open) is decoded into a fixed picture. Message thread, apart from the jobs.
class TimelineService
{
public:
    static constexpr int numBins = 2048;
    static constexpr int framesPerBlock = 32768;
    static constexpr int blocksPerPicture = 8;   // a partial picture every 262144 frames

    TimelineService();
    ~TimelineService();   // shuts down (below) if nothing did before

    juce::AudioThumbnailCache& getThumbnailCache() noexcept { return *thumbnailCache; }
    juce::AudioFormatManager& getFormatManager() noexcept { return *formats; }
    JobPool& getPool() noexcept { return pool; }

    // Starts decoding a file on the pool; the returned picture fills in as the job works.
    std::shared_ptr<WaveformPeaksState> startExtraction (const juce::File& file);

    // Cancels every job still queued or running and waits for them (bounded per job).
    void cancelAll (int timeoutMs = 4000);

    // At quit, once the thumbnails are gone: cancels the jobs and stops the thumbnail cache's
    // thread within boundMs. The framework would give that thread 2 s and then kill it, which
    // can leave a lock held or abort the process; one that overruns our bound is let go instead
    // (the cache it runs in is kept until the process ends). False when it was let go.
    bool shutdown (int boundMs = thumbnailThreadStopBoundMs);
    static constexpr int thumbnailThreadStopBoundMs = 4000;

    // Files decoded by a job rather than a thumbnail (by extension, any case).
    static bool needsDecoder (const juce::File& file);

    // Decodes the whole file into the picture, publishing a partial picture every
    // blocksPerPicture blocks. shouldStop is asked between blocks (and the state's cancelled
    // flag): a stopped extraction publishes nothing more and leaves `finished` false.
    static void extractPeaks (const juce::File& file, WaveformPeaksState& state, const std::function<bool()>& shouldStop);

    // Draws a picture's pairs across the whole area: 46 % of its half height is full scale.
    static void drawPeaks (const WaveformPeaksState& state, juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);

private:
    std::shared_ptr<juce::AudioFormatManager> formats;
    // Shared so that a thread let go at the shut-down keeps its cache (see shutdown).
    std::shared_ptr<juce::AudioThumbnailCache> thumbnailCache = std::make_shared<juce::AudioThumbnailCache> (64);
    bool isShutDown = false;
    JobPool pool { 1 };

    JUCE_DECLARE_NON_COPYABLE (TimelineService)
};

// The files whose audio makes up a song's waveform, in order: a multitrack song's audible
// stems (the soloed ones when any is soloed, else the unmuted ones; a stem whose file is gone
// falls back to the song's stem file of the same index), all of its stems when none of those
// exists, or its stem files when it has no stems; else the song's media file. Only existing
// files, each once.
juce::StringArray waveformSourcesOf (const PlaylistItem& item);
