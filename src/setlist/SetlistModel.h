#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

#include <functional>
#include <vector>

// The setlist: the songs in row order, the selected row and the rows that other parts of the
// show keep by index (the playing row, the row being edited, ...). Message thread only.
//
// The selected row: the model holds it and every reader asks the model. The list on the
// screen is where a selection is made and shown. A selection made in the list (a click, a
// key, the list clamping it when rows went) comes in through setSelectedRow; one asked for by
// code goes out through selectRow to the view, which selects it and so comes back the same way.
// Without a view (a model on its own) selectRow selects directly.
//
// The model is the only writer of the songs: every edit goes through it, by the song's identity,
// and raises one change that says what changed. Readers get the songs as const.

// Which of a song's fields an edit changed. The files, the song library and the screen decide
// by it what follows the edit (see reachOf).
enum class SongField
{
    keyTempo,      // key shift, tempo
    gain,          // song gain, target loudness
    markers,       // start / end trims, sections, markers
    lighting,      // lighting mode, route, cues, show name, recorded lighting
    midiEvents,    // MIDI route events, program changes, recordings
    notesLyrics,   // song notes, lyrics
    mixerRecall,   // the mixer channels recalled with the song
    smartVocal,    // the smart vocal state
    appearance,    // colour
    afterSong,     // what follows the song's natural end
    media,         // the media the song plays: stems, routing, name, length
    analysis,      // what an analysis measured
    played,        // the played mark: this run only
    inMemory       // filled in memory (a default, a migration, what was sent): saved with the next edit
};

// Where an edit of a kind of field goes: the autosave, the loaded saved setlist's line of the
// song, the song's library entry.
struct SongFieldReach { bool autosave = false, savedSetlist = false, library = false; };
SongFieldReach reachOf (SongField field) noexcept;

// One change of the set.
struct SetlistChange
{
    enum class Kind { song, rowsAdded, rowsMoved, rowsRemoved, setReplaced };
    Kind kind = Kind::song;
    juce::uint64 song = 0;             // song: the song's identity
    SongField field = SongField::inMemory;
    int row = -1;                      // song: its row; rows added / removed: the first; moved: from
    int count = 0;                     // rows added / removed
    int toRow = -1;                    // rows moved: to
};

class SetlistModel
{
public:
    SetlistModel() = default;

    struct Listener
    {
        virtual ~Listener() = default;
        // Songs were moved, removed or cleared through the model.
        virtual void setlistRowsChanged() {}
        // Any change of the songs: an edit of one, rows added, moved or removed, the set replaced.
        virtual void setlistChanged (const SetlistChange&) {}
        // Heard on every selection the view reports, also when the same row is reported again
        // after its song changed.
        virtual void setlistSelectionChanged (int /*lastRowSelected*/) {}
    };

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    // The songs, to read on the message thread; a thread of its own takes a copy.
    const juce::Array<PlaylistItem>& getItems() const noexcept { return items; }
    int size() const noexcept { return items.size(); }
    bool isEmpty() const noexcept { return items.isEmpty(); }

    //==================================================================================
    // Selection
    // The selected row, or -1 when none is selected or the index lies outside the songs.
    int getSelectedRow() const noexcept
    {
        return juce::isPositiveAndBelow (selectedRow, items.size()) ? selectedRow : -1;
    }

    // The view reports what it now selects; listeners hear it every time.
    void setSelectedRow (int lastRowSelected);

    // Asks for a row to be selected (-1 for none); the view carries it out.
    void selectRow (int row);

    // The view that shows the selection (the setlist list); it reports back via setSelectedRow.
    std::function<void (int row)> selectInView;

    // The next (direction > 0) or previous row becomes selected; nothing at either end or
    // without a selection.
    void stepSelectedRow (int direction);

    //==================================================================================
    // Rows kept by index elsewhere. A tracked row index follows its song when rows move; when
    // its song's row is removed it becomes -1 (forget) or stays at its place (keepPlace), and
    // rows after it shift up. clear() forgets every row tracked with `forget`.
    enum class WhenRemoved { forget, keepPlace };
    void trackRow (int& rowIndex, WhenRemoved rule = WhenRemoved::forget);
    void stopTrackingRow (int& rowIndex);

    //==================================================================================
    // Editing a song: the change runs on the song with that identity, then the event tells what
    // kind of field it changed. False, with nothing changed, when the song is gone.
    bool editSong (juce::uint64 identity, SongField field, const std::function<void (PlaylistItem&)>& change);
    // The same for the song at a row (false outside the setlist).
    bool editSongAt (int row, SongField field, const std::function<void (PlaylistItem&)>& change);
    // Every song, each one's edit told.
    void editEverySong (SongField field, const std::function<void (PlaylistItem&)>& change);

    // Rows. Each returns false and changes nothing for rows outside the setlist.
    void addSongs (juce::Array<PlaylistItem>&& songs);
    void addSong (PlaylistItem song);
    bool insertSong (int row, PlaylistItem song);
    bool moveRow (int fromRow, int toRow);
    bool removeRow (int row);
    bool removeRows (int firstRow, int count);
    // A load: the set becomes these songs; the old ones go with `songs`.
    void replaceAll (juce::Array<PlaylistItem>& songs);
    void clear();

    //==================================================================================
    // Queries
    double computeSetTimeSeconds() const;
    bool hasItemsNeedingDurationScan() const;

    // For a caller that asks on every tick (the main timer): whether a duration scan may be
    // wanted, without a pass over the rows each time. It answers from its last look and looks
    // again when the row count changed, an edit went through the model, after it answered
    // true, and every `callsBetweenLooks` calls (songs edited in place, media that came back).
    bool mayNeedDurationScan();
    static constexpr int callsBetweenLooks = 1000;

private:
    void tell (const SetlistChange& change);

    struct TrackedRow { int* index; WhenRemoved rule; };

    juce::Array<PlaylistItem> items;
    int selectedRow = -1;
    std::vector<TrackedRow> trackedRows;
    juce::ListenerList<Listener> listeners;

    bool durationScanLookDue = true;
    bool durationScanWanted = false;
    int rowsAtLastLook = 0;
    int callsSinceLook = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistModel)
};
