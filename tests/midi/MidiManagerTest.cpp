/*
 * Tests MidiManager's device lists, the settings it applies and stores back, its overall route
 * status, and how saving settings interacts with a running recording. The fixture backend lists
 * two outputs and one input. The last test uses its own backend that keeps sending Control
 * Changes, so that any moment the input spends disabled shows up as a lost message. That test also
 * wires a SettingsStore with the manager and a LightingController as owners, and saves after every
 * route edit.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "settings/MidiDeviceSelection.h"
#include "midi/MidiManager.h"
#include "support/RecordingMidiBackend.h"
#include "app/SettingsStore.h"
#include "app/SettingsTestSupport.h"
#include "lighting/LightingController.h"
#include "setlist/SetlistModel.h"
#include "support/RecordingUdpSender.h"

namespace
{
// The name comes first, then the identifier.
juce::MidiDeviceInfo device (const char* name, const char* identifier) { return { name, identifier }; }

NamedMidiRoute route (const juce::String& id, int channel, bool enabled)
{
    NamedMidiRoute r;
    r.id = id;
    r.name = "Route " + id;
    r.channel = channel;
    r.enabled = enabled;
    return r;
}

struct MidiManagerTest : public ::testing::Test
{
    MidiManagerTest()
    {
        backend.outputs = { device ("Synth", "out-1"), device ("Lights", "out-2") };
        backend.inputs = { device ("Pad", "in-1") };
    }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
};
} // namespace

TEST_F (MidiManagerTest, DeviceChoicesListTheBackendsDevicesWithNothingChosen)
{
    midi.refreshLegacyDevices();

    const auto lists = midi.getDeviceLists();
    ASSERT_EQ (lists.inputs.size(), 1);
    ASSERT_EQ (lists.outputs.size(), 2);
    EXPECT_EQ (lists.inputs[0].identifier, "in-1");
    EXPECT_EQ (lists.outputs[1].identifier, "out-2");

    for (auto which : { LegacyMidiSelector::input, LegacyMidiSelector::output,
                        LegacyMidiSelector::notesOutput, LegacyMidiSelector::lightingOutput })
    {
        const auto& choice = midi.getLegacyChoice (which);
        EXPECT_EQ (choice.selectedItemId, 0);
        // The input selector lists the input devices, and the three output selectors list the
        // output devices.
        EXPECT_EQ (choice.devices.size(), which == LegacyMidiSelector::input ? 1 : 2);
    }

    // Nothing is opened or sent by listing devices.
    EXPECT_TRUE (backend.sentMessages().empty());
}

TEST_F (MidiManagerTest, SettingsComeBackAsTheyWereAppliedWithTheChosenItems)
{
    midi.refreshLegacyDevices();

    AppSettings applied;
    for (const auto kind : namedMidiRouteKinds)
        applied.routes.forKind (kind).push_back (route ("r" + juce::String ((int) kind), (int) kind + 2,
                                                        kind != NamedMidiRouteKind::Lighting));
    // A second, disabled output route checks that order is kept and that the route is still listed
    // for songs.
    applied.routes.outputs.push_back (route ("r1b", 9, false));
    applied.midiLearn[2] = { true, 1, 5, 64 };
    applied.dazodMidiChannel = 7;
    applied.dazodRemoteListenChannel = 12;
    applied.savedMidiDevices[(size_t) LegacyMidiSelector::output] = { "out-2", "Lights" };
    // The saved input names a device the backend does not list, yet it must come back unchanged.
    applied.savedMidiDevices[(size_t) LegacyMidiSelector::input] = { "in-9", "Gone" };

    midi.applySettings (applied);
    midi.setLegacySelectedItem (LegacyMidiSelector::output, 3);
    // The output is set to item 3 and the input to the missing-device item.
    midi.setLegacySelectedItem (LegacyMidiSelector::input, missingMidiDeviceItemId);

    EXPECT_EQ (midi.getProgramChannel(), 7);
    EXPECT_EQ (midi.getRemoteListenChannel(), 12);

    AppSettings stored;
    midi.storeSettings (stored);

    for (const auto kind : namedMidiRouteKinds)
    {
        const auto& in = applied.routes.forKind (kind);
        const auto& out = stored.routes.forKind (kind);
        ASSERT_EQ (out.size(), in.size()) << (int) kind;
        for (size_t i = 0; i < in.size(); ++i)
        {
            EXPECT_EQ (out[i].id, in[i].id);
            EXPECT_EQ (out[i].channel, in[i].channel);
            EXPECT_EQ (out[i].enabled, in[i].enabled);
        }
    }

    EXPECT_TRUE (stored.midiLearn[2].assigned);
    EXPECT_EQ (stored.midiLearn[2].type, 1);
    EXPECT_EQ (stored.midiLearn[2].channel, 5);
    EXPECT_EQ (stored.midiLearn[2].number, 64);
    EXPECT_FALSE (stored.midiLearn[0].assigned);
    EXPECT_EQ (stored.dazodMidiChannel, 7);
    EXPECT_EQ (stored.dazodRemoteListenChannel, 12);
    EXPECT_EQ (stored.savedMidiDevices, applied.savedMidiDevices);
    // Selector ids come back indexed by LegacyMidiSelector: input, then output, then the two
    // unchosen selectors at 0.
    EXPECT_EQ (stored.selectorItemIds, (std::array<int, numLegacyMidiSelectors> { missingMidiDeviceItemId, 3, 0, 0 }));

    // A song's events address the first output and notes routes.
    const auto songRoutes = midi.getSongMidiRoutes();
    // The disabled r1b is listed too, after r1.
    EXPECT_EQ (songRoutes.outputIds, juce::StringArray ({ "r1", "r1b" }));
    EXPECT_EQ (songRoutes.notesIds, juce::StringArray ({ "r2" }));
}

TEST_F (MidiManagerTest, TheHeaderStatusIsReadyOnceAnyRouteIsEnabled)
{
    using K = NamedMidiRouteKind;
    struct Case { std::vector<std::pair<K, bool>> routes; int status; };
    // Status is 0 when no route is enabled, even if disabled routes exist. It is 1 once any route
    // of any kind is enabled on a listed device.
    const Case cases[] = {
        { {}, 0 },
        { { { K::Input, false }, { K::Output, false } }, 0 },
        { { { K::Lighting, true } }, 1 },
        { { { K::Input, false }, { K::Notes, true }, { K::Output, true } }, 1 },
    };

    for (const auto& c : cases)
    {
        AppSettings s;
        // n gives each route an id distinct across kinds.
        int n = 0;
        for (auto [kind, enabled] : c.routes)
        {
            // Each route's device is one the system lists: only such a route is ready.
            auto r = route (juce::String (n++), 1, enabled);
            r.deviceIdentifier = kind == K::Input ? "in-1" : "out-1";
            s.routes.forKind (kind).push_back (r);
        }
        midi.applySettings (s);
        EXPECT_EQ (midi.getOverallRouteStatus(), c.status) << c.routes.size();
    }
}

// Saving the settings leaves the MIDI devices alone: a route's name typed key by key, or a
// learned control, saves each time, and a recording that runs meanwhile loses nothing.

namespace
{
// An input device that keeps sending: one Control Change before and one after every change of
// its enabled state, and whenever the test asks. Only while it is enabled do they arrive.
struct StreamingInputBackend final : MidiBackend
{
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return { pad }; }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String&) override { return {}; }

    // Sending both before and after the change means a disable in between shows up as a message
    // that never arrives.
    void setInputEnabled (const juce::String& identifier, bool on) override
    {
        send();
        if (identifier == pad.identifier)
        {
            // Only transitions of the pad from enabled to disabled are counted.
            closes += enabled && ! on ? 1 : 0;
            enabled = on;
        }
        send();
    }

    void send()
    {
        // sent counts every attempt, delivered or not, so comparing it with the captured events
        // reveals drops.
        ++sent;
        if (enabled && receiver != nullptr)
            receiver->handleIncomingFrom (&pad, juce::MidiMessage::controllerEvent (1, 7, sent % 128));
    }

    const juce::MidiDeviceInfo pad { "Pad", "in-pad" };
    MidiManager* receiver = nullptr;
    bool enabled = false;
    int sent = 0, closes = 0;
};
} // namespace

TEST (MidiSettingsSave, FiftySavesDuringARecordingLoseNoIncomingMessage)
{
    ScopedSettingsFolder temp;
    StreamingInputBackend backend;
    MidiManager midi { backend };
    SetlistModel setlist;
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    // From here on, the backend delivers its sends straight into the manager.
    backend.receiver = &midi;

    SettingsStore store;
    store.countDisplays = [] { return 1; };
    store.listMidiDevices = [&midi] { return midi.getDeviceLists(); };
    store.addOwner (midi);
    store.addOwner (lighting);
    // Every settings change, learning included, saves at once.
    midi.onSettingsChanged = [&store] { store.save(); };
    auto options = makeSettingsStoreOptions();
    options.folderName = temp.get().getFullPathName();
    store.configure (options);
    midi.refreshLegacyDevices();
    // The edits below use inputs.front(), so the loaded settings must already hold at least one
    // input route.
    store.load();

    // An input route on the pad, as the route page makes it.
    auto lists = midi.getRoutes();
    lists.inputs.front().deviceIdentifier = "in-pad";
    lists.inputs.front().deviceName = "Pad";
    lists.inputs.front().channel = 1;
    lists.inputs.front().enabled = true;
    midi.setRoutes (lists);
    // Opening the route's device turns the backend's pad on.
    midi.reopenNamedMidiInputs();
    store.save();
    ASSERT_TRUE (backend.enabled);

    // The counters are reset so that only sends from the recording onward are compared.
    backend.sent = 0;
    backend.closes = 0;
    midi.setCcRecordingActive (true);
    midi.reopenNamedMidiInputs();   // as Record CC does

    for (int i = 0; i < 50; ++i)
    {
        // A keystroke in the route's name field: the name changes, the settings are saved.
        auto named = midi.getRoutes();
        named.inputs.front().name = juce::String ("Pad ") + juce::String (i);
        midi.setRoutes (named);
        store.save();
        // A message arrives after every save while the recording runs.
        backend.send();
    }

    midi.setCcRecordingActive (false);
    EXPECT_EQ (backend.closes, 0) << "a save never closes an input";
    // Every counted send, including those around the reopen, must have been captured.
    EXPECT_EQ (midi.takeCapturedCcEvents().size(), backend.sent);
    EXPECT_EQ (store.getSettings().routes.inputs.front().name, "Pad 49");
}
