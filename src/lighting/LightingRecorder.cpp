/*
 * Records a lighting recording's incoming Program Changes, Control Changes and notes into three
 * lists, one for each kind, and tags each entry with the identity of the song playing when it
 * arrived. start publishes the input route and reserves room under the lock before it raises the
 * active flag. capture runs on the MIDI input thread, filters through takes, and appends only into
 * room already reserved; when a list is full it counts the message as dropped instead of growing
 * the list. take runs on the message thread and moves one song's events out, in arrival order,
 * under the same lock.
 */
#include "lighting/LightingRecorder.h"

#include "midi/MidiInputHandling.h"

#include <algorithm>

namespace
{
// Room each list gets at the start; the MIDI input thread never grows them.
constexpr size_t capacity = midiRecordingCapacity;

// Copies the events of every entry tagged with this song, in list order. The vector itself is left
// as it was, so take erases those entries in a separate step.
template <typename Event, typename Captured>
juce::Array<Event> takeSong (std::vector<Captured>& captured, juce::uint64 song)
{
    juce::Array<Event> taken;
    for (const auto& c : captured)
        if (c.song == song)
            taken.add (c.event);
    return taken;
}

// Uses erase-remove, so the other songs' entries keep their order. vector::erase lowers the size
// but not the capacity, so the room reserved at the start is still there for capture.
template <typename Captured>
void eraseSong (std::vector<Captured>& captured, juce::uint64 song)
{
    captured.erase (std::remove_if (captured.begin(), captured.end(), [song] (const Captured& c) { return c.song == song; }),
                    captured.end());
}
} // namespace

LightingRecorder::LightingRecorder() = default;

void LightingRecorder::start (const NamedMidiRoute& route)
{
    // The route is published before active is set. Until then takes returns early, so it never
    // reads the route of an earlier start.
    inputRoute.publish (std::make_unique<NamedMidiRoute> (route));
    {
        const juce::ScopedLock sl (lock);
        // clear keeps the capacity the lists already have, and reserve then guarantees at least
        // capacity entries in each. capture's size-against-capacity test is what bounds every
        // list.
        programChanges.clear();
        controllers.clear();
        notes.clear();
        programChanges.reserve (capacity);
        controllers.reserve (capacity);
        notes.reserve (capacity);
    }
    // The count restarts before active is set, so it covers only this recording.
    dropped = 0;
    active = true;
}

LightingRecorder::SongEvents LightingRecorder::take (juce::uint64 song)
{
    SongEvents events;
    // One lock covers both the copy and the erase. Otherwise a capture landing between the two
    // would be erased without ever being taken.
    const juce::ScopedLock sl (lock);
    events.programChanges = takeSong<MidiProgramChangeEvent> (programChanges, song);
    events.controllers = takeSong<MidiCcEvent> (controllers, song);
    events.notes = takeSong<MidiNoteEvent> (notes, song);
    eraseSong (programChanges, song);
    eraseSong (controllers, song);
    eraseSong (notes, song);
    return events;
}

bool LightingRecorder::takes (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message) const noexcept
{
    if (! active.load())
        return false;

    const bool pc = message.isProgramChange(), cc = message.isController();
    // Passing true makes both tests accept a note-on with velocity 0, so every note-on and
    // note-off gets past this filter.
    const bool note = message.isNoteOn (true) || message.isNoteOff (true);
    if (! pc && ! cc && ! note)
        return false;

    const auto& route = inputRoute.acquire();
    // A null source skips the device check; the enabled flag is still checked.
    if (! route.enabled || (source != nullptr && ! inputRouteMatchesSource (route, *source)))
        return false;
    // Channel 0 means the message carries no channel, and such a message passes. Otherwise the
    // route's channel is clamped first, so a route stored with 0 matches channel 1 and one stored
    // with 17 matches channel 16.
    return message.getChannel() == 0 || message.getChannel() == juce::jlimit (1, 16, route.channel);
}

bool LightingRecorder::capture (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message,
                                double time, juce::uint64 song) noexcept
{
    if (! takes (source, message))
        return false;

    // Between two songs there is no timeline to put it on: taken, and dropped.
    if (song == 0)
        return true;

    const juce::ScopedLock sl (lock);
    const auto append = [this] (auto& list, auto&& captured)
    {
        // Never reallocates on the MIDI thread. Once the reserved room is full, each further
        // message only increments dropped.
        if (list.size() < list.capacity())
            list.push_back (captured);
        else
            dropped.fetch_add (1, std::memory_order_relaxed);
    };
    if (message.isProgramChange())
        append (programChanges, Captured<MidiProgramChangeEvent> { song, { time, message.getProgramChangeNumber(), false } });
    else if (message.isController())
        append (controllers, Captured<MidiCcEvent> { song, { time, message.getControllerNumber(), message.getControllerValue(), false } });
    else
    {
        // isNoteOn(false) treats a velocity-0 note-on as a note-off. Such a message is stored with
        // on false and velocity 0.
        const bool on = message.isNoteOn (false);
        append (notes, Captured<MidiNoteEvent> { song, { time, on, message.getChannel(), message.getNoteNumber(),
                                                         on ? (int) message.getVelocity() : 0, false } });
    }
    // True means the message was taken, even when its list was full and it was only counted in
    // dropped.
    return true;
}
