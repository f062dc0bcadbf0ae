#pragma once

#include "common/JuceHeaders.h"
#include "platform/MidiBackend.h"
#include "song/MidiRouteEvents.h"
#include "song/NamedMidiRoutes.h"

#include <memory>
#include <vector>

class MidiRouteOutputs;

// The playing song's timed MIDI events as the audio thread sends them: built on the message
// thread from the song's groups, the route lists and the open outputs, then handed over whole
// and never changed again, except for the sent flags, which belong to the audio thread from
// the hand-over on. Routes that are gone, groups without an open output and lighting groups
// of a song not in Recorded Automation are left out: their events stay unsent.
struct SongEventPlan
{
    struct Event
    {
        double timeSeconds = 0.0;        // media time
        double timeMs = 0.0;             // the same, as the due test compares it
        juce::MidiMessage message;       // on the route's channel
    };

    struct Group
    {
        int firstEvent = 0, numEvents = 0;   // program changes, then control changes, then notes
        std::shared_ptr<MidiOutputPort> output;
        bool markOnly = false;               // lighting over OSC: due events are only marked sent
    };

    std::vector<Group> groups;
    std::vector<Event> events;
    std::vector<juce::uint8> sent;           // one per event; the audio thread's after hand-over

    juce::uint32 outputsGeneration = 0;      // the route outputs it was built against
    juce::uint32 seekGenerationBase = 0;     // seeks asked for before it was built are in it
    bool carryOver = false;                  // a rebuild mid-song: what was due last pass is sent

    int numEvents() const noexcept { return (int) events.size(); }
};

// The plan for a song's groups; the sent flags start as the groups' own. A lighting route
// being recorded onto is left out. Message thread: the
// outputs are looked up in the table, which only that thread changes, so the build takes no
// lock and never keeps the audio thread from sending.
std::unique_ptr<SongEventPlan> buildSongEventPlan (const std::vector<MidiRouteEvents>& groups,
                                                   bool recordedLightingAutomation,
                                                   const NamedMidiRouteLists& routes,
                                                   const MidiRouteOutputs& outputs,
                                                   const juce::String& silencedLightingRoute = {});

// The route of that kind and id, or null.
const NamedMidiRoute* findNamedMidiRoute (const NamedMidiRouteLists& routes, NamedMidiRouteKind kind, const juce::String& id);

// Audio thread: the pass over a plan at media time `seconds`. Sends every due, unsent event of
// each group in its order and marks it; returns the number sent or marked.
int sendDueEvents (SongEventPlan& plan, double seconds) noexcept;

// Audio thread: a seek to `seconds` (events at or before it, within 1 ms, count as sent).
void markPlanSentUpTo (SongEventPlan& plan, double seconds, bool alsoClearLater) noexcept;
