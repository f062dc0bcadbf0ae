/*
 * Tests the setlist-editing helpers that work on plain values. These cover how a row index is
 * remapped after a song is moved or removed, the song colour table and its name lookup, and how
 * saved setlist text is rewritten into the current order. They also cover row length formatting
 * and row title text. Each test feeds a table of cases through one free function and tags every
 * failure with that case's inputs or name.
 */
#include <gtest/gtest.h>

#include "song/PlaylistItem.h"
#include "setlist/SetlistEditing.h"

TEST (SetlistEditing, RowIndexesFollowAMovedSong)
{
    // Each case gives a row index, the move's source and destination rows, and where that index
    // should end up; -1 stands for no row.
    struct Case { int index, from, to, expected; };
    const Case cases[] = {
        { -1, 0, 3, -1 },   // nothing stays nothing
        { 2, 2, 5, 5 },     // the moved song itself
        { 2, 4, 1, 3 },     // a song dropped above it pushes it down
        { 2, 1, 4, 1 },     // a song taken from above it lifts it
        { 4, 1, 4, 3 },     // the row the song was dropped on
        { 1, 4, 1, 2 },
        { 0, 2, 4, 0 },     // outside the moved range
        { 6, 2, 4, 6 },
        { 3, 3, 3, 3 },     // no move
    };
    for (const auto& c : cases)
        EXPECT_EQ (rowIndexAfterMove (c.index, c.from, c.to), c.expected)
            << c.index << " after " << c.from << " -> " << c.to;
}

TEST (SetlistEditing, RowIndexesFollowARemoval)
{
    struct Case { int index, removed, expected; };
    // {3, 3} gives -1 because the row itself is gone, {4, 3} gives 3 because rows below the
    // removed one shift up, and a removed index of -1 leaves the index unchanged.
    const Case cases[] = { { -1, 0, -1 }, { 3, 3, -1 }, { 4, 3, 3 }, { 2, 3, 2 }, { 0, 0, -1 }, { 2, -1, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (rowIndexAfterRemoval (c.index, c.removed), c.expected) << c.index << " without " << c.removed;
}

TEST (SetlistEditing, SongColourTableAndNames)
{
    const auto& choices = getSongColourChoices();
    ASSERT_EQ (choices.size(), 8u);
    // With eight entries starting at id 200 and ending at 207, both 0 (the value for a dismissed
    // menu) and 208 are outside the table and must find nothing.
    EXPECT_EQ (choices.front().menuId, 200);
    EXPECT_EQ (choices.back().menuId, 207);

    ASSERT_NE (findSongColourChoiceById (203), nullptr);
    EXPECT_STREQ (findSongColourChoiceById (203)->name, "Amber");
    EXPECT_EQ (findSongColourChoiceById (203)->argb, 0xffffb020u);
    EXPECT_EQ (findSongColourChoiceById (0), nullptr) << "a dismissed menu";
    EXPECT_EQ (findSongColourChoiceById (208), nullptr);

    // Names are looked up by exact ARGB value, so 0 and any colour missing from the table both
    // read as None.
    EXPECT_EQ (getSongColourName (0xffef4444), "Red");
    EXPECT_EQ (getSongColourName (0), "None");
    EXPECT_EQ (getSongColourName (0xff123456), "None") << "a colour from a setlist file outside the table";
}

TEST (SetlistEditing, SavedSetlistFollowsTheNewOrderAndKeepsLinesOfSongsNotLoaded)
{
    // The saved text is what the setlist file holds, the current text is the loaded songs in their
    // new order, and changed is what the function must return.
    struct Case
    {
        const char* name;
        const char* saved;
        const char* current;
        bool changed;
        const char* expected;
    };
    // Lines are pipe-separated with the media first; current lines replace their saved match along
    // with extra fields such as KEYSHIFT, while saved lines whose media is not loaded keep their
    // slot.
    const Case cases[] = {
        { "every saved song is loaded: the saved text takes the new order and the new lines",
          "/m/a.mp3||0|0|0\n/m/b.mp3||0|0|0\n/m/c.mp3||0|0|0",
          "/m/c.mp3||0|0|0|KEYSHIFT=1\n/m/a.mp3||0|0|0\n/m/b.mp3||0|0|0",
          true,
          "/m/c.mp3||0|0|0|KEYSHIFT=1\n/m/a.mp3||0|0|0\n/m/b.mp3||0|0|0" },
        { "a song skipped at load (unmounted drive) keeps its place; a song the file lacks is not added",
          "/m/a.mp3||0|0|0\n/offline/x.mp3||0|0|0\n/m/b.mp3||0|0|0\n/m/c.mp3||0|0|0",
          "/m/b.mp3||0|0|0\n/m/a.mp3||0|0|0\n/m/c.mp3||0|0|0\n/m/new.mp3||0|0|0",
          true,
          "/m/b.mp3||0|0|0\n/offline/x.mp3||0|0|0\n/m/a.mp3||0|0|0\n/m/c.mp3||0|0|0" },
        { "the same media twice: each copy is matched once",
          "/m/a.mp3||0|0|0|KEYSHIFT=1\n/m/b.mp3||0|0|0\n/m/a.mp3||0|0|0|KEYSHIFT=2",
          "/m/b.mp3||0|0|0\n/m/a.mp3||0|0|0|KEYSHIFT=1\n/m/a.mp3||0|0|0|KEYSHIFT=2",
          true,
          "/m/b.mp3||0|0|0\n/m/a.mp3||0|0|0|KEYSHIFT=1\n/m/a.mp3||0|0|0|KEYSHIFT=2" },
        { "a line naming no media stays where it is",
          "/m/a.mp3||0|0|0\n|0|0|0\n/m/b.mp3||0|0|0",
          "/m/b.mp3||0|0|0\n/m/a.mp3||0|0|0",
          true,
          "/m/b.mp3||0|0|0\n|0|0|0\n/m/a.mp3||0|0|0" },
        { "the same order changes nothing",
          "/m/a.mp3||0|0|0\r\n/m/b.mp3||0|0|0",
          "/m/a.mp3||0|0|0\n/m/b.mp3||0|0|0",
          false,
          "/m/a.mp3||0|0|0\r\n/m/b.mp3||0|0|0" },
        { "multitrack songs are matched by their stems",
          "MULTI|/s/1.wav::0::One|/s/2.wav::1::Two|0|0|0\n/m/a.mp3||0|0|0",
          "/m/a.mp3||0|0|0\nMULTI|/s/1.wav::0::One|/s/2.wav::1::Two|0|0|0|MULTINAME=Set",
          true,
          "/m/a.mp3||0|0|0\nMULTI|/s/1.wav::0::One|/s/2.wav::1::Two|0|0|0|MULTINAME=Set" },
    };

    for (const auto& c : cases)
    {
        // reorderSavedSetlistText rewrites the string in place, so each case works on its own copy
        // and checks both the return value and the rewritten text.
        juce::String saved (c.saved);
        EXPECT_EQ (reorderSavedSetlistText (saved, c.current), c.changed) << c.name;
        EXPECT_EQ (saved, juce::String (c.expected)) << c.name;
    }
}

TEST (SetlistEditing, RowLengthCutsSecondsAndHasNoHours)
{
    // Seconds are cut, not rounded: 59.9 gives 0:59 and 187.4 gives 3:07, and 3725 stays 62:05
    // because minutes are never folded into hours.
    const std::pair<double, const char*> cases[] { { 59.9, "0:59" }, { 3725.0, "62:05" }, { 187.4, "3:07" }, { 0.5, "0:00" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (formatSetlistRowLength (seconds), text) << seconds;
}

TEST (SetlistEditing, RowTitlesForTheStageAndForEditing)
{
    PlaylistItem song;
    song.path = juce::File ("/m/Crowd Favourite.mp3");
    song.programChange = 12;
    // A lighting cue of -1 adds no "(L: ...)" part, as the expected song titles show.
    song.lightingCue = -1;

    PlaylistItem multitrack;
    multitrack.multitrackName = "Stems";
    multitrack.stemFiles.add (juce::File ("/s/drums.wav"));
    multitrack.programChange = 3;
    multitrack.lightingCue = 7;

    const juce::String tick (juce::CharPointer_UTF8 ("\xe2\x9c\x93  "));
    // Row is zero-based: stage titles start with row + 1 and drop the PC and L tags, and the tick
    // goes after the row number or at the very start.
    struct Case { const PlaylistItem* item; int row; bool stage, ticked; juce::String expected; };
    const Case cases[] = {
        { &song, 0, false, false, "Crowd Favourite (PC: 12)" },
        { &song, 4, true, false, "5  Crowd Favourite" },
        { &song, 4, true, true, "5  " + tick + "Crowd Favourite" },
        { &song, 0, false, true, tick + "Crowd Favourite (PC: 12)" },
        { &multitrack, 1, false, false, "Stems (PC: 3) (L: 7)  [Multitrack]" },
        { &multitrack, 1, true, false, "2  Stems  [Multitrack]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (buildSetlistRowTitle (*c.item, c.row, c.stage, c.ticked), c.expected) << c.expected;

    // The list text matches the editing title of the same item without a tick.
    EXPECT_EQ (buildSetlistListText (multitrack), "Stems (PC: 3) (L: 7)  [Multitrack]");
}
