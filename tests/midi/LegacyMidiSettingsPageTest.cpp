/*
 * Builds a LegacyMidiSettingsPage over a MidiManager with a recording backend (two outputs, one
 * input) and a LightingController, and counts each onSettingsChanged call as one save. Tests check
 * that the combo boxes list "None / Disabled" followed by the devices and pass a choice on to the
 * manager, and that showSettings fills the controls from stored AppSettings, adding one
 * placeholder item for a device that is no longer present. They also check that typed values are
 * clamped into their owners and saved, and that the lighting message type enables only its own
 * fields. Typing is imitated by setText followed by a direct onTextChange call.
 */
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "lighting/LightingController.h"
#include "setlist/SetlistModel.h"
#include "midi/LegacyMidiSettingsPage.h"
#include "midi/MidiDeviceSelection.h"
#include "midi/MidiManager.h"
#include "support/RecordingMidiBackend.h"
#include "support/RecordingUdpSender.h"

// The legacy MIDI and lighting settings page on its own, over a MIDI manager with a
// recording backend and a lighting controller.

namespace
{
struct LegacyMidiSettingsPageTest : public ::testing::Test
{
    LegacyMidiSettingsPageTest()
    {
        backend.outputs = { juce::MidiDeviceInfo ("Synth", "out-1"), juce::MidiDeviceInfo ("Lights", "out-2") };
        backend.inputs = { juce::MidiDeviceInfo ("Pad", "in-1") };
        page.onSettingsChanged = [this] { ++saves; };
        // The selectors only hold device items after this call, and every test depends on those
        // items.
        page.refreshDevices();
    }

    // onTextChange runs as the user's typing would, without a message loop.
    void type (juce::TextEditor& field, const juce::String& text)
    {
        // Passing false keeps the editor from sending its own change message, so onTextChange runs
        // once, from the next line, and each edit counts as exactly one save.
        field.setText (text, false);
        field.onTextChange();
    }

    RecordingMidiBackend backend;
    MidiManager midi { backend };
    SetlistModel setlist;
    RecordingUdpSender udp;
    LightingController lighting { setlist, midi, udp };
    LegacyMidiSettingsPage page { midi, lighting };
    int saves = 0;
};

// Joins each item's id and text, as in "2 Pad", so a single comparison checks ids, names and their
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
    // Item id 1 is always None / Disabled; the devices follow from id 2 in the backend's order.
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
    // Choosing an input saves at once (1), while the three output choices do not (0);
    // getSelectors, indexed by the LegacyMidiSelector value, must return the same combo box.
    for (auto [selector, which, expectedSaves] : cases)
    {
        saves = 0;
        // Item 2 is the first real device in each list.
        selector->setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (midi.getLegacyChoice (which).selectedItemId, 2) << (int) which;
        EXPECT_EQ (saves, expectedSaves) << (int) which;
        EXPECT_EQ (page.getSelectors()[(size_t) which], selector);
    }
}

TEST_F (LegacyMidiSettingsPageTest, StoredSettingsAreShownAndAMissingDeviceGetsItsOwnItem)
{
    AppSettings s;
    // The order is input, program output, notes output, lighting output: the input names a device
    // that is gone, the program output picks item 3, and the notes output's 0 leaves it with no
    // selection.
    s.selectorItemIds = { missingMidiDeviceItemId, 3, 0, 1 };
    // The saved name of the gone input, which becomes the text of its placeholder item.
    s.savedMidiDevices[0] = { "in-gone", "Old Pad" };
    s.dazodMidiChannel = 7;
    s.dazodRemoteListenChannel = 16;
    s.lightingMidiChannel = 5;
    s.lightingNoteVelocity = 90;
    s.lightingCCNumber = 20;
    s.lightingBlackoutValue = 40;
    // Message type 2 shows as item 3, since item ids are the type plus one, and it enables the CC
    // field but not the velocity field.
    s.lightingMessageType = 2;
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
    EXPECT_EQ (page.lightingTypeSelector.getSelectedId(), 3);
    EXPECT_FALSE (page.noteVelocityField.isEnabled());
    EXPECT_TRUE (page.ccNumberField.isEnabled());

    // Showing the missing item again does not add a second one.
    page.showSettings (s);
    // None, Pad and a single missing-device item make three.
    EXPECT_EQ (page.midiInputSelector.getNumItems(), 3);

    // The selector left empty is set to "None / Disabled" as if chosen.
    page.chooseNoneWhereEmpty();
    EXPECT_EQ (page.notesMidiOutputSelector.getSelectedId(), noMidiDeviceItemId);
    EXPECT_EQ (midi.getLegacyChoice (LegacyMidiSelector::notesOutput).selectedItemId, noMidiDeviceItemId);
    EXPECT_EQ (page.dazodMidiOutputSelector.getSelectedId(), 3);
}

TEST_F (LegacyMidiSettingsPageTest, FieldsSetTheirOwnersClampedAndSave)
{
    struct FieldCase { juce::TextEditor* field; const char* text; std::function<int()> value; int expected; };
    // Channels clamp to 1..16 and empty text gives 1; velocity has a floor of 1, the CC number a
    // cap of 127, and the remote listen channel a cap of 16. Each edit saves once.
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
        type (*c.field, c.text);
        EXPECT_EQ (c.value(), c.expected) << c.text;
        EXPECT_EQ (saves, 1) << c.text;
    }
}

TEST_F (LegacyMidiSettingsPageTest, TheLightingTypeEnablesItsFieldsAndSaves)
{
    // The cases start at item 3 because item 1 is already chosen, so each setSelectedId is a real
    // change that fires the handler and saves. Item 3 enables only the CC number, item 1 only
    // velocity, and item 2 neither.
    const std::tuple<int, bool, bool> cases[] { { 3, false, true }, { 1, true, false }, { 2, false, false } };   // item 1 is chosen at first
    for (auto [item, velocity, ccNumber] : cases)
    {
        saves = 0;
        page.lightingTypeSelector.setSelectedId (item, juce::sendNotificationSync);
        EXPECT_EQ (lighting.getMessageType(), item - 1);
        EXPECT_EQ (page.noteVelocityField.isEnabled(), velocity) << item;
        EXPECT_EQ (page.ccNumberField.isEnabled(), ccNumber) << item;
        EXPECT_EQ (saves, 1) << item;
    }
}

TEST_F (LegacyMidiSettingsPageTest, LayoutGivesEveryControlARow)
{
    // At 500x400 every child gets a non-empty box inside the page; the lighting channel label
    // shares its field's row, and that row lies above the program channel row.
    page.setSize (500, 400);
    for (auto* c : page.getChildren())
    {
        EXPECT_FALSE (c->getBounds().isEmpty());
        EXPECT_TRUE (page.getLocalBounds().contains (c->getBounds()));
    }
    EXPECT_EQ (page.lightingChannelLabel.getY(), page.lightingChannelField.getY());
    EXPECT_LT (page.lightingChannelField.getY(), page.dazodMidiChannelField.getY());
}
