/*
 * Switches Start / End editing on and off for the setlist's selected song, and turns presses and
 * drags on the position bar into new START, END and section times. Every change goes through the
 * setlist's editSongAt. While a drag goes on it stays in memory only; the release stores it under
 * the markers field and fires onSongEdited and onTimesChanged. pressMarker picks the marker under
 * a press and records it as the dragged trim marker or section, then moveGrabbedMarker sends each
 * later move to the matching drag and lets go on release. Show mode blocks every edit, and the
 * screen learns of changes only through the hooks.
 */
#include "timeline/StartEndEditor.h"
#include "common/Hooks.h"
#include "song/MarkerRules.h"

#include <climits>


StartEndEditor::StartEndEditor (SetlistModel& setlistToEdit, std::function<bool()> showModeToUse)
    : setlist (setlistToEdit), songs (setlistToEdit.getItems()), showMode (std::move (showModeToUse))
{
    setlist.trackRow (editingRow);
    setlist.trackRow (selectedSectionRow);
}

StartEndEditor::~StartEndEditor()
{
    setlist.stopTrackingRow (editingRow);
    setlist.stopTrackingRow (selectedSectionRow);
}

void StartEndEditor::needDurationOf (int row)
{
    // The negated comparison also treats a NaN length as missing, so 0, negative or NaN asks the
    // root for the length.
    if (! (songs.getReference (row).durationSeconds > 0.0))
        callIfSet (onDurationNeeded);
}

void StartEndEditor::selectSection (int row, int index)
{
    selectedSectionRow = row;
    selectedSection = index;
}

void StartEndEditor::open()
{
    if (isShowMode())
        return;

    const int row = getSelectedRow();
    if (row < 0)
    {
        callIfSet (onSelectSongFirst);
        return;
    }

    // Opening the song already edited turns editing off; the section selection is dropped only
    // when it belongs to this row.
    if (editing && editingRow == row)
    {
        editing = false;
        editingRow = -1;
        draggedTrimMarker = noTrimMarker;
        draggedSection = -1;
        if (selectedSectionRow == row)
        {
            selectedSectionRow = -1;
            selectedSection = -1;
        }
    }
    else
    {
        editing = true;
        editingRow = row;
        draggedTrimMarker = noTrimMarker;
        // Opening on another row resets only the trim grab; draggedSection and the section
        // selection stay as they were.
        needDurationOf (row);
    }

    callIfSet (onEditingChanged);
    callIfSet (onMarkersChanged);
}

void StartEndEditor::editSong (int row, bool commit, const std::function<void (PlaylistItem&)>& change)
{
    setlist.editSongAt (row, commit ? SongField::markers : SongField::inMemory, change);
}

void StartEndEditor::clearSelectedSong()
{
    const int row = getSelectedRow();
    if (row >= 0)
    {
        // Zero for both means untrimmed: a trimEnd of 0 or below is read as the song's natural
        // end, as pressMarker's endSeconds shows.
        editSong (row, true, [] (PlaylistItem& item)
        {
            item.trimStart = 0.0;
            item.trimEnd = 0.0;
        });
        callIfSet (onSongEdited, row);
        callIfSet (onTimesChanged, true);
        callIfSet (onMarkersChanged);
    }
    // Fires even with no selected song, so the buttons refresh either way.
    callIfSet (onEditingChanged);
}

void StartEndEditor::followSelection (int row)
{
    if (! editing || ! juce::isPositiveAndBelow (row, songs.size()))
        return;
    editingRow = row;
    needDurationOf (row);
}

void StartEndEditor::selectionChanged (int row)
{
    if (! editing)
        return;

    // Unlike followSelection, an out-of-range row here ends the editing instead of being ignored.
    if (juce::isPositiveAndBelow (row, songs.size()))
    {
        editingRow = row;
        needDurationOf (row);
    }
    else
    {
        editing = false;
        editingRow = -1;
    }
}

void StartEndEditor::dragStartEndMarker (int x, bool commit, BarGeometry bar)
{
    const int row = getSelectedRow();
    if (isShowMode() || bar.width <= 0 || row < 0 || draggedTrimMarker == noTrimMarker)
        return;

    // A negative duration counts as 0, and a song with no known length cannot be dragged.
    const double length = std::max (songs.getReference (row).durationSeconds, 0.0);
    if (length <= 0.0)
        return;

    const double t = MarkerRules::timeAtX (x, bar.x, bar.width, length);
    const bool start = draggedTrimMarker == startMarker;
    // The stored value is what MarkerRules makes of the time for that item and length, not the raw
    // time.
    editSong (row, commit, [=] (PlaylistItem& item)
    {
        if (start)
            item.trimStart = MarkerRules::barStartValue (item, t, length);
        else
            item.trimEnd = MarkerRules::barEndValue (item, t, length);
    });

    if (commit)
    {
        callIfSet (onSongEdited, row);
        callIfSet (onTimesChanged, true);
    }
    // The editing hook fires only while editing is on; the bar is told in every case.
    if (editing)
        callIfSet (onEditingChanged);
    callIfSet (onMarkersChanged);
}

void StartEndEditor::dragSectionMarker (int x, bool commit, BarGeometry bar)
{
    const int row = getSelectedRow();
    if (isShowMode() || bar.width <= 0 || row < 0 || selectedSectionRow != row)
        return;

    const auto& item = songs.getReference (row);
    const double length = std::max (item.durationSeconds, 0.0);
    const int index = draggedSection;
    if (length <= 0.0 || ! juce::isPositiveAndBelow (index, item.sections.size()))
        return;

    double lower = 0.0, upper = 0.0;
    // When MarkerRules gives no allowed range, the section stays where it is.
    if (! MarkerRules::sectionMoveRange (item, index, length, lower, upper))
        return;

    const double t = MarkerRules::timeAtX (x, bar.x, bar.width, length);
    // Clamped into [lower, upper], so the drag cannot carry the section outside the range
    // MarkerRules allows.
    editSong (row, commit, [=] (PlaylistItem& song) { song.sections.getReference (index).timeSeconds = juce::jlimit (lower, upper, t); });
    selectedSection = index;

    // A moved section may no longer be where a repeat of the playing song was planned.
    callIfSet (onSectionMoved, row);

    if (commit)
    {
        callIfSet (onSongEdited, row);
        // false here, where a trim drag passes true, so listeners can tell the two apart.
        callIfSet (onTimesChanged, false);
    }
    callIfSet (onMarkersChanged);
}

bool StartEndEditor::pressMarker (int t, float y, int barTop, BarGeometry bar)
{
    const int row = getSelectedRow();
    if (isShowMode() || row < 0)
        return false;

    const auto& item = songs.getReference (row);
    const double d = std::max (item.durationSeconds, 0.0);
    const bool edited = editing && editingRow == row;

    auto markerX = [&] (double seconds) { return MarkerRules::xOfTime (seconds, bar.x, bar.width, d); };

    auto trySectionMarker = [&]() -> bool
    {
        if (! edited || selectedSectionRow != row || d <= 0.0)
            return false;
        // bestDistance starts at 15, so only markers within 14 pixels qualify and ties keep the
        // earlier section; markers 10 and 6 pixels away pick the second.
        int best = -1, bestDistance = 15;
        for (int i = 0; i < item.sections.size(); ++i)
        {
            const int distance = std::abs (markerX (item.sections.getReference (i).timeSeconds) - t);
            if (distance <= 14 && distance < bestDistance)
            {
                best = i;
                bestDistance = distance;
            }
        }
        if (best < 0)
            return false;
        selectedSection = best;
        draggedSection = best;
        dragSectionMarker (t, false, bar);
        return true;
    };

    // Low in the bar a section marker wins over START and END.
    if (y > barTop + 7 && trySectionMarker())
        return true;

    // Outside editing, START counts only when trimmed past 1 ms, and END likewise; END sits at the
    // natural end when trimEnd is 0 or below, and never past the length.
    const bool hasStart = (edited || item.trimStart > 0.001) && d > 0.0;
    const double endSeconds = item.trimEnd <= 0.0 ? d : std::min (d, item.trimEnd);
    const bool hasEnd = (edited || item.trimEnd > 0.001) && d > 0.0;
    const int startDistance = hasStart ? std::abs (markerX (item.trimStart) - t) : INT_MAX;
    const int endDistance = hasEnd ? std::abs (markerX (endSeconds) - t) : INT_MAX;

    if (startDistance <= 20 || endDistance <= 20)
    {
        // Within 20 pixels of either, the nearer one is grabbed and START takes ties: START 12 px
        // and END 12 px away grabs START; a missing marker's INT_MAX distance never wins.
        draggedTrimMarker = (endDistance < startDistance) ? endMarker : startMarker;
        dragStartEndMarker (t, false, bar);
        return true;
    }

    // High in the bar, a section marker is tried only after START and END miss.
    return trySectionMarker();
}

bool StartEndEditor::moveGrabbedMarker (int x, bool release, BarGeometry bar)
{
    // A held section is served before a held trim marker.
    if (draggedSection >= 0)
    {
        dragSectionMarker (x, release, bar);
        if (release)
            draggedSection = -1;
        return true;
    }
    if (draggedTrimMarker != noTrimMarker)
    {
        dragStartEndMarker (x, release, bar);
        if (release)
            draggedTrimMarker = noTrimMarker;
        return true;
    }
    return false;
}
