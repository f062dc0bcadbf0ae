#pragma once

#include "common/JuceHeaders.h"
#include "settings/MidiLearn.h"
#include "song/NamedMidiRoutes.h"

#include <vector>

// The rules the MIDI input thread applies to each incoming message: which input routes let
// it through, what MIDI learn stores from it and which learned control it triggers. Plain
// functions: they touch nothing but their arguments and never allocate.

// A route's device is the source: by identifier when it stores one, a route with no device
// at all takes every source, and a stored name that equals the source's name also matches.
bool inputRouteMatchesSource (const NamedMidiRoute& route, const juce::MidiDeviceInfo& source) noexcept;

// Whether the enabled input routes let the message through. A message without a source
// (sent to us internally) is not filtered; with no enabled input route everything passes.
bool passesInputRoutes (const std::vector<NamedMidiRoute>& inputs, const juce::MidiDeviceInfo* source,
                        const juce::MidiMessage& message) noexcept;

// What learning stores from a message: 1 Note On (velocity above 0), 2 Control Change,
// 3 Program Change, 0 for anything else (learning stays armed).
int learnTypeOf (const juce::MidiMessage& message) noexcept;
MidiLearnAssignment learnAssignmentFrom (const juce::MidiMessage& message) noexcept;

// A learned control fires: same channel, same kind and number; a Control Change only with a
// value above 0 (its release does not fire).
bool midiLearnMatches (const juce::MidiMessage& message, const MidiLearnAssignment& assignment) noexcept;
