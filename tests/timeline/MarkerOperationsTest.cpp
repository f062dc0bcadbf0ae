/*
 * Tests how StartEndEditor adds, moves, removes, renames and flags section markers and moves START
 * and END, and checks the MarkerRules helpers beneath them. Each test runs twice, with both songs
 * at 100 % and at 110 % tempo. The fixture wires the editor's hooks to its own fields: saved
 * collects every row the editor reports edited, arm and disarms hold the Live Extend state the
 * editor reads and clears, and position is the played position it reads. Tests give a song its
 * state through giveSong, call the editor, and then check the stored times, the selection and the
 * saves.
 */
#include <gtest/gtest.h>

#include "song/MarkerRules.h"
#include "timeline/StartEndEditor.h"
#include "support/SongEdits.h"

// The section operations and the timeline window's moves on a song of 200 s, with the show's
// state (the playing row, its position and tempo, Live Extend) given by the test. Positions
// and markers are media seconds: the song's tempo never changes what a move stores.

namespace
{
// The parameter is the tempo percent given to every song, so each case shows whether tempo changes
// what is stored.
class MarkerOperations : public ::testing::TestWithParam<int>
{
protected:
    // Two songs, so that row 1 can act as another song whenever row 0 is armed or playing.
    void SetUp() override
    {
        for (int i = 0; i < 2; ++i)
        {
            PlaylistItem item;
            item.durationSeconds = 200.0;
            item.tempoPercent = GetParam();
            setlist.addSong (item);
        }
        setlist.selectRow (0);

        // A drag reports nothing until its release, so saved tells a move in progress from a
        // stored one.
        editor.onSongEdited = [this] (int row) { saved.push_back (row); };
        editor.getLiveExtendArm = [this] { return arm; };
        editor.onDisarmLiveExtend = [this] { arm = {}; ++disarms; };
        // position.row decides which song counts as playing; playAt and the tests set it directly.
        editor.getPlayPosition = [this] { return position; };
    }

    // The tempo percent as a factor: for example, 110 gives 1.1.
    double tempo() const { return GetParam() / 100.0; }

    // Each time becomes its own section named "S" plus the time, added through giveSong in the
    // order given. An empty list adds nothing.
    void addSections (int row, std::initializer_list<double> times)
    {
        for (double t : times)
        {
            PlaylistSection section;
            section.name = "S" + juce::String (t);
            section.timeSeconds = t;
            ::giveSong (setlist, row, [&] (PlaylistItem& s) { s.sections.add (section); });
        }
    }

    // Reads through songs, a reference to the model's items, so it sees every edit made before the
    // call.
    std::vector<double> timesOf (int row) const
    {
        std::vector<double> times;
        for (const auto& s : songs[row].sections)
            times.push_back (s.timeSeconds);
        return times;
    }

    // The song plays at `mediaSeconds` of its file: the show publishes the played position.
    void playAt (int row, double mediaSeconds) { position = { row, mediaSeconds / tempo(), tempo() }; }

    // The pixel for a time on a 200 s timeline drawn across area. The move tests turn target
    // seconds into x with it.
    int xOf (double seconds) const { return MarkerRules::xOfTime (seconds, area.x, area.width, 200.0); }

    SetlistModel setlist;
    // Declared after setlist, so the model exists before this reference to its items is bound. The
    // editor below depends on the same order.
    const juce::Array<PlaylistItem>& songs { setlist.getItems() };
    StartEndEditor editor { setlist, [] { return false; } };
    const StartEndEditor::BarGeometry area { 10, 2000 };   // 10 px a second
    StartEndEditor::LiveExtendArm arm;
    StartEndEditor::PlayPosition position;
    std::vector<int> saved;
    int disarms = 0;
};

// Each case first clears row 1's sections and sets its START and END, where 0 END means unset. It
// then adds the "before" sections and one section at the cursor. A cursor within 0.05 s of a
// section picks that section. A cursor outside START or END lands on that bound, and a negative
// START counts as 0.
TEST_P (MarkerOperations, AddingPicksANearSectionOrAddsOneSortedInsideStartAndEnd)
{
    // added says whether a new section was made. index is the new or picked section. newName is
    // null when the case has no name to check.
    struct Case { const char* what; double trimStart, trimEnd; std::vector<double> before; double cursor; const char* name;
                  bool added; int index; std::vector<double> after; const char* newName; };
    const Case cases[] {
        { "first section, blank name", 0.0, 0.0, {}, 30.0, "  ", true, 0, { 30.0 }, "Section 1" },
        { "named from the box, trimmed", 0.0, 0.0, { 10.0, 50.0 }, 30.0, " Chorus ", true, 1, { 10.0, 30.0, 50.0 }, "Chorus" },
        { "numbered after the count", 0.0, 0.0, { 10.0, 50.0 }, 80.0, "", true, 2, { 10.0, 50.0, 80.0 }, "Section 3" },
        { "0.05 s from a section picks it", 0.0, 0.0, { 10.0, 50.0 }, 50.05, "X", false, 1, { 10.0, 50.0 }, nullptr },
        { "0.1 s away is far enough", 0.0, 0.0, { 50.0 }, 50.1, "X", true, 1, { 50.0, 50.1 }, "X" },
        { "before START lands on START", 20.0, 0.0, {}, 5.0, "X", true, 0, { 20.0 }, "X" },
        { "after END lands on END", 0.0, 150.0, {}, 190.0, "X", true, 0, { 150.0 }, "X" },
        { "a negative START is the beginning", -1.0, 0.0, {}, -3.0, "X", true, 0, { 0.0 }, "X" },
    };
    for (const auto& c : cases)
    {
        ::giveSong (setlist, 1, [&c] (PlaylistItem& song)
        {
            song.sections.clear();
            song.trimStart = c.trimStart;
            song.trimEnd = c.trimEnd;
        });
        const auto& song = songs.getReference (1);
        addSections (1, {});
        for (double t : c.before)
            addSections (1, { t });
        // Cleared so that only the add under test is counted.
        saved.clear();

        const auto result = editor.addSectionAtCursor (1, c.cursor, 200.0, c.name);
        EXPECT_EQ (result.added, c.added) << c.what;
        EXPECT_EQ (result.index, c.index) << c.what;
        ASSERT_EQ (timesOf (1).size(), c.after.size()) << c.what;
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_NEAR (timesOf (1)[i], c.after[i], 1e-9) << c.what;
        EXPECT_EQ (editor.getSelectedSectionOf (1), c.index) << c.what << ": the new or picked section is selected";
        if (c.newName != nullptr)
            EXPECT_EQ (song.sections[c.index].name, c.newName) << c.what;
        // A pick stores nothing. An add reports row 1 exactly once.
        EXPECT_EQ (saved, c.added ? std::vector<int> { 1 } : std::vector<int> {}) << c.what;
    }

    // Without a length nothing is added.
    EXPECT_EQ (editor.addSectionAtCursor (1, 10.0, 0.0, "X").index, -1);
}

// arm names row 0, so an add on row 1 leaves Live Extend armed, while an add or move on row 0
// disarms it.
TEST_P (MarkerOperations, AddingOrMovingASectionOfThePlayingSongDisarmsLiveExtend)
{
    addSections (0, { 10.0, 60.0 });
    arm = { 0, 1 };
    editor.addSectionAtCursor (1, 30.0, 200.0, "");
    EXPECT_EQ (disarms, 0) << "another song";
    editor.addSectionAtCursor (0, 30.0, 200.0, "");
    EXPECT_EQ (disarms, 1);

    // Armed again, because the disarm hook reset arm to its default.
    arm = { 0, 2 };
    double cursor = 0.0;
    EXPECT_TRUE (editor.moveSectionToX (0, 0, xOf (12.0), true, area, 200.0, cursor));
    EXPECT_EQ (disarms, 2);
}

// Marker 1 is START and 2 is END. "to" is the target in seconds, and start, end and cursor are the
// expected results. Each marker keeps 0.05 s from the nearest section or from the other marker. An
// END dragged to the natural end is stored as 0 while the cursor still reports 200.
TEST_P (MarkerOperations, EditorMovesKeepTheGapAndStoreMediaSeconds)
{
    struct Case { const char* what; int marker; double trimStart, trimEnd; std::vector<double> sections; double to;
                  double start, end; double cursor; };
    const Case cases[] {
        { "START stops 0.05 s before the first section", 1, 0.0, 0.0, { 30.0 }, 40.0, 29.95, 0.0, 29.95 },
        { "START stops 0.05 s before END", 1, 0.0, 120.0, {}, 150.0, 119.95, 120.0, 119.95 },
        { "START with END unset", 1, 0.0, 0.0, {}, 200.0, 199.95, 0.0, 199.95 },
        { "START at the left edge", 1, 30.0, 0.0, {}, -5.0, 0.0, 0.0, 0.0 },
        { "END stops 0.05 s after the last section", 2, 0.0, 0.0, { 30.0, 90.0 }, 50.0, 0.0, 90.05, 90.05 },
        { "END stops 0.05 s after START", 2, 100.0, 0.0, {}, 20.0, 100.0, 100.05, 100.05 },
        { "END inside the song", 2, 0.0, 0.0, {}, 150.0, 0.0, 150.0, 150.0 },
        { "END at the natural end stores 0", 2, 0.0, 150.0, {}, 200.0, 0.0, 0.0, 200.0 },
    };
    for (const auto& c : cases)
    {
        ::giveSong (setlist, 0, [] (PlaylistItem& song) { song.sections.clear(); });
        for (double t : c.sections)
            addSections (0, { t });
        ::giveSong (setlist, 0, [&c] (PlaylistItem& song)
        {
            song.trimStart = c.trimStart;
            song.trimEnd = c.trimEnd;
        });
        const auto& song = songs.getReference (0);
        saved.clear();

        double cursor = -1.0;
        // Targets before 0 or at 200 and beyond are pushed 50 px past the bar's edge. For example,
        // -5 s becomes xOf(-5) - 50, and START clamps to 0.
        const int x = xOf (c.to) + (c.to < 0 ? -50 : 0) + (c.to >= 200.0 ? 50 : 0);
        // The false flag means a drag in progress: the marker moves but nothing is saved. The same
        // call with true at 788 is the release that saves row 0.
        const bool moved = c.marker == 1 ? editor.setStartAtX (0, x, false, area, 200.0, cursor)
                                         : editor.setEndAtX (0, x, false, area, 200.0, cursor);
        ASSERT_TRUE (moved) << c.what;
        EXPECT_TRUE (saved.empty()) << c.what << ": a drag is stored at its release";
        EXPECT_NEAR (song.trimStart, c.start, 1e-9) << c.what;
        EXPECT_NEAR (song.trimEnd, c.end, 1e-9) << c.what;
        EXPECT_NEAR (cursor, c.cursor, 1e-9) << c.what;

        c.marker == 1 ? editor.setStartAtX (0, x, true, area, 200.0, cursor) : editor.setEndAtX (0, x, true, area, 200.0, cursor);
        EXPECT_EQ (saved, std::vector<int> { 0 }) << c.what;
    }

    // A timeline no longer than the gap, or a song that is gone, moves nothing.
    double cursor = 0.0;
    // A 0.05 s timeline leaves no room beyond the gap, and row 5 does not exist.
    EXPECT_FALSE (editor.setStartAtX (0, xOf (10.0), true, area, 0.05, cursor));
    EXPECT_FALSE (editor.setEndAtX (5, xOf (10.0), true, area, 200.0, cursor));
}

// Sections at 10, 10.08 and 100 s with START at 5 s. The cases run in order on the same song, so
// each one starts from where the last case left things.
TEST_P (MarkerOperations, SectionMovesStayBetweenNeighboursByTheGap)
{
    addSections (0, { 10.0, 10.08, 100.0 });
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 5.0; });
    double cursor = 0.0;

    struct Case { const char* what; int index; double to; bool moved; double stored; };
    // The first section stops at 10.08 - 0.05 = 10.03 and then at START. The second then stops
    // 0.05 after the first, now at 5. The last stops at 200 - 0.05 = 199.95.
    const Case cases[] {
        { "first, pulled past its neighbour", 0, 50.0, true, 10.03 },
        { "first, pulled before START", 0, 0.0, true, 5.0 },
        { "second, pulled before its neighbour", 1, 0.0, true, 5.05 + 0.0 },
        { "last, pulled past the end", 2, 250.0, true, 199.95 },
        { "an invalid index", 3, 50.0, false, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto before = timesOf (0);
        // The target is clamped to 200 s, and 99 px are added for targets past the end, so the
        // drop lands off the bar.
        const bool moved = editor.moveSectionToX (0, c.index, xOf (std::min (c.to, 200.0)) + (c.to > 200.0 ? 99 : 0), true, area,
                                                  200.0, cursor);
        EXPECT_EQ (moved, c.moved) << c.what;
        if (c.moved)
        {
            EXPECT_NEAR (songs[0].sections[c.index].timeSeconds, c.stored, 1e-9) << c.what;
            EXPECT_NEAR (cursor, c.stored, 1e-9) << c.what;
            EXPECT_EQ (editor.getSelectedSectionOf (0), c.index) << c.what;
        }
        else
        {
            EXPECT_EQ (timesOf (0), before) << c.what;
        }
    }

    // Neighbours less than 0.1 s apart leave the middle one no room.
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.sections.clearQuick(); });
    // The outer sections are 0.09 s apart, less than two 0.05 s gaps, so the middle section has
    // nowhere to go.
    addSections (0, { 10.0, 10.05, 10.09 });
    EXPECT_FALSE (editor.moveSectionToX (0, 1, xOf (50.0), true, area, 200.0, cursor));
    EXPECT_EQ (songs[0].sections[1].timeSeconds, 10.05);
}

// With nothing selected, the target is the section under the played position, scaled to media
// time. 110 s played is 110 s of media at 100 % (section 1 at 60) and 121 s at 110 % (section 2 at
// 120).
TEST_P (MarkerOperations, RemoveAndLiveExtendWorkOnTheSelectedSectionElseTheOneUnderThePlayPosition)
{
    // Sections at 0, 60 and 120 s; the song plays at media 110 s at 100 % and at 121 s at 110 %:
    // the same played position stands for a different place in the file.
    addSections (0, { 0.0, 60.0, 120.0 });
    position = { 0, 110.0, tempo() };
    const int underPlayhead = GetParam() == 100 ? 1 : 2;
    EXPECT_EQ (editor.targetSectionOf (0), underPlayhead);

    // Not the song loaded: the section under START.
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 65.0; });
    // Row 1 plays, so song 0 is not loaded and its START decides: 65 s falls in section 1.
    position.row = 1;
    EXPECT_EQ (editor.targetSectionOf (0), 1);
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = -1.0; });
    EXPECT_EQ (editor.targetSectionOf (0), -1) << "a negative START finds no section";
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 119.9995; });
    EXPECT_EQ (editor.targetSectionOf (0), 2) << "within a millisecond counts";

    // Live Extend on the section under the play position: it is selected and flagged.
    playAt (0, 70.0);
    // 70 s of media falls in section 1, which becomes selected, flagged, and reported saved.
    ASSERT_TRUE (editor.toggleSectionLiveExtend (0));
    EXPECT_EQ (editor.getSelectedSectionOf (0), 1);
    EXPECT_TRUE (songs[0].sections[1].liveExtend);
    EXPECT_EQ (saved, std::vector<int> { 0 });

    // Turning it off disarms Live Extend only when it was armed on that very section.
    arm = { 0, 2 };
    editor.toggleSectionLiveExtend (0);
    EXPECT_FALSE (songs[0].sections[1].liveExtend);
    EXPECT_EQ (disarms, 0);
    editor.toggleSectionLiveExtend (0);
    arm = { 0, 1 };
    editor.toggleSectionLiveExtend (0);
    EXPECT_EQ (disarms, 1);
    arm = { 0, 1 };
    editor.toggleSectionLiveExtend (0);
    EXPECT_EQ (disarms, 1) << "turning it on disarms nothing";

    // Removing the middle of three selects the one that followed it, and disarms.
    saved.clear();
    ASSERT_TRUE (editor.removeSelectedSectionMarker (0));
    EXPECT_EQ (timesOf (0), (std::vector<double> { 0.0, 120.0 }));
    EXPECT_EQ (editor.getSelectedSectionOf (0), 1);
    EXPECT_EQ (disarms, 2);
    EXPECT_EQ (saved, std::vector<int> { 0 });

    // Removing the last selects the new last; removing the only one leaves none selected.
    editor.removeSelectedSectionMarker (0);
    EXPECT_EQ (editor.getSelectedSectionOf (0), 0);
    editor.removeSelectedSectionMarker (0);
    EXPECT_TRUE (songs[0].sections.isEmpty());
    EXPECT_EQ (editor.getSelectedSectionOf (0), -1);
    EXPECT_FALSE (editor.removeSelectedSectionMarker (0)) << "nothing left";
    EXPECT_FALSE (editor.toggleSectionLiveExtend (0));
    EXPECT_FALSE (editor.removeSelectedSectionMarker (7)) << "no such row";
}

// Section 1 holds cue 12 until it is cleared to -1. Rename and clear each report row 0 once, which
// gives the two entries in saved.
TEST_P (MarkerOperations, RenameAndClearCueNeedASelectedSection)
{
    addSections (0, { 10.0, 60.0 });
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.sections.getReference (1).cueIndex = 12; });

    EXPECT_FALSE (editor.renameSelectedSection (0, "Bridge")) << "nothing selected";
    EXPECT_FALSE (editor.clearSelectedSectionCue (0));

    // Selecting a marker starts editing on its row. Index 2 does not exist on a two-section song.
    ASSERT_TRUE (editor.selectSectionMarker (0, 1));
    EXPECT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getEditingRow(), 0);
    EXPECT_FALSE (editor.selectSectionMarker (0, 2));
    EXPECT_FALSE (editor.renameSelectedSection (0, "   ")) << "a blank name changes nothing";
    // Only the surrounding spaces are trimmed; inner commas and bars stay.
    EXPECT_TRUE (editor.renameSelectedSection (0, "  Bridge, part|2 "));
    EXPECT_EQ (songs[0].sections[1].name, "Bridge, part|2") << "kept as typed; the file writer cleans it";
    EXPECT_FALSE (editor.renameSelectedSection (1, "Other")) << "the selection is another song's";

    EXPECT_TRUE (editor.clearSelectedSectionCue (0));
    EXPECT_EQ (songs[0].sections[1].cueIndex, -1);
    EXPECT_EQ (editor.getSelectedSectionOf (0), 1) << "the selection stays";
    EXPECT_EQ (saved, (std::vector<int> { 0, 0 }));
}

// Opening the timeline on another row drops a selection on a different song but keeps one on the
// same song. Closing it clears the editing row and the selection.
TEST_P (MarkerOperations, OpeningAndClosingTheTimelineSetsTheEditingState)
{
    addSections (0, { 10.0 });
    addSections (1, { 10.0 });
    editor.selectSectionMarker (0, 0);

    editor.timelineOpened (1);
    EXPECT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getEditingRow(), 1);
    EXPECT_EQ (editor.getSelectedSectionOf (1), -1) << "another song's selection is dropped";
    EXPECT_EQ (editor.getSelectedSectionRow(), 1);

    editor.selectSectionMarker (1, 0);
    editor.timelineOpened (1);
    EXPECT_EQ (editor.getSelectedSectionOf (1), 0) << "the song's own selection stays";

    editor.timelineClosed();
    EXPECT_FALSE (editor.isEditing());
    EXPECT_EQ (editor.getEditingRow(), -1);
    EXPECT_EQ (editor.getSelectedSectionRow(), -1);
    EXPECT_EQ (editor.getSelectedSection(), -1);

    // The window asks for a song when none is selected, and opens on the selected one.
    int asked = 0, openedRow = -1;
    bool openedSections = false;
    editor.onSelectTimelineSongFirst = [&] { ++asked; };
    editor.onOpenTimeline = [&] (int row, bool sections) { openedRow = row; openedSections = sections; };
    // With no row selected, opening asks for a song first. With row 1 selected, onOpenTimeline
    // receives that row and the sections flag.
    setlist.selectRow (-1);
    editor.openSongTimeline (true);
    EXPECT_EQ (asked, 1);
    setlist.selectRow (1);
    editor.openSongTimeline (true);
    EXPECT_EQ (openedRow, 1);
    EXPECT_TRUE (openedSections);
}

// A song of 200 s with sections at 10 and 60 s. A section ends at the next section's start. The
// last ends at END when END lies after it, even beyond the length, and otherwise at the length.
// With no length it ends at its own start. An index out of range gives 0.
TEST (MarkerRules, SectionEndsAndTheSectionUnderATime)
{
    PlaylistItem item;
    item.durationSeconds = 200.0;
    for (double t : { 10.0, 60.0 })
    {
        PlaylistSection s;
        s.timeSeconds = t;
        item.sections.add (s);
    }

    EXPECT_EQ (MarkerRules::sectionEndTime (item, 0), 60.0);
    EXPECT_EQ (MarkerRules::sectionEndTime (item, 1), 200.0) << "END unset: the length";
    item.trimEnd = 150.0;
    EXPECT_EQ (MarkerRules::sectionEndTime (item, 1), 150.0);
    item.trimEnd = 250.0;
    EXPECT_EQ (MarkerRules::sectionEndTime (item, 1), 250.0) << "the raw END";
    item.trimEnd = 30.0;
    EXPECT_EQ (MarkerRules::sectionEndTime (item, 1), 200.0) << "END before the section: the length";
    item.durationSeconds = 0.0;
    EXPECT_EQ (MarkerRules::sectionEndTime (item, 1), 60.0) << "no length: its own start";
    EXPECT_EQ (MarkerRules::sectionEndTime (item, 2), 0.0);
    EXPECT_EQ (MarkerRules::sectionEndTime (item, -1), 0.0);

    struct Case { double t; int index; };
    // A time before the first section finds none (-1). Times within 1 ms of a start belong to that
    // section, and any time past the last section belongs to the last.
    for (const auto& c : { Case { 5.0, -1 }, Case { 9.9995, 0 }, Case { 10.0, 0 }, Case { 59.0, 0 }, Case { 60.0, 1 }, Case { 999.0, 1 } })
        EXPECT_EQ (MarkerRules::sectionUnder (item, c.t), c.index) << c.t;

    // Played seconds times tempo: 100 at 1.1 gives 110. A tempo of 0 gives 0.01.
    EXPECT_DOUBLE_EQ (MarkerRules::mediaSecondsOfPlayed (100.0, 1.1), 110.0);
    EXPECT_DOUBLE_EQ (MarkerRules::mediaSecondsOfPlayed (100.0, 0.0), 0.01);
    // With true, the fallback is the played position in media seconds. With false, it is START.
    EXPECT_DOUBLE_EQ (MarkerRules::fallbackTime (item, true, 100.0, 1.1), 110.0);
    item.trimStart = 42.0;
    EXPECT_DOUBLE_EQ (MarkerRules::fallbackTime (item, false, 100.0, 1.1), 42.0);
}

// Runs every MarkerOperations test at both tempos, with names ending Tempo100 and Tempo110.
INSTANTIATE_TEST_SUITE_P (Tempo, MarkerOperations, ::testing::Values (100, 110),
                          [] (const auto& info) { return "Tempo" + std::to_string (info.param); });
} // namespace
