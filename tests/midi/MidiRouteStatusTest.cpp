/*
 * Checks MidiManager's per-route status and the header's overall status, where 0 means nothing to
 * report, 1 connected and 2 missing. Status is worked out against the devices the backend lists at
 * the moment of the call, so changing the backend's lists alone changes the result. Output, notes
 * and lighting routes are looked up among outputs and input routes among inputs, by identifier or
 * else by name. OSC lighting routes depend on their host and port instead.
 */
#include <gtest/gtest.h>

#include "midi/MidiManager.h"
#include "support/RecordingMidiBackend.h"

// The header's MIDI pill: "Connected" only for a device the system lists now.

namespace
{
NamedMidiRoute midiRoute (const juce::String& identifier, const juce::String& name, bool enabled = true)
{
    NamedMidiRoute r;
    // The id joins identifier and name.
    r.id = "r-" + identifier + name;
    r.deviceIdentifier = identifier;
    r.deviceName = name;
    r.enabled = enabled;
    return r;
}

NamedMidiRoute oscLightingRoute (const juce::String& host, int port)
{
    // An OSC route names no device.
    auto r = midiRoute ({}, {});
    r.lightingTransportMode = (int) LightingTransportMode::Osc;
    r.lightingOscHost = host;
    r.lightingOscPort = port;
    return r;
}

struct MidiRouteStatus : public ::testing::Test
{
    MidiRouteStatus()
    {
        backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-1") };
        backend.inputs = { juce::MidiDeviceInfo ("Pad", "in-1") };
    }

    // The lists hold only this route, so the header status reflects that one route.
    int overallWith (NamedMidiRouteKind kind, const NamedMidiRoute& r)
    {
        NamedMidiRouteLists lists;
        lists.forKind (kind).push_back (r);
        midi.setRoutes (lists);
        return midi.getOverallRouteStatus();
    }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
};
} // namespace

TEST_F (MidiRouteStatus, OnlyADeviceThatIsThereCountsAsConnected)
{
    constexpr auto input = NamedMidiRouteKind::Input, output = NamedMidiRouteKind::Output,
                   notes = NamedMidiRouteKind::Notes, lighting = NamedMidiRouteKind::Lighting;
    struct Case
    {
        const char* what;
        NamedMidiRouteKind kind;
        NamedMidiRoute route;
        int expected;
    };

    // A disabled route reports 0 even when its device is missing, and a host of only spaces counts
    // as no host.
    const std::vector<Case> cases {
        { "output present by identifier", output, midiRoute ("out-1", {}), 1 },
        { "output present by name", notes, midiRoute ({}, "Synth"), 1 },
        { "lighting output present", lighting, midiRoute ("out-1", "Synth"), 1 },
        { "input present", input, midiRoute ("in-1", "Pad"), 1 },
        { "output unplugged", output, midiRoute ("out-9", "Gone"), 2 },
        { "an input's device is not an output", output, midiRoute ("in-1", "Pad"), 2 },
        { "an output's device is not an input", input, midiRoute ("out-1", "Synth"), 2 },
        { "lighting output unplugged", lighting, midiRoute ("out-9", "Gone"), 2 },
        { "no device chosen", output, midiRoute ({}, {}), 0 },
        { "disabled and unplugged", output, midiRoute ("out-9", "Gone", false), 0 },
        { "OSC lighting with a target", lighting, oscLightingRoute ("10.0.0.5", 7672), 1 },
        { "OSC lighting without a host", lighting, oscLightingRoute ("  ", 7672), 2 },
        { "OSC lighting with port 0", lighting, oscLightingRoute ("10.0.0.5", 0), 2 },
    };

    for (const auto& c : cases)
    {
        // When a route stands alone, its own status and the header status must agree.
        EXPECT_EQ (midi.getRouteStatus (c.route, c.kind), c.expected) << c.what;
        EXPECT_EQ (overallWith (c.kind, c.route), c.expected) << c.what << " (header)";
    }
}

TEST_F (MidiRouteStatus, TheHeaderFollowsDevicesComingAndGoingAndShowsAnyMissingOne)
{
    NamedMidiRouteLists lists;
    lists.outputs.push_back (midiRoute ("out-1", "Synth"));
    lists.inputs.push_back (midiRoute ("in-1", "Pad"));
    midi.setRoutes (lists);
    EXPECT_EQ (midi.getOverallRouteStatus(), 1);

    backend.outputs.clear();
    // No setRoutes call comes in between, so the status reads the current device list.
    EXPECT_EQ (midi.getOverallRouteStatus(), 2) << "the output was unplugged";

    backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-1") };
    EXPECT_EQ (midi.getOverallRouteStatus(), 1) << "and plugged in again";

    lists.notes.push_back (midiRoute ("out-7", "Other"));
    midi.setRoutes (lists);
    // One missing device among connected ones makes the header show 2.
    EXPECT_EQ (midi.getOverallRouteStatus(), 2) << "one missing device of several";

    midi.setRoutes ({});
    EXPECT_EQ (midi.getOverallRouteStatus(), 0) << "no routes";
}
