#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "setlist/PlaylistFiles.h"
#include "song/PlaylistItem.h"
#include "setlist/SetlistModel.h"
#include "setlist/SongLibraryFile.h"
#include "common/TextFiles.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The song library: prepared songs that outlive any one setlist, kept in one file that is
// read once per run. Reading and writing the file run on the file-write pool, so a large
// library never holds up the message thread; everything else is message thread. Results
// that come back from the pool carry songs by their key, never by row. Following a setlist, it
// refreshes a song's entry when the model says the song was edited in a field the library keeps.
class SongLibrary : private SetlistModel::Listener
{
public:
    // Reads the library file on the pool: nothing when it cannot be read. Tests may replace it.
    using FileReader = std::function<std::optional<TextFileLines> (const juce::File&)>;

    // The pool is shared with the setlist's own file writes, so writes keep their order.
    explicit SongLibrary (JobPool& filePool, juce::File libraryFile = getSongLibraryFile(),
                          FileReader reader = readTextFileLinesAndBytesIfReadable);
    ~SongLibrary() override;

    // The set whose song edits refresh their entries (null: none). Songs added to the set are
    // offered to the library by whoever adds them.
    void followSetlist (SetlistModel* setlist);

    // The cached entries changed (a load, an update, a removal, a failed removal put back).
    std::function<void()> onChanged;

    // Told once per run when the file is there but cannot be read (its owner, its mode, a
    // folder in its place). The file is then never written: the library works on in memory
    // and the songs' entries are not kept past this run.
    std::function<void (const juce::String& title, const juce::String& message)> onProblem;
    bool isFileUnreadable() const noexcept { return shared->unreadable.load(); }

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
    void setlistChanged (const SetlistChange& change) override;

    SetlistModel* followed = nullptr;

    struct Change
    {
        juce::String key, title, data;
        bool addMissing = false;
    };

    void startLoading();
    void onLoaded (SongLibraryFileContent content);
    void reportUnreadable();
    bool applyChange (const Change& change, bool& reorder);
    void queueWrite (std::function<void (bool)> done);
    void startWrite (std::function<void (bool)> done);

    // What the pool's jobs share with the owner: the writer's generations and the last one
    // written, so the shut-down flush knows whether the latest text reached the file.
    struct Shared
    {
        PlaylistFileWriter writer;
        std::atomic<juce::uint64> latestQueued { 0 }, latestWritten { 0 };

        // Whether the file was found there but unreadable; looked at by the first load, or by
        // the first write when none came before it. Pool thread, or the shut-down flush.
        FileReader reader;
        std::atomic<bool> looked { false }, unreadable { false };
        // Reads the file; nothing when it is missing or cannot be read.
        std::optional<TextFileLines> read (const juce::File& file);
        bool mayWrite (const juce::File& file);
    };

    JobPool& pool;
    const juce::File file;
    std::shared_ptr<Shared> shared { std::make_shared<Shared>() };
    bool unreadableReported = false;

    SongLibraryEntries entries;
    std::vector<std::string> unreadLines;
    bool loaded = false, loading = false;
    juce::Array<Change> waitingForLoad;

    std::shared_ptr<const MillisecondClock> delayClock;
    juce::uint32 writeDelayMs = 0, writeDeadline = 0;
    bool writeWaiting = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SongLibrary)
    JUCE_DECLARE_NON_COPYABLE (SongLibrary)
};
