#pragma once

#include "setlist/SetlistModel.h"

#include <functional>

// Start / End editing of the selected song and the moves of its START, END and section
// markers on the position bar. It holds which song is edited, which section marker is
// chosen and which marker the mouse holds; the bar's geometry comes with every move, and the
// screen hears about changes through the hooks, so no control is touched here. Message thread.
class StartEndEditor
{
public:
    // The bar's horizontal extent, in the coordinates of the x positions handed in.
    struct BarGeometry
    {
        int x = 0, width = 0;
    };

    enum TrimMarker { noTrimMarker = 0, startMarker = 1, endMarker = 2 };

    // The edited and the chosen section's rows are tracked by the setlist, so they follow their
    // songs through moves and removals. showMode: true while nothing may be edited.
    StartEndEditor (SetlistModel& setlist, std::function<bool()> showMode);
    ~StartEndEditor();

    // Hooks the root sets; an empty one is skipped.
    std::function<void()> onSelectSongFirst;                // editing asked for without a selected song
    std::function<void()> onDurationNeeded;                 // the edited song has no length yet
    std::function<void (int row)> onSongEdited;             // a committed marker change: store and save it
    std::function<void (bool setTimeChanged)> onTimesChanged;   // the song's played times changed
    std::function<void()> onEditingChanged;                 // editing switched, or its song's buttons are stale
    std::function<void (int row)> onSectionMoved;           // a section of this row moved
    std::function<void()> onMarkersChanged;                 // the bar shows something else

    //==================================================================================
    // Editing state
    bool isEditing() const noexcept { return editing; }
    int getEditingRow() const noexcept { return editingRow; }
    int getSelectedSectionRow() const noexcept { return selectedSectionRow; }
    int getSelectedSection() const noexcept { return selectedSection; }
    int getDraggedSection() const noexcept { return draggedSection; }
    int getDraggedTrimMarker() const noexcept { return draggedTrimMarker; }

    // Chooses section `index` of `row` for moving (-1 for none).
    void selectSection (int row, int index);

    // Switches editing of the selected song on, or off when that song is already edited.
    void open();

    // The song's timeline window (Start / End or sections); built with the timeline window.
    void openSongTimeline (bool /*sectionsMode*/) {}

    // Returns START to the beginning and END to the natural end of the selected song.
    void clearSelectedSong();

    // The edited song follows the selection while editing is on.
    void followSelection (int row);

    // The selection changed to `row` (-1: none, which ends the editing).
    void selectionChanged (int row);

    //==================================================================================
    // Marker moves. x is in the bar's coordinates; commit stores the song (the release).
    void grabTrimMarker (int which) { draggedTrimMarker = which; }
    void grabSection (int index) { draggedSection = index; }
    void dragStartEndMarker (int x, bool commit, BarGeometry bar);
    void dragSectionMarker (int x, bool commit, BarGeometry bar);

    // A press on the bar at (x, y), barTop being the bar's top edge: grabs and moves the
    // marker under it. False when there is none and the press is the screen's to handle.
    bool pressMarker (int x, float y, int barTop, BarGeometry bar);

    // Moves the grabbed marker, and lets it go with release. False when no marker is held.
    bool moveGrabbedMarker (int x, bool release, BarGeometry bar);

private:
    SetlistModel& setlist;
    juce::Array<PlaylistItem>& songs;
    std::function<bool()> showMode;

    bool editing = false;
    int editingRow = -1;
    int selectedSectionRow = -1;
    int selectedSection = -1;
    int draggedSection = -1;
    int draggedTrimMarker = noTrimMarker;

    int getSelectedRow() const { return setlist.getSelectedRow(); }
    bool isShowMode() const { return showMode != nullptr && showMode(); }
    void needDurationOf (int row);

    JUCE_DECLARE_NON_COPYABLE (StartEndEditor)
};
