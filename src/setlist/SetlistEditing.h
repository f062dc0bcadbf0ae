#pragma once

#include "common/JuceHeaders.h"

#include <array>

// Plain helpers of the setlist editing commands: the song colour table, how row-indexed
// state follows a moved or removed row, and the reorder of a loaded saved setlist.

struct SongColourChoice
{
    int menuId;
    const char* name;
    juce::uint32 argb;   // 0 = no colour
};

// "None", "Blue", "Green", "Amber", "Red", "Purple", "Pink", "White" with menu ids 200..207.
const std::array<SongColourChoice, 8>& getSongColourChoices();

// The choice with this menu id, or null for any other id (a dismissed menu gives 0).
const SongColourChoice* findSongColourChoiceById (int menuId);

// The name of one of the seven table colours; "None" for 0 and for any other value.
juce::String getSongColourName (juce::uint32 argb);

// Where a row index points after the song at `from` was moved to `to` (the songs between
// shift by one), so that it still names the same song. -1 stays -1.
int rowIndexAfterMove (int index, int from, int to);

// Where a row index points after the row `removed` was taken out: -1 when it named the
// removed song, one less when it lay after it.
int rowIndexAfterRemoval (int index, int removed);

// Puts the lines of a saved setlist into the order of the current playlist text. Saved
// lines are matched to current lines by their media identity (getPlaylistLineKey), the
// n-th saved line of a key to the n-th current line of it; the matched slots take the
// matched current lines in current order. Saved lines that no current line matches (songs
// whose media was missing when the setlist was loaded, lines naming no media) keep their
// places, and current lines the saved text lacks are not added. Returns true when
// savedText changed; the result is joined by LF.
bool reorderSavedSetlistText (juce::String& savedText, const juce::String& currentText);

// Selects the row and scrolls to it. When that row index is already the selection, the list
// reports no change, yet after a move or removal it may hold another song: the model is
// told again so that the per-song controls show the song now there.
void selectRowAndRefresh (juce::ListBox& list, int row);

struct PlaylistItem;

// A song's length in a setlist row: whole minutes and the remaining whole seconds ("3:07",
// "62:05"); the seconds are cut, never rounded up.
juce::String formatSetlistRowLength (double seconds);

// The title of a setlist row. On the stage: the row number counted from 1, then the name;
// for editing: the name with its program change and lighting cue. A tick goes before the
// name when asked for; a multitrack song is marked in both.
juce::String buildSetlistRowTitle (const PlaylistItem& item, int row, bool showMode, bool ticked);

// The plain list text under a row: the editing title without a tick.
juce::String buildSetlistListText (const PlaylistItem& item);
