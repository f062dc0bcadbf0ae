#pragma once

#include "common/JuceHeaders.h"
#include "common/RealtimeSnapshot.h"
#include "midi/MidiManager.h"
#include "song/MidiRouteEvents.h"
#include "song/NamedMidiRoutes.h"

#include <atomic>
#include <vector>

// What a lighting recording captures: the Program Changes, Control Changes and notes that come
// in on its input route, each timed against the song playing then. The MIDI input thread
// appends under the lighting recording lock into room made at the start; the message thread
// takes the lists over under the same lock.
class LightingRecorder final : public MidiRecordingTap
{
public:
    LightingRecorder();

    // Message thread
    void start (const NamedMidiRoute& inputRoute);
    void stop() noexcept { active = false; }
    bool isActive() const noexcept { return active.load(); }

    // The song's events in arrival order; they leave the capture lists.
    struct SongEvents
    {
        juce::Array<MidiProgramChangeEvent> programChanges;
        juce::Array<MidiCcEvent> controllers;
        juce::Array<MidiNoteEvent> notes;
    };
    SongEvents take (juce::uint64 songIdentity);

    juce::CriticalSection& getLock() noexcept { return lock; }

    // MIDI input thread: a Program Change, Control Change or note from the enabled input route:
    // from its device (a route without a device takes every device; a message without a
    // source is not checked for one) and on its channel when the message carries one.
    bool takes (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message) const noexcept override;
    bool capture (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message,
                  double mediaSeconds, juce::uint64 songIdentity) noexcept override;

    // Messages taken since the start that found their list full (midiRecordingCapacity each).
    juce::uint32 getDroppedEvents() const noexcept { return dropped.load(); }

private:
    template <typename Event>
    struct Captured
    {
        juce::uint64 song = 0;
        Event event;
    };

    std::atomic<bool> active { false };
    std::atomic<juce::uint32> dropped { 0 };
    // Read on the MIDI input thread while the recording runs.
    mutable RealtimeSnapshot<NamedMidiRoute> inputRoute;
    juce::CriticalSection lock;
    std::vector<Captured<MidiProgramChangeEvent>> programChanges;
    std::vector<Captured<MidiCcEvent>> controllers;
    std::vector<Captured<MidiNoteEvent>> notes;
};
