/*
 * Works out what to re-send after a seek so that a device matches the song's state at position x.
 * Each function scans a route group's event lists linearly. For each program, controller and note
 * it keeps the due event with the greatest time, and a later list entry wins a tie.
 * chaseMessagesForGroup builds the full chase, heldNoteMessages only presses or releases the
 * sounding notes, and sectionCueAt and maestroOscCueAt pick lighting cues.
 */
#include "midi/RouteChase.h"

#include "song/PlaylistItem.h"

#include <array>

namespace
{
bool isLightingGroup (const MidiRouteEvents& group) { return group.type == NamedMidiRouteKind::Lighting; }

// The latest due event per note: whether it presses the note, and the press's velocity.
struct NoteTable
{
    // -1 marks a note with no due event seen yet, so any event at time 0 or later is accepted.
    std::array<double, 128> latestTime;
    std::array<bool, 128> sounding {};
    std::array<int, 128> velocity {};

    NoteTable() { latestTime.fill (-1.0); }

    void add (const MidiNoteEvent& e)
    {
        // Note numbers outside 0..127 are ignored. An event earlier than the one kept never
        // replaces it, but an equal time does.
        if (! juce::isPositiveAndBelow (e.number, 128) || e.timeSeconds < latestTime[(size_t) e.number])
            return;
        // A later event in the list wins a tie.
        latestTime[(size_t) e.number] = e.timeSeconds;
        sounding[(size_t) e.number] = e.on;
        // A Note Off leaves the previous velocity in place; it is read only while the note is
        // sounding.
        if (e.on)
            velocity[(size_t) e.number] = e.velocity;
    }
};

// Example for note 60 with On at 1.0, Off at 2.0 and On at 3.0: at x = 2.5 it is not sounding, and
// at x = 3.0 it is.
NoteTable notesDueAt (const MidiRouteEvents& group, double x)
{
    NoteTable table;
    for (const auto& e : group.noteEvents)
        if (e.timeSeconds <= x)
            table.add (e);
    return table;
}
} // namespace

int sectionCueAt (const PlaylistItem& item, double t)
{
    int cue = -1;
    // The loop stops at the first section after t, so sections must be in ascending time. With
    // sections at 0 (cue 2) and 30 (cue 5), t = 10 gives 2, t = 30 gives 5, and t = -1 gives -1.
    for (const auto& section : item.sections)
    {
        if (section.timeSeconds > t)
            break;
        cue = section.cueIndex;
    }
    return cue;
}

// The test is inclusive, so an event exactly at x counts as sent and is not played again after the
// chase.
void markGroupSentUpTo (MidiRouteEvents& group, double x)
{
    for (auto& e : group.pcEvents)
        e.sent = x >= e.timeSeconds;
    for (auto& e : group.ccEvents)
        e.sent = x >= e.timeSeconds;
    for (auto& e : group.noteEvents)
        e.sent = x >= e.timeSeconds;
}

std::vector<juce::MidiMessage> chaseMessagesForGroup (const MidiRouteEvents& group, const NamedMidiRoute& route,
                                                      double x, int sectionCue, const LightingCueSettings& lighting)
{
    std::vector<juce::MidiMessage> out;

    const bool lightingGroup = isLightingGroup (group);
    // The stored mode is clamped to 0..3 before it is compared with the sync modes.
    const int mode = juce::jlimit (0, 3, route.lightingTimelineSyncMode);
    if (lightingGroup && mode == (int) LightingTimelineSyncMode::NoLightingChase)
        return out;

    const bool maestroMidi = lightingGroup && mode == (int) LightingTimelineSyncMode::MaestroDmxMidi;
    // MaestroDMX MIDI always uses channel 16, whatever channel the route stores.
    const int channel = maestroMidi ? 16 : juce::jlimit (1, 16, route.channel);

    // Latest program: the due event with the greatest time, a later one in the list winning a tie.
    const MidiProgramChangeEvent* program = nullptr;
    for (const auto& e : group.pcEvents)
        if (e.timeSeconds <= x && (program == nullptr || e.timeSeconds >= program->timeSeconds))
            program = &e;

    // One slot per controller number. Only controllers with a due event are restored, sent in
    // ascending controller number.
    std::array<const MidiCcEvent*, 128> controllers {};
    for (const auto& e : group.ccEvents)
        if (e.timeSeconds <= x && juce::isPositiveAndBelow (e.controller, 128))
            if (auto*& latest = controllers[(size_t) e.controller]; latest == nullptr || e.timeSeconds >= latest->timeSeconds)
                latest = &e;

    const auto notes = notesDueAt (group, x);

    if (! lightingGroup)
        out.push_back (juce::MidiMessage::allNotesOff (channel));

    if (! maestroMidi)
    {
        // A due recorded program wins. Otherwise the group's start program is sent when it lies in
        // 0..127, so a negative pc sends none.
        if (program != nullptr)
            out.push_back (juce::MidiMessage::programChange (channel, juce::jlimit (0, 127, program->number)));
        else if (juce::isPositiveAndBelow (group.pc, 128))
            out.push_back (juce::MidiMessage::programChange (channel, group.pc));
    }

    for (const auto* cc : controllers)
        if (cc != nullptr)
            out.push_back (juce::MidiMessage::controllerEvent (channel, cc->controller, juce::jlimit (0, 127, cc->value)));

    // A cue press is a Note On followed at once by a Note Off. The velocity is clamped to at least
    // 1, because a Note On with velocity 0 is read as a Note Off.
    const auto press = [&out] (int ch, int note, int velocity)
    {
        out.push_back (juce::MidiMessage::noteOn (ch, note, (juce::uint8) juce::jlimit (1, 127, velocity)));
        out.push_back (juce::MidiMessage::noteOff (ch, note, (juce::uint8) 0));
    };

    if (! lightingGroup)
    {
        // The sounding notes are pressed again with their last velocity after the All Notes Off;
        // all other notes stay silent.
        for (int n = 0; n < 128; ++n)
            if (notes.sounding[(size_t) n])
                out.push_back (juce::MidiMessage::noteOn (channel, n, (juce::uint8) juce::jlimit (1, 127, notes.velocity[(size_t) n])));
        return out;
    }

    if (sectionCue < 0)
    {
        // The recorded cue note: the latest due Note On (29 and up for MaestroDMX MIDI).
        if (mode == (int) LightingTimelineSyncMode::CueByMidiNote || maestroMidi)
        {
            const MidiNoteEvent* cueNote = nullptr;
            for (const auto& e : group.noteEvents)
                if (e.on && e.timeSeconds <= x && juce::isPositiveAndBelow (e.number, 128) && (! maestroMidi || e.number >= 29)
                    && (cueNote == nullptr || e.timeSeconds >= cueNote->timeSeconds))
                    cueNote = &e;
            if (cueNote != nullptr)
                press (channel, cueNote->number, cueNote->velocity);
        }
        return out;
    }

    // The section's cue wins over the recorded cue note.
    const int o = std::min (sectionCue, 127);
    if (maestroMidi)
    {
        if (o >= 29)
            press (16, o, lighting.noteVelocity);
    }
    else if (mode == (int) LightingTimelineSyncMode::CueByMidiNote || lighting.messageType == LightingMessageType::note)
        press (channel, o, lighting.noteVelocity);
    else if (lighting.messageType == LightingMessageType::programChange)
        out.push_back (juce::MidiMessage::programChange (channel, o));
    else
        out.push_back (juce::MidiMessage::controllerEvent (channel, juce::jlimit (0, 127, lighting.ccNumber), o));

    return out;
}

int maestroOscCueAt (const MidiRouteEvents& group, double x)
{
    const MidiNoteEvent* cueNote = nullptr;
    for (const auto& e : group.noteEvents)
        if (e.on && e.timeSeconds <= x && e.number >= 29 && e.number <= 127
            && (cueNote == nullptr || e.timeSeconds >= cueNote->timeSeconds))
            cueNote = &e;
    // Subtracting 28 maps note 29 to cue 1 and note 40 to cue 12.
    return cueNote != nullptr ? cueNote->number - 28 : -1;
}

std::vector<juce::MidiMessage> heldNoteMessages (const MidiRouteEvents& group, const NamedMidiRoute& route,
                                                 double x, bool resume)
{
    std::vector<juce::MidiMessage> out;
    if (isLightingGroup (group))
        return out;

    const int channel = juce::jlimit (1, 16, route.channel);
    const auto notes = notesDueAt (group, x);
    // Releasing sends a velocity-0 Note Off for each note sounding at x; resuming presses it again
    // with its clamped velocity.
    for (int n = 0; n < 128; ++n)
        if (notes.sounding[(size_t) n])
            out.push_back (resume ? juce::MidiMessage::noteOn (channel, n, (juce::uint8) juce::jlimit (1, 127, notes.velocity[(size_t) n]))
                                  : juce::MidiMessage::noteOff (channel, n, (juce::uint8) 0));
    return out;
}
