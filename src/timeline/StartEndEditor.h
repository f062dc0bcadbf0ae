#pragma once

#include "setlist/SetlistModel.h"
#include "song/MarkerRules.h"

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
    std::function<void (int row, bool sectionsMode)> onOpenTimeline;   // open the Song Timeline window
    std::function<void()> onSelectTimelineSongFirst;        // the window asked for without a selected song

    // Live Extend as the show holds it: the row it is armed on (the playing row) and the
    // section, row -1 when it is not armed; and how to disarm it.
    struct LiveExtendArm
    {
        int row = -1, section = -1;
    };
    std::function<LiveExtendArm()> getLiveExtendArm;
    std::function<void()> onDisarmLiveExtend;

    // Where the show stands: the row loaded (-1 none) and its played position and tempo ratio.
    struct PlayPosition
    {
        int row = -1;
        double playedSeconds = 0.0, tempoRatio = 1.0;
    };
    std::function<PlayPosition()> getPlayPosition;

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

    // The Song Timeline window for the selected song, in its START / END or SECTIONS tab.
    void openSongTimeline (bool sectionsMode);

    // The window opened on `row` (editing on for it, drags let go, a section selection of
    // another row dropped) and closed (everything back to nothing edited).
    void timelineOpened (int row);
    void timelineClosed();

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

    //==================================================================================
    // Section markers of a song (the timeline window's operations, on the window's row). A
    // committed change is stored through the setlist, then told through onSongEdited; each
    // returns false when it did nothing.

    // The row's selected section, -1 when it has none.
    int getSelectedSectionOf (int row) const;

    // Selects section `index` of `row` and switches editing on for that row.
    bool selectSectionMarker (int row, int index);

    // The section a remove, a Live Extend switch or a cue works on: the selected one, else the
    // one under the play position (this song loaded) or under START.
    int targetSectionOf (int row) const;

    // Removes the target section; the one that took its place (or the new last) is selected.
    bool removeSelectedSectionMarker (int row);

    // Selects the target section and switches its Live Extend flag.
    bool toggleSectionLiveExtend (int row);

    // The selected section sends no lighting cue any more.
    bool clearSelectedSectionCue (int row);

    // Adds a section at the cursor (or selects one already within 0.1 s of it).
    MarkerRules::AddResult addSectionAtCursor (int row, double cursor, double length, const juce::String& nameText);

    // Names the selected section (a blank name changes nothing).
    bool renameSelectedSection (int row, const juce::String& nameText);

    // The timeline window's moves over its waveform area, for a timeline of `length`; cursor
    // is set to where the marker landed.
    bool setStartAtX (int row, int x, bool commit, BarGeometry area, double length, double& cursor);
    bool setEndAtX (int row, int x, bool commit, BarGeometry area, double length, double& cursor);
    bool moveSectionToX (int row, int index, int x, bool commit, BarGeometry area, double length, double& cursor);

    // Returns START to the beginning and END to the natural end of `row`.
    bool resetTrim (int row);

    //==================================================================================
    // A press on the bar at (x, y), barTop being the bar's top edge: grabs and moves the
    // marker under it. False when there is none and the press is the screen's to handle.
    bool pressMarker (int x, float y, int barTop, BarGeometry bar);

    // Moves the grabbed marker, and lets it go with release. False when no marker is held.
    bool moveGrabbedMarker (int x, bool release, BarGeometry bar);

private:
    // A song's markers through the setlist: committed, a stored edit; while a drag goes on,
    // in memory only.
    void editSong (int row, bool commit, const std::function<void (PlaylistItem&)>& change);

    SetlistModel& setlist;
    const juce::Array<PlaylistItem>& songs;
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
    bool validRow (int row) const { return juce::isPositiveAndBelow (row, songs.size()); }
    void disarmLiveExtendOn (int row, int section);   // section -1: whichever section

    JUCE_DECLARE_NON_COPYABLE (StartEndEditor)
};
