#pragma once

#include "common/JuceHeaders.h"
#include "platform/MidiBackend.h"
#include "song/NamedMidiRoutes.h"
#include "midi/RouteChase.h"

// What a route test tells the user: one message box.
struct RouteTestReport
{
    bool warning = false;
    juce::String title, text;

    bool operator== (const RouteTestReport& other) const
    {
        return warning == other.warning && title == other.title && text == other.text;
    }
};

// The messages a MIDI route's test sends on its channel (clamped to 1..16). Empty when the
// route's lighting type sends nothing.
juce::Array<juce::MidiMessage> makeRouteTestMessages (const NamedMidiRoute& route, NamedMidiRouteKind kind,
                                                      const LightingCueSettings& lighting);

// The test of a MIDI route (not an OSC lighting route) with the given status (0 off, 1 ready,
// 2 missing): an input reports that it is there; an output, notes or MIDI lighting route sends
// its test messages through a temporary output of its own (the route outputs are left alone).
// The route is never changed. Message thread.
RouteTestReport testMidiRoute (MidiBackend& backend, const NamedMidiRoute& route, NamedMidiRouteKind kind, int status,
                               const LightingCueSettings& lighting);

// The reports of an OSC lighting route's test.
juce::String getOscRouteTestAddress (const NamedMidiRoute& route);
RouteTestReport oscRouteTestReport (const NamedMidiRoute& route, bool sent);
RouteTestReport oscTargetMissingReport (const NamedMidiRoute& route);
