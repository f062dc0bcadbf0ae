#pragma once

#include "common/JuceHeaders.h"
#include "song/MidiRouteEvents.h"

#include <vector>

// The target line of a pitch-correction plug-in, read from a standard MIDI file: one melody,
// one note at a time. Plain functions, so the rules are reachable without a screen.

// One note message of the file.
struct TargetNoteRow
{
    double timeSeconds = 0.0;   // >= 0
    bool on = false;
    int number = 0;             // 0-127
    int velocity = 0;           // 1-127 for a Note On, 0 for a Note Off
};

// Ascending by time; at equal times Note Offs first, then by note number.
bool targetNoteRowBefore (const TargetNoteRow& a, const TargetNoteRow& b) noexcept;

struct TargetLineReading
{
    enum class Outcome { imported, unreadable, noNotes, overlapping };
    Outcome outcome = Outcome::unreadable;
    std::vector<TargetNoteRow> rows;   // sorted; filled when imported
    int noteOnCount = 0;
};

// Reads every track's notes (any channel) with the file's own tempo map, sorts them and
// refuses a file where a second note starts while another still sounds. Only a regular file
// is opened (a FIFO would block the read for good); bytes after the last announced track are
// ignored; a file whose timing gives its notes no time (division 0, SMPTE frames without
// subframes, a tempo of 0) is unreadable; a file with only note ends has no notes.
TargetLineReading readMonophonicTargetLine (const juce::File& midiFile);
TargetLineReading readMonophonicTargetLine (juce::InputStream& stream);

// The rows as note events on one channel (clamped 1-16), none marked sent.
juce::Array<MidiNoteEvent> targetLineNoteEvents (const std::vector<TargetNoteRow>& rows, int channel);
