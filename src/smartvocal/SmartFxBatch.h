#pragma once

#include "common/JuceHeaders.h"
#include "settings/GlobalMixerSettings.h"
#include "settings/LiveSpaceSettings.h"
#include "song/SmartVocalSongState.h"

#include <functional>
#include <vector>

// The Smart FX batch: a queue of setlist songs designed one at a time through the host, with its
// counts, progress, status line and log. The queue holds the songs by identity (the row is a
// hint), so a song removed or moved while the batch runs is found again or reported, never
// mixed up with another. Each next song starts from a posted message, after the last result's
// call stack has unwound. Message thread only.
class SmartFxBatch
{
public:
    struct Hooks
    {
        std::function<int()> songCount;
        std::function<juce::uint64 (int row)> identityAtRow;
        // The song's row now, -1 when it is gone.
        std::function<int (juce::uint64 identity, int rowHint)> findRow;
        std::function<juce::String (int row)> songTitleForRow;
        std::function<bool (int row)> rowHasSmartFxDesign;
        // Designs and stores the row's song, then calls the completion exactly once.
        std::function<void (int row, DazodExternalMixerKind kind, std::function<void (juce::Result)> completion)> processSong;
        // Runs the function later on the message thread (callAsync in the window).
        std::function<void (std::function<void()>)> post;
    };

    enum class Confirm { alreadyRunning, singerNotReady, nothingToProcess, nothingToDo, askReprocessAll, started };

    explicit SmartFxBatch (Hooks hooks);
    ~SmartFxBatch();

    // RUN SMART FX BATCH: builds the queue; with onlyNew a non-empty queue starts at once, without
    // it the caller asks "Reprocess All Smart FX" first and calls start() on yes.
    Confirm confirm (bool singerReady, bool onlyNew, DazodExternalMixerKind kind);
    void start();
    void stopAfterCurrentSong();

    bool isRunning() const noexcept { return running; }
    bool isStopping() const noexcept { return stopAfterCurrent; }
    double getProgress() const noexcept { return progress; }
    const juce::String& getStatus() const noexcept { return status; }
    const juce::String& getLog() const noexcept { return log; }
    size_t getQueueSize() const noexcept { return queue.size(); }
    int getSucceeded() const noexcept { return succeeded; }
    int getNeedsAttention() const noexcept { return needsAttention; }

    // Called after every change of the above (the window refreshes its controls).
    std::function<void()> onChange;
    // Called when a batch has finished (the window updates its song counts).
    std::function<void()> onFinished;

    static constexpr const char* songGoneText = "The song is no longer available.";

private:
    struct QueuedSong
    {
        juce::uint64 identity = 0;
        int rowHint = -1;
        juce::String title;   // as queued: a song gone meanwhile is still named
    };

    void runStep();
    void handleSongResult (const juce::Result& result);
    void finish (bool stopped);
    void appendLog (const juce::String& line);
    void changed();
    juce::String titleFor (int row) const;

    Hooks hooks;
    DazodExternalMixerKind kind = DazodExternalMixerKind::xair;
    bool running = false, stopAfterCurrent = false;
    std::vector<QueuedSong> queue;
    size_t queueIndex = 0;
    int succeeded = 0, needsAttention = 0;
    double progress = 0.0;
    juce::String status, log;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SmartFxBatch)
    JUCE_DECLARE_NON_COPYABLE (SmartFxBatch)
};

// Which saved singer set-up a batch uses and whether it is ready: the default singer (its
// channel limited to 1..16, ready with a mixer set-up), else a saved whole voice.
struct BatchSingerSummary
{
    juce::String text;
    bool ready = false;
    int initialKind = 2;   // 1 XR/MR with a default singer, else 2 FLOW 8
};
BatchSingerSummary describeBatchSinger (const DazodExternalMixerGlobalSettings& settings);

// The venue line of the batch window: the estimate, its decay and what the sends are
// compensated by as delivered.
juce::String describeBatchVenue (const DazodLiveSpaceSettings& settings);
