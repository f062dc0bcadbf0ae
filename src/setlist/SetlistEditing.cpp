/*
 * Holds the stateless helpers behind setlist editing: a fixed colour table looked up by menu id or
 * by ARGB value, index arithmetic that keeps a remembered row on the same song after a move or
 * removal, a reorder of saved setlist text that keeps unmatched lines where they are, a list
 * selection that tells the model again, and the text of setlist rows. Only the colour table is
 * stored, as a function-local static built on first use.
 */
#include "setlist/SetlistEditing.h"
#include "setlist/PlaylistFiles.h"
#include "song/PlaylistItem.h"
#include "common/TextFiles.h"

#include <map>
#include <vector>

const std::array<SongColourChoice, 8>& getSongColourChoices()
{
    static const std::array<SongColourChoice, 8> choices {{
        { 200, "None", 0 },
        { 201, "Blue", 0xff49b6ff },
        { 202, "Green", 0xff34d399 },
        { 203, "Amber", 0xffffb020 },
        { 204, "Red", 0xffef4444 },
        { 205, "Purple", 0xffa78bfa },
        { 206, "Pink", 0xfff472b6 },
        { 207, "White", 0xfff4f4f5 },
    }};
    return choices;
}

const SongColourChoice* findSongColourChoiceById (int menuId)
{
    for (const auto& choice : getSongColourChoices())
        if (choice.menuId == menuId)
            return &choice;
    return nullptr;
}

juce::String getSongColourName (juce::uint32 argb)
{
    if (argb != 0)
        for (const auto& choice : getSongColourChoices())
            if (choice.argb == argb)
                return choice.name;
    return "None";
}

// For example, a move from 1 to 4 turns index 1 into 4, index 3 into 2 and leaves 5 as 5; a move
// from 4 to 1 turns index 2 into 3.
int rowIndexAfterMove (int index, int from, int to)
{
    if (index < 0 || from == to)
        return index;
    if (index == from)
        return to;
    if (from < index && index <= to)
        return index - 1;
    if (to <= index && index < from)
        return index + 1;
    return index;
}

// For example, with row 2 removed, index 5 becomes 4, index 2 becomes -1 and index 1 stays 1.
int rowIndexAfterRemoval (int index, int removed)
{
    if (index < 0 || removed < 0)
        return index;
    if (index == removed)
        return -1;
    return index > removed ? index - 1 : index;
}

bool reorderSavedSetlistText (juce::String& savedText, const juce::String& currentText)
{
    auto saved = splitTextLines (savedText);
    const auto current = splitTextLines (currentText);

    // Saved rows of each key, in file order, consumed as current lines claim them.
    std::map<juce::String, std::vector<int>> savedRowsByKey;
    // Lines whose key is empty never get a slot, so the loop below never moves them.
    for (int i = 0; i < saved.size(); ++i)
        if (const auto key = getPlaylistLineKey (saved[i]); key.isNotEmpty())
            savedRowsByKey[key].push_back (i);

    std::map<juce::String, size_t> claimed;
    std::vector<int> slots;
    juce::StringArray placed;
    for (const auto& line : current)
    {
        const auto key = getPlaylistLineKey (line);
        if (key.isEmpty())
            continue;
        const auto it = savedRowsByKey.find (key);
        if (it == savedRowsByKey.end())
            continue;
        // Counts per key how many saved rows are taken. With two saved rows for a key, a third
        // current line of that key finds none left and is dropped.
        auto& used = claimed[key];
        if (used >= it->second.size())
            continue;
        slots.push_back (it->second[used++]);
        placed.add (line);
    }

    // The slots, in file order, take the placed lines in current order. For example, saved "A, x,
    // B" (x has no key) and current "B, A" give slots [2, 0], sorted to [0, 2], and the text "B,
    // x, A".
    std::sort (slots.begin(), slots.end());
    bool changed = false;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        // Only lines that really differ count, so an unchanged order returns false and savedText
        // is left untouched.
        if (saved[slots[i]] != placed[(int) i])
        {
            saved.set (slots[i], placed[(int) i]);
            changed = true;
        }
    }

    if (changed)
        savedText = saved.joinIntoString ("\n");
    return changed;
}

void selectRowAndRefresh (juce::ListBox& list, int row)
{
    // In this case selectRow would neither scroll nor call the model, so both are done here.
    if (list.getNumSelectedRows() == 1 && list.getSelectedRow (0) == row)
    {
        list.scrollToEnsureRowIsOnscreen (row);
        if (auto* model = list.getModel())
            model->selectedRowsChanged (row);
        return;
    }
    list.selectRow (row);
}

juce::String formatSetlistRowLength (double seconds)
{
    // The cast cuts the fraction, so 187.9 seconds gives 187, which is "3:07".
    const auto total = (juce::int64) seconds;
    return juce::String::formatted ("%d:%02d", (int) (total / 60), (int) (total % 60));
}

juce::String buildSetlistRowTitle (const PlaylistItem& item, int row, bool showMode, bool ticked)
{
    const juce::String prefix = ticked ? juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93  ")) : juce::String();
    juce::String title;
    if (showMode)
    {
        // The row index counts from 0, so row 0 is shown as "1".
        title << (row + 1) << "  " << prefix << item.getDisplayName();
    }
    else
    {
        title << prefix << item.getDisplayName() << " (PC: " << item.programChange << ")";
        // A negative cue leaves the lighting part out.
        if (item.lightingCue >= 0)
            title << " (L: " << item.lightingCue << ")";
    }
    if (item.isMultitrack())
        title << "  [Multitrack]";
    return title;
}

juce::String buildSetlistListText (const PlaylistItem& item)
{
    // Row 0 has no effect here, because the row number is only shown in stage mode.
    return buildSetlistRowTitle (item, 0, false, false);
}
