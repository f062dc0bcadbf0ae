#pragma once

#include "common/JuceHeaders.h"
#include "platform/MidiBackend.h"
#include "song/NamedMidiRoutes.h"

#include <atomic>
#include <memory>
#include <vector>

// The outputs a playing song's routes send through: one open port per device, shared by every
// route on that device, with the channels those routes use. Every entry owns a share of its
// port, so a device selector that closes the main or notes output only drops its own share: no
// thread can be left holding a closed port.
//
// The lock serialises sends from the message thread and the audio thread and guards the table;
// the table changes only on the message thread and only under it. The audio thread only tries
// the lock (see SongEventPlan).
class MidiRouteOutputs
{
public:
    struct Entry
    {
        juce::String deviceIdentifier;   // as the system listed it when the entry was made
        juce::String deviceName;
        std::shared_ptr<MidiOutputPort> output;
        juce::Array<int> channels;       // 1..16, in order of first use
    };

    // The outputs the legacy selectors hold open, which a route on the same device shares.
    struct SharedOutputs
    {
        std::shared_ptr<MidiOutputPort> main, notes;
        juce::String mainIdentifier, notesIdentifier;
    };

    explicit MidiRouteOutputs (MidiBackend& backendToUse) : backend (backendToUse) {}

    juce::CriticalSection& getLock() noexcept { return lock; }

    // Opens or reuses the output of an enabled route; null when disabled, not connected or
    // refused by the system (nothing is added then).
    std::shared_ptr<MidiOutputPort> openForRoute (const NamedMidiRoute& route, const SharedOutputs& shared);

    // The output already open for that route: by identifier when it stores one, else by name.
    // A route whose stored identifier is stale but whose name still matches an entry is found
    // by name, so its events are not silently dropped. Message thread (which alone changes the
    // table); hold the lock around the sends that follow.
    std::shared_ptr<MidiOutputPort> findForRoute (const NamedMidiRoute& route) const;

    // All Notes Off on every channel used (when asked), then the table is emptied.
    void release (bool sendAllNotesOff);

    // Counts releases: a plan built against an older table sends nothing any more.
    juce::uint32 getGeneration() const noexcept { return generation.load (std::memory_order_acquire); }

    // For tests and the MIDI panic: a copy of the table, taken under the lock.
    std::vector<Entry> getEntries() const;

private:
    MidiBackend& backend;
    juce::CriticalSection lock;
    std::vector<Entry> entries;
    std::atomic<juce::uint32> generation { 1 };

    JUCE_DECLARE_NON_COPYABLE (MidiRouteOutputs)
};
