/*
 * Tests NamedMidiRoutesPage for each route kind, over a MidiManager on a recording MIDI backend, a
 * LightingController and a UDP sender. The fixture builds each page through open(), which replaces
 * any earlier page and wires its callbacks to fields the tests read: a save counter, the ids the
 * destination menu is refilled with, and the test reports. Edits are made by setting a control's
 * value without notification and then calling its callback, as a user edit would, and results are
 * read back from the manager's route lists. OSC tests send real datagrams to a local socket, or
 * hold the send to show it runs off the message thread.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "lighting/LightingController.h"
#include "midi/MidiManager.h"
#include "app/NamedMidiRoutesPage.h"
#include "osc/OscMessage.h"
#include "platform/UdpPort.h"
#include "setlist/SetlistModel.h"
#include "support/BareXServer.h"
#include "support/MessagePump.h"
#include "support/RecordingMidiBackend.h"
#include "support/RecordingUdpSender.h"
#include "support/Screenshots.h"

// The route settings pages on their own, over a MIDI manager with recorded devices and a
// lighting controller: routes added, edited, removed and tested.

namespace
{
// Builds a route with a fresh id; the device name is the identifier upper-cased, matching the
// backend's device names ("synth" gives "SYNTH"), and an empty identifier gives an empty name,
// which the tests use for a route with no device.
NamedMidiRoute route (const juce::String& name, const juce::String& device, int channel = 1, bool enabled = true)
{
    NamedMidiRoute r;
    r.id = makeNamedMidiRouteId();
    r.name = name;
    r.deviceIdentifier = device;
    r.deviceName = device.isEmpty() ? juce::String() : device.toUpperCase();
    r.channel = channel;
    r.enabled = enabled;
    return r;
}

// A route with no MIDI device, switched to OSC transport; profile 0 is the one whose cue address
// is fixed to /show/cue/index, profile 1 keeps a cue address of its own.
NamedMidiRoute oscRoute (const juce::String& name, const juce::String& host, int port, int profile = 0)
{
    auto r = route (name, {});
    r.lightingTransportMode = (int) LightingTransportMode::Osc;
    r.lightingOscProfile = profile;
    r.lightingOscHost = host;
    r.lightingOscPort = port;
    return r;
}

// A UDP sender that holds each send until released: the message thread must not wait for it.
struct HeldUdpSender final : UdpSender
{
    // Counts the entry first, so a test can see the send has started, then blocks up to 20 s on
    // release before handing the bytes to the recorder; the timeout keeps a test that never
    // signals from hanging.
    bool send (const juce::String& host, int port, const void* data, size_t numBytes) override
    {
        ++entered;
        release.wait (20000);
        return recorded.send (host, port, data, numBytes);
    }
    // Manual-reset event: once signalled, every later send passes until reset is called, which the
    // second half of the hold test relies on.
    juce::WaitableEvent release { true };
    // Atomic because it is raised on the thread that sends and read from the message thread.
    std::atomic<int> entered { 0 };
    RecordingUdpSender recorded;
};

} // namespace

// Lets gtest print a RouteTestReport as warning or info, title and text when an EXPECT_EQ on
// reports fails.
void PrintTo (const RouteTestReport& r, std::ostream* os)
{
    *os << (r.warning ? "warning " : "info ") << r.title << ": " << r.text;
}

namespace
{
struct RoutesPageTest : public ::testing::Test
{
    RoutesPageTest()
    {
        // Two outputs and one input; identifiers are lower case and names upper case, so tests can
        // tell which one a route stored.
        backend.outputs = { juce::MidiDeviceInfo ("SYNTH", "synth"), juce::MidiDeviceInfo ("DESK", "desk") };
        backend.inputs = { juce::MidiDeviceInfo ("PAD", "pad") };
    }

    NamedMidiRoutesPage& open (NamedMidiRouteKind kind, bool network = false, UdpSender* sender = nullptr)
    {
        // Assigning page destroys the earlier page once the new one is built; without a sender
        // argument the recording udp is used. A refill with an empty id is recorded as "-", so
        // menuRefills shows how many refills chose no route.
        page = std::make_unique<NamedMidiRoutesPage> (midi, backend, lighting, sender != nullptr ? *sender : udp, kind, network);
        page->setSize (900, 640);
        page->onSettingsChanged = [this] { ++saves; };
        page->onRoutesChanged = [this] (const juce::String& id) { menuRefills.add (id.isEmpty() ? "-" : id); };
        page->showReport = [this] (const RouteTestReport& r) { reports.push_back (r); };
        return *page;
    }

    void setList (NamedMidiRouteKind kind, std::vector<NamedMidiRoute> routes)
    {
        // Reads every list, replaces one kind and writes them all back, so the other kinds are
        // kept.
        auto lists = midi.getRoutes();
        lists.forKind (kind) = std::move (routes);
        midi.setRoutes (lists);
    }

    const std::vector<NamedMidiRoute>& list (NamedMidiRouteKind kind) const { return midi.getRoutes().forKind (kind); }

    static void type (juce::TextEditor& field, const juce::String& text)
    {
        // Sets the text without notification and calls onTextChange directly, so the page's
        // handler runs exactly once and synchronously.
        field.setText (text, false);
        field.onTextChange();
    }

    static void choose (juce::ComboBox& box, int id)
    {
        // Same pattern as type: the selection changes silently, then onChange runs once.
        box.setSelectedId (id, juce::dontSendNotification);
        box.onChange();
    }

    juce::StringArray sentTexts() const
    {
        juce::StringArray texts;
        // Each entry is the device identifier plus JUCE's MidiMessage description, e.g. "synth
        // Program change 0 Channel 5".
        for (const auto& s : backend.sentMessages())
            texts.add (s.deviceIdentifier + " " + s.message.getDescription());
        return texts;
    }

    // Members are built in declaration order, so backend, setlist and udp must stay above midi and
    // lighting, which take references to them.
    RecordingMidiBackend backend;
    MidiManager midi { backend };
    SetlistModel setlist;
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    // Declared after the manager and controller, so it is destroyed before them as members go in
    // reverse order.
    std::unique_ptr<NamedMidiRoutesPage> page;
    std::vector<RouteTestReport> reports;
    juce::StringArray menuRefills;
    int saves = 0;
};

juce::StringArray routePageItemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    // Item id and text, e.g. "1 Main MIDI".
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (juce::String (box.getItemId (i)) + " " + box.getItemText (i));
    return texts;
}
} // namespace

TEST_F (RoutesPageTest, TitlesTextsAndTheFirstRouteShownFollowThePage)
{
    struct Case { NamedMidiRouteKind kind; bool network; const char* title; const char* device; const char* channel; const char* test; };
    const Case cases[] {
        { NamedMidiRouteKind::Input, false, "MIDI Input Routes", "MIDI device:", "Listen channel:", "Check Route" },
        { NamedMidiRouteKind::Output, false, "MIDI Output Routes", "MIDI device:", "Default channel:", "Test Route" },
        { NamedMidiRouteKind::Notes, false, "MIDI Note Output Routes", "MIDI device:", "Default channel:", "Test Route" },
        { NamedMidiRouteKind::Lighting, false, "MIDI / OSC Lighting Routes", "MIDI device:", "Default channel:", "Test Route" },
        { NamedMidiRouteKind::Input, true, "Network MIDI - Receive", "Network input/session:", "Listen channel:", "Check Route" },
        { NamedMidiRouteKind::Output, true, "Network MIDI - Send", "Network output/session:", "Default channel:", "Test Route" },
    };
    for (const auto& c : cases)
    {
        // The second route is the only one whose device is there: it is shown first.
        const auto device = c.kind == NamedMidiRouteKind::Input ? "pad" : "synth";
        // The first route's device is absent, the second's is present, the third has no device and
        // is disabled; the page is expected to open on index 1.
        setList (c.kind, { route ("Gone", "unplugged"), route ("Here", device), route ("Off", {}, 1, false) });
        auto& p = open (c.kind, c.network);
        const auto what = juce::String (c.title);
        EXPECT_EQ (p.titleLabel.getText(), c.title);
        EXPECT_EQ (p.deviceLabel.getText(), c.device) << what;
        EXPECT_EQ (p.channelLabel.getText(), c.channel) << what;
        EXPECT_EQ (p.testButton.getButtonText(), c.test) << what;
        EXPECT_EQ (p.getSelectedIndex(), 1) << what;
        EXPECT_EQ (p.nameEditor.getText(), "Here") << what;
        EXPECT_EQ (p.statusValue.getText(), c.kind == NamedMidiRouteKind::Input ? "Available" : "Ready") << what;
        // The pointer to the Network MIDI tab appears only on the plain Input and Output pages,
        // not on Notes, Lighting or either network page.
        EXPECT_EQ (p.descriptionLabel.getText().contains ("Network MIDI tab"),
                   ! c.network && (c.kind == NamedMidiRouteKind::Input || c.kind == NamedMidiRouteKind::Output)) << what;
    }
}

TEST_F (RoutesPageTest, AddRenameAndRemoveRoutesSaveAndRefillTheDestinationMenu)
{
    // A single route with an empty name, which the selector shows as "Main MIDI".
    setList (NamedMidiRouteKind::Output, { route ("", "synth") });
    auto& p = open (NamedMidiRouteKind::Output);
    EXPECT_FALSE (p.removeButton.isEnabled()) << "the last route stays";

    // Each add appends a disabled route named by its position, set to the program channel, saves
    // once and refills the menu with no id.
    p.addButton.onClick();
    p.addButton.onClick();
    ASSERT_EQ (list (NamedMidiRouteKind::Output).size(), 3u);
    EXPECT_EQ (routePageItemTexts (p.routeSelector), juce::StringArray ({ "1 Main MIDI", "2 MIDI Output 2", "3 MIDI Output 3" }));
    EXPECT_EQ (p.getSelectedIndex(), 2) << "the new route is chosen";
    EXPECT_TRUE (p.removeButton.isEnabled());
    EXPECT_FALSE (list (NamedMidiRouteKind::Output)[2].enabled);
    EXPECT_EQ (list (NamedMidiRouteKind::Output)[2].channel, midi.getProgramChannel());
    EXPECT_EQ (menuRefills, juce::StringArray ({ "-", "-" }));
    EXPECT_EQ (saves, 2);

    // Typing renames at once; the list shows the new label once the editor lets go.
    type (p.nameEditor, "  Piano ");
    // The typed name is stored trimmed, while the selector keeps the old label until Return.
    EXPECT_EQ (list (NamedMidiRouteKind::Output)[2].name, "Piano");
    EXPECT_EQ (p.routeSelector.getItemText (2), "MIDI Output 3");
    p.nameEditor.onReturnKey();
    EXPECT_EQ (p.routeSelector.getItemText (2), "Piano");
    EXPECT_EQ (menuRefills[menuRefills.size() - 1], list (NamedMidiRouteKind::Output)[2].id) << "the renamed route is chosen in the menu";

    // Removing item 3 of 3 shows index 1; removing item 1 of 3 shows index 0; order is kept.
    const auto pianoId = list (NamedMidiRouteKind::Output)[2].id;
    // Four routes now: Main MIDI, MIDI Output 2, Piano and the new one; the removals below take
    // the list to three, two and then one, with Piano left as the only route.
    p.addButton.onClick();
    choose (p.routeSelector, 1);
    p.removeButton.onClick();
    ASSERT_EQ (list (NamedMidiRouteKind::Output).size(), 3u);
    EXPECT_EQ (p.getSelectedIndex(), 0);
    EXPECT_EQ (list (NamedMidiRouteKind::Output)[1].id, pianoId);
    choose (p.routeSelector, 3);
    p.removeButton.onClick();
    EXPECT_EQ (p.getSelectedIndex(), 1);
    EXPECT_EQ (list (NamedMidiRouteKind::Output)[1].id, pianoId);
    choose (p.routeSelector, 1);
    p.removeButton.onClick();
    ASSERT_EQ (list (NamedMidiRouteKind::Output).size(), 1u);
    EXPECT_FALSE (p.removeButton.isEnabled());
    // The button is disabled, but onClick is called directly, so the handler itself must refuse to
    // remove the last route.
    p.removeButton.onClick();
    EXPECT_EQ (list (NamedMidiRouteKind::Output).size(), 1u) << "the only route is never removed";
}

// The settings keep at most maxNamedMidiRoutesPerList routes in a list: at that many the Add
// button is off and says why, and a route removed lets it add again.
TEST_F (RoutesPageTest, AFullListAddsNoRouteUntilOneIsRemoved)
{
    std::vector<NamedMidiRoute> routes;
    // Filled to one below the cap, so a single add reaches it.
    for (int i = 0; i < maxNamedMidiRoutesPerList - 1; ++i)
        routes.push_back (route ("Out " + juce::String (i), "synth"));
    setList (NamedMidiRouteKind::Output, routes);
    auto& p = open (NamedMidiRouteKind::Output);
    EXPECT_TRUE (p.addButton.isEnabled());

    p.addButton.onClick();
    ASSERT_EQ ((int) list (NamedMidiRouteKind::Output).size(), maxNamedMidiRoutesPerList);
    EXPECT_FALSE (p.addButton.isEnabled());
    EXPECT_TRUE (p.addButton.getTooltip().contains (juce::String (maxNamedMidiRoutesPerList))) << p.addButton.getTooltip();
    // Calling onClick bypasses the disabled button; the handler refuses, and saves stays at 1 from
    // the first add.
    p.addButton.onClick();
    EXPECT_EQ ((int) list (NamedMidiRouteKind::Output).size(), maxNamedMidiRoutesPerList);
    EXPECT_EQ (saves, 1);

    // Removes the selected route, the one just added, leaving room for another.
    p.removeButton.onClick();
    EXPECT_TRUE (p.addButton.isEnabled());
    EXPECT_TRUE (p.addButton.getTooltip().isEmpty());
}

TEST_F (RoutesPageTest, DeviceAndChannelEditsChangeTheRouteAndItsStatus)
{
    // A disabled route with no device; the device selector lists None / Disabled at id 1, then
    // each backend input by name.
    setList (NamedMidiRouteKind::Input, { route ("Pad", {}, 1, false) });
    auto& p = open (NamedMidiRouteKind::Input);
    EXPECT_EQ (p.statusValue.getText(), "Disabled");
    EXPECT_EQ (routePageItemTexts (p.deviceSelector), juce::StringArray ({ "1 None / Disabled", "2 PAD" }));

    // Choosing a device enables the route and stores both the identifier and the name.
    choose (p.deviceSelector, 2);
    EXPECT_TRUE (list (NamedMidiRouteKind::Input)[0].enabled);
    EXPECT_EQ (list (NamedMidiRouteKind::Input)[0].deviceIdentifier, "pad");
    EXPECT_EQ (list (NamedMidiRouteKind::Input)[0].deviceName, "PAD");
    EXPECT_EQ (p.statusValue.getText(), "Available");
    EXPECT_TRUE (backend.enabledInputs.contains ("pad")) << "input routes reopen their devices";

    // Channel text is clamped to 1 to 16, and empty or zero gives 1: "0" gives 1, "" gives 1, "12"
    // gives 12, "99" gives 16.
    for (auto [text, channel] : { std::pair<const char*, int> { "0", 1 }, { "", 1 }, { "12", 12 }, { "99", 16 } })
    {
        type (p.channelEditor, text);
        EXPECT_EQ (list (NamedMidiRouteKind::Input)[0].channel, channel) << text;
    }

    // Choosing None disables the route, clears the device identifier and name, and closes the
    // input again.
    choose (p.deviceSelector, 1);
    EXPECT_FALSE (list (NamedMidiRouteKind::Input)[0].enabled);
    EXPECT_TRUE (list (NamedMidiRouteKind::Input)[0].deviceIdentifier.isEmpty() && list (NamedMidiRouteKind::Input)[0].deviceName.isEmpty());
    EXPECT_EQ (p.statusValue.getText(), "Disabled");
    EXPECT_FALSE (backend.enabledInputs.contains ("pad"));

    // A saved device that is not there shows as missing and keeps the route as it is.
    setList (NamedMidiRouteKind::Input, { route ("Old", "unplugged") });
    auto& q = open (NamedMidiRouteKind::Input);
    EXPECT_EQ (q.statusValue.getText(), "Device missing");
    // A missing device is shown under its own selector id, 1001, apart from the listed ids 1 and
    // 2.
    EXPECT_EQ (q.deviceSelector.getSelectedId(), 1001);
    EXPECT_EQ (q.deviceSelector.getText(), "Missing: UNPLUGGED");
}

TEST_F (RoutesPageTest, TheMidiRouteTestSendsItsMessagesThroughATemporaryOutputAndSaysSo)
{
    struct Case { NamedMidiRouteKind kind; int sync; int type; juce::StringArray sent; };
    // Every case uses route "Rig" on synth, channel 5. The Lighting rows pair a sync mode with a
    // message type; the velocity of 90 set below shows in the lighting note cases, while sync 2
    // sends F0 at velocity 100 on channel 16 whatever the route's channel.
    const Case cases[] {
        { NamedMidiRouteKind::Output, 0, 0, { "synth Program change 0 Channel 5" } },
        { NamedMidiRouteKind::Notes, 0, 0, { "synth Note on C3 Velocity 96 Channel 5", "synth Note off C3 Velocity 0 Channel 5" } },
        { NamedMidiRouteKind::Lighting, 2, 0, { "synth Note on F0 Velocity 100 Channel 16", "synth Note off F0 Velocity 0 Channel 16" } },
        { NamedMidiRouteKind::Lighting, 1, 1, { "synth Note on C-2 Velocity 90 Channel 5", "synth Note off C-2 Velocity 0 Channel 5" } },
        { NamedMidiRouteKind::Lighting, 0, 0, { "synth Note on C-2 Velocity 90 Channel 5", "synth Note off C-2 Velocity 0 Channel 5" } },
        { NamedMidiRouteKind::Lighting, 3, 1, { "synth Program change 0 Channel 5" } },
        { NamedMidiRouteKind::Lighting, 0, 2, { "synth Controller Bank Select: 127 Channel 5" } },
    };
    lighting.setNoteVelocity (90);
    for (const auto& c : cases)
    {
        backend.clearSent();
        reports.clear();
        // A fresh route and a fresh page for each case, so earlier sends and reports cannot leak
        // in.
        auto r = route ("Rig", "synth", 5);
        r.lightingTimelineSyncMode = c.sync;
        setList (c.kind, { r });
        lighting.setMessageType (static_cast<LightingMessageType> (c.type));
        auto& p = open (c.kind);
        p.testButton.onClick();
        const auto what = juce::String ((int) c.kind) + " " + juce::String (c.sync) + " " + juce::String (c.type);
        EXPECT_EQ (sentTexts(), c.sent) << what;
        ASSERT_EQ (reports.size(), 1u) << what;
        EXPECT_EQ (reports[0], (RouteTestReport { false, "Route Test Sent", "A test MIDI message was sent to Rig." })) << what;
        // The test opens its own output port and closes it, and the manager's output for the route
        // stays null.
        EXPECT_EQ (backend.getOpenPortCount(), 0) << what << ": the temporary output is closed";
        EXPECT_EQ (midi.findMidiOutputForRoute (c.kind, r.id), nullptr) << what << ": the route outputs are left alone";
    }
}

TEST_F (RoutesPageTest, TheRouteTestReportsEveryOtherOutcome)
{
    const LightingCueSettings settings;
    // byName carries a stale identifier but the name DESK, so the test still reaches the desk
    // device by name.
    auto unnamed = route ("", "synth");
    auto byName = route ("Moved", "old-id");
    byName.deviceName = "DESK";
    struct Case { NamedMidiRouteKind kind; NamedMidiRoute r; int status; RouteTestReport expected; juce::StringArray sent; };
    // The status column is passed straight to testMidiRoute: the same missing route gives "Route
    // Test Failed" with 1 and "MIDI Device Missing" with 2; the disabled and input cases send
    // nothing.
    const Case cases[] {
        { NamedMidiRouteKind::Output, unnamed, 1, { false, "Route Test Sent", "A test MIDI message was sent to ." }, { "synth Program change 0 Channel 1" } },
        { NamedMidiRouteKind::Output, byName, 1, { false, "Route Test Sent", "A test MIDI message was sent to Moved." }, { "desk Program change 0 Channel 1" } },
        { NamedMidiRouteKind::Output, route ("Lost", "unplugged"), 1, { true, "Route Test Failed", "Dazod could not open the MIDI device for Lost." }, {} },
        { NamedMidiRouteKind::Output, route ("Lost", "unplugged"), 2, { true, "MIDI Device Missing", "The saved device for Lost is not currently available." }, {} },
        { NamedMidiRouteKind::Notes, route ("Off", {}, 1, false), 0, { false, "Route Disabled", "Choose a MIDI device for this route first." }, {} },
        { NamedMidiRouteKind::Input, route ("Pad", "pad", 9), 1, { false, "Input Route Ready", "Pad is available on MIDI channel 9." }, {} },
    };
    for (const auto& c : cases)
    {
        backend.clearSent();
        // testMidiRoute is called on its own, with no page and no report callback.
        EXPECT_EQ (testMidiRoute (backend, c.r, c.kind, c.status, settings), c.expected) << c.expected.text;
        EXPECT_EQ (sentTexts(), c.sent) << c.expected.text;
    }
}

// A stored lighting type outside the three the lighting route knows makes no message: the test
// says nothing was sent instead of "Route Test Sent".
TEST_F (RoutesPageTest, ALightingTypeThatSendsNothingIsNotReportedAsSent)
{
    AppSettings stored;
    stored.lightingMessageType = static_cast<LightingMessageType> (7);   // as a settings file can hold it
    // applySettings sets the message type that the test button reads.
    lighting.applySettings (stored);
    setList (NamedMidiRouteKind::Lighting, { route ("Lights", "desk") });
    auto& p = open (NamedMidiRouteKind::Lighting);
    p.testButton.onClick();
    EXPECT_TRUE (backend.sentMessages().empty());
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (reports[0].warning);
    EXPECT_NE (reports[0].title, "Route Test Sent");
    EXPECT_EQ (reports[0].text, "Nothing was sent to Lights: the lighting type has no MIDI message to send.");
}

TEST_F (RoutesPageTest, TheOscRouteTestReachesAReceiverOn127001AndReportsOnTheMessageThread)
{
    juce::DatagramSocket receiver (false);
    // Binds the receiver to a free port on the loopback address, so the OSC test needs no fixed
    // port.
    ASSERT_TRUE (bindToOwnPort (receiver, "127.0.0.1"));
    SocketUdpSender sender;
    // The first host has spaces around it, which the report shows trimmed; the second route is
    // profile 1.
    setList (NamedMidiRouteKind::Lighting, { oscRoute ("Maestro", " 127.0.0.1 ", receiver.getBoundPort()),
                  oscRoute ("Generic", "127.0.0.1", receiver.getBoundPort(), 1) });
    auto generic = list (NamedMidiRouteKind::Lighting)[1];
    // A cue address with spaces around it; the first pass expects the trimmed "/scene" on the
    // second route.
    generic.lightingOscCueAddress = " /scene ";
    setList (NamedMidiRouteKind::Lighting, { list (NamedMidiRouteKind::Lighting)[0], generic });

    auto& p = open (NamedMidiRouteKind::Lighting, false, &sender);
    EXPECT_EQ (p.statusValue.getText(), "OSC ready");
    // First pass uses profile 0 and its fixed address, the second uses profile 1 and its own cue
    // address; both send the int 1.
    for (const auto* expectedAddress : { "/show/cue/index", "/scene" })
    {
        reports.clear();
        p.testButton.onClick();
        // Waits up to 10 s for a datagram to arrive before reading it.
        ASSERT_EQ (receiver.waitUntilReady (true, 10000), 1) << expectedAddress;
        char buffer[512];
        const int n = receiver.read (buffer, (int) sizeof (buffer), false);
        auto message = readOscMessage (buffer, (size_t) juce::jmax (0, n));
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->address, expectedAddress);
        EXPECT_EQ (message->getInt().value_or (-1), 1);
        // The report is posted back to the message thread, so messages are pumped until it
        // arrives.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! reports.empty(); }));
        EXPECT_EQ (reports[0], (RouteTestReport { false, "OSC Test Sent",
                                                  "Dazod sent cue value 1 to 127.0.0.1:" + juce::String (receiver.getBoundPort()) + "." }));
        // Switches to the second route for the next pass; after the last pass this selection is
        // not used.
        choose (p.routeSelector, 2);
    }

    // A generic address without "/" is not sent; the test says it failed.
    generic.lightingOscCueAddress = "scene";
    // Set straight into the list, so it lacks the leading "/" that applyOscTarget would add.
    setList (NamedMidiRouteKind::Lighting, { generic });
    reports.clear();
    auto& q = open (NamedMidiRouteKind::Lighting, false, &sender);
    q.testButton.onClick();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! reports.empty(); }));
    EXPECT_EQ (reports.back(), (RouteTestReport { true, "OSC Test Failed", "Dazod could not send the OSC test packet." }));

    // No host: nothing is sent.
    reports.clear();
    // A blank host is reported at once, without pumping, and also changes the status text.
    auto noHost = oscRoute ("Blank", "  ", 7672);
    setList (NamedMidiRouteKind::Lighting, { noHost });
    open (NamedMidiRouteKind::Lighting, false, &sender).testButton.onClick();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0], (RouteTestReport { true, "OSC Target Missing", "Enter a valid OSC host/IP and UDP port for Blank." }));
    EXPECT_EQ (page->statusValue.getText(), "OSC target missing");
}

TEST_F (RoutesPageTest, TheOscRouteTestNeverHoldsTheMessageThreadAndItsAnswerIsDroppedOnceThePageCloses)
{
    HeldUdpSender held;
    setList (NamedMidiRouteKind::Lighting, { oscRoute ("Maestro", "127.0.0.1", 9) });
    auto& p = open (NamedMidiRouteKind::Lighting, false, &held);

    p.testButton.onClick();   // returns while the send is still held
    // Waits until the sending thread has entered send, while the message thread keeps running.
    ASSERT_TRUE (pumpMessagesUntil ([&held] { return held.entered.load() == 1; }));
    EXPECT_TRUE (reports.empty()) << "the answer comes once the send is done";
    held.release.signal();
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! reports.empty(); }));
    EXPECT_EQ (reports[0].title, "OSC Test Sent");

    // The page closes while its test is on the way: the answer finds nobody and does nothing.
    held.release.reset();
    reports.clear();
    page->testButton.onClick();
    ASSERT_TRUE (pumpMessagesUntil ([&held] { return held.entered.load() == 2; }));
    // The page is destroyed while its send is blocked; the answer that follows must not reach the
    // page's callbacks.
    page.reset();
    held.release.signal();
    ASSERT_TRUE (pumpMessagesUntil ([&held] { return held.recorded.sent().size() == 2; }));
    // After the second send is recorded, queued messages run for 50 ms so that a stray report
    // would show.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (reports.empty());
}

TEST_F (RoutesPageTest, TheLightingPageSwitchesToOscShowsTheFieldsEachChoiceUsesAndForcesMaestroChannel16)
{
    setList (NamedMidiRouteKind::Lighting, { route ("Stage", "desk", 3) });
    auto& p = open (NamedMidiRouteKind::Lighting);
    // Output selector id 1 is MIDI and id 2 is OSC.
    EXPECT_EQ (p.lightingOutputSelector.getSelectedId(), 1);
    EXPECT_TRUE (p.syncSelector.isVisible());
    EXPECT_FALSE (p.oscSettingsButton.isVisible());

    // Maestro MIDI forces channel 16, and keeps the channel at 16 whatever is typed.
    choose (p.syncSelector, 3);
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].lightingTimelineSyncMode, 2);
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].channel, 16);
    EXPECT_EQ (p.channelEditor.getText(), "16");
    type (p.channelEditor, "5");
    EXPECT_EQ (p.channelEditor.getText(), "16");
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].channel, 16);
    EXPECT_TRUE (p.hintLabel.getText().startsWith ("MaestroDMX MIDI: channel 16."));
    choose (p.syncSelector, 1);
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].channel, 16) << "another mode leaves 16";

    // Lighting type: the velocity field for notes, the CC number for control changes.
    choose (p.lightingTypeSelector, 3);
    // Type selector id 3 maps to controlChange.
    EXPECT_EQ (lighting.getMessageType(), LightingMessageType::controlChange);
    EXPECT_TRUE (p.ccNumberField.isVisible());
    EXPECT_FALSE (p.velocityField.isVisible());

    // A new route switched to OSC is an enabled MaestroDMX route with the default target.
    p.addButton.onClick();
    auto added = list (NamedMidiRouteKind::Lighting)[1];
    // The host is blanked, so switching to OSC must fill in the default host.
    added.lightingOscHost = " ";
    setList (NamedMidiRouteKind::Lighting, { list (NamedMidiRouteKind::Lighting)[0], added });
    // Re-reads the lists into the page and selects index 1.
    p.refreshRouteList (1);
    choose (p.lightingOutputSelector, 2);
    const auto& osc = list (NamedMidiRouteKind::Lighting)[1];
    EXPECT_TRUE (osc.usesOsc());
    EXPECT_TRUE (osc.enabled);
    EXPECT_EQ (osc.lightingOscProfile, 0);
    EXPECT_EQ (osc.lightingOscHost, defaultLightingOscHost);
    EXPECT_EQ (osc.lightingOscPort, 7672);
    EXPECT_EQ (p.routeSelector.getItemText (1), "Lighting 2  [OSC]");
    EXPECT_EQ (p.statusValue.getText(), "OSC ready");
    EXPECT_TRUE (p.oscSettingsButton.isVisible());
    // Every MIDI-only field is hidden in OSC mode.
    for (auto* hidden : std::initializer_list<juce::Component*> { &p.deviceSelector, &p.channelEditor, &p.syncSelector,
                                                                   &p.lightingTypeSelector, &p.velocityField, &p.ccNumberField, &p.blackoutField })
        EXPECT_FALSE (hidden->isVisible());
    EXPECT_EQ (p.hintLabel.getText(), juce::String::fromUTF8 ("OSC  MaestroDMX  \xe2\x80\xa2  ") + defaultLightingOscHost
                                          + ":7672\nSection cue values are sent on normal section entry and are chased after Live Extend or a seek.");
}

TEST_F (RoutesPageTest, TheOscTargetIsCheckedAndStoredAsTheDialogGivesIt)
{
    setList (NamedMidiRouteKind::Lighting, { route ("Stage", "desk") });
    auto& p = open (NamedMidiRouteKind::Lighting);

    for (const auto* port : { "0", "70000", "" })
    {
        reports.clear();
        // Arguments are route index, profile, host, port text and cue address; a refused target
        // leaves the route on MIDI and gives one report.
        EXPECT_FALSE (p.applyOscTarget (0, 1, "10.0.0.5", port, "/go"));
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0], (RouteTestReport { true, "Invalid OSC Target", "Enter a host/IP and a UDP port from 1 to 65535." }));
        EXPECT_FALSE (list (NamedMidiRouteKind::Lighting)[0].usesOsc()) << port;
    }
    // A blank host is refused too.
    EXPECT_FALSE (p.applyOscTarget (0, 1, "  ", "9000", "/go"));

    struct Case { int profile; const char* cue; const char* stored; };
    // Profile 1: an empty cue becomes "/cue", " lights/go " is trimmed and prefixed with "/", and
    // "/scene" is kept; profile 0 ignores the given cue and stores "/show/cue/index".
    for (const auto& c : { Case { 1, "", "/cue" }, Case { 1, " lights/go ", "/lights/go" }, Case { 1, "/scene", "/scene" },
                           Case { 0, "/ignored", "/show/cue/index" } })
    {
        ASSERT_TRUE (p.applyOscTarget (0, c.profile, " 10.0.0.5 ", "9000", c.cue));
        const auto& r = list (NamedMidiRouteKind::Lighting)[0];
        EXPECT_TRUE (r.usesOsc() && r.enabled);
        EXPECT_EQ (r.lightingOscProfile, c.profile);
        EXPECT_EQ (r.lightingOscHost, "10.0.0.5");
        EXPECT_EQ (r.lightingOscPort, 9000);
        EXPECT_EQ (r.lightingOscCueAddress, c.stored);
        EXPECT_EQ (p.lightingOutputSelector.getSelectedId(), 2);
    }

    // Choosing OSC for a generic route keeps it generic.
    ASSERT_TRUE (p.applyOscTarget (0, 1, "10.0.0.5", "9000", "/go"));
    // Switching to MIDI and back to OSC keeps profile 1.
    choose (p.lightingOutputSelector, 1);
    choose (p.lightingOutputSelector, 2);
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].lightingOscProfile, 1);
}

TEST_F (RoutesPageTest, TheOscTargetDialogOffersTheDefaultHostAndSavesWhatIsEntered)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";
    // An empty host and port 0 make the dialog offer its defaults: the default host, port "1" and
    // cue "/cue".
    auto r = oscRoute ("Cue Box", "", 0, 1);
    r.lightingOscCueAddress = "";
    setList (NamedMidiRouteKind::Lighting, { r });
    auto& p = open (NamedMidiRouteKind::Lighting);
    p.addToDesktop (0);

    // Opened with true, the dialog is the generic one.
    p.editOscTarget (0, true);
    ASSERT_NE (p.oscDialog.getComponent(), nullptr);
    auto* dialog = p.oscDialog.getComponent();
    EXPECT_EQ (dialog->getName(), "Generic OSC Lighting");
    EXPECT_EQ (dialog->getTextEditorContents ("host"), defaultLightingOscHost);
    EXPECT_EQ (dialog->getTextEditorContents ("port"), "1");
    EXPECT_EQ (dialog->getTextEditorContents ("cuePath"), "/cue");
    dialog->getTextEditor ("host")->setText ("127.0.0.1");
    dialog->getTextEditor ("port")->setText ("7000");
    dialog->getTextEditor ("cuePath")->setText ("scene");
    // Exit code 1 accepts; the dialog goes away through the message queue, so messages are pumped
    // until it is gone.
    dialog->exitModalState (1);
    ASSERT_TRUE (pumpMessagesUntil ([&p] { return p.oscDialog.getComponent() == nullptr; }));
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].lightingOscHost, "127.0.0.1");
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].lightingOscPort, 7000);
    // "scene" is stored with a leading "/".
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].lightingOscCueAddress, "/scene");

    // Cancel changes nothing.
    p.editOscTarget (0, false);
    ASSERT_NE (p.oscDialog.getComponent(), nullptr);
    // Opened with false, the dialog is titled for MaestroDMX, yet after cancel the route stays
    // profile 1.
    EXPECT_EQ (p.oscDialog->getName(), "MaestroDMX OSC");
    p.oscDialog->getTextEditor ("host")->setText ("10.1.1.1");
    // Exit code 0 cancels, so the host typed into the dialog is dropped.
    p.oscDialog->exitModalState (0);
    ASSERT_TRUE (pumpMessagesUntil ([&p] { return p.oscDialog.getComponent() == nullptr; }));
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].lightingOscHost, "127.0.0.1");
    EXPECT_EQ (list (NamedMidiRouteKind::Lighting)[0].lightingOscProfile, 1);
    p.removeFromDesktop();
}

TEST_F (RoutesPageTest, RoutePageScreenshots)
{
    setList (NamedMidiRouteKind::Input, { route ("Foot Controller", "pad", 15), route ("", {}, 1, false) });
    setList (NamedMidiRouteKind::Output, { route ("Cantabile", "synth", 1), route ("Yamaha Piano", "unplugged", 2) });
    setList (NamedMidiRouteKind::Notes, { route ("Vocal Tune", "synth", 4) });
    auto maestro = route ("Stage Lighting", "desk", 16);
    maestro.lightingTimelineSyncMode = 2;
    // The lighting list holds a Maestro MIDI route on channel 16 (sync 2), a profile 0 OSC route
    // and a profile 1 OSC route.
    setList (NamedMidiRouteKind::Lighting, { maestro, oscRoute ("Maestro OSC", "127.0.0.1", 7672), oscRoute ("Cue Box", "10.0.0.9", 9000, 1) });

    struct Shot { NamedMidiRouteKind kind; bool network; int route; const char* name; };
    for (const auto& s : { Shot { NamedMidiRouteKind::Input, false, 0, "route-page-inputs" },
                           Shot { NamedMidiRouteKind::Output, false, 0, "route-page-outputs" },
                           Shot { NamedMidiRouteKind::Input, true, 0, "route-page-network-receive" },
                           Shot { NamedMidiRouteKind::Output, true, 1, "route-page-network-send" },
                           Shot { NamedMidiRouteKind::Notes, false, 0, "route-page-notes" },
                           Shot { NamedMidiRouteKind::Lighting, false, 0, "route-page-lighting-midi" },
                           Shot { NamedMidiRouteKind::Lighting, false, 2, "route-page-lighting-osc" } })
    {
        auto& p = open (s.kind, s.network);
        p.setSize (1000, 660);
        // Selector ids are the route index plus one.
        choose (p.routeSelector, s.route + 1);
        const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getWidth(), 1000);
        // The width check always runs; the image is written only when screenshots are asked for.
        saveScreenshotIfAsked (image, s.name);
    }
}
