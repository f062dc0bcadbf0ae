/*
 * Rules the MIDI input thread applies to each incoming message. The first function decides whether
 * one route covers a device, and passesInputRoutes applies it to every enabled route along with a
 * channel check. The learn functions turn a message into a stored assignment and later test
 * messages against it. The type codes 1, 2 and 3 that learnTypeOf returns must agree with the
 * cases in midiLearnMatches.
 */
#include "midi/MidiInputHandling.h"

bool inputRouteMatchesSource (const NamedMidiRoute& route, const juce::MidiDeviceInfo& source) noexcept
{
    // An identifier match wins at once. A route whose stored identifier differs can still match
    // further down if its stored name equals the source's name.
    if (route.deviceIdentifier.isNotEmpty() && route.deviceIdentifier == source.identifier)
        return true;
    if (route.deviceIdentifier.isEmpty() && route.deviceName.isEmpty())
        return true;
    return route.deviceName.isNotEmpty() && route.deviceName == source.name;
}

bool passesInputRoutes (const std::vector<NamedMidiRoute>& inputs, const juce::MidiDeviceInfo* source,
                        const juce::MidiMessage& message) noexcept
{
    if (source == nullptr)
        return true;

    bool anyEnabled = false;
    for (const auto& route : inputs)
    {
        if (! route.enabled)
            continue;
        anyEnabled = true;

        // Channel 0 marks a message with no channel, such as a system message, and it passes any
        // route. A route channel outside 1..16 is clamped: 0 acts as 1 and 20 acts as 16.
        if (inputRouteMatchesSource (route, *source)
            && (message.getChannel() == 0 || message.getChannel() == juce::jlimit (1, 16, route.channel)))
            return true;
    }

    // Reached only when no enabled route matched. The message is refused if any route was enabled
    // and passes if none were.
    return ! anyEnabled;
}

int learnTypeOf (const juce::MidiMessage& message) noexcept
{
    if (message.isNoteOn (false))
        return 1;
    if (message.isController())
        return 2;
    if (message.isProgramChange())
        return 3;
    return 0;
}

MidiLearnAssignment learnAssignmentFrom (const juce::MidiMessage& message) noexcept
{
    MidiLearnAssignment a;
    a.type = learnTypeOf (message);
    a.assigned = a.type != 0;
    a.channel = message.getChannel();
    // For all three learned kinds, byte 1 holds the note, controller or program number. A one-byte
    // message stores 0.
    a.number = message.getRawDataSize() > 1 ? (int) message.getRawData()[1] : 0;
    return a;
}

bool midiLearnMatches (const juce::MidiMessage& message, const MidiLearnAssignment& assignment) noexcept
{
    if (! assignment.assigned || message.getChannel() != assignment.channel)
        return false;

    switch (assignment.type)
    {
        case 1: return message.isNoteOn (false) && message.getNoteNumber() == assignment.number;
        case 2: return message.isController() && message.getControllerNumber() == assignment.number
                       && message.getControllerValue() > 0;
        case 3: return message.isProgramChange() && message.getProgramChangeNumber() == assignment.number;
        default: return false;
    }
}
