#pragma once

#include "common/JobPool.h"
#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "song/SongMidiEvents.h"
#include "setlist/PlaylistFiles.h"
#include "song/PlaylistItem.h"
#include "setlist/SetlistModel.h"

#include <functional>
#include <optional>

struct SetlistLoadResult;   // what a load read and parsed off the message thread

// The files the set lives in: the autosave after a quiet period, a loaded saved setlist that
// takes the user's edits, Save and Load Setlist, and songs imported from media files. Works
// on the setlist's songs; no window or control. Message thread; the writes run on its pool.
// It hears every change of the set from the model and marks what the change owes the files.
class SetlistFiles : private SetlistModel::Listener
{
public:
    // routes gives the current MIDI routes the songs' events are read against. An empty
    // autosave file means the one in the user's documents folder, looked up at each write.
    SetlistFiles (SetlistModel& setlist, const MillisecondClock& clock,
                  std::function<SongMidiRoutes()> routes, juce::File autosaveFile = {});
    ~SetlistFiles() override;

    //==================================================================================
    // Set by the owner of the screen. Each may be left empty.

    // Before a load replaces the set: whatever plays the set lets go of its songs.
    std::function<void()> onReplacingSet;
    // Whether a show song plays or is paused: a load that is read in the background does not
    // cut off a song started after it was asked for.
    std::function<bool()> isShowRunning;
    // After a load replaced or extended the set; the row to select, or -1 for none.
    std::function<void (int rowToSelect)> onSetLoaded;
    // Rows were added to or taken from the end of the set by an import.
    std::function<void()> onImportChangedRows;
    // The "Current Set" caption changed outside a load.
    std::function<void()> onCaptionChanged;
    // A save started or reported back (isSaveInProgress).
    std::function<void()> onSaveStateChanged;
    // Songs the library keeps an entry for: an edit (addMissing false) or an import.
    std::function<void (int firstRow, int count, bool addMissing)> onSongLibraryEntries;
    // A setlist file was saved or opened: its entry ("F|" + path) goes to the saved-setlists index.
    std::function<void (const juce::String& entry)> onSetlistIndexed;
    // Something the user should know that is no failure: a title and full sentences.
    std::function<void (const juce::String& title, const juce::String& message)> onInformation;
    // A Portable Show task started, moved on or ended (getPortableShowTask, getPortableShowProgress).
    std::function<void()> onPortableShowStateChanged;
    // A package was opened or imported with songs: ask whether they go into the song library.
    std::function<void (bool imported)> onOfferSongsToLibrary;
    // A failure the user must be told about: a title and full sentences.
    std::function<void (const juce::String& title, const juce::String& message)> onProblem;

    //==================================================================================
    // Edits. The model's changes mark these themselves (setlistChanged).
    void markPlaylistChanged (bool mergeIntoSavedSetlist);
    // Merges the set into the loaded saved setlist. Without appendMissing (a per-song edit) the
    // merge is only noted and carried out once for a burst of edits: when the files are written,
    // or earlier when something reads or replaces the saved setlist's text (settleSavedSetlist).
    void syncSavedSetlistText (bool appendMissing);
    bool holdLoadedSetlistText();    // false when no setlist is loaded or it can no longer be read
    void queueSavedSetlistWrite();   // the loaded setlist's text goes to its file after the autosave delay
    void followReorderedSet();       // after a move: a loaded setlist of the same length takes the new order (noted, as above)
    void settleSavedSetlist();       // carries out the noted merge and reorder now, against the set as it is
    // The same against the set as it is now, on the pool with a copy of the songs when no write
    // runs there (here otherwise): for an edit about to change the set, which should not wait
    // for the whole set's text to be built.
    void settleSavedSetlistOnPool();
    // Whether a merge into the loaded saved setlist runs on the pool (its result not yet landed).
    bool isSavedSetlistMergeOnPool() const noexcept { return mergeOnPool != SavedSetlistSync::none; }
    void forgetLoadedSetlist();      // the set no longer comes from a saved setlist
    void forgetSaveTarget();         // nor does a later save update a chosen file

    // Autosave: writes what is due (from the main timer)
    void tick (juce::uint32 now);
    void startPlaylistFilesWrite() { startFilesJob (true, SavedSetlistSync::none); }
    void onPlaylistFilesWritten (const PlaylistAutosaveResult& result);
    void flushPlaylistFilesOnShutdown();   // waits (bounded) for queued writes, then writes the latest texts

    // Saving and loading
    void saveSetlistTo (const juce::File& chosen);
    // Reads a setlist file and loads it under the given name (its file name when empty). The
    // file is read and parsed on the load pool, after the writes queued before it and the write
    // of what the edits still owe the loaded saved setlist (queued at once); the songs are
    // handed over at once on the message thread. A newer load (or a parse of lines, or a clear)
    // supersedes one under way, which then stops and never lands. A save or autosave queued
    // after a load never waits for it.
    void loadPlaylistFile (const juce::File& file, const juce::String& captionName = {}, bool append = false);
    bool isLoadInProgress() const noexcept { return loadInProgress; }
    void parsePlaylistText (const juce::StringArray& lines, const juce::String& captionName, bool append,
                            const juce::File& setlistFile);
    void addSetlistToIndex (const juce::String& entry);
    void setCurrentSetName (const juce::String& name);
    // Appends a library song (its playlist line) and keeps the set's caption and saved
    // setlist, into which the song goes too. A song whose media is gone is refused with a message.
    void addLibrarySongToSet (const juce::String& data);
    bool hasSaveUpdatesTarget() const { return saveUpdatesTarget != juce::File(); }
    juce::File getSaveUpdatesTarget() const { return saveUpdatesTarget; }

    //==================================================================================
    // Portable Show packages. Packing and unpacking run on the Portable Show pool, one task
    // at a time, with their progress read from the main timer (tick).
    enum class PortableShowTask { none, exporting, opening, importing, savingUpdates };
    // Packs the set into the chosen file (".korvushow" put on when it has another extension).
    void exportPortableShowTo (const juce::File& chosen);
    // False, after telling the user, when the set has nothing to export.
    bool canExportPortableShow();
    // Unpacks a package and loads it: into a new cache folder when opening (the set stays tied
    // to the package for Save Updates), into the chosen folder when importing.
    void openPortableShow (const juce::File& package, bool import, const juce::File& importFolder = {});
    // Writes the edited set back into the package it was opened from.
    void saveUpdates();
    // The songs of the set go into the song library (the offer after an open or import).
    void addPortableShowSongsToLibrary();
    PortableShowTask getPortableShowTask() const noexcept { return portableShowTask; }
    double getPortableShowProgress() const noexcept;
    // At shut-down: a package being written is finished first (bounded).
    void waitForPortableShowJobs (int timeoutMs);

    // Media import
    void importDroppedFiles (const juce::StringArray& paths);
    void importKaraokeZip (const juce::Array<juce::File>& files);
    // addToSet false keeps the songs in the song library only.
    void importKaraokeZipsToLibrary (const juce::Array<juce::File>& files, bool addToSet);

    //==================================================================================
    juce::String getCurrentSetCaption() const { return currentSetCaption; }
    juce::File getLoadedSetlistFile() const { return loadedSetlistFile; }
    juce::String getLoadedSetlistText() { settleSavedSetlist(); return loadedSetlistText; }
    const juce::StringArray& getLinesNotLoaded() const noexcept { return linesNotLoaded; }
    bool isPlaylistAutosavePending() const noexcept { return playlistAutosaveDirty; }
    bool isPlaylistFilesWriteInProgress() const noexcept { return playlistFilesWriteInProgress; }
    bool isSavedSetlistWritePending() { settleSavedSetlist(); return pendingSetlistWrite; }
    juce::String getPendingSetlistText() { settleSavedSetlist(); return pendingSetlistText; }
    bool isSaveInProgress() const noexcept { return saveInProgress; }
    JobPool& getFileWritePool() noexcept { return fileWritePool; }
    JobPool& getPortableShowPool() noexcept { return portableShowPool; }
    JobPool& getLoadPool() noexcept { return loadPool; }

private:
    void setlistChanged (const SetlistChange& change) override;
    juce::File autosaveFileNow() const;
    void holdSavedSetlistWrite();   // queues the loaded setlist's text, keeping the deadline
    void writeWhatIsDue (juce::uint32 now);
    void cancelPendingLoad();
    void finishLoad (juce::uint64 generation, const juce::File& file, const juce::String& captionName, bool append,
                     SetlistLoadResult& result);
    void handOverSongs (juce::Array<PlaylistItem>&& parsed, juce::StringArray&& skipped, const juce::String& setlistText,
                        const juce::String& captionName, bool append, const juce::File& setlistFile);
    int getLoadedSetlistLineCount();

    SetlistModel& setlist;
    const juce::Array<PlaylistItem>& songs;
    bool changingSet = false;   // a load or import of its own, which marks what it owes itself
    const MillisecondClock& clock;
    std::function<SongMidiRoutes()> routes;
    const juce::File autosaveFile;

    bool playlistAutosaveDirty = false;
    bool playlistFilesWriteInProgress = false;
    juce::uint32 playlistFilesDeadlineMs = 0;
    juce::String pendingAutosaveText;
    bool autosaveTextFromSongs = false;   // the pending autosave is the set as it is at write time
    juce::File loadedSetlistFile;
    juce::String loadedSetlistText;
    int loadedSetlistLineCount = -1;   // of loadedSetlistText; -1 = not counted since it changed
    juce::String countedSetlistText;
    // What the edits since the last write still owe the loaded saved setlist: a reorder (R)
    // overrides any earlier merge (M), and a merge repeats nothing.
    enum class SavedSetlistSync { none, merge, reorder, reorderThenMerge };
    SavedSetlistSync savedSetlistSyncDue = SavedSetlistSync::none;
    static SavedSetlistSync followedBy (SavedSetlistSync earlier, SavedSetlistSync later) noexcept;
    static bool applySavedSetlistSync (juce::String& savedText, const juce::String& currentText, SavedSetlistSync due);

    // A merge handed to the pool: what it owes, and the generation its result must still carry
    // to land. A settle here takes the work back (a new generation), so that result never lands.
    struct SavedSetlistMerge;
    SavedSetlistSync mergeOnPool = SavedSetlistSync::none;
    std::shared_ptr<const juce::Array<PlaylistItem>> mergeOnPoolSongs;   // the copy it merges from
    juce::uint64 mergeGeneration = 0;
    void releaseOnPool (std::shared_ptr<const juce::Array<PlaylistItem>>);
    // One job on the pool: the files' writes (writeFiles) and/or the merge of what is due, both
    // from one copy of the songs taken now.
    void startFilesJob (bool writeFiles, SavedSetlistSync merge);
    void landSavedSetlistMerge (const SavedSetlistMerge&);
    juce::StringArray linesNotLoaded;   // lines of the loaded setlist that gave no song (media away)
    bool pendingSetlistWrite = false;
    juce::File pendingSetlistFile;
    juce::String pendingSetlistText;
    juce::File latestSetlistFile;   // what the shut-down flush writes
    juce::String latestSetlistText;
    juce::File saveUpdatesTarget;
    juce::String currentSetCaption { "Current Set: Unsaved" };
    bool saveInProgress = false;
    std::atomic<bool> saveUpdatesInProgress { false };
    PortableShowTask portableShowTask = PortableShowTask::none;
    std::shared_ptr<std::atomic<double>> portableShowProgress { std::make_shared<std::atomic<double>> (0.0) };
    int shownProgressPercent = -1;
    void startPortableShowTask (PortableShowTask task);
    void endPortableShowTask();

    // Loads: the newest one's generation; a job of another generation stops and never lands.
    juce::uint64 loadGeneration = 0;
    std::shared_ptr<std::atomic<juce::uint64>> wantedLoad { std::make_shared<std::atomic<juce::uint64>> (0) };
    bool loadInProgress = false;
    bool showRunningAtLoadRequest = false;
    // A load asked for while a write that still owes the saved setlist runs: read once it landed.
    struct LoadAfterWrite
    {
        juce::uint64 generation = 0;
        juce::File file;
        juce::String captionName;
        bool append = false;
    };
    std::optional<LoadAfterWrite> loadAfterWrite;
    void readPlaylistFile (juce::uint64 generation, const juce::File& file, const juce::String& captionName, bool append);
    void startLoadWaitingForWrite();

    std::shared_ptr<PlaylistFileWriter> playlistFileWriter { std::make_shared<PlaylistFileWriter>() };
    JobPool fileWritePool { 1 };
    JobPool portableShowPool { 1 };
    JobPool loadPool { 1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SetlistFiles)
    JUCE_DECLARE_NON_COPYABLE (SetlistFiles)
};
