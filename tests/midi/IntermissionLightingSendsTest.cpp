/*
 * A fixture gives a recording backend one output, "Lights", and sets four lighting routes on
 * channel 5: an enabled MIDI route, a disabled one, one in OSC mode and one pointing at a device
 * the backend does not list. Tests call sendOnLightingRoute and read back what the backend
 * recorded: the kind of each message and its clamped bytes, the routes that must stay silent, and
 * a timed note off that still goes out after the route outputs are released.
 */
#include <gtest/gtest.h>

#include "midi/MidiManager.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"

namespace
{
struct LightingSends : public ::testing::Test
{
    LightingSends()
    {
        backend.outputs = { juce::MidiDeviceInfo ("Lights", "out-lights") };
        NamedMidiRouteLists lists;
        // Each tuple holds a route id, whether it is enabled, and whether it uses OSC rather than
        // MIDI.
        for (auto [id, enabled, osc] : { std::tuple { "midi", true, false }, std::tuple { "off", false, false }, std::tuple { "osc", true, true },
                                          std::tuple { "gone", true, false } })
        {
            NamedMidiRoute r;
            r.id = id;
            r.enabled = enabled;
            r.channel = 5;
            // "out-missing" is absent from backend.outputs, so this route's device cannot be
            // found.
            r.deviceIdentifier = juce::String (id) == "gone" ? "out-missing" : "out-lights";
            r.deviceName = juce::String (id) == "gone" ? "Missing" : "Lights";
            r.lightingTransportMode = (int) (osc ? LightingTransportMode::Osc : LightingTransportMode::Midi);
            lists.lighting.push_back (r);
        }
        midi.setRoutes (lists);
    }

    juce::StringArray sent() const
    {
        juce::StringArray out;
        for (auto& s : backend.sentMessages())
            out.add (s.message.getDescription());
        return out;
    }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
};
} // namespace

// Each kind of message goes out on the route's channel with its bytes clamped.
TEST_F (LightingSends, EachTypeGoesOutOnTheRoutesChannel)
{
    // A program number of 200 is clamped to 127, and a controller value of 300 is clamped to 127
    // as well.
    EXPECT_TRUE (midi.sendOnLightingRoute ("midi", LightingRouteMessage::programChange, 200, 0));
    EXPECT_TRUE (midi.sendOnLightingRoute ("midi", LightingRouteMessage::controlChange, 7, 300));
    EXPECT_TRUE (midi.sendOnLightingRoute ("midi", LightingRouteMessage::noteOn, 60, 64));
    EXPECT_TRUE (midi.sendOnLightingRoute ("midi", LightingRouteMessage::noteOff, 60, 64));
    const auto got = backend.sentMessages();
    ASSERT_EQ (got.size(), 4u);
    EXPECT_TRUE (got[0].message.isProgramChange());
    EXPECT_EQ (got[0].message.getProgramChangeNumber(), 127);
    EXPECT_EQ (got[1].message.getControllerValue(), 127);
    EXPECT_EQ (got[1].message.getControllerNumber(), 7);
    EXPECT_TRUE (got[2].message.isNoteOn());
    EXPECT_EQ (got[2].message.getVelocity(), 64);
    EXPECT_TRUE (got[3].message.isNoteOff());
    for (auto& s : got)
    {
        EXPECT_EQ (s.message.getChannel(), 5);
        EXPECT_EQ (s.deviceIdentifier, "out-lights");
    }
}

// Off, an empty route, a disabled route, an OSC route and a route whose device is missing send nothing.
TEST_F (LightingSends, SilentRoutesSendNothing)
{
    // The none type sends nothing even on a working route; an empty id and the unknown "nobody" id
    // match no route.
    EXPECT_FALSE (midi.sendOnLightingRoute ("midi", LightingRouteMessage::none, 1, 1));
    EXPECT_FALSE (midi.sendOnLightingRoute ({}, LightingRouteMessage::programChange, 1, 1));
    EXPECT_FALSE (midi.sendOnLightingRoute ("off", LightingRouteMessage::programChange, 1, 1));
    // Even with a note-off delay of 120 given, an OSC route sends no MIDI.
    EXPECT_FALSE (midi.sendOnLightingRoute ("osc", LightingRouteMessage::noteOn, 60, 100, 120));
    EXPECT_FALSE (midi.sendOnLightingRoute ("gone", LightingRouteMessage::controlChange, 1, 1));
    EXPECT_FALSE (midi.sendOnLightingRoute ("nobody", LightingRouteMessage::controlChange, 1, 1));
    EXPECT_TRUE (backend.sentMessages().empty());
}

// A note cue of value 0 plays at velocity 1, and its note off follows 120 ms later, even after a
// stop has closed the route outputs in between.
TEST_F (LightingSends, ANoteCueEndsWithItsNoteOffLater)
{
    // A velocity of 0 is raised to 1, since a MIDI note on with velocity 0 means note off.
    ASSERT_TRUE (midi.sendOnLightingRoute ("midi", LightingRouteMessage::noteOn, 62, 0, 120));
    // Released right after the note on; the pending note off must still reach the device.
    midi.releaseRouteOutputs (true);
    ASSERT_TRUE (pumpMessagesUntil ([this]
    {
        for (auto& s : backend.sentMessages())
            if (s.message.isNoteOff() && s.message.getNoteNumber() == 62)
                return true;
        return false;
    }, 10000));
    const auto got = backend.sentMessages();
    ASSERT_FALSE (got.empty());
    EXPECT_TRUE (got[0].message.isNoteOn());
    EXPECT_EQ (got[0].message.getVelocity(), 1);
    const auto off = std::find_if (got.begin(), got.end(), [] (auto& s) { return s.message.isNoteOff() && s.message.getNoteNumber() == 62; });
    // At least 110 ms between the two, which leaves 10 ms of slack under the 120 ms delay.
    EXPECT_GE (off->timeMs - got[0].timeMs, 110.0);
    EXPECT_EQ (off->message.getChannel(), 5);
}
