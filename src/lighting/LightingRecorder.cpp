#include "lighting/LightingRecorder.h"

#include "midi/MidiInputHandling.h"

#include <algorithm>

namespace
{
// Room each list gets at the start; the MIDI input thread never grows them.
constexpr size_t capacity = 16384;

template <typename Event, typename Captured>
juce::Array<Event> takeSong (std::vector<Captured>& captured, juce::uint64 song)
{
    juce::Array<Event> taken;
    for (const auto& c : captured)
        if (c.song == song)
            taken.add (c.event);
    return taken;
}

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
    inputRoute.publish (std::make_unique<NamedMidiRoute> (route));
    {
        const juce::ScopedLock sl (lock);
        programChanges.clear();
        controllers.clear();
        notes.clear();
        programChanges.reserve (capacity);
        controllers.reserve (capacity);
        notes.reserve (capacity);
    }
    active = true;
}

LightingRecorder::SongEvents LightingRecorder::take (juce::uint64 song)
{
    SongEvents events;
    const juce::ScopedLock sl (lock);
    events.programChanges = takeSong<MidiProgramChangeEvent> (programChanges, song);
    events.controllers = takeSong<MidiCcEvent> (controllers, song);
    events.notes = takeSong<MidiNoteEvent> (notes, song);
    eraseSong (programChanges, song);
    eraseSong (controllers, song);
    eraseSong (notes, song);
    return events;
}

bool LightingRecorder::capture (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message,
                                double time, juce::uint64 song) noexcept
{
    if (! active.load() || source == nullptr)
        return false;

    const auto& route = inputRoute.acquire();
    if (! route.enabled || ! route.hasDevice() || ! inputRouteMatchesSource (route, *source))
        return false;
    if (message.getChannel() != 0 && message.getChannel() != juce::jlimit (1, 16, route.channel))
        return false;

    const bool pc = message.isProgramChange(), cc = message.isController();
    const bool note = message.isNoteOn (true) || message.isNoteOff (true);
    if (! pc && ! cc && ! note)
        return false;

    // Between two songs there is no timeline to put it on: taken, and dropped.
    if (song == 0)
        return true;

    const juce::ScopedLock sl (lock);
    if (pc && programChanges.size() < programChanges.capacity())
        programChanges.push_back ({ song, { time, message.getProgramChangeNumber(), false } });
    else if (cc && controllers.size() < controllers.capacity())
        controllers.push_back ({ song, { time, message.getControllerNumber(), message.getControllerValue(), false } });
    else if (note && notes.size() < notes.capacity())
    {
        const bool on = message.isNoteOn (false);
        notes.push_back ({ song, { time, on, message.getChannel(), message.getNoteNumber(),
                                   on ? (int) message.getVelocity() : 0, false } });
    }
    return true;
}
