/*
 * Builds a settings page whose four device selectors and six number fields write straight into
 * MidiManager and LightingController, and which reads those owners back to show their state. Each
 * device selector first copies its selected item ID into the manager's legacy choice, then tells
 * the owner that the output or input changed. Each number field clamps its text and stores it
 * through a setter callback. Device item IDs exist only after refreshDevices has filled the
 * selectors, so it comes before showSettings and chooseNoneWhereEmpty, which select by ID.
 * showChoices runs on the manager's callback to mirror changes made elsewhere without firing any
 * handler.
 */
#include "app/LegacyMidiSettingsPage.h"

#include "ui/ControlSetup.h"
#include "lighting/LightingController.h"
#include "settings/MidiDeviceSelection.h"
#include "midi/MidiManager.h"

namespace
{
using namespace ControlSetup;

// Text of a numeric field as an integer: non-digits give 0.
int digitsValue (const juce::TextEditor& field)
{
    return field.getText().getIntValue();
}
} // namespace

LegacyMidiSettingsPage::LegacyMidiSettingsPage (MidiManager& midiToUse, LightingController& lightingToUse)
    : midi (midiToUse), lighting (lightingToUse)
{
    // The choices hold what the selectors show; each selection reaches them before its handler runs.
    const auto chosen = [this] (LegacyMidiSelector which)
    { midi.setLegacySelectedItem (which, getSelectors()[(size_t) which]->getSelectedId()); };
    dazodMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::output);
        midi.programOutputChanged();
    };
    lightingMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::lightingOutput);
        lighting.midiOutputChanged();
    };
    notesMidiOutputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::notesOutput);
        midi.notesOutputChanged();
    };
    // Of the four device handlers, only the input handler also reports settingsChanged.
    midiInputSelector.onChange = [this, chosen]
    {
        chosen (LegacyMidiSelector::input);
        midi.inputSelectionChanged();
        settingsChanged();
    };

    setUpLabel (lightingTypeLabel, "Lighting Type:", juce::Justification::centredLeft);
    lightingTypeSelector.addItem ("MIDI Note", 1);
    lightingTypeSelector.addItem ("Program Change", 2);
    lightingTypeSelector.addItem ("Control Change", 3);
    // dontSendNotification leaves the controller's message type untouched while the page is built;
    // IDs start at 1 because 0 means no selection in a ComboBox.
    lightingTypeSelector.setSelectedId (1, juce::dontSendNotification);
    lightingTypeSelector.onChange = [this]
    {
        // IDs 1 to 3 map to message types 0 to 2: choosing Control Change, ID 3, sets type 2, and
        // showSettings adds the one back.
        lighting.setMessageType (static_cast<LightingMessageType> (lightingTypeSelector.getSelectedId() - 1));
        // Runs after setMessageType because the enabled states are read back from the controller.
        updateLightingTypeFields();
        settingsChanged();
    };

    // The owners hold the values; a field shows one and sets it, clamped to its range.
    struct NumberSetting { juce::Label& label; const char* title; juce::TextEditor& field; int digits; int value; std::function<void (int)> store; int low, high; };
    // Each initial value is read from its owner once, here; later changes reach the fields only
    // through showSettings or showChoices.
    const NumberSetting numberSettings[] {
        { lightingChannelLabel, "Lighting Channel:", lightingChannelField, 2, lighting.getMidiChannel(), [this] (int v) { lighting.setMidiChannel (v); }, 1, 16 },
        { dazodMidiChannelLabel, "Dazod MIDI Channel:", dazodMidiChannelField, 2, midi.getProgramChannel(), [this] (int v) { midi.setProgramChannel (v); }, 1, 16 },
        { noteVelocityLabel, "Note Velocity:", noteVelocityField, 3, lighting.getNoteVelocity(), [this] (int v) { lighting.setNoteVelocity (v); }, 1, 127 },
        { ccNumberLabel, "CC Number:", ccNumberField, 3, lighting.getCcNumber(), [this] (int v) { lighting.setCcNumber (v); }, 0, 127 },
        { blackoutValueLabel, "Blackout Value:", blackoutValueField, 3, lighting.getBlackoutValue(), [this] (int v) { lighting.setBlackoutValue (v); }, 0, 127 },
        { remoteListenChannelLabel, "Remote Listen Channel:", remoteListenChannelField, 2, midi.getRemoteListenChannel(), [this] (int v) { midi.setRemoteListenChannel (v); }, 1, 16 },
    };

    for (const auto& setting : numberSettings)
    {
        setUpLabel (setting.label, setting.title, juce::Justification::centredLeft);
        setUpNumberField (setting.field, setting.digits, juce::String (setting.value));
        // The array is local to the constructor and is destroyed when it returns, so the handler
        // captures copies of the pointer, the setter and the bounds rather than a reference to the
        // entry.
        auto* field = &setting.field;
        const auto store = setting.store;
        const int low = setting.low, high = setting.high;
        setting.field.onTextChange = [this, field, store, low, high]
        {
            // Stores the clamped number but leaves the typed text as it is: typing 20 in a channel
            // field stores 16 while 20 stays visible, and clearing the field stores the low bound,
            // 1 for a channel or 0 for the CC number.
            store (juce::jlimit (low, high, digitsValue (*field)));
            settingsChanged();
        };
    }

    // The four device selectors have no label of their own; resized leaves their label column
    // empty.
    for (auto* c : std::initializer_list<juce::Component*> {
             &midiInputSelector, &dazodMidiOutputSelector, &notesMidiOutputSelector, &lightingMidiOutputSelector,
             &lightingTypeLabel, &lightingTypeSelector, &lightingChannelLabel, &lightingChannelField,
             &dazodMidiChannelLabel, &dazodMidiChannelField, &noteVelocityLabel, &noteVelocityField,
             &ccNumberLabel, &ccNumberField, &blackoutValueLabel, &blackoutValueField,
             &remoteListenChannelLabel, &remoteListenChannelField })
        addAndMakeVisible (c);

    // Registered last, after every child exists, so a callback from the manager finds the whole
    // page ready to show.
    midi.onLegacyChoicesChanged = [this] { showChoices(); };
}

LegacyMidiSettingsPage::~LegacyMidiSettingsPage()
{
    // Cleared so the manager no longer calls showChoices on a page that is being destroyed.
    midi.onLegacyChoicesChanged = nullptr;
}

std::array<juce::ComboBox*, numLegacyMidiSelectors> LegacyMidiSettingsPage::getSelectors()
{
    // This order sets the index each LegacyMidiSelector value maps to; showSettings and
    // showChoices pair index i with the same slot in the settings and in the manager.
    return {&midiInputSelector, &dazodMidiOutputSelector, &notesMidiOutputSelector, &lightingMidiOutputSelector};
}

void LegacyMidiSettingsPage::refreshDevices()
{
    // The manager rebuilds its device lists first, so each fillDeviceSelector reads the fresh
    // list.
    midi.refreshLegacyDevices();
    for (auto which : { LegacyMidiSelector::output, LegacyMidiSelector::lightingOutput,
                        LegacyMidiSelector::notesOutput, LegacyMidiSelector::input })
        fillDeviceSelector (which);
}

void LegacyMidiSettingsPage::fillDeviceSelector (LegacyMidiSelector which)
{
    const auto& devices = midi.getLegacyChoice (which).devices;
    auto& selector = *getSelectors()[(size_t) which];
    // Clearing without notification leaves the selection at 0 and runs no handler, so no device is
    // closed here; chooseNoneWhereEmpty later treats that 0 as empty.
    selector.clear (juce::dontSendNotification);
    selector.addItem ("None / Disabled", 1);
    // Device i gets ID i + 2, so it never collides with the None item's 1: the third device, index
    // 2, becomes item 4.
    for (int i = 0; i < devices.size(); ++i)
        selector.addItem (devices.getReference (i).name, i + 2);
}

void LegacyMidiSettingsPage::showSettings (const AppSettings& s)
{
    const auto selectors = getSelectors();
    for (size_t i = 0; i < selectors.size(); ++i)
    {
        auto& combo = *selectors[i];
        const int itemId = s.selectorItemIds[i];

        // A saved device that is not connected has no item of its own, so the Missing item is
        // added once, before setSelectedId looks for that ID.
        if (itemId == missingMidiDeviceItemId && combo.indexOfItemId (missingMidiDeviceItemId) < 0)
            combo.addItem (getMissingMidiDeviceItemText (s.savedMidiDevices[i].name), missingMidiDeviceItemId);

        // Synchronous notification runs each selector's onChange now, which copies the ID into the
        // manager and reopens the device before the next selector is handled.
        combo.setSelectedId (itemId, juce::sendNotificationSync);
    }

    const std::pair<juce::TextEditor*, int> fields[] = {
        {&dazodMidiChannelField, s.dazodMidiChannel},
        {&remoteListenChannelField, s.dazodRemoteListenChannel},
        {&lightingChannelField, s.lightingMidiChannel},
        {&noteVelocityField, s.lightingNoteVelocity},
        {&ccNumberField, s.lightingCCNumber},
        {&blackoutValueField, s.lightingBlackoutValue},
    };

    // Passing false sends no change message, so onTextChange does not fire and the values are
    // neither written back to the owners nor reported.
    for (auto& [field, value] : fields)
        field->setText (juce::String (value), false);

    // With no notification, the controller's message type is not set from the settings here, and
    // updateLightingTypeFields reads the type the controller already holds.
    lightingTypeSelector.setSelectedId ((int) s.lightingMessageType + 1, juce::dontSendNotification);
    updateLightingTypeFields();
}

void LegacyMidiSettingsPage::showChoices()
{
    const auto selectors = getSelectors();
    for (size_t i = 0; i < selectors.size(); ++i)
    {
        // Casting i back to the enum relies on getSelectors listing the combos in enum order.
        const auto& c = midi.getLegacyChoice ((LegacyMidiSelector) i);
        auto& combo = *selectors[i];
        // Adds the Missing item or rewrites its text with the saved name the manager now holds,
        // since that name can differ from the one the item showed before.
        if (c.selectedItemId == missingMidiDeviceItemId)
        {
            const auto text = getMissingMidiDeviceItemText (c.savedName);
            if (combo.indexOfItemId (missingMidiDeviceItemId) < 0)
                combo.addItem (text, missingMidiDeviceItemId);
            else
                combo.changeItemText (missingMidiDeviceItemId, text);
        }
        // No notification, so mirroring the manager's state never calls back into it and reopens
        // nothing.
        combo.setSelectedId (c.selectedItemId, juce::dontSendNotification);
    }

    // Only the three channel fields are refreshed from the owners; velocity, CC number and
    // blackout keep their current text.
    dazodMidiChannelField.setText (juce::String (midi.getProgramChannel()), false);
    remoteListenChannelField.setText (juce::String (midi.getRemoteListenChannel()), false);
    lightingChannelField.setText (juce::String (lighting.getMidiChannel()), false);
}

void LegacyMidiSettingsPage::chooseNoneWhereEmpty()
{
    // A selector counts as empty when it has items but none is chosen (ID 0, as fillDeviceSelector
    // leaves it); choosing ID 1 with synchronous notification runs its handler just as a user's
    // choice would.
    for (auto* legacy : { &dazodMidiOutputSelector, &lightingMidiOutputSelector, &midiInputSelector, &notesMidiOutputSelector })
        if (legacy->getNumItems() > 0 && legacy->getSelectedId() == 0)
            legacy->setSelectedId (1, juce::sendNotificationSync);
}

void LegacyMidiSettingsPage::updateLightingTypeFields()
{
    noteVelocityField.setEnabled (lighting.usesNoteVelocity());
    ccNumberField.setEnabled (lighting.usesCcNumber());
}

void LegacyMidiSettingsPage::settingsChanged()
{
    // With no listener attached, edits stay with the owners and nothing is reported.
    if (onSettingsChanged)
        onSettingsChanged();
}

void LegacyMidiSettingsPage::resized()
{
    // One row a setting: its label on the left, its control on the right.
    constexpr int rowHeight = 28, gap = 6;
    // The label column is at most 200 px and at most half the width: a 500 px page leaves 488 px
    // inside the margin and a 200 px column, while a 300 px page leaves 288 px and a 144 px
    // column.
    auto area = getLocalBounds().reduced (gap);
    const int labelWidth = juce::jmin (200, area.getWidth() / 2);

    const std::pair<juce::Component*, juce::Component*> rows[] {
        { nullptr, &midiInputSelector }, { nullptr, &dazodMidiOutputSelector },
        { nullptr, &notesMidiOutputSelector }, { nullptr, &lightingMidiOutputSelector },
        { &lightingTypeLabel, &lightingTypeSelector }, { &lightingChannelLabel, &lightingChannelField },
        { &dazodMidiChannelLabel, &dazodMidiChannelField }, { &noteVelocityLabel, &noteVelocityField },
        { &ccNumberLabel, &ccNumberField }, { &blackoutValueLabel, &blackoutValueField },
        { &remoteListenChannelLabel, &remoteListenChannelField },
    };

    // Eleven rows of 28 px with 6 px gaps take 374 px; once the area runs out, removeFromTop gives
    // zero-height rows instead of failing.
    for (auto [label, control] : rows)
    {
        auto row = area.removeFromTop (rowHeight);
        area.removeFromTop (gap);
        // The label column is taken even for rows without a label, so every control starts at the
        // same x.
        const auto labelArea = row.removeFromLeft (labelWidth);
        if (label != nullptr)
            label->setBounds (labelArea);
        control->setBounds (row);
    }
}
