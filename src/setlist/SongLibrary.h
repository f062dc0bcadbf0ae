#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "setlist/PlaylistFiles.h"
#include "setlist/PlaylistItem.h"
#include "setlist/SongLibraryFile.h"

#include <atomic>
#include <functional>
#include <memory>

// The song library: prepared songs that outlive any one setlist, kept in one file that is
// read once per run. Reading and writing the file run on the file-write pool, so a large
// library never holds up the message thread; everything else is message thread. Results
// that come back from the pool carry songs by their key, never by row.
class SongLibrary
{
public:
    // The pool is shared with the setlist's own file writes, so writes keep their order.
    explicit SongLibrary (juce::ThreadPool& filePool, juce::File libraryFile = getSongLibraryFile());
    ~SongLibrary();

    // The cached entries changed (a load, an update, a removal, a failed removal put back).
    std::function<void()> onChanged;

    //==================================================================================
    // The cache, in library order; empty until the first load has come back. Asking for
    // it starts that load.
    const SongLibraryEntries& loadSongLibraryFile();
    bool isLoaded() const noexcept { return loaded; }

    // Refreshes the entries of rows first .. first + count - 1 of the songs (adding missing
    // ones when asked) and queues the file write when anything changed. The rows are read
    // now; before the library has loaded, the change waits for it.
    void updateSongLibraryEntry (const juce::Array<PlaylistItem>& songs, int first, int count, bool addMissing);

    // Replaces the library with the given entries (sorted). The file is written on the pool;
    // done (may be empty) hears on the message thread whether it was.
    void writeSongLibrary (SongLibraryEntries entries, std::function<void (bool written)> done = {});

    // Every entry with this key goes. Shown gone at once; put back when the file cannot be
    // written.
    void removeFromLibrary (const juce::String& key);

    // At shut-down, after the pool had its bounded wait: a write that did not happen yet is
    // done here, also one still waiting for its delay.
    void flushOnShutdown();

    // With a delay, entry updates write the file once they have paused that long (typing in
    // the notes would otherwise rewrite the whole library at every key); tick starts the
    // write when due. Without one (the default) every update is written at once. Writes that
    // report their outcome are never delayed.
    void setWriteDelay (std::shared_ptr<const MillisecondClock> clock, juce::uint32 delayMs);
    void tick (juce::uint32 now);
    bool isWriteWaiting() const noexcept { return writeWaiting; }

    juce::File getFile() const { return file; }

private:
    struct Change
    {
        juce::String key, title, data;
        bool addMissing = false;
    };

    void startLoading();
    void onLoaded (SongLibraryFileContent content);
    bool applyChange (const Change& change, bool& reorder);
    void queueWrite (std::function<void (bool)> done);
    void startWrite (std::function<void (bool)> done);

    // What the pool's jobs share with the owner: the writer's generations and the last one
    // written, so the shut-down flush knows whether the latest text reached the file.
    struct Shared
    {
        PlaylistFileWriter writer;
        std::atomic<juce::uint64> latestQueued { 0 }, latestWritten { 0 };
    };

    juce::ThreadPool& pool;
    const juce::File file;
    std::shared_ptr<Shared> shared { std::make_shared<Shared>() };

    SongLibraryEntries entries;
    juce::StringArray unreadLines;
    bool loaded = false, loading = false;
    juce::Array<Change> waitingForLoad;

    std::shared_ptr<const MillisecondClock> delayClock;
    juce::uint32 writeDelayMs = 0, writeDeadline = 0;
    bool writeWaiting = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongLibrary)
    JUCE_DECLARE_NON_COPYABLE (SongLibrary)
};
