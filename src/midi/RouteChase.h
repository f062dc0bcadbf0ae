#pragma once

#include "common/JuceHeaders.h"
#include "settings/LightingMessageType.h"
#include "song/MidiRouteEvents.h"
#include "song/NamedMidiRoutes.h"

#include <vector>

struct PlaylistItem;

// The lighting message settings a MIDI lighting chase follows.
struct LightingCueSettings
{
    LightingMessageType messageType = LightingMessageType::note;
    int noteVelocity = 127;
    int ccNumber = 0;
};

// The lighting cue index of the section at media time t: the last section starting at or
// before t; -1 when there is none or it has no cue.
int sectionCueAt (const PlaylistItem& item, double t);

// Every event of the group counts as sent when it is due at the chase position: its time is at
// most x (the position plus 1 ms).
void markGroupSentUpTo (MidiRouteEvents& group, double x);

// What a chase re-sends on one output, notes or MIDI lighting route so that the device ends
// in the state the song had at x: for output and notes routes All Notes Off, the latest program
// (else the group's start program), each controller's latest value and the notes sounding; for
// lighting routes the program and controllers, then the section cue (sectionCue >= 0) or the
// latest recorded cue note, never All Notes Off nor held notes. Nothing in No lighting chase.
std::vector<juce::MidiMessage> chaseMessagesForGroup (const MidiRouteEvents& group, const NamedMidiRoute& route,
                                                      double x, int sectionCue, const LightingCueSettings& lighting);

// MaestroDMX over OSC: the cue of the latest due Note On 29..127 (note - 28), or -1.
int maestroOscCueAt (const MidiRouteEvents& group, double x);

// The notes sounding at x on an output or notes route: pressed again (resume) or released.
std::vector<juce::MidiMessage> heldNoteMessages (const MidiRouteEvents& group, const NamedMidiRoute& route,
                                                 double x, bool resume);
