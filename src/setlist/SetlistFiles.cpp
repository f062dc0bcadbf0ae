#include "setlist/SetlistFiles.h"
#include "common/Hooks.h"
#include "setlist/MediaImport.h"
#include "song/PlaylistText.h"
#include "setlist/SetlistEditing.h"
#include "common/TextFiles.h"

namespace
{
// Edits come in bursts (sliders, typing); the files are written once this long after the last.
constexpr juce::uint32 autosaveDelayMs = 650;
constexpr juce::uint32 failedWriteRetryMs = 1000;
constexpr int shutdownFlushTimeoutMs = 15000;

} // namespace

struct SetlistLoadResult
{
    bool readable = false;
    juce::Array<PlaylistItem> songs;
    juce::StringArray skipped;
    juce::String text;   // the file's lines joined by LF, for a load that replaces the set
    int textLineCount = -1;   // splitTextLines (text).size(), counted on the pool
};

SetlistFiles::SetlistFiles (SetlistModel& setlistToUse, const MillisecondClock& clockToUse,
                            std::function<SongMidiRoutes()> routesToUse, juce::File autosaveFileToUse)
    : setlist (setlistToUse), songs (setlistToUse.getItems()), clock (clockToUse), routes (std::move (routesToUse)), autosaveFile (std::move (autosaveFileToUse))
{
    setlist.addListener (this);
}

SetlistFiles::~SetlistFiles()
{
    setlist.removeListener (this);
    cancelPendingLoad();   // the pool's destructor then waits for a job that stops at its next look
}

juce::File SetlistFiles::autosaveFileNow() const
{
    return autosaveFile != juce::File() ? autosaveFile : getPlaylistAutosaveFile();
}

//==============================================================================
void SetlistFiles::markPlaylistChanged (bool mergeIntoSavedSetlist)
{
    // Edits come in bursts: the text is built once, from the set as it is when the write starts.
    pendingAutosaveText = {};
    autosaveTextFromSongs = true;
    playlistAutosaveDirty = true;
    playlistFilesDeadlineMs = clock.now() + autosaveDelayMs;

    if (mergeIntoSavedSetlist && loadedSetlistFile != juce::File())
        syncSavedSetlistText (false);
}

void SetlistFiles::setlistChanged (const SetlistChange& change)
{
    if (changingSet)
        return;

    switch (change.kind)
    {
        case SetlistChange::Kind::song:
            if (const auto reach = reachOf (change.field); reach.autosave)
                markPlaylistChanged (reach.savedSetlist);
            break;
        case SetlistChange::Kind::rowsMoved:
            markPlaylistChanged (false);
            // A loaded saved setlist of the same length follows the new order.
            followReorderedSet();
            break;
        // The loaded saved setlist keeps a removed song; only the autosave follows the removal.
        case SetlistChange::Kind::rowsRemoved:
        case SetlistChange::Kind::setReplaced:
            markPlaylistChanged (false);
            break;
        // A song made here (not read from a file): the songs the saved setlist holds take its edits.
        case SetlistChange::Kind::rowsAdded:
            markPlaylistChanged (true);
            break;
    }
}

bool SetlistFiles::holdLoadedSetlistText()
{
    if (loadedSetlistFile == juce::File())
        return false;

    if (loadedSetlistText.isEmpty() && loadedSetlistFile.existsAsFile())
    {
        // A setlist that can no longer be read is left alone, not replaced by the set alone.
        const auto lines = readTextFileLinesIfReadable (loadedSetlistFile);
        if (! lines)
            return false;
        loadedSetlistText = lines->joinIntoString ("\n");
    }
    return true;
}

void SetlistFiles::syncSavedSetlistText (bool appendMissing)
{
    if (appendMissing)
    {
        // Songs added to the set: rare, and the order of what is appended counts; merged now.
        settleSavedSetlist();
        if (! holdLoadedSetlistText())
            return;
        if (mergePlaylistIntoSavedText (loadedSetlistText, buildPlaylistText (songs), true))
            queueSavedSetlistWrite();
        return;
    }

    // A per-song edit: building the whole set's text for each one would make an edit cost as
    // much as the set is long. The merge is noted; with a set that is unchanged in between, a
    // merge after a merge changes nothing more.
    if (! holdLoadedSetlistText())
        return;
    if (savedSetlistSyncDue == SavedSetlistSync::none)
        savedSetlistSyncDue = SavedSetlistSync::merge;
    else if (savedSetlistSyncDue == SavedSetlistSync::reorder)
        savedSetlistSyncDue = SavedSetlistSync::reorderThenMerge;
    playlistFilesDeadlineMs = clock.now() + autosaveDelayMs;
}

void SetlistFiles::queueSavedSetlistWrite()
{
    holdSavedSetlistWrite();
    playlistFilesDeadlineMs = clock.now() + autosaveDelayMs;
}

void SetlistFiles::holdSavedSetlistWrite()
{
    pendingSetlistText = latestSetlistText = loadedSetlistText;
    pendingSetlistFile = latestSetlistFile = loadedSetlistFile;
    pendingSetlistWrite = true;
}

int SetlistFiles::getLoadedSetlistLineCount()
{
    // Strings share their text: the same object means the same lines.
    if (loadedSetlistLineCount < 0 || countedSetlistText.getCharPointer() != loadedSetlistText.getCharPointer())
    {
        countedSetlistText = loadedSetlistText;
        loadedSetlistLineCount = splitTextLines (loadedSetlistText).size();
    }
    return loadedSetlistLineCount;
}

void SetlistFiles::followReorderedSet()
{
    // Lines the saved setlist holds for songs that were not loaded (their media was missing)
    // keep their places; a setlist of another length is left as it is. Merges never change
    // the number of lines, so the length is checked now and the reorder carried out later; a
    // reorder rewrites every line it matches, so it overrides any merge noted before it.
    if (! holdLoadedSetlistText())
        return;
    if (getLoadedSetlistLineCount() != songs.size())
        return;
    savedSetlistSyncDue = SavedSetlistSync::reorder;
    playlistFilesDeadlineMs = clock.now() + autosaveDelayMs;
}

SetlistFiles::SavedSetlistSync SetlistFiles::followedBy (SavedSetlistSync earlier, SavedSetlistSync later) noexcept
{
    // A reorder rewrites every line it matches, so it overrides whatever came before it.
    if (later == SavedSetlistSync::reorder || later == SavedSetlistSync::reorderThenMerge || earlier == SavedSetlistSync::none)
        return later;
    if (later == SavedSetlistSync::none)
        return earlier;
    // A merge after a merge changes nothing more.
    return earlier == SavedSetlistSync::reorder ? SavedSetlistSync::reorderThenMerge : earlier;
}

bool SetlistFiles::applySavedSetlistSync (juce::String& savedText, const juce::String& currentText, SavedSetlistSync due)
{
    bool changed = false;
    if (due == SavedSetlistSync::reorder || due == SavedSetlistSync::reorderThenMerge)
        changed = reorderSavedSetlistText (savedText, currentText);
    if (due == SavedSetlistSync::merge || due == SavedSetlistSync::reorderThenMerge)
        changed = mergePlaylistIntoSavedText (savedText, currentText, false) || changed;
    return changed;
}

void SetlistFiles::settleSavedSetlist()
{
    // A merge still on the pool is taken back and made here, from the same copy of the songs
    // (the set may have lost a song since); its result then never lands.
    if (mergeOnPool != SavedSetlistSync::none)
    {
        const auto due = mergeOnPool;
        auto copy = std::move (mergeOnPoolSongs);
        mergeOnPool = SavedSetlistSync::none;
        ++mergeGeneration;
        if (copy != nullptr && holdLoadedSetlistText() && applySavedSetlistSync (loadedSetlistText, buildPlaylistText (*copy), due))
            holdSavedSetlistWrite();
        releaseOnPool (std::move (copy));
    }

    const auto due = savedSetlistSyncDue;
    savedSetlistSyncDue = SavedSetlistSync::none;
    if (due == SavedSetlistSync::none || ! holdLoadedSetlistText())
        return;

    // The write goes out at the deadline the edits set.
    if (applySavedSetlistSync (loadedSetlistText, buildPlaylistText (songs), due))
        holdSavedSetlistWrite();
}

void SetlistFiles::settleSavedSetlistOnPool()
{
    if (savedSetlistSyncDue == SavedSetlistSync::none)
        return;
    // One merge on the pool at a time: a second one would start from a text the first has not given back yet.
    if (playlistFilesWriteInProgress || mergeOnPool != SavedSetlistSync::none)
        return settleSavedSetlist();

    const auto due = savedSetlistSyncDue;
    savedSetlistSyncDue = SavedSetlistSync::none;
    if (holdLoadedSetlistText())
        startFilesJob (false, due);
}

void SetlistFiles::forgetLoadedSetlist()
{
    settleSavedSetlist();   // what the edits owe the setlist is still written to it
    cancelPendingLoad();
    loadedSetlistFile = juce::File();
    loadedSetlistText = {};
    linesNotLoaded.clear();
    latestSetlistText = {};
    latestSetlistFile = juce::File();
}

void SetlistFiles::forgetSaveTarget()
{
    saveUpdatesTarget = juce::File();
}

//==============================================================================
void SetlistFiles::tick (juce::uint32 now)
{
    if (portableShowTask != PortableShowTask::none)
    {
        const int percent = juce::roundToInt (getPortableShowProgress() * 100.0);
        if (percent != shownProgressPercent)
        {
            shownProgressPercent = percent;
            callIfSet (onPortableShowStateChanged);
        }
    }

    writeWhatIsDue (now);
}

void SetlistFiles::writeWhatIsDue (juce::uint32 now)
{
    if (! (playlistAutosaveDirty || pendingSetlistWrite || savedSetlistSyncDue != SavedSetlistSync::none)
        || playlistFilesWriteInProgress || ! deadlineHasPassed (now, playlistFilesDeadlineMs))
        return;

    // The merge the burst owes the saved setlist is made on the pool, from the same copy of the
    // songs as the autosave; the saved setlist's text is written once it came back.
    auto merge = savedSetlistSyncDue;
    savedSetlistSyncDue = SavedSetlistSync::none;
    if (merge != SavedSetlistSync::none && (mergeOnPool != SavedSetlistSync::none || ! holdLoadedSetlistText()))
    {
        if (mergeOnPool != SavedSetlistSync::none)
            savedSetlistSyncDue = merge;   // after the one still on the pool has landed
        merge = SavedSetlistSync::none;
    }
    if (playlistAutosaveDirty || pendingSetlistWrite || merge != SavedSetlistSync::none)
        startFilesJob (true, merge);
}

struct SetlistFiles::SavedSetlistMerge
{
    juce::uint64 generation = 0;
    SavedSetlistSync due = SavedSetlistSync::none;
    juce::File file;
    juce::String base;   // the text it started from, compared by identity when it lands
    juce::String text;
    int lineCount = 0;
    bool changed = false;
};

void SetlistFiles::startFilesJob (bool writeFiles, SavedSetlistSync mergeDue)
{
    PlaylistFilesWriteRequest request;
    // The text is built on the write thread from a copy of the songs, off the message thread.
    bool autosaveFromSongs = false;
    if (writeFiles && playlistAutosaveDirty)
    {
        request.autosaveRequested = true;
        request.autosaveText = pendingAutosaveText;
        autosaveFromSongs = autosaveTextFromSongs;
        pendingAutosaveText = {};
        autosaveTextFromSongs = false;
        playlistAutosaveDirty = false;
    }

    if (writeFiles && pendingSetlistWrite)
    {
        request.setlistRequested = true;
        request.setlistFile = pendingSetlistFile;
        request.setlistText = pendingSetlistText;
        pendingSetlistFile = juce::File();
        pendingSetlistText = {};
        pendingSetlistWrite = false;
    }

    std::shared_ptr<SavedSetlistMerge> merge;
    if (mergeDue != SavedSetlistSync::none)
    {
        merge = std::make_shared<SavedSetlistMerge>();
        merge->generation = ++mergeGeneration;
        merge->due = mergeOnPool = mergeDue;
        merge->file = loadedSetlistFile;
        merge->base = merge->text = loadedSetlistText;
    }

    std::shared_ptr<const juce::Array<PlaylistItem>> songsToWrite;
    if (autosaveFromSongs || merge != nullptr)
        songsToWrite = std::make_shared<const juce::Array<PlaylistItem>> (songs);
    if (merge != nullptr)
        mergeOnPoolSongs = songsToWrite;

    playlistFilesWriteInProgress = true;
    request.autosaveFile = autosaveFileNow();
    request.generation = playlistFileWriter->takeGeneration();

    juce::WeakReference<SetlistFiles> owner (this);
    fileWritePool.addJob ([owner, request, songsToWrite, autosaveFromSongs, merge, writer = playlistFileWriter]() mutable
    {
        juce::String current;
        if (songsToWrite != nullptr)
            current = buildPlaylistText (*songsToWrite, TextPages::huge);
        if (autosaveFromSongs)
            request.autosaveText = current;
        if (merge != nullptr)
        {
            merge->changed = applySavedSetlistSync (merge->text, current, merge->due);
            merge->lineCount = splitTextLines (merge->text).size();
        }

        auto result = writePlaylistFilesJob (request, *writer);
        songsToWrite.reset();   // the message thread never frees the copy
        juce::MessageManager::callAsync ([owner, result, merge]
        {
            auto* self = owner.get();
            if (self == nullptr)
                return;
            if (merge != nullptr)
                self->landSavedSetlistMerge (*merge);
            self->onPlaylistFilesWritten (result);
            self->startLoadWaitingForWrite();   // its settle queues what the merge made, ahead of the read
            self->writeWhatIsDue (self->clock.now());   // the merged text, when the edits' quiet period is over
        });
    });
}

void SetlistFiles::releaseOnPool (std::shared_ptr<const juce::Array<PlaylistItem>> copy)
{
    // Freeing every song of a large set takes as long as copying them did.
    if (copy != nullptr)
        fileWritePool.addJob ([copy = std::move (copy)]() mutable { copy.reset(); });
}

void SetlistFiles::landSavedSetlistMerge (const SavedSetlistMerge& merge)
{
    if (merge.generation != mergeGeneration)
        return;   // taken back and carried out here by a settle, or superseded
    mergeOnPool = SavedSetlistSync::none;
    auto copy = std::move (mergeOnPoolSongs);

    if (loadedSetlistFile != merge.file || loadedSetlistText.getCharPointer() != merge.base.getCharPointer())
    {
        // The saved setlist's text was replaced meanwhile by a save that started before the copy
        // was taken (a later one settles first): the merge is made again on the new text from the
        // same copy, which still holds a song removed since. Newer edits stay noted for after it.
        if (copy != nullptr && holdLoadedSetlistText()
            && applySavedSetlistSync (loadedSetlistText, buildPlaylistText (*copy), merge.due))
            holdSavedSetlistWrite();
        releaseOnPool (std::move (copy));
        return;
    }
    releaseOnPool (std::move (copy));

    if (! merge.changed)
        return;
    loadedSetlistText = merge.text;
    countedSetlistText = loadedSetlistText;
    loadedSetlistLineCount = merge.lineCount;
    holdSavedSetlistWrite();
}

void SetlistFiles::onPlaylistFilesWritten (const PlaylistAutosaveResult& result)
{
    playlistFilesWriteInProgress = false;

    // A newer pending text always wins over a failed older one.
    bool putBack = false;
    if (result.autosaveRequested && ! result.autosaveWritten && ! playlistAutosaveDirty)
    {
        pendingAutosaveText = result.autosaveText;
        autosaveTextFromSongs = false;
        playlistAutosaveDirty = true;
        putBack = true;
    }
    if (result.setlistRequested && ! result.setlistWritten && ! pendingSetlistWrite)
    {
        pendingSetlistText = result.setlistText;
        pendingSetlistFile = result.setlistFile;
        pendingSetlistWrite = true;
        putBack = true;
    }
    if (putBack)
        playlistFilesDeadlineMs = clock.now() + failedWriteRetryMs;
}

void SetlistFiles::flushPlaylistFilesOnShutdown()
{
    cancelPendingLoad();
    settleSavedSetlist();

    // The pool's one thread finishes every earlier write before it reaches the marker.
    auto reached = std::make_shared<juce::WaitableEvent>();
    fileWritePool.addJob ([reached] { reached->signal(); });
    reached->wait (shutdownFlushTimeoutMs);

    // A job still running past the wait holds an older generation, so it cannot replace
    // what is written here.
    playlistFileWriter->replace (autosaveFileNow(), buildPlaylistText (songs), playlistFileWriter->takeGeneration());
    if (latestSetlistFile != juce::File() && latestSetlistText.isNotEmpty())
        playlistFileWriter->replace (latestSetlistFile, latestSetlistText, playlistFileWriter->takeGeneration());
}

//==============================================================================
void SetlistFiles::saveSetlistTo (const juce::File& chosen)
{
    settleSavedSetlist();
    const auto file = withSetlistExtension (chosen);

    // Saved over its own file, the set keeps the songs whose media was away when it was loaded.
    const bool overLoadedSetlist = file == loadedSetlistFile && ! linesNotLoaded.isEmpty() && holdLoadedSetlistText();
    // The text is built on the write thread from a copy of the set as it is now: a long set
    // takes a while to write out, and the message thread keeps the show running meanwhile.
    auto songsToSave = std::make_shared<const juce::Array<PlaylistItem>> (songs);
    const auto savedText = overLoadedSetlist ? loadedSetlistText : juce::String();
    const auto keptLines = overLoadedSetlist ? linesNotLoaded : juce::StringArray();

    saveInProgress = true;
    callIfSet (onSaveStateChanged);

    // This save supersedes a merge still waiting for the same file, and the merged text a
    // shut-down flush would otherwise write over it before the save has reported back.
    if (pendingSetlistWrite && pendingSetlistFile == file)
    {
        pendingSetlistWrite = false;
        pendingSetlistFile = juce::File();
        pendingSetlistText = {};
    }
    if (latestSetlistFile == file)
    {
        latestSetlistFile = juce::File();
        latestSetlistText = {};
    }

    const auto generation = playlistFileWriter->takeGeneration();
    juce::WeakReference<SetlistFiles> owner (this);
    fileWritePool.addJob ([owner, file, songsToSave, savedText, keptLines, generation, overLoadedSetlist, writer = playlistFileWriter]() mutable
    {
        const auto text = overLoadedSetlist ? keepNotLoadedLines (buildPlaylistText (*songsToSave, TextPages::huge), savedText, keptLines)
                                            : buildPlaylistText (*songsToSave, TextPages::huge);
        songsToSave.reset();   // the message thread never frees the copy
        const bool saved = writer->replace (file, text, generation) != PlaylistFileWriter::Outcome::failed;
        const int lineCount = saved ? splitTextLines (text).size() : -1;   // for the first reorder after it
        juce::MessageManager::callAsync ([owner, file, text, saved, overLoadedSetlist, lineCount]
        {
            auto* self = owner.get();
            if (self == nullptr)
                return;

            self->saveInProgress = false;
            callIfSet (self->onSaveStateChanged);
            if (! saved)
            {
                callIfSet (self->onProblem, "Save Failed", "Dazod could not save the playlist file.");
                return;
            }

            const auto name = file.getFileNameWithoutExtension();
            self->saveUpdatesTarget = juce::File();
            self->loadedSetlistFile = file;
            self->loadedSetlistText = text;
            self->countedSetlistText = text;
            self->loadedSetlistLineCount = lineCount;
            if (! overLoadedSetlist)
                self->linesNotLoaded.clear();   // the file written holds none of them
            self->latestSetlistText = {};
            self->latestSetlistFile = juce::File();
            self->currentSetCaption = "Current Set: " + (name.isNotEmpty() ? name : juce::String ("Saved Setlist"));
            self->addSetlistToIndex ("F|" + file.getFullPathName());
            callIfSet (self->onCaptionChanged);
        });
    });
}

void SetlistFiles::loadPlaylistFile (const juce::File& file, const juce::String& captionName, bool append)
{
    if (file == juce::File() || ! file.existsAsFile())
        return;

    cancelPendingLoad();
    const auto generation = ++loadGeneration;
    wantedLoad->store (generation);
    loadInProgress = true;
    showRunningAtLoadRequest = isShowRunning != nullptr && isShowRunning();

    // What the edits owe the saved setlist reaches its file before the file is read again: the
    // file may be the one reopened, whose text would otherwise be read without them and then
    // replace the text they were merged into. A write still running (a merge with it) lands first.
    const bool owesSavedSetlist = mergeOnPool != SavedSetlistSync::none || pendingSetlistWrite
                               || savedSetlistSyncDue != SavedSetlistSync::none;
    if (owesSavedSetlist && playlistFilesWriteInProgress)
    {
        loadAfterWrite = LoadAfterWrite { generation, file, captionName, append };
        return;
    }
    readPlaylistFile (generation, file, captionName, append);
}

void SetlistFiles::startLoadWaitingForWrite()
{
    if (! loadAfterWrite.has_value())
        return;
    const auto load = std::move (*loadAfterWrite);
    loadAfterWrite.reset();
    if (load.generation == loadGeneration && loadInProgress)
        readPlaylistFile (load.generation, load.file, load.captionName, load.append);
}

void SetlistFiles::readPlaylistFile (juce::uint64 generation, const juce::File& file, const juce::String& captionName, bool append)
{
    settleSavedSetlist();
    if (pendingSetlistWrite && ! playlistFilesWriteInProgress)
        startFilesJob (true, SavedSetlistSync::none);

    // Per-song MIDI assignments resolve against the routes as they are now.
    PlaylistReadOptions options;
    if (routes)
        options.routes = routes();
    options.stopRequested = [wanted = wantedLoad, generation] { return wanted->load() != generation; };

    // The file is read once the writes queued before now are done (a save of it lands first),
    // on a thread of its own: a long file never holds up a save or the autosave queued after it.
    auto earlierWritesDone = std::make_shared<juce::WaitableEvent> (true);
    fileWritePool.addJob ([earlierWritesDone] { earlierWritesDone->signal(); });

    juce::WeakReference<SetlistFiles> owner (this);
    loadPool.addJob ([owner, file, captionName, append, generation, options, earlierWritesDone]
    {
        while (! earlierWritesDone->wait (20))
            if (options.stopRequested())
                return;

        auto result = std::make_shared<SetlistLoadResult>();
        // A FIFO or a device would block or never end: such a file counts as unreadable.
        if (const auto lines = readTextFileLinesIfReadable (file))
        {
            if (options.stopRequested())
                return;
            result->readable = true;
            result->songs = ::parsePlaylistText (*lines, options, &result->skipped);
            if (! append)
            {
                result->text = lines->joinIntoString ("\n");
                result->textLineCount = splitTextLines (result->text).size();
            }
        }
        if (options.stopRequested())
            return;

        juce::MessageManager::callAsync ([owner, file, captionName, append, generation, result]
        {
            if (auto* self = owner.get())
                self->finishLoad (generation, file, captionName, append, *result);
        });
    });
}

void SetlistFiles::cancelPendingLoad()
{
    ++loadGeneration;
    wantedLoad->store (loadGeneration);
    loadInProgress = false;
    loadAfterWrite.reset();
}

void SetlistFiles::finishLoad (juce::uint64 generation, const juce::File& file, const juce::String& captionName,
                               bool append, SetlistLoadResult& result)
{
    if (generation != loadGeneration)
        return;   // superseded while it was read
    loadInProgress = false;

    // The current set stays as it is.
    if (! result.readable)
    {
        callIfSet (onProblem, "Load Failed", "Dazod could not read the playlist file.");
        return;
    }

    // A song the performer started while the file was read keeps playing.
    if (! append && ! showRunningAtLoadRequest && isShowRunning != nullptr && isShowRunning())
    {
        callIfSet (onProblem, "Load Failed", "A song started while the setlist was being read, so the current set was kept.");
        return;
    }

    addSetlistToIndex ("F|" + file.getFullPathName());
    handOverSongs (std::move (result.songs), std::move (result.skipped), result.text,
                   captionName.isNotEmpty() ? captionName : file.getFileNameWithoutExtension(), append, file);

    // Counted on the pool, so that the first move after a load does not split the whole text here.
    if (result.textLineCount >= 0 && loadedSetlistText.getCharPointer() == result.text.getCharPointer())
    {
        countedSetlistText = loadedSetlistText;
        loadedSetlistLineCount = result.textLineCount;
    }
}

void SetlistFiles::parsePlaylistText (const juce::StringArray& lines, const juce::String& captionName, bool append,
                                      const juce::File& setlistFile)
{
    // Lines that replace the set supersede a load under way; appended ones go after it.
    if (! append)
        cancelPendingLoad();

    // Per-song MIDI assignments resolve against the routes as they are now.
    PlaylistReadOptions options;
    if (routes)
        options.routes = routes();
    juce::StringArray skipped;
    auto parsed = ::parsePlaylistText (lines, options, &skipped);
    handOverSongs (std::move (parsed), std::move (skipped),
                   (! append && setlistFile != juce::File()) ? lines.joinIntoString ("\n") : juce::String(),
                   captionName, append, setlistFile);
}

void SetlistFiles::handOverSongs (juce::Array<PlaylistItem>&& parsed, juce::StringArray&& skipped,
                                  const juce::String& setlistText, const juce::String& captionName, bool append,
                                  const juce::File& setlistFile)
{
    settleSavedSetlist();   // edits made before the load still reach the setlist they were made in
    saveUpdatesTarget = juce::File();
    const int firstNewRow = songs.size();

    {
        const juce::ScopedValueSetter<bool> own (changingSet, true);
        if (! append)
        {
            callIfSet (onReplacingSet);
            setlist.replaceAll (parsed);   // the old songs go with `parsed`
        }
        else
        {
            setlist.addSongs (std::move (parsed));
        }
    }

    if (append)
    {
        currentSetCaption = "Current Set: Combined Set (Unsaved)";
        loadedSetlistFile = juce::File();
        loadedSetlistText = {};
        linesNotLoaded.clear();
    }
    else
    {
        currentSetCaption = "Current Set: " + (captionName.isNotEmpty() ? captionName : juce::String ("Loaded Playlist"));
        loadedSetlistFile = setlistFile;
        loadedSetlistText = setlistText;
        linesNotLoaded = setlistFile != juce::File() ? std::move (skipped) : juce::StringArray();
    }
    latestSetlistText = {};
    latestSetlistFile = juce::File();

    callIfSet (onSetLoaded, songs.isEmpty() ? -1 : append ? juce::jmin (firstNewRow, songs.size() - 1) : 0);
}

void SetlistFiles::addSetlistToIndex (const juce::String& entry)
{
    callIfSet (onSetlistIndexed, entry);
}

void SetlistFiles::addLibrarySongToSet (const juce::String& data)
{
    if (data.isEmpty())
        return;

    settleSavedSetlist();
    const int before = songs.size();
    const auto caption = currentSetCaption;
    const auto setlistFile = loadedSetlistFile;
    const auto setlistText = loadedSetlistText;
    const auto notLoaded = linesNotLoaded;

    // Appending would make the set a combined, unsaved one; a library song keeps its identity.
    parsePlaylistText (juce::StringArray (data), {}, true, {});
    currentSetCaption = caption;
    loadedSetlistFile = setlistFile;
    loadedSetlistText = setlistText;
    linesNotLoaded = notLoaded;
    callIfSet (onCaptionChanged);

    if (songs.size() == before)
    {
        callIfSet (onProblem, "Song Not Available",
                   "Dazod could not find this library song's media on this device. Re-import the preferred track, then update the "
                   "Song Library entry.");
        return;
    }

    markPlaylistChanged (false);
    syncSavedSetlistText (true);
}

void SetlistFiles::setCurrentSetName (const juce::String& name)
{
    currentSetCaption = "Current Set: " + name;
    callIfSet (onCaptionChanged);
}

//==============================================================================
void SetlistFiles::importDroppedFiles (const juce::StringArray& paths)
{
    const auto kept = keepImportableMediaFiles (paths);
    if (kept.isEmpty())
        return;

    const int firstNewRow = songs.size();
    importKaraokeZip (kept);
    if (songs.size() == firstNewRow)
        return;

    callIfSet (onSongLibraryEntries, firstNewRow, songs.size() - firstNewRow, true);
    syncSavedSetlistText (true);
}

void SetlistFiles::importKaraokeZip (const juce::Array<juce::File>& files)
{
    auto imported = importMediaFiles (files, getKaraokeImportFolder(), juce::Time::currentTimeMillis(),
                                            routes ? routes() : SongMidiRoutes());
    {
        const juce::ScopedValueSetter<bool> own (changingSet, true);
        setlist.addSongs (std::move (imported.items));
    }

    callIfSet (onImportChangedRows);
    markPlaylistChanged (false);   // the callers merge into the saved setlist

    if (! imported.refusals.isEmpty())
        callIfSet (onProblem, "Import Refused", imported.refusals.joinIntoString ("\n\n"));
}

void SetlistFiles::importKaraokeZipsToLibrary (const juce::Array<juce::File>& files, bool addToSet)
{
    if (files.isEmpty())
        return;

    const int firstNewRow = songs.size();
    importKaraokeZip (files);
    const int added = songs.size() - firstNewRow;
    if (added <= 0)
        return;

    callIfSet (onSongLibraryEntries, firstNewRow, added, true);

    if (addToSet)
    {
        syncSavedSetlistText (true);
        return;
    }

    // Library only: the rows this import appended go again.
    {
        const juce::ScopedValueSetter<bool> own (changingSet, true);
        setlist.removeRows (firstNewRow, added);
    }
    callIfSet (onImportChangedRows);
    markPlaylistChanged (false);
}
