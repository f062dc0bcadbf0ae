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
class SetlistModel
{
public:
    SetlistModel() = default;

    struct Listener
    {
        virtual ~Listener() = default;
        // Songs were moved, removed or cleared through the model.
        virtual void setlistRowsChanged() {}
        // Heard on every selection the view reports, also when the same row is reported again
        // after its song changed.
        virtual void setlistSelectionChanged (int /*lastRowSelected*/) {}
    };

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    juce::Array<PlaylistItem>& getItems() noexcept { return items; }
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
    // Editing. Each returns false and changes nothing for rows outside the setlist.
    bool moveRow (int fromRow, int toRow);
    bool removeRow (int row);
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
