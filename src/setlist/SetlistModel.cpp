#include "setlist/SetlistModel.h"
#include "song/PlaybackTimes.h"
#include "setlist/MediaImport.h"
#include "setlist/SetlistEditing.h"

#include <algorithm>

// GCC 12 takes ListenerList's iterator bookkeeping for a dangling pointer.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

void SetlistModel::setSelectedRow (int lastRowSelected)
{
    selectedRow = lastRowSelected;
    listeners.call ([lastRowSelected] (Listener& l) { l.setlistSelectionChanged (lastRowSelected); });
}

void SetlistModel::selectRow (int row)
{
    if (selectInView != nullptr)
    {
        selectInView (row);
        return;
    }

    // As a single-selection list does it: the row already selected is no change, a row
    // outside the songs clears the selection.
    if (! juce::isPositiveAndBelow (row, items.size()))
    {
        if (selectedRow != -1)
            setSelectedRow (-1);
        return;
    }
    if (row != selectedRow)
        setSelectedRow (row);
}

void SetlistModel::stepSelectedRow (int direction)
{
    const int row = getSelectedRow();
    if (row < 0)
        return;

    const int target = row + (direction > 0 ? 1 : -1);
    if (juce::isPositiveAndBelow (target, items.size()))
        selectRow (target);
}

void SetlistModel::trackRow (int& rowIndex, WhenRemoved rule)
{
    stopTrackingRow (rowIndex);
    trackedRows.push_back ({ &rowIndex, rule });
}

void SetlistModel::stopTrackingRow (int& rowIndex)
{
    trackedRows.erase (std::remove_if (trackedRows.begin(), trackedRows.end(),
                                       [&rowIndex] (const TrackedRow& t) { return t.index == &rowIndex; }),
                       trackedRows.end());
}

bool SetlistModel::moveRow (int fromRow, int toRow)
{
    if (! juce::isPositiveAndBelow (fromRow, items.size()) || ! juce::isPositiveAndBelow (toRow, items.size())
        || fromRow == toRow)
        return false;

    items.move (fromRow, toRow);
    durationScanLookDue = true;
    for (auto& tracked : trackedRows)
        *tracked.index = rowIndexAfterMove (*tracked.index, fromRow, toRow);

    listeners.call ([] (Listener& l) { l.setlistRowsChanged(); });
    return true;
}

bool SetlistModel::removeRow (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return false;

    items.remove (row);
    durationScanLookDue = true;
    for (auto& tracked : trackedRows)
    {
        auto& index = *tracked.index;
        if (tracked.rule == WhenRemoved::forget)
            index = rowIndexAfterRemoval (index, row);
        else if (index > row)
            --index;
    }

    listeners.call ([] (Listener& l) { l.setlistRowsChanged(); });
    return true;
}

void SetlistModel::clear()
{
    items.clear();
    durationScanLookDue = true;
    for (auto& tracked : trackedRows)
        if (tracked.rule == WhenRemoved::forget)
            *tracked.index = -1;

    listeners.call ([] (Listener& l) { l.setlistRowsChanged(); });
}

double SetlistModel::computeSetTimeSeconds() const
{
    return PlaybackTimes::setTimeSeconds (items);
}

bool SetlistModel::hasItemsNeedingDurationScan() const
{
    return std::any_of (items.begin(), items.end(), needsDurationScan);
}

bool SetlistModel::mayNeedDurationScan()
{
    if (durationScanLookDue || durationScanWanted || items.size() != rowsAtLastLook
        || ++callsSinceLook >= callsBetweenLooks)
    {
        durationScanWanted = hasItemsNeedingDurationScan();
        rowsAtLastLook = items.size();
        callsSinceLook = 0;
        durationScanLookDue = false;
    }
    return durationScanWanted;
}
