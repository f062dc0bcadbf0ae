/*
 * Builds and runs the test of one named route. makeRouteTestMessages picks the messages from the
 * route kind, its sync mode and the lighting settings. testMidiRoute turns the route's status into
 * a report, opens a temporary output by identifier or else by saved name, and sends those
 * messages. The OSC helpers give the cue address and the reports of an OSC test. Every result is a
 * RouteTestReport whose warning flag, title and text make one message box, and no function changes
 * the route.
 */
#include "midi/RouteTest.h"

#include "settings/MidiDeviceSelection.h"

juce::Array<juce::MidiMessage> makeRouteTestMessages (const NamedMidiRoute& route, NamedMidiRouteKind kind,
                                                      const LightingCueSettings& lighting)
{
    // A saved channel outside 1..16 is pulled in, so a route stored with channel 0 tests on
    // channel 1 and one with 20 tests on 16.
    const int c = juce::jlimit (1, 16, route.channel);
    // Clamped so that a setting of 0 still gives a Note On with a velocity; MIDI reads a
    // velocity-0 Note On as a Note Off.
    const auto velocity = (juce::uint8) juce::jlimit (1, 127, lighting.noteVelocity);
    // Each note test is a pair, a Note On and its Note Off sent back to back, so the receiver is
    // left with no note sounding.
    const auto noteOnOff = [] (int channel, int note, juce::uint8 v)
    {
        return juce::Array<juce::MidiMessage> { juce::MidiMessage::noteOn (channel, note, v),
                                                juce::MidiMessage::noteOff (channel, note) };
    };

    // Notes routes always test with note 60 at velocity 96 on the route's channel, whatever the
    // lighting settings say.
    if (kind == NamedMidiRouteKind::Notes)
        return noteOnOff (c, 60, (juce::uint8) 96);

    // Every kind other than Notes and Lighting sends program change 0. Input routes never get here
    // through testMidiRoute, which returns before building messages.
    if (kind != NamedMidiRouteKind::Lighting)
        return { juce::MidiMessage::programChange (c, 0) };

    // The route's timeline sync mode wins over the lighting message type. The first mode sends
    // note 29 at velocity 100 on channel 16, ignoring the route's channel.
    switch (route.lightingTimelineSyncMode)
    {
        case (int) LightingTimelineSyncMode::MaestroDmxMidi: return noteOnOff (16, 29, (juce::uint8) 100);
        case (int) LightingTimelineSyncMode::CueByMidiNote:  return noteOnOff (c, 0, velocity);
        default: break;
    }

    // Otherwise the lighting message type decides. A type other than these three gives an empty
    // array, which testMidiRoute reports as not sent.
    switch (lighting.messageType)
    {
        case LightingMessageType::note:          return noteOnOff (c, 0, velocity);
        case LightingMessageType::programChange: return { juce::MidiMessage::programChange (c, 0) };
        // The controller number is clamped to 0..127 and the value is always 127.
        case LightingMessageType::controlChange: return { juce::MidiMessage::controllerEvent (c, juce::jlimit (0, 127, lighting.ccNumber), 127) };
        default:                                 return {};
    }
}

RouteTestReport testMidiRoute (MidiBackend& backend, const NamedMidiRoute& route, NamedMidiRouteKind kind, int status,
                               const LightingCueSettings& lighting)
{
    const auto& name = route.name;
    // A saved device that is absent is a warning; any status other than 1 or 2 only asks for a
    // device, without a warning.
    if (status == 2)
        return { true, "MIDI Device Missing", "The saved device for " + name + " is not currently available." };
    if (status != 1)
        return { false, "Route Disabled", "Choose a MIDI device for this route first." };

    // An input route only confirms its channel; nothing is opened or sent.
    if (kind == NamedMidiRouteKind::Input)
        return { false, "Input Route Ready", name + " is available on MIDI channel " + juce::String (route.channel) + "." };

    // The port lives only for this call. It is opened by identifier first; if that fails, the
    // saved name is looked up among the current outputs, so a device that came back under a new
    // identifier still gets the test.
    std::unique_ptr<MidiOutputPort> port;
    if (route.deviceIdentifier.isNotEmpty())
        port = backend.openOutput (route.deviceIdentifier);
    if (port == nullptr && route.deviceName.isNotEmpty())
    {
        const auto outputs = backend.getAvailableOutputs();
        if (const int index = findMidiDeviceIndex (outputs, {}, route.deviceName); index >= 0)
            port = backend.openOutput (outputs.getReference (index).identifier);
    }

    if (port == nullptr)
        return { true, "Route Test Failed", "Dazod could not open the MIDI device for " + name + "." };

    // A lighting type that makes no message must not be reported as sent.
    const auto messages = makeRouteTestMessages (route, kind, lighting);
    if (messages.isEmpty())
        return { true, "Route Test Not Sent",
                 "Nothing was sent to " + name + ": the lighting type has no MIDI message to send." };

    // Sent at once in array order, so a Note On always goes out before its Note Off.
    for (const auto& message : messages)
        port->sendMessageNow (message);

    return { false, "Route Test Sent", "A test MIDI message was sent to " + name + "." };
}

juce::String getOscRouteTestAddress (const NamedMidiRoute& route)
{
    // Profiles numbered at or below that profile use a fixed address. The others use the route's
    // own cue address, trimmed, with "/cue" in place of a blank one.
    if (route.lightingOscProfile <= (int) LightingOscProfile::MaestroDmxOsc)
        return "/show/cue/index";
    const auto address = route.lightingOscCueAddress.trim();
    return address.isEmpty() ? juce::String ("/cue") : address;
}

RouteTestReport oscRouteTestReport (const NamedMidiRoute& route, bool sent)
{
    if (! sent)
        return { true, "OSC Test Failed", "Dazod could not send the OSC test packet." };
    // The port is clamped only for the text: a stored 0 shows as 1 and 70000 as 65535.
    return { false, "OSC Test Sent", "Dazod sent cue value 1 to " + route.lightingOscHost.trim() + ":"
                                         + juce::String (juce::jlimit (1, 65535, route.lightingOscPort)) + "." };
}

RouteTestReport oscTargetMissingReport (const NamedMidiRoute& route)
{
    return { true, "OSC Target Missing", "Enter a valid OSC host/IP and UDP port for " + route.name + "." };
}
