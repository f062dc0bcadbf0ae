#pragma once

#include "setlist/SetlistFiles.h"
#include "setlist/SetlistModel.h"
#include "support/MessagePump.h"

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

// What a test's setup owes the setlist files (the autosave of the songs it added) is written,
// so that the test sees only what it does itself. False when the write did not end in time.
inline bool settleSetlistFiles (SetlistFiles& files)
{
    if (files.isPlaylistAutosavePending() && ! files.isPlaylistFilesWriteInProgress())
        files.startPlaylistFilesWrite();
    return pumpMessagesUntil ([&files] { return ! files.isPlaylistFilesWriteInProgress() && ! files.isPlaylistAutosavePending(); });
}
