/*
 * Keeps an in-memory cache of library entries and mirrors it to one file, with the load and every
 * write run as jobs on the file pool and their results posted back to the message thread through
 * weak references, so a library destroyed meanwhile simply drops them. Edits that arrive before
 * the first load has come back wait in waitingForLoad and are replayed by onLoaded. Every change
 * ends in queueWrite, which starts a write at once or, with a delay set, arms a deadline that tick
 * checks. Each write takes a new generation from the shared writer: a job whose generation is no
 * longer the latest skips its write unless a caller waits for it, and flushOnShutdown compares
 * latestWritten with latestQueued to find text that never reached the file.
 */
#include "setlist/SongLibrary.h"

#include "common/TextFiles.h"
#include "song/PlaylistText.h"

#include <utility>

SongLibrary::SongLibrary (JobPool& filePool, juce::File libraryFile, FileReader reader)
    : pool (filePool), file (std::move (libraryFile))
{
    // The reader lives in Shared because pool jobs hold the shared pointer, not this object, and
    // may still run after the owner is gone.
    shared->reader = std::move (reader);
}

std::optional<TextFileLines> SongLibrary::Shared::read (const juce::File& path)
{
    // Not there (also a link to nothing) is an empty library; there but unreadable is not.
    const bool there = path.exists();
    // A missing file leaves unreadable false, so a first write may still create the file; only a
    // file that exists and yields nothing counts as unreadable.
    auto lines = there ? reader (path) : std::nullopt;
    unreadable = there && ! lines.has_value();
    // Marks the check as done so mayWrite does not read the file a second time.
    looked = true;
    return lines;
}

bool SongLibrary::Shared::mayWrite (const juce::File& path)
{
    // A write that comes before any load reads the file first, so an existing but unreadable file
    // is never replaced by a library that was built without it.
    if (! looked.load())
        read (path);
    return ! unreadable.load();
}

void SongLibrary::reportUnreadable()
{
    // std::exchange returns the old flag, so only the first call in this object's life reaches
    // onProblem.
    if (std::exchange (unreadableReported, true))
        return;
    if (onProblem)
        onProblem ("Song Library Not Read",
                   "Dazod could not read the song library file:\n\n" + file.getFullPathName()
                       + "\n\nThe file is left as it is. Songs added or changed in the library now are kept only until "
                         "Dazod closes; check the file's owner and permissions, then restart Dazod.");
}

SongLibrary::~SongLibrary()
{
    // Unregisters from the followed setlist before the object goes.
    followSetlist (nullptr);
}

void SongLibrary::followSetlist (SetlistModel* setlist)
{
    // Switching sets unregisters from the old one first, so the library listens to at most one
    // model at a time.
    if (followed != nullptr)
        followed->removeListener (this);
    followed = setlist;
    if (followed != nullptr)
        followed->addListener (this);
}

void SongLibrary::setlistChanged (const SetlistChange& change)
{
    // Count 1 and addMissing false: an edited song that has no entry yet is not added here.
    if (change.kind == SetlistChange::Kind::song && reachOf (change.field).library && followed != nullptr)
        updateSongLibraryEntry (followed->getItems(), change.row, 1, false);
}

const SongLibraryEntries& SongLibrary::loadSongLibraryFile()
{
    // Returns the cache as it is now, which may still be empty; the caller learns of the finished
    // load through onChanged.
    startLoading();
    return entries;
}

void SongLibrary::startLoading()
{
    // A load runs at most once per object, and not at all once writeSongLibrary has set loaded.
    if (loaded || loading)
        return;

    loading = true;
    juce::WeakReference<SongLibrary> owner (this);
    pool.addJob ([owner, state = shared, path = file]
    {
        // A file that is there but cannot be read (a folder, a FIFO, no permission) gives an
        // empty library that is never written over it.
        const auto lines = state->read (path);
        // A missing or unreadable file gives empty content.
        auto content = lines.has_value() ? parseSongLibraryLines (lines->lines, &lines->bytes) : SongLibraryFileContent();
        juce::MessageManager::callAsync ([owner, content = std::move (content)]() mutable
        {
            if (auto* self = owner.get())
                self->onLoaded (std::move (content));
        });
    });
}

void SongLibrary::onLoaded (SongLibraryFileContent content)
{
    // A write that came first (a removal from a window opened before the load) wins.
    if (! loaded)
        entries = std::move (content.entries);
    // The file's unparsed lines are kept even when its entries are not, so later writes carry them
    // back out.
    unreadLines = std::move (content.unreadLines);
    loaded = true;
    loading = false;
    if (shared->unreadable.load())
        reportUnreadable();

    bool changed = false, reorder = false;
    // Queued changes are applied in arrival order; a later change for the same key overwrites an
    // earlier one.
    for (const auto& change : waitingForLoad)
        changed = applyChange (change, reorder) || changed;
    waitingForLoad.clear();

    if (changed)
    {
        // Sorts whenever anything changed, since the replayed changes may have added entries or
        // renamed them.
        sortIntoLibraryOrder (entries);
        queueWrite ({});
    }

    // Told even when nothing waited, because the entries themselves just came from the file.
    if (onChanged)
        onChanged();
}

//==============================================================================
void SongLibrary::updateSongLibraryEntry (const juce::Array<PlaylistItem>& songs, int first, int count, bool addMissing)
{
    // Out-of-range starts do nothing; an overlong count is clipped below, so with 5 songs, first 3
    // and count 10, end is 5 and rows 3 and 4 are read.
    if (count <= 0 || first < 0 || first >= songs.size())
        return;

    juce::Array<Change> changes;
    const int end = juce::jmin (first + count, songs.size());
    for (int i = first; i < end; ++i)
    {
        const auto& item = songs.getReference (i);
        auto key = songLibraryKey (item);
        // A song without a key has no place in the library.
        if (key.isEmpty())
            continue;
        changes.add ({ std::move (key), item.getDisplayName(), buildPlaylistLine (item), addMissing });
    }

    // The rows have already been turned into key, title and line, so edits made to the songs after
    // this call do not reach the waiting changes.
    if (! loaded)
    {
        waitingForLoad.addArray (changes);
        startLoading();
        return;
    }

    bool changed = false, reorder = false;
    for (const auto& change : changes)
        changed = applyChange (change, reorder) || changed;

    if (! changed)
        return;

    // Most edits keep the title: the order stands.
    if (reorder)
        sortIntoLibraryOrder (entries);
    queueWrite ({});
    if (onChanged)
        onChanged();
}

// Only the first entry with a matching key is updated; reorder is set only when a title differs or
// an entry is added, since library order follows titles.
bool SongLibrary::applyChange (const Change& change, bool& reorder)
{
    for (auto& entry : entries)
    {
        if (entry.key != change.key)
            continue;
        if (entry.title == change.title && entry.data == change.data)
            return false;
        reorder = reorder || entry.title != change.title;
        entry.title = change.title;
        entry.setData (change.data);
        return true;
    }

    // An unknown key that was not to be added is dropped.
    if (! change.addMissing)
        return false;

    SongLibraryEntry entry;
    entry.key = change.key;
    entry.title = change.title;
    entry.setData (change.data);
    entries.add (std::move (entry));
    reorder = true;
    return true;
}

//==============================================================================
void SongLibrary::writeSongLibrary (SongLibraryEntries newEntries, std::function<void (bool)> done)
{
    sortIntoLibraryOrder (newEntries);
    // Entries without a key or data are dropped, since the file text carries only entries that
    // have both.
    newEntries.removeIf ([] (const SongLibraryEntry& e) { return e.key.isEmpty() || e.data.isEmpty(); });
    entries = std::move (newEntries);
    // Marks the cache as settled, so a load that comes back later keeps these entries instead of
    // the file's.
    loaded = true;
    queueWrite (std::move (done));
    if (onChanged)
        onChanged();
}

void SongLibrary::removeFromLibrary (const juce::String& key)
{
    if (key.isEmpty())
        return;

    SongLibraryEntries removed;
    for (const auto& entry : entries)
        if (entry.key == key)
            removed.add (entry);
    if (removed.isEmpty())
        return;

    // The entries are replaced by writeSongLibrary right away, so the removal shows before the
    // write has run.
    auto rest = entries;
    rest.removeIf ([&key] (const SongLibraryEntry& e) { return e.key == key; });

    juce::WeakReference<SongLibrary> owner (this);
    writeSongLibrary (std::move (rest), [owner, key, removed] (bool written)
    {
        auto* self = owner.get();
        if (self == nullptr || written)
            return;

        // The file still holds them: so does the library again, unless a song with the
        // same key came back meanwhile.
        for (const auto& entry : self->entries)
            if (entry.key == key)
                return;
        self->entries.addArray (removed);
        sortIntoLibraryOrder (self->entries);
        if (self->onChanged)
            self->onChanged();
    });
}

void SongLibrary::setWriteDelay (std::shared_ptr<const MillisecondClock> clock, juce::uint32 delayMs)
{
    delayClock = std::move (clock);
    // Without a clock the delay is forced to zero, so queueWrite never reads a null clock.
    writeDelayMs = delayClock != nullptr ? delayMs : 0;
}

void SongLibrary::tick (juce::uint32 now)
{
    // A tick with no write waiting does nothing.
    if (writeWaiting && deadlineHasPassed (now, writeDeadline))
        startWrite ({});
}

void SongLibrary::queueWrite (std::function<void (bool)> done)
{
    // Writes with a done callback start at once because a caller waits for their outcome. With a
    // 500 ms delay, edits at 1000 and 1300 leave the deadline at 1800.
    if (done || writeDelayMs == 0)
    {
        startWrite (std::move (done));
        return;
    }

    // Each further edit moves the write on; the entries it writes are read then.
    writeWaiting = true;
    writeDeadline = delayClock->now() + writeDelayMs;
}

void SongLibrary::startWrite (std::function<void (bool)> done)
{
    // A write of the whole library now also carries what was waiting.
    writeWaiting = false;
    const auto generation = shared->writer.takeGeneration();
    // Recorded before the job is queued, so an earlier job still waiting in the pool sees that it
    // has been superseded.
    shared->latestQueued = generation;

    juce::WeakReference<SongLibrary> owner (this);
    // The entries and unread lines are copied into the job now; later edits do not change what
    // this job writes.
    pool.addJob ([owner, state = shared, path = file, snapshot = entries, unread = unreadLines, generation,
                  done = std::move (done)]() mutable
    {
        // A later write of the whole library makes this one needless, unless someone waits
        // for its own outcome.
        bool written = true;
        // This may read the file here when no load came before.
        const bool mayWrite = state->mayWrite (path);
        if (! mayWrite)
        {
            written = false;
            juce::MessageManager::callAsync ([owner]
            {
                if (auto* self = owner.get())
                    self->reportUnreadable();
            });
        }
        else if (done || state->latestQueued.load() == generation)
        {
            // Any outcome other than failed counts as written.
            written = state->writer.replaceBytes (path, buildSongLibraryFileBytes (snapshot, unread), generation)
                      != PlaylistFileWriter::Outcome::failed;
            if (written)
                state->latestWritten = generation;
        }

        // A caller waiting on this write hears false when the file may not be written, true when
        // it was.
        if (done)
            juce::MessageManager::callAsync ([owner, written, done = std::move (done)]
            {
                if (owner.get() != nullptr)
                    done (written);
            });
    });
}

void SongLibrary::flushOnShutdown()
{
    // Clearing the flag keeps a later tick from starting the delayed write again; with nothing
    // waiting and the latest generation written there is nothing to do.
    const bool waited = std::exchange (writeWaiting, false);
    if (! waited && shared->latestWritten.load() >= shared->latestQueued.load())
        return;

    // An unreadable file is not replaced, even at shut-down.
    if (! shared->mayWrite (file))
        return;

    // A job still running holds an older generation and cannot replace this text.
    const auto generation = shared->writer.takeGeneration();
    shared->latestQueued = generation;
    // Written synchronously on the calling thread, from the current entries and unread lines.
    if (shared->writer.replaceBytes (file, buildSongLibraryFileBytes (entries, unreadLines), generation)
        != PlaylistFileWriter::Outcome::failed)
        shared->latestWritten = generation;
}
