/*
 * Checks named MIDI routes kept in four lists (inputs, outputs, notes and lighting), along with
 * the device choice helpers of MidiDeviceSelection. writeNamedMidiRoutesXml and
 * readNamedMidiRoutesXml turn the lists into an XML document and back; the read clamps values,
 * fills defaults and rejects a bad document without touching the lists. ensureDefaultMidiRoutes
 * seeds each empty list from single-device settings. Combo item ids map saved devices to connected
 * ones: in these cases 1 stands for no device, device n of the list for n + 1, and 1001 for a
 * saved device that is not connected. A per-list cap limits how many routes a read keeps.
 */
#include <gtest/gtest.h>

#include "settings/MidiDeviceSelection.h"
#include "song/NamedMidiRoutes.h"

namespace
{
// Wraps the group elements in a version 3 root element, the version the writer also uses.
juce::String routesDocument (const juce::String& groups)
{
    return "<?xml version=\"1.0\"?><DAZOD_MIDI_ROUTES version=\"3\">" + groups + "</DAZOD_MIDI_ROUTES>";
}

// Reads a document with one ROUTE in the named group and returns that route, mapping any unknown
// group tag to Output. On failure it still returns a default route, so the case's own checks run
// and report.
NamedMidiRoute readSingle (const juce::String& group, const juce::String& attributes)
{
    NamedMidiRouteLists lists;
    EXPECT_TRUE (readNamedMidiRoutesXml (routesDocument ("<" + group + "><ROUTE " + attributes + "/></" + group + ">"), lists));
    const auto kind = group == "INPUTS"     ? NamedMidiRouteKind::Input
                      : group == "NOTES"    ? NamedMidiRouteKind::Notes
                      : group == "LIGHTING" ? NamedMidiRouteKind::Lighting
                                            : NamedMidiRouteKind::Output;
    EXPECT_EQ (lists.forKind (kind).size(), 1u);
    return lists.forKind (kind).empty() ? NamedMidiRoute{} : lists.forKind (kind).front();
}

// Compares field by field, so a failure names the field that differs.
void expectSameRoute (const NamedMidiRoute& a, const NamedMidiRoute& b)
{
    EXPECT_EQ (a.id, b.id);
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.deviceIdentifier, b.deviceIdentifier);
    EXPECT_EQ (a.deviceName, b.deviceName);
    EXPECT_EQ (a.channel, b.channel);
    EXPECT_EQ (a.enabled, b.enabled);
    EXPECT_EQ (a.lightingTimelineSyncMode, b.lightingTimelineSyncMode);
    EXPECT_EQ (a.lightingTransportMode, b.lightingTransportMode);
    EXPECT_EQ (a.lightingOscProfile, b.lightingOscProfile);
    EXPECT_EQ (a.lightingOscHost, b.lightingOscHost);
    EXPECT_EQ (a.lightingOscPort, b.lightingOscPort);
    EXPECT_EQ (a.lightingOscCueAddress, b.lightingOscCueAddress);
}
} // namespace

TEST (NamedMidiRoutesXml, EveryFieldAwayFromItsDefaultRoundTrips)
{
    NamedMidiRouteLists lists;

    auto input = makeNewNamedMidiRoute (NamedMidiRouteKind::Input, 0, 15);
    // Quotes, an ampersand and angle brackets must survive escaping.
    input.name = "Foot \"pedal\" & <keys>";
    input.deviceIdentifier = "hw:1,0";
    input.deviceName = "Pedal";
    input.channel = 3;
    input.enabled = true;
    // The second input keeps the new-route defaults.
    lists.inputs = {input, makeNewNamedMidiRoute (NamedMidiRouteKind::Input, 1, 15)};

    auto output = makeNewNamedMidiRoute (NamedMidiRouteKind::Output, 0, 1);
    // An empty name must read back empty rather than be replaced by a default.
    output.name = "";
    output.channel = 11;
    lists.outputs = {output};

    auto osc = makeNewNamedMidiRoute (NamedMidiRouteKind::Lighting, 0, 16);
    // The first lighting route sets its transport, OSC and sync fields away from their defaults.
    osc.lightingTransportMode = 1;
    osc.lightingOscProfile = 1;
    osc.lightingOscHost = "192.168.0.40";
    osc.lightingOscPort = 9000;
    osc.lightingOscCueAddress = "/go";
    osc.enabled = true;
    osc.lightingTimelineSyncMode = 3;

    auto midiLighting = makeNewNamedMidiRoute (NamedMidiRouteKind::Lighting, 1, 16);
    midiLighting.deviceName = "DMX box";
    midiLighting.channel = 7;
    midiLighting.lightingTimelineSyncMode = 1;
    lists.lighting = {osc, midiLighting};

    NamedMidiRouteLists read;
    read.notes.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Notes, 0, 1)); // replaced: the document has an empty NOTES group
    ASSERT_TRUE (readNamedMidiRoutesXml (writeNamedMidiRoutesXml (lists), read));

    ASSERT_EQ (read.inputs.size(), 2u);
    ASSERT_EQ (read.outputs.size(), 1u);
    EXPECT_TRUE (read.notes.empty());
    ASSERT_EQ (read.lighting.size(), 2u);
    expectSameRoute (read.inputs[0], lists.inputs[0]);
    expectSameRoute (read.inputs[1], lists.inputs[1]);
    expectSameRoute (read.outputs[0], lists.outputs[0]);
    expectSameRoute (read.lighting[0], lists.lighting[0]);
    expectSameRoute (read.lighting[1], lists.lighting[1]);
}

TEST (NamedMidiRoutesXml, DocumentHasTheGroupsInOrderAndLightingAttributesOnlyInLighting)
{
    NamedMidiRouteLists lists;
    // With an empty source each list gets one seeded route, so every group has a ROUTE.
    ensureDefaultMidiRoutes (lists, {});
    auto root = juce::parseXML (writeNamedMidiRoutesXml (lists));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getIntAttribute ("version"), 3);
    // There are exactly the four groups, in this order.
    ASSERT_EQ (root->getNumChildElements(), 4);

    const char* tags[] = {"INPUTS", "OUTPUTS", "NOTES", "LIGHTING"};
    for (int i = 0; i < 4; ++i)
    {
        auto* group = root->getChildElement (i);
        EXPECT_TRUE (group->hasTagName (tags[i]));
        auto* route = group->getChildByName ("ROUTE");
        ASSERT_NE (route, nullptr);
        // lightingOscPort is written only for LIGHTING routes.
        EXPECT_EQ (route->hasAttribute ("lightingOscPort"), i == 3) << tags[i];
        // With an empty source every seeded route is written as disabled.
        EXPECT_EQ (route->getStringAttribute ("enabled"), "0");
    }
}

TEST (NamedMidiRoutesXml, AttributesAreClampedAndFixedUp)
{
    struct Case
    {
        const char* group;
        const char* attributes;
        std::function<void (const NamedMidiRoute&)> check;
    };

    // The ranges seen here are channel 1..16, OSC port 1..65535, sync mode up to 3, transport mode
    // up to 1 and OSC profile down to 0. A LIGHTING route with transport mode 1 reads as enabled
    // even with enabled="0", and gets the default host in place of a blank one. A LIGHTING route
    // with sync mode 2 is put on channel 16, while other groups keep channel and sync mode as
    // written.
    const std::vector<Case> cases{
        {"LIGHTING", R"(lightingTransportMode="1" enabled="0" lightingOscHost="  ")",
         [] (auto& r)
         { EXPECT_TRUE (r.enabled); EXPECT_EQ (r.lightingOscHost, juce::String (defaultLightingOscHost)); }},
        {"LIGHTING", R"(lightingTimelineSyncMode="2" channel="5")", [] (auto& r)
         { EXPECT_EQ (r.channel, 16); }},
        {"OUTPUTS", R"(lightingTimelineSyncMode="2" channel="5")",
         [] (auto& r)
         { EXPECT_EQ (r.channel, 5); EXPECT_EQ (r.lightingTimelineSyncMode, 2); }},
        {"LIGHTING", R"(lightingOscPort="0")", [] (auto& r)
         { EXPECT_EQ (r.lightingOscPort, 1); }},
        {"LIGHTING", R"(lightingOscPort="70000")", [] (auto& r)
         { EXPECT_EQ (r.lightingOscPort, 65535); }},
        {"NOTES", R"(channel="0")", [] (auto& r)
         { EXPECT_EQ (r.channel, 1); }},
        {"NOTES", R"(channel="99")", [] (auto& r)
         { EXPECT_EQ (r.channel, 16); }},
        {"INPUTS", R"(lightingTimelineSyncMode="9")", [] (auto& r)
         { EXPECT_EQ (r.lightingTimelineSyncMode, 3); }},
        {"LIGHTING", R"(lightingTransportMode="4" lightingOscProfile="-2")",
         [] (auto& r)
         { EXPECT_EQ (r.lightingTransportMode, 1); EXPECT_EQ (r.lightingOscProfile, 0); }},
        // Lighting fields of other groups keep the new-route defaults.
        {"OUTPUTS", R"(lightingTransportMode="1" lightingOscPort="9" lightingOscHost="x")",
         [] (auto& r)
         { EXPECT_EQ (r.lightingTransportMode, 0); EXPECT_EQ (r.lightingOscPort, 7672); EXPECT_EQ (r.lightingOscHost, juce::String (defaultLightingOscHost)); }},
        // Missing attributes take their defaults.
        {"LIGHTING", "",
         [] (auto& r)
         {
             EXPECT_EQ (r.channel, 1);
             EXPECT_FALSE (r.enabled);
             EXPECT_TRUE (r.name.isEmpty());
             EXPECT_EQ (r.lightingOscPort, 7672);
             // The cue address and OSC port fall back to these defaults when absent.
             EXPECT_EQ (r.lightingOscCueAddress, "/show/cue/index");
         }},
        {"OUTPUTS", R"(channel="abc" enabled="yes")", [] (auto& r)
         { EXPECT_EQ (r.channel, 1); EXPECT_TRUE (r.enabled); }},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.group) + " " + c.attributes);
        // Each case reads its own one-route document.
        c.check (readSingle (c.group, c.attributes));
    }
}

TEST (NamedMidiRoutesXml, RouteWithoutIdGetsAFreshIdOnEveryRead)
{
    const auto a = readSingle ("OUTPUTS", "name=\"x\"");
    const auto b = readSingle ("OUTPUTS", "name=\"x\"");

    // A missing id is filled with 32 lower-case hex characters.
    EXPECT_EQ (a.id.length(), 32);
    EXPECT_TRUE (a.id.containsOnly ("0123456789abcdef"));
    // Reading the same document twice gives different ids, so a route without an id gets no stable
    // one.
    EXPECT_NE (a.id, b.id);
}

TEST (NamedMidiRoutesXml, UnreadableDocumentsLeaveTheListsUntouched)
{
    // The cases are empty text, unclosed and cut-off documents, another root tag, a DOCTYPE
    // declaring an entity, and 600000 empty groups.
    const juce::String bad[] = {
        "",
        "<DAZOD_MIDI_ROUTES><INPUTS>",
        "<DAZOD_MIDI_ROUTES><INPUTS><ROUTE id=\"cut\"/>",
        "<MIDI_ROUTES><INPUTS><ROUTE id=\"a\"/></INPUTS></MIDI_ROUTES>",
        "<!DOCTYPE DAZOD_MIDI_ROUTES [<!ENTITY x \"y\">]><DAZOD_MIDI_ROUTES><INPUTS><ROUTE name=\"&x;\"/></INPUTS></DAZOD_MIDI_ROUTES>",
        "<DAZOD_MIDI_ROUTES>" + juce::String::repeatedString ("<INPUTS/>", 600000) + "</DAZOD_MIDI_ROUTES>",
    };

    for (auto& text : bad)
    {
        NamedMidiRouteLists lists;
        lists.outputs.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Output, 0, 4));
        const auto id = lists.outputs[0].id;

        // A failed read reports false and leaves the existing output and the empty inputs as they
        // were.
        EXPECT_FALSE (readNamedMidiRoutesXml (text, lists)) << text.substring (0, 60);
        ASSERT_EQ (lists.outputs.size(), 1u);
        EXPECT_EQ (lists.outputs[0].id, id);
        EXPECT_TRUE (lists.inputs.empty());
    }
}

TEST (NamedMidiRoutesXml, OlderVersionIsReadAndMissingGroupIsSeeded)
{
    NamedMidiRouteLists lists;
    // Version 1 is still read. The NOTES group is missing altogether.
    ASSERT_TRUE (readNamedMidiRoutesXml ("<DAZOD_MIDI_ROUTES version=\"1\"><INPUTS><ROUTE id=\"in1\"/></INPUTS>"
                                         "<OUTPUTS/><LIGHTING/></DAZOD_MIDI_ROUTES>",
                                         lists));
    ASSERT_EQ (lists.inputs.size(), 1u);
    EXPECT_EQ (lists.inputs[0].id, "in1");
    // A missing group reads as an empty list, just like an empty group.
    EXPECT_TRUE (lists.notes.empty());

    ensureDefaultMidiRoutes (lists, {});
    // Seeding fills the empty notes list and leaves the input list as it was read, id included.
    ASSERT_EQ (lists.notes.size(), 1u);
    EXPECT_EQ (lists.notes[0].name, "MIDI Notes");
    EXPECT_EQ (lists.inputs.size(), 1u);
    EXPECT_EQ (lists.inputs[0].id, "in1");
}

TEST (NamedMidiRoutes, SeedingTakesTheSingleDeviceChoicesAndChannels)
{
    LegacyMidiRouteSource source;
    source.input = {"in-id", ""};
    source.output = {"", "Synth"};
    source.lighting = {"light-id", "Lights"};
    source.remoteListenChannel = 0;
    // A MIDI channel of 40 is out of range.
    source.midiChannel = 40;
    source.lightingChannel = 12;

    NamedMidiRouteLists lists;
    ensureDefaultMidiRoutes (lists, source);

    struct Expect
    {
        NamedMidiRouteKind kind;
        const char* name;
        const char* identifier;
        const char* device;
        int channel;
        bool enabled;
    };
    // Input channel 0 becomes 1 and 40 becomes 16. A route is enabled when its source gives an
    // identifier or a name; the notes route has no source, so it stays disabled on channel 1 with
    // no device.
    const Expect expected[] = {
        {NamedMidiRouteKind::Input, "MIDI Input 1", "in-id", "", 1, true},
        {NamedMidiRouteKind::Output, "Main MIDI", "", "Synth", 16, true},
        {NamedMidiRouteKind::Notes, "MIDI Notes", "", "", 1, false},
        {NamedMidiRouteKind::Lighting, "Stage Lighting", "light-id", "Lights", 12, true},
    };

    for (auto& e : expected)
    {
        ASSERT_EQ (lists.forKind (e.kind).size(), 1u) << (int) e.kind;
        auto& route = lists.forKind (e.kind).front();
        EXPECT_EQ (route.name, e.name);
        EXPECT_EQ (route.deviceIdentifier, e.identifier);
        EXPECT_EQ (route.deviceName, e.device);
        EXPECT_EQ (route.channel, e.channel) << e.name;
        EXPECT_EQ (route.enabled, e.enabled) << e.name;
        // Seeded routes get fresh 32-character ids, do not use OSC, and carry the default OSC port
        // 7672.
        EXPECT_EQ (route.id.length(), 32);
        EXPECT_FALSE (route.usesOsc());
        EXPECT_EQ (route.lightingOscPort, 7672);
    }

    // Lists that hold routes are left as they are.
    lists.outputs[0].name = "Mine";
    // An empty source now changes nothing, because every list holds a route.
    ensureDefaultMidiRoutes (lists, {});
    EXPECT_EQ (lists.outputs.size(), 1u);
    EXPECT_EQ (lists.outputs[0].name, "Mine");
}

TEST (NamedMidiRoutes, DefaultNamesAndLabels)
{
    struct Case
    {
        NamedMidiRouteKind kind;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {NamedMidiRouteKind::Input, 0, "MIDI Input 1"},
        {NamedMidiRouteKind::Input, 2, "MIDI Input 3"},
        {NamedMidiRouteKind::Output, 0, "Main MIDI"},
        {NamedMidiRouteKind::Output, 2, "MIDI Output 3"},
        {NamedMidiRouteKind::Notes, 0, "MIDI Notes"},
        {NamedMidiRouteKind::Notes, 1, "Note Output 2"},
        {NamedMidiRouteKind::Lighting, 0, "Stage Lighting"},
        {NamedMidiRouteKind::Lighting, 3, "Lighting 4"},
        {static_cast<NamedMidiRouteKind> (7), 0, "MIDI Route 1"},
        {static_cast<NamedMidiRouteKind> (-1), 4, "MIDI Route 5"},
    };

    // The first route of each kind has its own name, and later ones get the kind's label with
    // index + 1. A value that is no listed kind falls back to "MIDI Route".
    for (auto& c : cases)
        EXPECT_EQ (getDefaultMidiRouteName (c.kind, c.index), c.name);

    NamedMidiRoute unnamed;
    // The label falls back to the default name only while the route's name is empty.
    EXPECT_EQ (getMidiRouteLabel (unnamed, NamedMidiRouteKind::Output, 2), "MIDI Output 3");
    unnamed.name = "Keys";
    EXPECT_EQ (getMidiRouteLabel (unnamed, NamedMidiRouteKind::Output, 2), "Keys");
}

TEST (MidiDeviceSelection, StartUpChoiceFromTheSavedKeys)
{
    const juce::Array<juce::MidiDeviceInfo> two{juce::MidiDeviceInfo ("First", "id-1"), juce::MidiDeviceInfo ("Second", "id-2")};
    const juce::Array<juce::MidiDeviceInfo> one{juce::MidiDeviceInfo ("First", "id-1")};

    struct Case
    {
        const char* what;
        int schema;
        int legacyId;
        SavedMidiDeviceSelection saved;
        const juce::Array<juce::MidiDeviceInfo>* devices;
        int expected;
    };
    // Schemas 0 and 1 store ids one lower, so legacy 2 maps to item 3 (the second device) and
    // legacy 0 maps to item 1; schema 2 stores the item id itself. An id past the connected
    // devices gives 1. A saved name or identifier takes over from the legacy id. A name match
    // picks its device even when the identifier names another, and a saved device that is not
    // connected gives 1001.
    const Case cases[] = {
        {"old schema, id 2, two devices", 0, 2, {}, &two, 3},
        {"old schema, id 2, one device", 0, 2, {}, &one, 1},
        {"old schema, id 0", 0, 0, {}, &two, 1},
        {"old schema, id 1", 1, 1, {}, &two, 2},
        {"schema 2, id 3, two devices", 2, 3, {}, &two, 3},
        {"schema 2, id 3, one device", 2, 3, {}, &one, 1},
        {"schema 2, id 1", 2, 1, {}, &two, 1},
        {"identifier gone, name present", 2, 1, {"old-id", "Second"}, &two, 3},
        {"identifier matches second, name matches first", 2, 1, {"id-2", "First"}, &two, 2},
        {"not connected", 2, 2, {"id-9", "Gone"}, &two, 1001},
        {"nothing connected", 0, 1, {"", "Gone"}, &one, 1001},
    };

    for (auto& c : cases)
        EXPECT_EQ (selectSavedMidiDevice (c.schema, c.legacyId, c.saved, *c.devices), c.expected) << c.what;

    // The missing item names the saved device, or shows a generic text when no name was saved.
    EXPECT_EQ (getMissingMidiDeviceItemText ("Gone"), "Missing: Gone");
    EXPECT_EQ (getMissingMidiDeviceItemText (""), "Missing: Saved MIDI device");
}

TEST (MidiDeviceSelection, ChoosingAnItemUpdatesTheSavedDevice)
{
    const juce::Array<juce::MidiDeviceInfo> devices{juce::MidiDeviceInfo ("First", "id-1"), juce::MidiDeviceInfo ("Second", "id-2")};
    const SavedMidiDeviceSelection saved{"id-9", "Gone"};

    struct Case
    {
        int itemId;
        SavedMidiDeviceSelection expected;
    };
    // Item 1 clears the saved device and item 3 stores the second device. The missing item 1001,
    // and ids 4 and 0, which match no device, keep what was saved.
    const Case cases[] = {
        {1, {}},
        {3, {"id-2", "Second"}},
        {1001, saved},
        {4, saved},
        {0, saved},
    };

    for (auto& c : cases)
    {
        auto s = saved;
        storeSelectedMidiDevice (c.itemId, devices, s);
        EXPECT_EQ (s.identifier, c.expected.identifier) << c.itemId;
        EXPECT_EQ (s.name, c.expected.name) << c.itemId;
    }
}

TEST (MidiDeviceSelection, RouteDeviceItem)
{
    const juce::Array<juce::MidiDeviceInfo> devices{juce::MidiDeviceInfo ("First", "id-1"), juce::MidiDeviceInfo ("Second", "id-2")};
    NamedMidiRoute route;
    route.deviceName = "Second";
    // A disabled route shows item 1 whatever its device.
    EXPECT_EQ (getRouteDeviceItemId (route, devices), 1); // disabled
    route.enabled = true;
    EXPECT_EQ (getRouteDeviceItemId (route, devices), 3);
    route.deviceName = "Other";
    // An enabled route whose device name is not connected shows the missing item.
    EXPECT_EQ (getRouteDeviceItemId (route, devices), 1001);
    route.deviceName = {};
    EXPECT_EQ (getRouteDeviceItemId (route, devices), 1); // enabled without a device
}

// A list holds at most maxNamedMidiRoutesPerList routes: a document with more keeps the first of
// that list, in their order, and the other lists whole; it is not read whole (writing it back would
// lose the rest). A document written from lists of any length reads back in the same order.
TEST (NamedMidiRoutesXml, AListOverItsCapKeepsItsFirstRoutes)
{
    // The notes list runs two routes past the cap, while the lighting list holds three.
    NamedMidiRouteLists lists;
    for (int i = 0; i < maxNamedMidiRoutesPerList + 2; ++i)
        lists.notes.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Notes, i, 1));
    for (int i = 0; i < 3; ++i)
        lists.lighting.push_back (makeNewNamedMidiRoute (NamedMidiRouteKind::Lighting, i, 16));

    NamedMidiRouteLists read;
    NamedMidiRoutesRead state;
    // state reports how the read went.
    ASSERT_TRUE (readNamedMidiRoutesXml (writeNamedMidiRoutesXml (lists), read, &state));
    // The notes list was cut, so the document was not read whole.
    EXPECT_FALSE (state.readWhole);
    EXPECT_TRUE (state.overCap);
    ASSERT_EQ ((int) read.notes.size(), maxNamedMidiRoutesPerList);
    for (int i = 0; i < maxNamedMidiRoutesPerList; ++i)
        ASSERT_EQ (read.notes[(size_t) i].id, lists.notes[(size_t) i].id) << i;
    // The lighting list is kept whole and in order.
    EXPECT_EQ (read.lighting, lists.lighting);

    lists.notes.resize ((size_t) maxNamedMidiRoutesPerList);
    ASSERT_TRUE (readNamedMidiRoutesXml (writeNamedMidiRoutesXml (lists), read, &state));
    EXPECT_TRUE (state.readWhole);
    EXPECT_FALSE (state.overCap);
    // At exactly the cap the whole document is read, and the lists compare equal.
    EXPECT_EQ (read, lists);
}
