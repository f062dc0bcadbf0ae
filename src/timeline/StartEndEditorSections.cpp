/*
 * Keeps the editor's selection state (editing, editingRow, selectedSectionRow, selectedSection,
 * the dragged trim marker and section) in step with the timeline window, and edits one song's trim
 * points and section markers through editSong. A selected section counts only while
 * selectedSectionRow matches the row asked about. Opening the window on another row drops that
 * selection. Edits that can shift where a planned repeat lands call disarmLiveExtendOn before
 * reporting. Every edit ends by raising onMarkersChanged so the window redraws.
 */
#include "timeline/StartEndEditor.h"
#include "common/Hooks.h"

// The section operations and the Song Timeline window's marker moves. Every one works on the
// row it is given (the window's, found by identity there), checks it, and stores a committed
// change through onSongEdited.

void StartEndEditor::openSongTimeline (bool sectionsMode)
{
    // In show mode nothing happens, not even the hint to pick a song first.
    if (isShowMode())
        return;

    const int row = getSelectedRow();
    if (! validRow (row))
    {
        callIfSet (onSelectTimelineSongFirst);
        return;
    }

    needDurationOf (row);
    callIfSet (onOpenTimeline, row, sectionsMode);
}

void StartEndEditor::timelineOpened (int row)
{
    if (! validRow (row))
        return;

    // Drag state is always reset. A section chosen earlier survives only when the window reopens
    // on that same row.
    editing = true;
    editingRow = row;
    draggedTrimMarker = noTrimMarker;
    draggedSection = -1;
    if (selectedSectionRow != row)
        selectedSection = -1;
    selectedSectionRow = row;

    callIfSet (onEditingChanged);
    callIfSet (onMarkersChanged);
}

void StartEndEditor::timelineClosed()
{
    // Everything is cleared, selection included, so getSelectedSectionOf returns -1 until a
    // section is chosen again.
    editing = false;
    editingRow = -1;
    draggedTrimMarker = noTrimMarker;
    draggedSection = -1;
    selectedSectionRow = -1;
    selectedSection = -1;

    callIfSet (onEditingChanged);
    callIfSet (onMarkersChanged);
}

int StartEndEditor::getSelectedSectionOf (int row) const
{
    if (! validRow (row) || selectedSectionRow != row)
        return -1;
    // The stored index is checked against the current section count, because sections may have
    // been removed since it was chosen: with 3 sections, a stored 3 gives -1.
    return juce::isPositiveAndBelow (selectedSection, songs.getReference (row).sections.size()) ? selectedSection : -1;
}

bool StartEndEditor::selectSectionMarker (int row, int index)
{
    if (! validRow (row) || ! juce::isPositiveAndBelow (index, songs.getReference (row).sections.size()))
        return false;

    selectedSectionRow = row;
    selectedSection = index;
    // Selecting a section also marks its row as being edited, even without a prior timelineOpened.
    editing = true;
    editingRow = row;

    callIfSet (onEditingChanged);
    callIfSet (onMarkersChanged);
    return true;
}

// Finds the section an action applies to: the selected one, else the section under MarkerRules'
// fallback time, which uses the playback time only when the playing row is this row.
int StartEndEditor::targetSectionOf (int row) const
{
    if (! validRow (row))
        return -1;

    const int selected = getSelectedSectionOf (row);
    if (selected >= 0)
        return selected;

    const auto& item = songs.getReference (row);
    PlayPosition position;
    // Without a play-position hook, a default PlayPosition is used.
    if (getPlayPosition != nullptr)
        position = getPlayPosition();
    const double t = MarkerRules::fallbackTime (item, position.row == row, position.playedSeconds, position.tempoRatio);
    return MarkerRules::sectionUnder (item, t);
}

void StartEndEditor::disarmLiveExtendOn (int row, int section)
{
    if (getLiveExtendArm == nullptr)
        return;
    const auto arm = getLiveExtendArm();
    // A section of -1 matches any armed section on the row. A negative arm row means nothing is
    // armed.
    if (arm.row >= 0 && arm.row == row && (section < 0 || arm.section == section))
        callIfSet (onDisarmLiveExtend);
}

bool StartEndEditor::removeSelectedSectionMarker (int row)
{
    const int index = targetSectionOf (row);
    if (index < 0)
        return false;

    // Removing a section shifts the indices after it, so an arm on any section of the row is
    // dropped, not only the removed one.
    disarmLiveExtendOn (row, -1);

    editSong (row, true, [index] (PlaylistItem& item) { item.sections.remove (index); });
    const auto& sections = songs.getReference (row).sections;
    selectedSectionRow = row;
    // The selection keeps its index, clamped to the new last section: removing index 4 of 5
    // selects 3, and removing the only section clears it.
    selectedSection = sections.isEmpty() ? -1 : std::min (index, sections.size() - 1);
    draggedSection = -1;

    callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}

bool StartEndEditor::toggleSectionLiveExtend (int row)
{
    const int index = targetSectionOf (row);
    if (index < 0)
        return false;

    // Selecting first makes the toggled section the visible selection, even when it was found
    // through the play position.
    selectSectionMarker (row, index);
    const bool wasOn = songs.getReference (row).sections.getReference (index).liveExtend;
    editSong (row, true, [index, wasOn] (PlaylistItem& item) { item.sections.getReference (index).liveExtend = ! wasOn; });

    // A repeat armed on this very section may no longer happen.
    if (wasOn)
        disarmLiveExtendOn (row, index);

    callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}

bool StartEndEditor::clearSelectedSectionCue (int row)
{
    // Only an explicitly selected section is cleared; unlike removal and toggling, there is no
    // fallback to the section under the play time.
    const int index = getSelectedSectionOf (row);
    if (index < 0)
        return false;

    editSong (row, true, [index] (PlaylistItem& item) { item.sections.getReference (index).cueIndex = -1; });
    callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}

MarkerRules::AddResult StartEndEditor::addSectionAtCursor (int row, double cursor, double length, const juce::String& nameText)
{
    if (! validRow (row) || length <= 0.0)
        return {};

    // Worked out on a copy: a cursor near a section only selects it, and the song stays untouched.
    auto song = songs.getReference (row);
    const auto result = MarkerRules::addSectionAt (song, cursor, length, nameText);
    // Only a real addition is written back, and it replaces the song's whole section list with the
    // copy's.
    if (result.added)
        editSong (row, true, [&song] (PlaylistItem& item) { item.sections = song.sections; });
    if (! result.added)
    {
        selectSectionMarker (row, result.index);
        return result;
    }

    // A new section can shift the indices after it, so any arm on the row is dropped.
    disarmLiveExtendOn (row, -1);
    selectedSectionRow = row;
    selectedSection = result.index;
    callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return result;
}

bool StartEndEditor::renameSelectedSection (int row, const juce::String& nameText)
{
    const int index = getSelectedSectionOf (row);
    // A name that is empty after trimming leaves the section unchanged.
    const auto name = nameText.trim();
    if (index < 0 || name.isEmpty())
        return false;

    editSong (row, true, [index, &name] (PlaylistItem& item) { item.sections.getReference (index).name = name; });
    callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}

bool StartEndEditor::setStartAtX (int row, int x, bool commit, BarGeometry area, double length, double& cursor)
{
    // A length of minimumGap or less is refused.
    if (! validRow (row) || length <= MarkerRules::minimumGap)
        return false;

    const double t = MarkerRules::timeAtX (x, area.x, area.width, length);
    // The pixel maps to a time across the bar, and editorStartValue turns that time into the
    // stored start; cursor then reads back what was actually stored.
    editSong (row, commit, [t, length] (PlaylistItem& item) { item.trimStart = MarkerRules::editorStartValue (item, t, length); });
    cursor = songs.getReference (row).trimStart;

    // Moves with commit false still redraw but are not reported as song edits.
    if (commit)
        callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}

bool StartEndEditor::setEndAtX (int row, int x, bool commit, BarGeometry area, double length, double& cursor)
{
    if (! validRow (row) || length <= MarkerRules::minimumGap)
        return false;

    const double v = MarkerRules::editorEndValue (songs.getReference (row), MarkerRules::timeAtX (x, area.x, area.width, length), length);
    editSong (row, commit, [v] (PlaylistItem& item) { item.trimEnd = v; });
    // A stored end of 0 or less shows the cursor at the song's length; resetTrim writes 0 to mean
    // no end trim.
    cursor = v > 0.0 ? v : length;

    if (commit)
        callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}

bool StartEndEditor::moveSectionToX (int row, int index, int x, bool commit, BarGeometry area, double length, double& cursor)
{
    if (! validRow (row) || length <= 0.0)
        return false;

    double lower = 0.0, upper = 0.0;
    if (! MarkerRules::sectionMoveRange (songs.getReference (row), index, length, lower, upper))
        return false;

    // The time is clamped to the bounds sectionMoveRange gives for this index, so a drag beyond
    // them stops at lower or upper.
    const double time = juce::jlimit (lower, upper, MarkerRules::timeAtX (x, area.x, area.width, length));
    editSong (row, commit, [index, time] (PlaylistItem& item) { item.sections.getReference (index).timeSeconds = time; });
    selectedSectionRow = row;
    selectedSection = index;
    cursor = time;

    // A moved section may no longer be where a repeat of the playing song was planned.
    disarmLiveExtendOn (row, -1);

    if (commit)
        callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}

bool StartEndEditor::resetTrim (int row)
{
    if (! validRow (row))
        return false;

    // Both trims go back to 0 in one committed edit.
    editSong (row, true, [] (PlaylistItem& item)
    {
        item.trimStart = 0.0;
        item.trimEnd = 0.0;
    });
    callIfSet (onSongEdited, row);
    callIfSet (onMarkersChanged);
    return true;
}
