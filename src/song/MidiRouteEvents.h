#pragma once

#include "common/JuceHeaders.h"
#include "song/NamedMidiRoutes.h"

// Timed per-song MIDI events. Times are seconds on the song's own media timeline
// (100 % tempo, from the start of the media). `sent` is run-time state only and is
// never written to a file.

struct MidiProgramChangeEvent
{
    double timeSeconds = 0.0;
    int number = 0;          // 0-127
    bool sent = false;

    bool operator== (const MidiProgramChangeEvent& o) const
    {
        return timeSeconds == o.timeSeconds && number == o.number;
    }
    bool operator!= (const MidiProgramChangeEvent& o) const { return ! (*this == o); }
};

struct MidiCcEvent
{
    double timeSeconds = 0.0;
    int controller = 0;
    int value = 0;
    bool sent = false;

    bool operator== (const MidiCcEvent& o) const
    {
        return timeSeconds == o.timeSeconds && controller == o.controller && value == o.value;
    }
    bool operator!= (const MidiCcEvent& o) const { return ! (*this == o); }
};

struct MidiNoteEvent
{
    double timeSeconds = 0.0;
    bool on = false;         // true = Note On
    int channel = 1;         // 1-16, stored only; senders use the route's channel
    int number = 60;         // 0-127
    int velocity = 100;      // 0-127
    bool sent = false;

    bool operator== (const MidiNoteEvent& o) const
    {
        return timeSeconds == o.timeSeconds && on == o.on && channel == o.channel
            && number == o.number && velocity == o.velocity;
    }
    bool operator!= (const MidiNoteEvent& o) const { return ! (*this == o); }
};

// The events one song sends on one named route. Identified by (type, routeId).
struct MidiRouteEvents
{
    juce::String routeId;
    NamedMidiRouteKind type = NamedMidiRouteKind::Output;   // output, notes or lighting
    int pc = -1;             // program sent at song start: -1 none, else 0-127
    juce::Array<MidiProgramChangeEvent> pcEvents;
    juce::Array<MidiCcEvent> ccEvents;
    juce::Array<MidiNoteEvent> noteEvents;

    bool operator== (const MidiRouteEvents& o) const
    {
        return routeId == o.routeId && type == o.type && pc == o.pc && pcEvents == o.pcEvents
            && ccEvents == o.ccEvents && noteEvents == o.noteEvents;
    }
    bool operator!= (const MidiRouteEvents& o) const { return ! (*this == o); }
};

// A per-song MIDI destination: an output route or a notes route.
struct MidiDestinationEntry
{
    NamedMidiRouteKind kind = NamedMidiRouteKind::Input;
    juce::String routeId;
};
