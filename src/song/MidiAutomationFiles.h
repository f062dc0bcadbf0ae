#pragma once

#include "common/JuceHeaders.h"
#include "song/PlaylistItem.h"

// The ".cc.txt" and ".notes.txt" files beside a song's media file: the control changes of
// its first output route ("time|controller|value" lines) and legacy note events
// ("time|on|channel|note|velocity" lines).

// The media file with its last extension replaced ("song.mp3" -> "song.cc.txt"); none for an
// item without a path.
// A MIDI data byte read leniently from a sidecar field, kept within 0-127.
int midiDataByte (const juce::String& text);

juce::File midiSidecarFile (const PlaylistItem& item, const juce::String& suffix);

// Replaces legacyCcEvents by the ".cc.txt" content. True when the file was there and read;
// false, with the events untouched, when it is missing or cannot be read, or when the media
// path or the sidecar is not a regular file. Controllers and values are clamped to 0-127.
// mediaKnownRegular: the caller has just found the media path to be a regular file (a reader
// of many songs then looks at each media file once).
bool readCcAutomationFile (PlaylistItem& item, bool mediaKnownRegular = false);

// The same for ".notes.txt" into legacyNoteEvents.
bool readNoteAutomationFile (PlaylistItem& item, bool mediaKnownRegular = false);

// Writes legacyCcEvents to ".cc.txt" beside an existing media file, through a temporary file
// that replaces the old one. Times keep their full precision.
juce::Result writeCcAutomationFile (const PlaylistItem& item);

// Reads a sidecar's lines when both the media path and the sidecar name regular files.
// False when it is missing or cannot be read.
bool readSidecarLines (const PlaylistItem& item, const juce::String& suffix, juce::StringArray& lines,
                       bool mediaKnownRegular = false);
