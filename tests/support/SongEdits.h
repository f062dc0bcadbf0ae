#pragma once

#include "setlist/SetlistModel.h"

#include <functional>

// A test's songs as a set would hold them before the test acts: given through the setlist, as
// fields filled in memory (the files owe nothing for them). What a test checks as an edit goes
// through the owner that makes it.
inline void giveSong (SetlistModel& setlist, int row, const std::function<void (PlaylistItem&)>& fields)
{
    const bool given = setlist.editSongAt (row, SongField::inMemory, fields);
    jassert (given);
    juce::ignoreUnused (given);
}
