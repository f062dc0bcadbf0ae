/*
 * Carries out every change of the setlist's songs. Each method changes items, keeps the tracked
 * row indices in step, and raises exactly one SetlistChange through tell. tell also marks the
 * duration-scan answer as stale, and mayNeedDurationScan uses that to decide when to look over the
 * rows again. Selection requests go to the view when selectInView is set, and the view reports
 * back through setSelectedRow.
 */
#include "setlist/SetlistModel.h"
#include "song/PlaybackTimes.h"
#include "setlist/MediaImport.h"
#include "setlist/SetlistEditing.h"

#include <algorithm>

// GCC 12 takes ListenerList's iterator bookkeeping for a dangling pointer.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

SongFieldReach reachOf (SongField field) noexcept
{
    switch (field)
    {
        // Analysis results are the set's own: the performer's edits of the song carry them further.
        case SongField::analysis:   return { true, false, false };
        // Marks of this run, and what is filled in memory, go with the next edit.
        case SongField::played:
        case SongField::inMemory:   return {};
        case SongField::keyTempo:
        case SongField::gain:
        case SongField::markers:
        case SongField::lighting:
        case SongField::midiEvents:
        case SongField::notesLyrics:
        case SongField::mixerRecall:
        case SongField::smartVocal:
        case SongField::appearance:
        case SongField::afterSong:
        case SongField::media:      break;
    }
    // Fields not named in the first two cases get the full reach: autosave, saved setlist and
    // library. Because every field is listed and there is no default, a compiler switch warning
    // can flag a new SongField that is not handled.
    return { true, true, true };
}

void SetlistModel::tell (const SetlistChange& change)
{
    // The flag is set before listeners run, so a listener that calls mayNeedDurationScan already
    // gets a fresh look.
    durationScanLookDue = true;
    listeners.call ([&change] (Listener& l) { l.setlistChanged (change); });
}

bool SetlistModel::editSong (juce::uint64 identity, SongField field, const std::function<void (PlaylistItem&)>& change)
{
    // Identity 0 is rejected without a lookup. For other identities, editSongAt refuses whatever
    // row findSongRow gives that lies outside the set.
    return identity != 0 && editSongAt (findSongRow (items, identity), field, change);
}

bool SetlistModel::editSongAt (int row, SongField field, const std::function<void (PlaylistItem&)>& change)
{
    if (! juce::isPositiveAndBelow (row, items.size()) || change == nullptr)
        return false;

    auto& song = items.getReference (row);
    // The change runs before the event is filled in, so c.song is the song's identity after the
    // edit.
    change (song);
    SetlistChange c;
    c.kind = SetlistChange::Kind::song;
    c.song = song.identity.get();
    c.field = field;
    c.row = row;
    tell (c);
    return true;
}

void SetlistModel::editEverySong (SongField field, const std::function<void (PlaylistItem&)>& change)
{
    // Each row raises its own change, so listeners hear one event per song and none for an empty
    // set.
    for (int row = 0; row < items.size(); ++row)
        editSongAt (row, field, change);
}

void SetlistModel::addSongs (juce::Array<PlaylistItem>&& songs)
{
    if (songs.isEmpty())
        return;
    const int first = items.size();
    // Songs are appended at the end, so no existing row moves: tracked rows are left alone and
    // setlistRowsChanged is not raised. The moved-from array is cleared, leaving the caller's
    // array empty.
    items.ensureStorageAllocated (first + songs.size());
    for (auto& song : songs)
        items.add (std::move (song));
    songs.clear();

    SetlistChange c;
    c.kind = SetlistChange::Kind::rowsAdded;
    c.row = first;
    // Adding 3 songs to a set of 5 gives row 5 and count 3.
    c.count = items.size() - first;
    tell (c);
}

void SetlistModel::addSong (PlaylistItem song)
{
    juce::Array<PlaylistItem> one;
    one.add (std::move (song));
    addSongs (std::move (one));
}

bool SetlistModel::insertSong (int row, PlaylistItem song)
{
    // row may equal the size, which appends the song.
    if (! juce::isPositiveAndNotGreaterThan (row, items.size()))
        return false;

    items.insert (row, std::move (song));
    // Indices at or after the insertion point move down by one. For example, a tracked row 2
    // becomes 3 when a song is inserted at row 2, while -1 stays -1.
    for (auto& tracked : trackedRows)
        if (*tracked.index >= row)
            ++*tracked.index;

    SetlistChange c;
    c.kind = SetlistChange::Kind::rowsAdded;
    c.row = row;
    c.count = 1;
    tell (c);
    listeners.call ([] (Listener& l) { l.setlistRowsChanged(); });
    return true;
}

void SetlistModel::replaceAll (juce::Array<PlaylistItem>& songs)
{
    // The old songs come back through the caller's array. Tracked rows and the selection are not
    // adjusted here, and only setlistChanged is raised.
    items.swapWith (songs);
    SetlistChange c;
    c.kind = SetlistChange::Kind::setReplaced;
    c.count = items.size();
    tell (c);
}

void SetlistModel::setSelectedRow (int lastRowSelected)
{
    // The value is stored as given, even when out of range; getSelectedRow clamps it on read.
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
    // The clamped getter is used, so a stored index past the end counts as no selection.
    const int row = getSelectedRow();
    if (row < 0)
        return;

    // Any positive direction steps one row forward; zero or a negative direction steps one row
    // back.
    const int target = row + (direction > 0 ? 1 : -1);
    if (juce::isPositiveAndBelow (target, items.size()))
        selectRow (target);
}

void SetlistModel::trackRow (int& rowIndex, WhenRemoved rule)
{
    // Tracking the same int again replaces its rule rather than adding a second entry, which would
    // shift it twice on each change.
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

    // Each tracked index is remapped by rowIndexAfterMove after the move, so an index that pointed
    // at the moved song keeps pointing at it.
    items.move (fromRow, toRow);
    for (auto& tracked : trackedRows)
        *tracked.index = rowIndexAfterMove (*tracked.index, fromRow, toRow);

    SetlistChange c;
    c.kind = SetlistChange::Kind::rowsMoved;
    c.row = fromRow;
    c.toRow = toRow;
    tell (c);
    listeners.call ([] (Listener& l) { l.setlistRowsChanged(); });
    return true;
}

bool SetlistModel::removeRow (int row)
{
    return removeRows (row, 1);
}

bool SetlistModel::removeRows (int firstRow, int count)
{
    // The whole range must lie within the set: removing 2 rows from row 4 of a 5-row set is
    // refused, and nothing is removed.
    if (count <= 0 || ! juce::isPositiveAndBelow (firstRow, items.size()) || firstRow + count > items.size())
        return false;

    // From the last row up, so each tracked row follows as it would one removal at a time.
    for (int row = firstRow + count - 1; row >= firstRow; --row)
    {
        items.remove (row);
        for (auto& tracked : trackedRows)
        {
            auto& index = *tracked.index;
            // forget rows go through rowIndexAfterRemoval. keepPlace rows shift only when they lie
            // after the removed row, so keepPlace at 3 with row 3 removed stays 3 and now names
            // the next song.
            if (tracked.rule == WhenRemoved::forget)
                index = rowIndexAfterRemoval (index, row);
            else if (index > row)
                --index;
        }
    }

    SetlistChange c;
    c.kind = SetlistChange::Kind::rowsRemoved;
    c.row = firstRow;
    c.count = count;
    tell (c);
    listeners.call ([] (Listener& l) { l.setlistRowsChanged(); });
    return true;
}

void SetlistModel::clear()
{
    const int count = items.size();
    items.clear();
    // keepPlace indices keep their values even though no rows remain.
    for (auto& tracked : trackedRows)
        if (tracked.rule == WhenRemoved::forget)
            *tracked.index = -1;

    SetlistChange c;
    c.kind = SetlistChange::Kind::rowsRemoved;
    c.row = 0;
    c.count = count;
    tell (c);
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
    // A new look happens on a stale flag, after a true answer, when the row count differs, or on
    // every callsBetweenLooks-th call. The counter is last, so short-circuiting means it counts
    // only calls that no other reason answered: 999 quiet calls answer from memory, and the 1000th
    // looks.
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
