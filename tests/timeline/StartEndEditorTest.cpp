/*
 * Tests StartEndEditor on its own, over a SetlistModel of three songs (200 s, 100 s and no length)
 * with row 0 selected. Show Mode is a fixture flag that the editor reads through a callback.
 * Instead of a screen, each hook bumps a counter or appends a row, so the tests can check which
 * rows were reported as edited, which had a section moved, and how often a song or a duration was
 * asked for. Every drag passes an explicit BarGeometry of x 100 and width 400, so pixel positions
 * do not depend on any window.
 */
#include <gtest/gtest.h>

#include "song/MarkerRules.h"
#include "timeline/StartEndEditor.h"
#include "support/SongEdits.h"

// The Start / End editor on its own: a setlist, a selection and a bar of a given geometry,
// with the hooks recorded instead of a screen.

namespace
{
class StartEndEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The third song's zero length is what makes moving the editing onto it request a
        // duration.
        for (double length : { 200.0, 100.0, 0.0 })
        {
            PlaylistItem item;
            item.durationSeconds = length;
            setlist.addSong (item);
        }
        select (0);

        // Each hook only records its call, so the tests can count calls or compare the list of
        // rows reported.
        editor.onSelectSongFirst = [this] { ++askedForSong; };
        editor.onDurationNeeded = [this] { ++durationRequests; };
        editor.onSongEdited = [this] (int row) { edited.push_back (row); };
        editor.onSectionMoved = [this] (int row) { movedSectionRows.push_back (row); };
        editor.onEditingChanged = [this] { ++editingChanges; };
    }

    void addSections (int row, std::initializer_list<double> times)
    {
        for (double t : times)
        {
            PlaylistSection section;
            section.timeSeconds = t;
            ::giveSong (setlist, row, [&] (PlaylistItem& s) { s.sections.add (section); });
        }
    }

    void select (int row) { setlist.selectRow (row); }

    // The default length of 200 s is row 0's. The mapping uses the fixed bar, so x 100 is the left
    // edge and x 500 the right edge.
    int xOf (double seconds, double length = 200.0) const { return MarkerRules::xOfTime (seconds, bar.x, bar.width, length); }
    double timeAt (int x, double length = 200.0) const { return MarkerRules::timeAtX (x, bar.x, bar.width, length); }

    SetlistModel setlist;
    // A live reference into the setlist, so the checks see each edit as the editor makes it.
    const juce::Array<PlaylistItem>& songs { setlist.getItems() };
    bool showMode = false;
    // Declared after showMode and setlist so both exist when the editor is built. The lambda reads
    // showMode on every call, so the tests can flip it between steps.
    StartEndEditor editor { setlist, [this] { return showMode; } };
    const StartEndEditor::BarGeometry bar { 100, 400 };
    // The top of the bar passed to pressMarker. High presses use barTop + 2 and low presses barTop
    // + 18.
    const int barTop = 50;

    int askedForSong = 0, durationRequests = 0, editingChanges = 0;
    std::vector<int> edited, movedSectionRows;
};

TEST_F (StartEndEditorTest, OpenSwitchesEditingOfTheSelectedSong)
{
    select (-1);
    editor.open();
    // With no selection, open() calls onSelectSongFirst once and does not start editing.
    EXPECT_EQ (askedForSong, 1);
    EXPECT_FALSE (editor.isEditing());

    select (0);
    showMode = true;
    editor.open();
    EXPECT_FALSE (editor.isEditing()) << "Show Mode edits nothing";
    showMode = false;

    editor.open();
    EXPECT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getEditingRow(), 0);
    // Row 0 has a 200 s length, so switching on asks for no duration. onEditingChanged fires once.
    EXPECT_EQ (durationRequests, 0) << "the song has a length";
    EXPECT_EQ (editingChanges, 1);

    // The edited song follows the selection; a song without a length asks for one.
    editor.selectionChanged (2);
    EXPECT_EQ (editor.getEditingRow(), 2);
    // Following the selection to row 2, which has no length, requests a duration once.
    EXPECT_EQ (durationRequests, 1);
    select (1);
    editor.followSelection (1);
    EXPECT_EQ (editor.getEditingRow(), 1);

    // Switching off drops the section selection of the edited song only.
    editor.selectSection (1, 0);
    // Row 1 is both the edited row and the row whose section is selected, so switching off clears
    // the section selection too.
    editor.open();
    EXPECT_FALSE (editor.isEditing());
    EXPECT_EQ (editor.getEditingRow(), -1);
    EXPECT_EQ (editor.getSelectedSectionRow(), -1);
    EXPECT_EQ (editor.getSelectedSection(), -1);

    editor.selectSection (0, 1);
    editor.open();
    // Row 0 is not the edited row, so switching on and off again keeps its section selection.
    editor.open();
    EXPECT_EQ (editor.getSelectedSectionRow(), 0);

    // Losing the selection ends the editing; with editing off, the selection changes nothing.
    editor.open();
    editor.selectionChanged (-1);
    EXPECT_FALSE (editor.isEditing());
    // With editing off, neither selectionChanged nor followSelection switches it back on.
    editor.selectionChanged (0);
    editor.followSelection (0);
    EXPECT_FALSE (editor.isEditing());
    EXPECT_EQ (editor.getEditingRow(), -1);
}

TEST_F (StartEndEditorTest, StartAndEndMovesAreClampedAndStoredOnCommit)
{
    struct Case { const char* what; int marker; double trimStart, trimEnd; int x; double start, end; };
    const Case cases[] {
        { "END inside the bar", StartEndEditor::endMarker, 0.0, 0.0, 300, 0.0, timeAt (300) },
        { "END at the right edge is the natural end", StartEndEditor::endMarker, 0.0, 150.0, 530, 0.0, 0.0 },
        { "END kept after START", StartEndEditor::endMarker, 50.0, 0.0, 100, 50.0, 50.05 },
        { "START before a set END", StartEndEditor::startMarker, 0.0, 120.0, 500, 119.95, 120.0 },
        { "START before the length", StartEndEditor::startMarker, 0.0, 0.0, 500, 199.95, 0.0 },
        { "START left of the bar", StartEndEditor::startMarker, 30.0, 0.0, 80, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        ::giveSong (setlist, 0, [&c] (PlaylistItem& song)
        {
            song.trimStart = c.trimStart;
            song.trimEnd = c.trimEnd;
        });
        const auto& song = songs.getReference (0);
        edited.clear();

        // Each case grabs its marker first, because the drags below move only the grabbed marker.
        editor.grabTrimMarker (c.marker);
        editor.dragStartEndMarker (c.x, false, bar);
        // An uncommitted drag changes the song but does not report it through onSongEdited. The
        // committed one reports row 0 exactly once.
        EXPECT_TRUE (edited.empty()) << c.what << ": a move without commit is not stored";
        editor.dragStartEndMarker (c.x, true, bar);
        EXPECT_NEAR (song.trimStart, c.start, 1e-9) << c.what;
        EXPECT_NEAR (song.trimEnd, c.end, 1e-9) << c.what;
        EXPECT_EQ (edited, std::vector<int> { 0 }) << c.what;
    }
}

TEST_F (StartEndEditorTest, NothingMovesWithoutAMarkerSongLengthOrBar)
{
    struct Case { const char* what; std::function<void()> arrange; StartEndEditor::BarGeometry geometry; int marker, section; };
    const Case cases[] {
        { "Show Mode", [this] { showMode = true; }, bar, StartEndEditor::startMarker, 0 },
        { "no marker grabbed", [] {}, bar, StartEndEditor::noTrimMarker, -1 },
        { "no selection", [this] { select (-1); }, bar, StartEndEditor::startMarker, 0 },
        { "no length", [this] { ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.durationSeconds = 0.0; }); }, bar, StartEndEditor::startMarker, 0 },
        { "unknown length", [this] { ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.durationSeconds = -1.0; }); }, bar, StartEndEditor::startMarker, 0 },
        { "no bar width", [] {}, { 100, 0 }, StartEndEditor::startMarker, 0 },
    };
    for (const auto& c : cases)
    {
        ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 30.0; });
        ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimEnd = 60.0; });
        addSections (0, { 40.0 });
        c.arrange();

        editor.grabTrimMarker (c.marker);
        editor.dragStartEndMarker (xOf (10.0), true, c.geometry);
        // In the "no selection" case this passes row -1.
        editor.selectSection (setlist.getSelectedRow(), 0);
        editor.grabSection (c.section);
        editor.dragSectionMarker (xOf (50.0), true, c.geometry);

        EXPECT_EQ (songs[0].trimStart, 30.0) << c.what;
        EXPECT_EQ (songs[0].trimEnd, 60.0) << c.what;
        EXPECT_EQ (songs[0].sections[0].timeSeconds, 40.0) << c.what;
        EXPECT_TRUE (edited.empty()) << c.what;

        // Restores Show Mode, selection and length, and empties the sections. The next case's
        // addSections then leaves one section at 40 s again.
        showMode = false;
        select (0);
        ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.durationSeconds = 200.0; });
        ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.sections.clear(); });
    }
}

TEST_F (StartEndEditorTest, SectionsMoveBetweenTheirNeighboursInsideStartAndEnd)
{
    addSections (0, { 10.0, 10.08, 100.0 });

    // The chosen sections belong to another song: nothing moves.
    editor.selectSection (1, 0);
    editor.grabSection (0);
    // The selected sections belong to row 1, so the grabbed section of row 0 does not move.
    editor.dragSectionMarker (xOf (50.0), true, bar);
    EXPECT_EQ (songs[0].sections[0].timeSeconds, 10.0);

    editor.selectSection (0, 2);
    // The section grabbed above is still held, so this uncommitted drag moves section 0. It is
    // clamped 0.05 s before 10.08 to 10.03 and becomes the selected section. onSectionMoved
    // reports row 0, but onSongEdited does not.
    editor.dragSectionMarker (bar.x + bar.width, false, bar);
    EXPECT_NEAR (songs[0].sections[0].timeSeconds, 10.03, 1e-9);
    EXPECT_EQ (editor.getSelectedSection(), 0);
    EXPECT_TRUE (edited.empty());
    EXPECT_EQ (movedSectionRows, std::vector<int> { 0 });

    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.sections.getReference (0).timeSeconds = 10.0; });
    editor.grabSection (1);
    // Section 1 is kept 0.05 s after section 0 at 10 s, giving 10.05. The commit reports row 0 as
    // edited.
    editor.dragSectionMarker (bar.x, true, bar);
    EXPECT_NEAR (songs[0].sections[1].timeSeconds, 10.05, 1e-9);
    EXPECT_EQ (edited, std::vector<int> { 0 });

    // The last one stays inside START and END; neighbours too close leave no room.
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 20.0; });
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimEnd = 150.0; });
    editor.grabSection (2);
    // The last section has no right neighbour, so END at 150 s limits it to 149.95.
    editor.dragSectionMarker (bar.x + bar.width, true, bar);
    EXPECT_NEAR (songs[0].sections[2].timeSeconds, 149.95, 1e-9);

    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 0.0; });
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.sections.getReference (2).timeSeconds = 10.09; });
    editor.grabSection (1);
    // The neighbours at 10.0 s and 10.09 s are under 0.1 s apart, which leaves no room, so section
    // 1 stays at 10.05.
    editor.dragSectionMarker (xOf (5.0), true, bar);
    EXPECT_EQ (songs[0].sections[1].timeSeconds, 10.05);

    // Only indices 0 to 2 exist, so grabbing 3 or -1 and dragging moves nothing.
    for (int index : { 3, -1 })
    {
        editor.grabSection (index);
        editor.dragSectionMarker (xOf (50.0), true, bar);
    }
    EXPECT_EQ (songs[0].sections[0].timeSeconds, 10.0);
}

TEST_F (StartEndEditorTest, ClearReturnsStartAndEndToTheNaturalBounds)
{
    for (double start : { 12.0, -1.0 })
    {
        ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = start; });
        ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimEnd = 150.0; });
        // Works without open(). Both 12 and -1 for START are cleared to 0, END is cleared to 0,
        // and each call reports row 0.
        editor.clearSelectedSong();
        EXPECT_EQ (songs[0].trimStart, 0.0);
        EXPECT_EQ (songs[0].trimEnd, 0.0);
    }
    EXPECT_EQ (edited, (std::vector<int> { 0, 0 }));

    select (-1);
    editor.clearSelectedSong();
    EXPECT_EQ (edited.size(), 2u);
    // With no selection nothing is cleared or reported, but onEditingChanged still fires, giving 2
    // + 1 = 3 calls.
    EXPECT_EQ (editingChanges, 3) << "the buttons are refreshed with or without a song";
}

TEST_F (StartEndEditorTest, APressGrabsTheNearestMarkerAndTheReleaseStoresIt)
{
    addSections (0, { 60.0, 120.0 });
    const float high = (float) barTop + 2.0f, low = (float) barTop + 18.0f;

    // Not editing: an unset END cannot be grabbed, so the press is the screen's (a seek).
    EXPECT_FALSE (editor.pressMarker (bar.x + bar.width - 5, high, barTop, bar));

    editor.open();
    ASSERT_TRUE (editor.pressMarker (bar.x + bar.width - 5, high, barTop, bar));
    EXPECT_EQ (editor.getDraggedTrimMarker(), StartEndEditor::endMarker);
    // A grabbed marker follows moves without being reported until a committed move. The committed
    // move stores it and lets it go, so the next move returns false.
    EXPECT_TRUE (editor.moveGrabbedMarker (xOf (150.0), false, bar));
    EXPECT_DOUBLE_EQ (songs[0].trimEnd, timeAt (xOf (150.0)));
    EXPECT_TRUE (edited.empty());
    EXPECT_TRUE (editor.moveGrabbedMarker (xOf (140.0), true, bar));
    EXPECT_DOUBLE_EQ (songs[0].trimEnd, timeAt (xOf (140.0)));
    EXPECT_EQ (edited, std::vector<int> { 0 });
    EXPECT_FALSE (editor.moveGrabbedMarker (xOf (100.0), true, bar)) << "the marker was let go";

    // Low in the bar, a section of the song whose sections are chosen wins.
    editor.selectSection (0, -1);
    // Low in the bar, with row 0's sections chosen, a press 3 px right of the 120 s section grabs
    // section 1. The committed move releases it, leaving getDraggedSection at -1.
    ASSERT_TRUE (editor.pressMarker (xOf (120.0) + 3, low, barTop, bar));
    EXPECT_EQ (editor.getSelectedSection(), 1);
    EXPECT_TRUE (editor.moveGrabbedMarker (xOf (90.0), true, bar));
    EXPECT_DOUBLE_EQ (songs[0].sections[1].timeSeconds, timeAt (xOf (90.0)));
    EXPECT_EQ (songs[0].sections[0].timeSeconds, 60.0);
    EXPECT_EQ (editor.getDraggedSection(), -1);

    // Far from every marker, or in Show Mode, nothing is grabbed.
    EXPECT_FALSE (editor.pressMarker (xOf (30.0), high, barTop, bar));
    showMode = true;
    EXPECT_FALSE (editor.pressMarker (xOf (120.0), low, barTop, bar));
}

TEST_F (StartEndEditorTest, TheRowsHeldFollowTheirSongsThroughTheSetlist)
{
    struct Case { const char* what; std::function<void()> change; int editingRow, sectionRow; };
    const Case cases[] {
        { "moved down", [this] { setlist.moveRow (1, 2); }, 2, 0 },
        { "moved before", [this] { setlist.moveRow (2, 0); }, 2, 1 },
        { "a row above removed", [this] { setlist.removeRow (0); }, 0, -1 },
        { "its row removed", [this] { setlist.removeRow (1); }, -1, 0 },
        { "cleared", [this] { setlist.clear(); }, -1, -1 },
    };
    const auto original = songs;
    for (const auto& c : cases)
    {
        // Each case restores the original three songs from a copy, so earlier cases' moves and
        // removals do not carry over.
        auto copy = original;
        setlist.replaceAll (copy);
        select (1);
        // open() toggles editing, so it is only called when the previous case's change has already
        // ended editing.
        if (! editor.isEditing())
            editor.open();
        editor.followSelection (1);
        editor.selectSection (0, 0);
        c.change();
        EXPECT_EQ (editor.getEditingRow(), c.editingRow) << c.what;
        EXPECT_EQ (editor.getSelectedSectionRow(), c.sectionRow) << c.what;
    }
}
} // namespace
