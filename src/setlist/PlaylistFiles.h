#pragma once

#include "common/JuceHeaders.h"

#include <map>
#include <mutex>
#include <string>

// The files the setlist is kept in besides the playlist in memory: the autosave copy and a
// loaded saved setlist that follows the user's edits. Plain code; no window or device.

// "DivarozeruRizude/AutoSavePlaylist.txt" in the user's documents folder.
juce::File getPlaylistAutosaveFile();

// The chosen file with ".txt" appended unless it already ends in it.
juce::File withSetlistExtension (const juce::File& chosen);

// Identity of a playlist line for the merge and the song library: "M:" + the stem paths
// each followed by LF for a MULTI line, "A:" + path (+ "|C:" + companion on a full line)
// otherwise; empty when the line names no media.
juce::String getPlaylistLineKey (const juce::String& line);

// Merges the current playlist text into a saved setlist's text. Each current line with a key
// replaces the first saved line with the same key when they differ; a current line whose
// key the saved text lacks is appended only when appendMissing is set. Saved lines that no
// current line matches stay where they are (songs removed from the set, and lines skipped
// at load because their media was missing). Returns true when savedText changed; the
// result is joined by LF.
bool mergePlaylistIntoSavedText (juce::String& savedText, const juce::String& currentText, bool appendMissing);

// The text that saving the set over its own saved setlist writes: the current playlist text,
// with the saved lines of songs that were not loaded (their media was away; `notLoaded` holds
// them as the reader skipped them) kept at their places. Each such line follows the nearest
// saved line before it that is still in the set, or goes first when there is none; saved lines
// are matched to current lines by their media identity, the n-th of a key to the n-th. Lines
// of `notLoaded` that savedText no longer holds (merged over by a song of the set) are not
// kept. Joined by LF.
juce::String keepNotLoadedLines (const juce::String& currentText, const juce::String& savedText,
                                 const juce::StringArray& notLoaded);

//==============================================================================
// Replaces user files through a temporary file and a rename, in write order. Every write
// carries a generation taken when it was queued; a write older than the last one that
// replaced the same file is dropped before its rename. So a job that is still running after
// the shut-down flush stopped waiting for it cannot put an older text over the newer one.
// Safe from any thread.
class PlaylistFileWriter
{
public:
    enum class Outcome { written, superseded, failed };

    juce::uint64 takeGeneration() noexcept { return nextGeneration.fetch_add (1) + 1; }

    // Creates the file's folder when missing, writes the text beside the file and renames
    // it over the file unless a newer generation replaced the file meanwhile.
    Outcome replace (const juce::File& file, const juce::String& text, juce::uint64 generation);
    // The same with the file's bytes already encoded.
    Outcome replaceBytes (const juce::File& file, const std::string& bytes, juce::uint64 generation);

private:
    bool isSuperseded (const juce::String& path, juce::uint64 generation) const;

    std::atomic<juce::uint64> nextGeneration { 0 };
    mutable std::mutex lock;   // held for the check and the rename together
    std::map<juce::String, juce::uint64> lastWritten;   // by full path
};

//==============================================================================
// What one playlist-files job writes, copied on the message thread when it is queued.
struct PlaylistFilesWriteRequest
{
    juce::File autosaveFile;
    bool autosaveRequested = false;
    juce::String autosaveText;
    bool setlistRequested = false;
    juce::File setlistFile;
    juce::String setlistText;
    juce::uint64 generation = 0;
};

// What the job reports back to the message thread.
struct PlaylistAutosaveResult
{
    bool autosaveRequested = false;
    juce::String autosaveText;
    bool autosaveWritten = false;
    bool setlistRequested = false;
    juce::String setlistText;
    juce::File setlistFile;
    bool setlistWritten = false;
};

// The body of the write job (pool thread). A part that was not requested, or a setlist
// request without a file, counts as written; so does a write a newer one superseded.
PlaylistAutosaveResult writePlaylistFilesJob (const PlaylistFilesWriteRequest& request, PlaylistFileWriter& writer);
