/*
 * Checks the legacy MIDI and lighting settings page in two groups. The first group uses the page
 * on its own: device lists, stored settings, clamped fields, the lighting message type and the
 * layout. The second group checks that the first route of each named route list (lighting, program
 * output, notes, input) drives the matching legacy choice, channel field and opened device. Both
 * fixtures build the objects in order: a recording backend, then a MidiManager over it, then a
 * LightingController over the manager, then the pages. Every onSettingsChanged call adds one to
 * `saves`, so each check can count how many saves an edit triggers.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "lighting/LightingController.h"
#include "setlist/SetlistModel.h"
#include "app/LegacyMidiSettingsPage.h"
#include "settings/MidiDeviceSelection.h"
#include "midi/MidiManager.h"
#include "support/RecordingMidiBackend.h"
#include "support/RecordingUdpSender.h"
#include "app/NamedMidiRoutesPage.h"

// The legacy MIDI and lighting settings page on its own, over a MIDI manager with a
// recording backend and a lighting controller.

namespace
{
// Two outputs and one input, so each selector lists None/Disabled as item 1 and the devices from
// item 2 in backend order.
struct LegacyMidiSettingsPageTest : public ::testing::Test
{
    LegacyMidiSettingsPageTest()
    {
        backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-1"), juce::MidiDeviceInfo ("Lights", "out-2") };
        backend.inputs = { juce::MidiDeviceInfo ("Pad", "in-1") };
        // The counter is hooked up before refreshDevices, so any save the refresh itself might
        // cause is counted too.
        page.onSettingsChanged = [this] { ++saves; };
        page.refreshDevices();
    }

    // onTextChange runs as the user's typing would, without a message loop.
    void type (juce::TextEditor& field, const juce::String& text)
    {
        // setText is told not to notify, and onTextChange is then called directly, so each edit
        // fires its handler exactly once and synchronously.
        field.setText (text, false);
        field.onTextChange();
    }

    // Members are built in declaration order, so the backend, manager, setlist and UDP sender all
    // exist before the controller and the page that take them by reference.
    RecordingMidiBackend backend;
    MidiManager midi { backend };
    SetlistModel setlist;
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    LegacyMidiSettingsPage page { midi, lighting };
    int saves = 0;
};

// Lists each item as "id text", e.g. "2 Synth", so one comparison checks both the ids and their
// order.
juce::StringArray itemTexts (const juce::ComboBox& combo)
{
    juce::StringArray texts;
    for (int i = 0; i < combo.getNumItems(); ++i)
        texts.add (juce::String (combo.getItemId (i)) + " " + combo.getItemText (i));
    return texts;
}
} // namespace

TEST_F (LegacyMidiSettingsPageTest, SelectorsListTheirDevicesAndAChoiceReachesTheManager)
{
    EXPECT_EQ (itemTexts (page.midiInputSelector), juce::StringArray ({ "1 None / Disabled", "2 Pad" }));
    for (auto* output : { &page.dazodMidiOutputSelector, &page.notesMidiOutputSelector, &page.lightingMidiOutputSelector })
        EXPECT_EQ (itemTexts (*output), juce::StringArray ({ "1 None / Disabled", "2 Synth", "3 Lights" }));

    // Which selector sets which choice, and which of them saves at once.
    const std::tuple<juce::ComboBox*, LegacyMidiSelector, int> cases[] {
        { &page.midiInputSelector, LegacyMidiSelector::input, 1 },
        { &page.dazodMidiOutputSelector, LegacyMidiSelector::output, 0 },
        { &page.notesMidiOutputSelector, LegacyMidiSelector::notesOutput, 0 },
        { &page.lightingMidiOutputSelector, LegacyMidiSelector::lightingOutput, 0 },
    };
    // Only the input selector saves at once (expectedSaves 1), while output choices reach the
    // manager without saving. Resetting `saves` on each pass keeps the counts per selector.
    for (auto [selector, which, expectedSaves] : cases)
    {
        saves = 0;
        selector->setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (midi.getLegacyChoice (which).selectedItemId, 2) << (int) which;
        EXPECT_EQ (saves, expectedSaves) << (int) which;
        // getSelectors is indexed by the LegacyMidiSelector value, so the enum order must match
        // the order of the page's selectors.
        EXPECT_EQ (page.getSelectors()[(size_t) which], selector);
    }
}

TEST_F (LegacyMidiSettingsPageTest, StoredSettingsAreShownAndAMissingDeviceGetsItsOwnItem)
{
    AppSettings s;
    // The ids follow the selector order input, output, notesOutput, lightingOutput. Here the input
    // is missing, the output is item 3 (Lights), the notes output is 0 (nothing chosen) and the
    // lighting output is item 1.
    s.selectorItemIds = { missingMidiDeviceItemId, 3, 0, 1 };
    s.savedMidiDevices[0] = { "in-gone", "Old Pad" };
    s.dazodMidiChannel = 7;
    s.dazodRemoteListenChannel = 16;
    s.lightingMidiChannel = 5;
    s.lightingNoteVelocity = 90;
    s.lightingCCNumber = 20;
    s.lightingBlackoutValue = 40;
    s.lightingMessageType = LightingMessageType::controlChange;
    // The lighting fields are shown from the controller's settings, so the controller is given
    // them before showSettings.
    lighting.applySettings (s);

    page.showSettings (s);
    EXPECT_EQ (page.midiInputSelector.getSelectedId(), missingMidiDeviceItemId);
    EXPECT_EQ (page.midiInputSelector.getText(), getMissingMidiDeviceItemText ("Old Pad"));
    EXPECT_EQ (midi.getLegacyChoice (LegacyMidiSelector::input).selectedItemId, missingMidiDeviceItemId);
    EXPECT_EQ (page.dazodMidiOutputSelector.getSelectedId(), 3);
    EXPECT_EQ (page.notesMidiOutputSelector.getSelectedId(), 0);

    const std::pair<juce::TextEditor*, const char*> fields[] {
        { &page.dazodMidiChannelField, "7" }, { &page.remoteListenChannelField, "16" },
        { &page.lightingChannelField, "5" }, { &page.noteVelocityField, "90" },
        { &page.ccNumberField, "20" }, { &page.blackoutValueField, "40" },
    };
    for (auto [field, text] : fields)
        EXPECT_EQ (field->getText(), text);
    // The lighting type's item id is its message type value plus one, so controlChange shows as
    // item 3. That choice enables the CC field and disables the velocity field.
    EXPECT_EQ (page.lightingTypeSelector.getSelectedId(), 3);
    EXPECT_FALSE (page.noteVelocityField.isEnabled());
    EXPECT_TRUE (page.ccNumberField.isEnabled());

    // Showing the missing item again does not add a second one.
    page.showSettings (s);
    // The items are None, Pad and the single missing "Old Pad" entry, so a second showSettings
    // reuses the item instead of adding one.
    EXPECT_EQ (page.midiInputSelector.getNumItems(), 3);

    // The selector left empty is set to "None / Disabled" as if chosen.
    page.chooseNoneWhereEmpty();
    EXPECT_EQ (page.notesMidiOutputSelector.getSelectedId(), noMidiDeviceItemId);
    EXPECT_EQ (midi.getLegacyChoice (LegacyMidiSelector::notesOutput).selectedItemId, noMidiDeviceItemId);
    EXPECT_EQ (page.dazodMidiOutputSelector.getSelectedId(), 3);
}

// Each field clamps to its range: channels to 1..16 (0 gives 1, 99 gives 16, 40 gives 16),
// velocity to at least 1, and CC to at most 127. Empty text on the program channel gives 1.
TEST_F (LegacyMidiSettingsPageTest, FieldsSetTheirOwnersClampedAndSave)
{
    struct FieldCase { juce::TextEditor* field; const char* text; std::function<int()> value; int expected; };
    const FieldCase cases[] {
        { &page.lightingChannelField, "0", [this] { return lighting.getMidiChannel(); }, 1 },
        { &page.lightingChannelField, "99", [this] { return lighting.getMidiChannel(); }, 16 },
        { &page.dazodMidiChannelField, "12", [this] { return midi.getProgramChannel(); }, 12 },
        { &page.dazodMidiChannelField, "", [this] { return midi.getProgramChannel(); }, 1 },
        { &page.noteVelocityField, "0", [this] { return lighting.getNoteVelocity(); }, 1 },
        { &page.ccNumberField, "200", [this] { return lighting.getCcNumber(); }, 127 },
        { &page.blackoutValueField, "64", [this] { return lighting.getBlackoutValue(); }, 64 },
        { &page.remoteListenChannelField, "40", [this] { return midi.getRemoteListenChannel(); }, 16 },
    };
    for (const auto& c : cases)
    {
        saves = 0;
        // Each typed value saves exactly once, even when it is clamped.
        type (*c.field, c.text);
        EXPECT_EQ (c.value(), c.expected) << c.text;
        EXPECT_EQ (saves, 1) << c.text;
    }
}

TEST_F (LegacyMidiSettingsPageTest, TheLightingTypeEnablesItsFieldsAndSaves)
{
    // Item 1 is already chosen, so starting at 3 makes each pick a real change. A ComboBox sends
    // no change notification when the id is the same, so picking 1 first would skip the handler
    // and the save.
    const std::tuple<int, bool, bool> cases[] { { 3, false, true }, { 1, true, false }, { 2, false, false } };   // item 1 is chosen at first
    for (auto [item, velocity, ccNumber] : cases)
    {
        saves = 0;
        page.lightingTypeSelector.setSelectedId (item, juce::sendNotificationSync);
        // Item 1 (the first message type) enables velocity only, item 3 enables the CC number
        // only, and item 2 enables neither.
        EXPECT_EQ ((int) lighting.getMessageType(), item - 1);
        EXPECT_EQ (page.noteVelocityField.isEnabled(), velocity) << item;
        EXPECT_EQ (page.ccNumberField.isEnabled(), ccNumber) << item;
        EXPECT_EQ (saves, 1) << item;
    }
}

TEST_F (LegacyMidiSettingsPageTest, LayoutGivesEveryControlARow)
{
    // Sizing the page runs its layout. Every child then needs a non-empty area that lies inside
    // the page.
    page.setSize (500, 400);
    for (auto* c : page.getChildren())
    {
        EXPECT_FALSE (c->getBounds().isEmpty());
        EXPECT_TRUE (page.getLocalBounds().contains (c->getBounds()));
    }
    EXPECT_EQ (page.lightingChannelLabel.getY(), page.lightingChannelField.getY());
    EXPECT_LT (page.lightingChannelField.getY(), page.dazodMidiChannelField.getY());
}

// The first route of each list drives the older single-device choice and channel of its kind:
// the lighting output that blackout goes to, the program output, the notes output and the
// listened input. Checked with the recording MIDI double after each edit on the route pages
// and after the settings load.

namespace
{
// The route name repeats its id. A route with an empty device identifier is built disabled.
NamedMidiRoute selectorRoute (const juce::String& id, const juce::String& device, const juce::String& deviceName, int channel)
{
    NamedMidiRoute r;
    r.id = id;
    r.name = id;
    r.deviceIdentifier = device;
    r.deviceName = deviceName;
    r.channel = channel;
    r.enabled = device.isNotEmpty();
    return r;
}

// Four outputs, one of them the system GS wavetable synth, and two inputs. The item ids from
// itemOf follow this order: out-synth 2, out-desk 3, out-lights 4, out-gs 5.
struct FirstRouteSelectors : public ::testing::Test
{
    FirstRouteSelectors()
    {
        backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-synth"), juce::MidiDeviceInfo ("Desk", "out-desk"),
                            juce::MidiDeviceInfo ("Lights", "out-lights"),
                            juce::MidiDeviceInfo ("Microsoft GS Wavetable Synth", "out-gs") };
        backend.inputs = { juce::MidiDeviceInfo ("Pad", "in-pad"), juce::MidiDeviceInfo ("Keys", "in-keys") };
        legacyPage.onSettingsChanged = [this] { ++saves; };
        legacyPage.refreshDevices();
    }

    // The start-up load as the settings store runs it: the saved keys, the routes, the owners.
    void load (AppSettings s)
    {
        MidiDeviceLists devices;
        devices.inputs = backend.inputs;
        devices.outputs = backend.outputs;
        // Saved device identifiers are matched against the backend's current lists before any
        // owner applies them. The manager, then the controller, then the legacy page take the
        // settings, and selectors left at 0 become None.
        s.resolveMidiDevices (devices);
        midi.applySettings (s);
        lighting.applySettings (s);
        legacyPage.showSettings (s);
        legacyPage.chooseNoneWhereEmpty();
    }

    NamedMidiRoutesPage& open (NamedMidiRouteKind kind)
    {
        // Assigning the unique_ptr destroys any previously opened route page before the new page
        // is used. Its save hook feeds the same counter as the legacy page.
        page = std::make_unique<NamedMidiRoutesPage> (midi, backend, lighting, udp, kind, false);
        page->onSettingsChanged = [this] { ++saves; };
        return *page;
    }

    // Where the blackout goes now: the device and the channel of its message.
    std::pair<juce::String, int> blackoutTarget()
    {
        // Messages recorded earlier are cleared so that only the blackout toggle's output is read.
        // The first message gives the device and channel. If nothing was sent, the result is
        // "nothing" on channel 0.
        backend.clearSent();
        lighting.toggleBlackout();
        const auto sent = backend.sentMessages();
        if (sent.empty())
            return { "nothing", 0 };
        return { sent.front().deviceIdentifier, sent.front().message.getChannel() };
    }

    static void choose (juce::ComboBox& box, int id)
    {
        // Selecting without notification and then calling onChange runs the handler once and
        // synchronously, with no message loop.
        box.setSelectedId (id, juce::dontSendNotification);
        box.onChange();
    }

    static void type (juce::TextEditor& field, const juce::String& text)
    {
        field.setText (text, false);
        field.onTextChange();
    }

    static int itemOf (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier)
    {
        for (int i = 0; i < devices.size(); ++i)
            if (devices.getReference (i).identifier == identifier)
                return i + 2;
        // An identifier not in the list gives 0, the id of an empty selection.
        return 0;
    }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
    SetlistModel setlist;
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    LegacyMidiSettingsPage legacyPage { midi, lighting };
    std::unique_ptr<NamedMidiRoutesPage> page;
    int saves = 0;
};
} // namespace

// Load, then each edit of the lighting page: blackout goes to the first lighting route's device
// on its channel, and the lighting selector and channel field show it.
TEST_F (FirstRouteSelectors, BlackoutFollowsTheFirstLightingRouteThroughEveryEdit)
{
    AppSettings s;
    s.savedMidiDevices[(size_t) LegacyMidiSelector::lightingOutput] = { "out-synth", "Synth" };
    s.lightingMidiChannel = 5;
    s.routes.lighting = { selectorRoute ("front", "out-desk", "Desk", 3), selectorRoute ("back", "out-synth", "Synth", 7) };
    // The saved legacy lighting output (out-synth, channel 5) loses to the first lighting route,
    // front on out-desk, channel 3.
    load (s);
    EXPECT_EQ (blackoutTarget(), std::make_pair (juce::String ("out-desk"), 3)) << "at load";

    auto& p = open (NamedMidiRouteKind::Lighting);
    // The first route is selected so the device, channel and sync edits apply to it.
    choose (p.routeSelector, 1);

    struct Step { const char* what; std::function<void()> edit; juce::String device; int channel; };
    const Step steps[] {
        { "its device", [&] { choose (p.deviceSelector, itemOf (backend.outputs, "out-lights")); }, "out-lights", 3 },
        { "its channel", [&] { type (p.channelEditor, "9"); }, "out-lights", 9 },
        { "its sync mode", [&] { choose (p.syncSelector, 3); }, "out-lights", 16 },   // MaestroDMX MIDI forces 16
        { "a route added", [&] { p.addButton.onClick(); }, "out-lights", 16 },
        { "the first removed", [&] { choose (p.routeSelector, 1); p.removeButton.onClick(); }, "out-synth", 7 },
    };

    for (const auto& step : steps)
    {
        saves = 0;
        step.edit();
        EXPECT_EQ (blackoutTarget(), std::make_pair (step.device, step.channel)) << step.what;
        EXPECT_EQ (lighting.getMidiChannel(), step.channel) << step.what;
        EXPECT_EQ (legacyPage.lightingChannelField.getText(), juce::String (step.channel)) << step.what;
        EXPECT_EQ (legacyPage.lightingMidiOutputSelector.getSelectedId(), itemOf (backend.outputs, step.device)) << step.what;
        // Each edit, including the ones that leave the blackout target unchanged, saves exactly
        // once.
        EXPECT_EQ (saves, 1) << step.what << ": one save for the edit";
    }

    // The choice is what the next save stores.
    AppSettings stored;
    // storeSettings writes what the owners hold now, so the copied first-route choice (out-synth,
    // channel 7) is what gets stored.
    midi.storeSettings (stored);
    lighting.storeSettings (stored);
    EXPECT_EQ (stored.savedMidiDevices[(size_t) LegacyMidiSelector::lightingOutput].identifier, "out-synth");
    EXPECT_EQ (stored.lightingMidiChannel, 7);

    // A first route on OSC copies nothing: an edit of the second leaves the choice as it was.
    choose (p.routeSelector, 1);
    // After the removal, route 1 is back and route 2 is the route added earlier.
    choose (p.lightingOutputSelector, 2);
    choose (p.routeSelector, 2);
    choose (p.deviceSelector, itemOf (backend.outputs, "out-desk"));
    EXPECT_EQ (blackoutTarget(), std::make_pair (juce::String ("out-synth"), 7));
}

// The other three kinds: the program output and channel, the notes output, the listened input
// and its channel. A device no longer listed shows as missing and opens nothing.
TEST_F (FirstRouteSelectors, TheProgramNotesAndInputChoicesFollowTheirFirstRoutes)
{
    AppSettings s;
    s.routes.inputs = { selectorRoute ("pad", "in-pad", "Pad", 15) };
    s.routes.outputs = { selectorRoute ("main", "out-synth", "Synth", 1) };
    s.routes.notes = { selectorRoute ("tune", "out-synth", "Synth", 1) };
    // At load the first output and notes routes open out-synth, and the first input route enables
    // in-pad.
    load (s);
    ASSERT_NE (midi.getProgramOutput(), nullptr);
    EXPECT_EQ (midi.getProgramOutput()->getDeviceInfo().identifier, "out-synth");
    EXPECT_EQ (backend.enabledInputs, juce::StringArray ({ "in-pad" }));

    {
        auto& p = open (NamedMidiRouteKind::Output);
        choose (p.deviceSelector, itemOf (backend.outputs, "out-desk"));
        type (p.channelEditor, "4");
        ASSERT_NE (midi.getProgramOutput(), nullptr);
        EXPECT_EQ (midi.getProgramOutput()->getDeviceInfo().identifier, "out-desk");
        EXPECT_EQ (midi.getProgramChannel(), 4);
        EXPECT_EQ (legacyPage.dazodMidiChannelField.getText(), "4");
        EXPECT_EQ (legacyPage.dazodMidiOutputSelector.getSelectedId(), itemOf (backend.outputs, "out-desk"));
    }
    {
        auto& p = open (NamedMidiRouteKind::Notes);
        choose (p.deviceSelector, itemOf (backend.outputs, "out-lights"));
        ASSERT_NE (midi.getNotesOutput(), nullptr);
        EXPECT_EQ (midi.getNotesOutput()->getDeviceInfo().identifier, "out-lights");
    }
    {
        auto& p = open (NamedMidiRouteKind::Input);
        choose (p.deviceSelector, itemOf (backend.inputs, "in-keys"));
        type (p.channelEditor, "3");
        EXPECT_EQ (midi.getRemoteListenChannel(), 3);
        EXPECT_EQ (midi.getLegacyChoice (LegacyMidiSelector::input).savedIdentifier, "in-keys");
        EXPECT_EQ (legacyPage.remoteListenChannelField.getText(), "3");
        // Switching the first input route to in-keys leaves only in-keys enabled, so in-pad is no
        // longer listened to.
        EXPECT_EQ (backend.enabledInputs, juce::StringArray ({ "in-keys" }));
    }

    // The output's device unplugged: at the next edit the choice shows it missing and the
    // output closes.
    backend.outputs.remove (1);
    // Removing index 1 drops Desk, and Lights moves to item 3. The selectors are refilled from the
    // shortened list.
    legacyPage.refreshDevices();
    auto& p = open (NamedMidiRouteKind::Output);
    // Any edit of the output route copies its first route again, and out-desk is no longer listed.
    // The legacy output choice therefore shows the missing item, and the program output is closed.
    type (p.channelEditor, "5");
    EXPECT_EQ (midi.getProgramOutput(), nullptr);
    EXPECT_EQ (legacyPage.dazodMidiOutputSelector.getSelectedId(), missingMidiDeviceItemId);
    EXPECT_EQ (legacyPage.dazodMidiOutputSelector.getText(), getMissingMidiDeviceItemText ("Desk"));
}

// The system's software GM synth is never opened for notes or lighting, whether chosen on the
// selector or copied from a first route; its choice is kept. The program output opens it.
TEST_F (FirstRouteSelectors, TheSoftwareSynthIsNeverOpenedForNotesOrLighting)
{
    // Empty settings, so every selector starts at None once load has run.
    load ({});
    const int gs = itemOf (backend.outputs, "out-gs");

    struct Case { juce::ComboBox* selector; LegacyMidiSelector which; std::function<bool()> opened; bool expected; };
    const Case cases[] {
        { &legacyPage.dazodMidiOutputSelector, LegacyMidiSelector::output, [&] { return midi.getProgramOutput() != nullptr; }, true },
        { &legacyPage.notesMidiOutputSelector, LegacyMidiSelector::notesOutput, [&] { return midi.getNotesOutput() != nullptr; }, false },
        { &legacyPage.lightingMidiOutputSelector, LegacyMidiSelector::lightingOutput, [&] { return lighting.hasOutput(); }, false },
    };
    for (const auto& c : cases)
    {
        // The choice is stored as out-gs whether or not the device was opened. Only the program
        // output actually opens it.
        c.selector->setSelectedId (gs, juce::sendNotificationSync);
        EXPECT_EQ (c.opened(), c.expected) << (int) c.which;
        EXPECT_EQ (midi.getLegacyChoice (c.which).savedIdentifier, "out-gs") << (int) c.which;
    }

    // The first lighting route moved onto it.
    legacyPage.lightingMidiOutputSelector.setSelectedId (itemOf (backend.outputs, "out-desk"), juce::sendNotificationSync);
    ASSERT_TRUE (lighting.hasOutput());
    auto& p = open (NamedMidiRouteKind::Lighting);
    choose (p.routeSelector, 1);
    choose (p.deviceSelector, gs);
    EXPECT_FALSE (lighting.hasOutput());
    // With the lighting output closed, toggling blackout sends no message.
    EXPECT_EQ (blackoutTarget().first, "nothing");
}
