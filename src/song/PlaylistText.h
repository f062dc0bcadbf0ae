#pragma once

#include "common/JuceHeaders.h"
#include "common/TextFiles.h"
#include "song/SongMidiEvents.h"
#include "song/PlaylistItem.h"

#include <functional>

// The playlist text: one song per line, "|"-separated positional fields followed by
// keyed fields (key, "=", value). The same text is a setlist file, the autosave, a song
// library entry and the playlist of a Portable Show package.

// Value escaping: "\" -> "\\", CR dropped, LF -> "\n", "|" -> "\p".
juce::String escapePlaylistField (const juce::String& text);

// Reverses escapePlaylistField; a backslash before any other character is kept as it is.
juce::String unescapePlaylistField (const juce::String& text);

// A media path as a field. A path holding "|", "::" or a line break would corrupt its line,
// so such a path is written escaped behind the marker "esc:" (with ":" as "\c" and CR as "\r").
// Every other path is written as it is.
juce::String writePlaylistPathField (const juce::File& file);

// Reads a path field in either form. Returns an empty File for a path that cannot name a
// file here (empty, or not absolute such as "C:\..." from another system).
juce::File readPlaylistPathField (const juce::String& field);

// The SECTIONS= value before escaping.
juce::String writeSectionsField (const PlaylistItem& item);

// Replaces the item's sections from a SECTIONS= value (unescaped).
void parseSectionsField (const juce::String& value, PlaylistItem& item);

// Sets the loudness fields when the value has at least three comma-separated values.
void parseLoudnessField (const juce::String& value, PlaylistItem& item);

// One line per song in row order, joined by LF, no LF after the last line.
juce::String buildPlaylistLine (const PlaylistItem& item);
// A write thread asks for huge pages behind a long text: it is filled several times faster, but
// a page fault there may wait for the kernel to compact memory, which the message thread must not.
enum class TextPages { plain, huge };
juce::String buildPlaylistText (const juce::Array<PlaylistItem>& playlist, TextPages pages = TextPages::plain);

struct PlaylistReadOptions
{
    // Decides whether a media file named by a line is there; lines and stems whose media
    // is not there are skipped. Tests may replace it.
    std::function<bool (const juce::File&)> mediaFileExists = isRegularFile;

    // The current output and note output routes the songs' MIDI events refer to.
    SongMidiRoutes routes;

    // Read each song's ".cc.txt", ".notes.txt" and ".lighting.txt" beside its media.
    bool readSidecarFiles = true;

    // Asked between lines, and within a long line, when set: true stops the parse (what it read
    // so far is returned; a line it stopped inside is left out).
    std::function<bool()> stopRequested;
};

// Turns playlist lines into song records, skipping lines it cannot use, and fills each
// song's MIDI events from its assignments document, its sidecar files or its legacy fields.
// Never fails. When `skipped` is given, the non-blank lines that gave no song (their media is
// not there, or they are unusable) are added to it as they stand.
juce::Array<PlaylistItem> parsePlaylistText (const juce::StringArray& lines,
                                             const PlaylistReadOptions& options = {},
                                             juce::StringArray* skipped = nullptr);
