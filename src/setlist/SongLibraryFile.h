#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

#include <string>
#include <vector>

// The song library's file: one prepared song per line, its whole playlist line kept with
// it so it comes back with every setting. Plain code; no window, thread or file.

// One library song. durationSeconds and colour are read from data and always agree with it.
struct SongLibraryEntry
{
    juce::String key;     // identity of the song's media; never empty in a stored entry
    juce::String title;
    juce::String data;    // the song's playlist line
    double durationSeconds = 0.0;
    juce::uint32 colour = 0;   // ARGB, 0 = none

    // Sets data and derives the duration and colour from its DURATION= and COLOR= fields.
    void setData (const juce::String& newData);

    bool operator== (const SongLibraryEntry& other) const
    {
        return key == other.key && title == other.title && data == other.data;
    }
};

using SongLibraryEntries = juce::Array<SongLibraryEntry>;

// "M:" + each stem path and LF for a multitrack song (the stem files when it has no stems),
// otherwise "A:" + media path + "|C:" + CDG path (the CDG part empty when there is none).
juce::String songLibraryKey (const PlaylistItem& item);

// "SongLibraryV1.txt" in the Dazod folder.
juce::File getSongLibraryFile();

struct SongLibraryFileContent
{
    SongLibraryEntries entries;   // in library order
    // Non-blank lines that gave no entry, byte for byte as they stood (blanks and NULs
    // included): written back after the entries, so a line this version cannot read is never
    // lost or changed.
    std::vector<std::string> unreadLines;
};

// Reads the file's lines: "LIB1|" lines with KEY=, TITLE= and DATA= pieces in any order
// (a later piece of a name wins); an entry needs a key and data; an empty title reads as
// "Library Song". Duplicate keys stay separate entries. lineBytes, when given, holds each
// line's bytes as they stand in the file (see readTextFileLinesAndBytesIfReadable); without
// it an unread line keeps its text's UTF-8.
SongLibraryFileContent parseSongLibraryLines (const juce::StringArray& lines,
                                              const std::vector<std::string>* lineBytes = nullptr);

// One "LIB1|KEY=...|TITLE=...|DATA=..." line per entry with a key and data, in the given
// order; joined by LF.
juce::String buildSongLibraryText (const SongLibraryEntries& entries);

// The file's bytes: the entries' text with CR LF line ends, then the unread lines unchanged,
// each after a CR LF.
std::string buildSongLibraryFileBytes (const SongLibraryEntries& entries, const std::vector<std::string>& unreadLines);

// Library order: by title, each character upper-cased before comparing.
void sortIntoLibraryOrder (SongLibraryEntries& entries);
bool comesBeforeInLibrary (const SongLibraryEntry& a, const SongLibraryEntry& b);

// Indices of the entries whose title contains the search text (trimmed; case ignored), in
// order; every entry for a blank search.
juce::Array<int> filterSongLibrary (const SongLibraryEntries& entries, const juce::String& search);

// "%d:%02d" of whole minutes and seconds; empty when the duration is not above 0.
juce::String formatLibraryDuration (double seconds);
