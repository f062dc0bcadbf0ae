/*
 * Shows the settings page for one kind of named MIDI route, and for the lighting kind also its OSC
 * and cue fields. The constructor builds the widgets and wires their callbacks, then selects a
 * starting route. Most route edits work the same way: `editRoute` copies MidiManager's whole route
 * lists, changes one route and hands them back with `setRoutes`. `routesEdited` then syncs the
 * single-device selectors, reopens inputs on the input page and reports the settings change.
 * `refreshRouteList` rebuilds the route selector, then `refreshRouteEditor` fills the fields and
 * `updateStatus` shows the status; the `updating` flag keeps those programmatic refills from
 * firing the edit callbacks.
 */
#include "app/NamedMidiRoutesPage.h"

#include "ui/ControlSetup.h"
#include "lighting/LightingController.h"
#include "lighting/OscRouteTest.h"
#include "settings/MidiDeviceSelection.h"
#include "midi/MidiManager.h"

namespace
{
using namespace ControlSetup;

// The network flag changes only the input and output titles; a network page of another kind falls
// through to the switch, e.g. network Notes gives "MIDI Note Output Routes".
juce::String pageTitle (NamedMidiRouteKind kind, bool network)
{
    if (network && kind == NamedMidiRouteKind::Input)
        return "Network MIDI - Receive";
    if (network && kind == NamedMidiRouteKind::Output)
        return "Network MIDI - Send";
    switch (kind)
    {
        case NamedMidiRouteKind::Input:    return "MIDI Input Routes";
        case NamedMidiRouteKind::Output:   return "MIDI Output Routes";
        case NamedMidiRouteKind::Notes:    return "MIDI Note Output Routes";
        case NamedMidiRouteKind::Lighting: return "MIDI / OSC Lighting Routes";
        default:                           return "MIDI Routes";
    }
}

// The network hint is appended only on non-network input pages and non-network pages that reach
// the default case.
juce::String pageDescription (NamedMidiRouteKind kind, bool network)
{
    const juce::String networkHint ("\nFor Wi-Fi / LAN MIDI, use the dedicated Network MIDI tab.");
    if (network && kind == NamedMidiRouteKind::Input)
        return "Choose the RTP-MIDI / Network Session input exposed by your operating system. Incoming Note, CC and Program Change messages can then be used by MIDI Learn.";
    // Every network kind other than Input reaches this line and gets the output-session text,
    // Notes and Lighting included.
    if (network)
        return "Choose the RTP-MIDI / Network Session output exposed by your operating system. Dazod will send the selected route's Program Change and CC automation through that network session.";
    switch (kind)
    {
        case NamedMidiRouteKind::Input:
            return "Create as many friendly input routes as needed. Each route can use its own device and listen channel for remote control or automation recording." + networkHint;
        case NamedMidiRouteKind::Notes:
            return "Create named destinations for note automation and harmony control. Every destination can store its own per-song note and MIDI data.";
        case NamedMidiRouteKind::Lighting:
            return "Create named lighting destinations using MIDI or OSC. Existing MIDI routes keep their current device/channel behaviour; OSC can target MaestroDMX directly or send a generic integer cue address.";
        default:
            return "Create named destinations such as Cantabile, Yamaha Piano or TC Helicon. Every destination can store its own per-song Program Change and CC automation." + networkHint;
    }
}

juce::String deviceLabelText (NamedMidiRouteKind kind, bool network)
{
    if (network)
        return kind == NamedMidiRouteKind::Input ? "Network input/session:" : "Network output/session:";
    return "MIDI device:";
}
} // namespace

NamedMidiRoutesPage::NamedMidiRoutesPage (MidiManager& midiToUse, MidiBackend& backendToUse, LightingController& lightingToUse,
                                          UdpSender& udpToUse, NamedMidiRouteKind routeKind, bool networkPage)
    : midi (midiToUse), backend (backendToUse), lighting (lightingToUse), udp (udpToUse),
      kind (routeKind), network (networkPage)
{
    setUpLabel (titleLabel, pageTitle (kind, network), juce::Justification::centredLeft, 1.0f, juce::Font (18.0f, juce::Font::bold));
    setUpLabel (descriptionLabel, pageDescription (kind, network), juce::Justification::topLeft, 0.68f);
    setUpLabel (routeLabel, "Route:", juce::Justification::centredLeft);
    setUpLabel (nameLabel, "Friendly name:", juce::Justification::centredLeft);
    setUpLabel (deviceLabel, deviceLabelText (kind, network), juce::Justification::centredLeft);
    setUpLabel (channelLabel, isInputPage() ? "Listen channel:" : "Default channel:", juce::Justification::centredLeft);
    setUpLabel (statusLabel, "Status:", juce::Justification::centredLeft);
    setUpLabel (statusValue, {}, juce::Justification::centredLeft, 1.0f, juce::Font (14.0f, juce::Font::bold));
    testButton.setButtonText (isInputPage() ? "Check Route" : "Test Route");
    // The field takes at most two digits; `applyChannelText` still clamps the value to 1..16.
    channelEditor.setInputRestrictions (2, "0123456789");

    // Each widget callback checks `updating`, so refills done by `refreshRouteList` and
    // `refreshRouteEditor` are not written back as user edits.
    routeSelector.onChange = [this] { if (! updating) refreshRouteEditor(); };
    addButton.onClick = [this] { addRoute(); };
    removeButton.onClick = [this] { removeSelectedRoute(); };
    // Typing writes the trimmed name to the route on every change, but the selector entry is
    // relabelled only when the name is committed.
    nameEditor.onTextChange = [this]
    {
        // `editSelected` returns false when no route is selected, so no change is reported then.
        if (! updating && editSelected ([this] (NamedMidiRoute& r) { r.name = nameEditor.getText().trim(); }))
        {
            settingsChanged();
            updateStatus();
        }
    };
    // Committing relabels the selector entry and passes this route's id to the routes-changed
    // listener.
    nameEditor.onReturnKey = [this] { nameEditor.giveAwayKeyboardFocus(); commitRouteName(); };
    nameEditor.onFocusLost = [this] { commitRouteName(); };
    deviceSelector.onChange = [this] { if (! updating) applyDeviceChoice(); };
    channelEditor.onTextChange = [this] { if (! updating) applyChannelText(); };
    // The status is refreshed after the test, since testing can reveal a changed device state.
    testButton.onClick = [this] { testSelectedRoute(); updateStatus(); };

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &descriptionLabel, &routeLabel, &routeSelector,
                                                              &addButton, &removeButton, &nameLabel, &nameEditor, &deviceLabel,
                                                              &deviceSelector, &channelLabel, &channelEditor, &statusLabel,
                                                              &statusValue, &testButton })
        addAndMakeVisible (c);

    if (isLightingPage())
    {
        setUpLabel (lightingOutputLabel, "Lighting output:", juce::Justification::centredLeft);
        // These ids are the route's `lightingTransportMode` plus one, the mapping
        // `refreshRouteEditor` uses when it selects an item.
        lightingOutputSelector.addItem ("MIDI", 1);
        lightingOutputSelector.addItem ("OSC", 2);
        lightingOutputSelector.onChange = [this] { if (! updating) lightingOutputChosen(); };
        oscSettingsButton.onClick = [this] { showOscProfileMenu(); };
        setUpLabel (syncLabel, "Timeline sync:", juce::Justification::centredLeft);
        // These ids are the route's `lightingTimelineSyncMode` plus one.
        syncSelector.addItem ("Generic MIDI (PC + CC)", 1);
        syncSelector.addItem ("Cue by MIDI Note", 2);
        syncSelector.addItem ("MaestroDMX MIDI", 3);
        syncSelector.addItem ("No lighting chase", 4);
        syncSelector.onChange = [this] { if (! updating) syncModeChosen(); };
        setUpLabel (hintLabel, {}, juce::Justification::topLeft, 0.58f, juce::Font (12.0f));

        setUpLabel (lightingTypeLabel, "Lighting Type:", juce::Justification::centredLeft);
        lightingTypeSelector.addItem ("MIDI Note", 1);
        lightingTypeSelector.addItem ("Program Change", 2);
        lightingTypeSelector.addItem ("Control Change", 3);
        // The item id is the controller's message type value plus one, so the type's zero value
        // selects "MIDI Note".
        lightingTypeSelector.setSelectedId ((int) lighting.getMessageType() + 1, juce::dontSendNotification);
        lightingTypeSelector.onChange = [this] { lightingTypeChosen(); };

        // Each entry ties a label and number field to the controller's current value and the
        // setter that stores an edit.
        struct NumberSetting { juce::Label& label; const char* title; juce::TextEditor& field; int value; std::function<void (int)> store; };
        const NumberSetting settings[] {
            { velocityLabel, "Note Velocity:", velocityField, lighting.getNoteVelocity(), [this] (int v) { lighting.setNoteVelocity (v); } },
            { ccNumberLabel, "CC Number:", ccNumberField, lighting.getCcNumber(), [this] (int v) { lighting.setCcNumber (v); } },
            { blackoutLabel, "Blackout Value:", blackoutField, lighting.getBlackoutValue(), [this] (int v) { lighting.setBlackoutValue (v); } },
        };
        for (const auto& s : settings)
        {
            setUpLabel (s.label, s.title, juce::Justification::centredLeft);
            setUpNumberField (s.field, 3, juce::String (s.value));
            // The lambda captures a pointer to the field and a copy of the setter, because
            // `settings` is a local array that is gone once the constructor returns.
            auto* field = &s.field;
            s.field.onTextChange = [this, field, store = s.store]
            {
                // `getIntValue` yields 0 for empty or non-numeric text, and that 0 is passed to
                // the setter.
                store (field->getText().getIntValue());   // the owner clamps
                settingsChanged();
            };
        }

        for (auto* c : std::initializer_list<juce::Component*> { &lightingOutputLabel, &lightingOutputSelector, &oscSettingsButton,
                                                                  &syncLabel, &syncSelector, &hintLabel, &lightingTypeLabel,
                                                                  &lightingTypeSelector, &velocityLabel, &velocityField,
                                                                  &ccNumberLabel, &ccNumberField, &blackoutLabel, &blackoutField })
            addAndMakeVisible (c);
    }

    // First the route that is ready now, else the first one switched on, else the first.
    const auto& routes = list();
    // Status 1 is the state `updateStatus` shows as ready or available; `first` stays -1 until a
    // match is found, which ends each loop early.
    int first = -1;
    for (int i = 0; i < (int) routes.size() && first < 0; ++i)
        if (midi.getRouteStatus (routes[(size_t) i], kind) == 1)
            first = i;
    for (int i = 0; i < (int) routes.size() && first < 0; ++i)
        if (routes[(size_t) i].enabled)
            first = i;
    // With no ready or enabled route, or an empty list, `jmax` turns -1 into index 0.
    refreshRouteList (juce::jmax (0, first));
}

NamedMidiRoutesPage::~NamedMidiRoutesPage()
{
    // A focused name field losing its focus as the page goes commits nothing.
    nameEditor.onFocusLost = nullptr;
}

const std::vector<NamedMidiRoute>& NamedMidiRoutesPage::list() const
{
    return midi.getRoutes().forKind (kind);
}

// The selector's ids are indexes plus one, so id 0 (nothing selected) gives -1 and null.
const NamedMidiRoute* NamedMidiRoutesPage::getSelectedRoute() const
{
    const int index = getSelectedIndex();
    const auto& routes = list();
    return index >= 0 && index < (int) routes.size() ? &routes[(size_t) index] : nullptr;
}

bool NamedMidiRoutesPage::selectedUsesOsc() const
{
    const auto* route = getSelectedRoute();
    return isLightingPage() && route != nullptr && route->usesOsc();
}

juce::Array<juce::MidiDeviceInfo> NamedMidiRoutesPage::devices() const
{
    return isInputPage() ? backend.getAvailableInputs() : backend.getAvailableOutputs();
}

// Works on a copy of all lists; an out-of-range index, such as -1 with nothing selected, returns
// false and hands nothing to MidiManager.
bool NamedMidiRoutesPage::editRoute (int index, const std::function<void (NamedMidiRoute&)>& edit)
{
    auto lists = midi.getRoutes();
    auto& routes = lists.forKind (kind);
    if (index < 0 || index >= (int) routes.size())
        return false;
    edit (routes[(size_t) index]);
    midi.setRoutes (lists);
    return true;
}

bool NamedMidiRoutesPage::editSelected (const std::function<void (NamedMidiRoute&)>& edit)
{
    return editRoute (getSelectedIndex(), edit);
}

void NamedMidiRoutesPage::settingsChanged()
{
    if (onSettingsChanged)
        onSettingsChanged();
}

void NamedMidiRoutesPage::routesChanged (const juce::String& wantedRouteId)
{
    if (onRoutesChanged)
        onRoutesChanged (wantedRouteId);
}

// Runs after the lists have been handed over, so the sync reads the new first route.
void NamedMidiRoutesPage::routesEdited (bool reopenInputs)
{
    // The first route drives its kind's single-device choice and channel.
    midi.syncLegacySelectorsFromFirstRoute (kind);
    if (reopenInputs && isInputPage())
        midi.reopenNamedMidiInputs();
    settingsChanged();
}

// A `showReport` handler, when set, replaces the message box.
void NamedMidiRoutesPage::report (const RouteTestReport& r)
{
    if (showReport)
        showReport (r);
    else
        juce::AlertWindow::showMessageBoxAsync (r.warning ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                                                r.title, r.text, "OK", this);
}

//==================================================================================
void NamedMidiRoutesPage::refreshRouteList (int index)
{
    // The guard keeps the selector refill from running `refreshRouteEditor` through `onChange`; it
    // restores the old value when the method ends.
    const juce::ScopedValueSetter<bool> filling (updating, true);
    const auto& routes = list();
    routeSelector.clear (juce::dontSendNotification);
    for (int i = 0; i < (int) routes.size(); ++i)
    {
        // Lighting routes that send OSC are marked in the selector, the same label
        // `commitRouteName` builds.
        auto label = getMidiRouteLabel (routes[(size_t) i], kind, i);
        if (isLightingPage() && routes[(size_t) i].usesOsc())
            label << "  [OSC]";
        routeSelector.addItem (label, i + 1);
    }
    // The index is clamped to a valid id: with 3 routes, index 5 gives id 4, clamped to 3, and
    // index -1 gives id 1.
    const int id = juce::jlimit (1, juce::jmax (1, (int) routes.size()), index + 1);
    // With an empty list, id 1 does not exist either, so nothing is selected and
    // `getSelectedRoute` returns null.
    routeSelector.setSelectedId (routeSelector.indexOfItemId (id) >= 0 ? id : 1, juce::dontSendNotification);
    // Removal needs at least two routes, so a list that has a route always keeps at least one.
    removeButton.setEnabled (routes.size() >= 2);
    // The settings keep no more routes in a list than this.
    const bool full = (int) routes.size() >= maxNamedMidiRoutesPerList;
    addButton.setEnabled (! full);
    addButton.setTooltip (full ? "A list holds at most " + juce::String (maxNamedMidiRoutesPerList) + " routes: remove one to add another."
                               : juce::String());
    // Cleared before the editor refresh so that, once its own guarded block ends, the lighting
    // update, status and layout run with `updating` false, as they do from a direct call.
    updating = false;
    refreshRouteEditor();
}

void NamedMidiRoutesPage::refreshRouteEditor()
{
    {
        const juce::ScopedValueSetter<bool> filling (updating, true);
        const auto available = devices();
        deviceSelector.clear (juce::dontSendNotification);
        // The "None" entry has its own id and each device gets its index plus 2, e.g. the third
        // device gets id 4.
        deviceSelector.addItem ("None / Disabled", noMidiDeviceItemId);
        for (int i = 0; i < available.size(); ++i)
            deviceSelector.addItem (available.getReference (i).name, i + 2);

        const auto* route = getSelectedRoute();
        if (route != nullptr)
        {
            nameEditor.setText (route->name, false);
            channelEditor.setText (juce::String (route->channel), false);
            // A stored device that is absent from the list gets an extra entry with its stored
            // name, so the route is not shown as having no device.
            const int itemId = getRouteDeviceItemId (*route, available);
            if (itemId == missingMidiDeviceItemId)
                deviceSelector.addItem (getMissingMidiDeviceItemText (route->deviceName), missingMidiDeviceItemId);
            deviceSelector.setSelectedId (itemId, juce::dontSendNotification);
            if (isLightingPage())
            {
                // Clamping keeps an out-of-range stored mode on a real item, e.g. transport mode 7
                // selects item 2, "OSC".
                lightingOutputSelector.setSelectedId (juce::jlimit (1, 2, route->lightingTransportMode + 1), juce::dontSendNotification);
                syncSelector.setSelectedId (juce::jlimit (1, 4, route->lightingTimelineSyncMode + 1), juce::dontSendNotification);
                // Timeline sync applies only to MIDI output, so it is greyed out for an OSC route.
                syncSelector.setEnabled (! route->usesOsc());
            }
        }
        else
        {
            nameEditor.clear();
            channelEditor.clear();
            if (isLightingPage())
            {
                // Id 0 leaves the selectors showing no item while no route is selected.
                lightingOutputSelector.setSelectedId (0, juce::dontSendNotification);
                syncSelector.setSelectedId (0, juce::dontSendNotification);
                hintLabel.setText ({}, juce::dontSendNotification);
                for (auto* c : std::initializer_list<juce::Component*> { &lightingOutputSelector, &oscSettingsButton, &syncSelector })
                    c->setEnabled (false);
            }
        }
        // The name, device, channel and test controls work only on a selected route.
        for (auto* c : std::initializer_list<juce::Component*> { &nameEditor, &deviceSelector, &channelEditor, &testButton })
            c->setEnabled (route != nullptr);
    }

    // Runs outside the guard, after the route's fields are filled.
    if (isLightingPage())
        updateLightingControls();
    updateStatus();
    // The layout is rerun after the fields change.
    resized();
}

void NamedMidiRoutesPage::updateStatus()
{
    const auto* route = getSelectedRoute();
    // With no route the status is 0; 1 is ready, 2 is missing, and any other value is shown as
    // disabled.
    const int status = route != nullptr ? midi.getRouteStatus (*route, kind) : 0;
    const bool osc = selectedUsesOsc();
    if (status == 1)
    {
        statusValue.setText (osc ? "OSC ready" : isInputPage() ? "Available" : "Ready", juce::dontSendNotification);
        statusValue.setColour (juce::Label::textColourId, juce::Colour (0xff35d06f));
    }
    else if (status == 2)
    {
        statusValue.setText (osc ? "OSC target missing" : "Device missing", juce::dontSendNotification);
        statusValue.setColour (juce::Label::textColourId, juce::Colour (0xffff5f57));
    }
    else
    {
        statusValue.setText ("Disabled", juce::dontSendNotification);
        statusValue.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.48f));
    }
}

//==================================================================================
void NamedMidiRoutesPage::addRoute()
{
    // Checked again here even though the add button is disabled at the cap, because `addRoute` is
    // public and can be called directly.
    auto lists = midi.getRoutes();
    auto& routes = lists.forKind (kind);
    if ((int) routes.size() >= maxNamedMidiRoutesPerList)
        return;
    // The new route's channel comes from the current single-device setting of its kind, or 1 for
    // note routes.
    const int channel = kind == NamedMidiRouteKind::Input    ? midi.getRemoteListenChannel()
                      : kind == NamedMidiRouteKind::Notes    ? 1
                      : kind == NamedMidiRouteKind::Lighting ? lighting.getMidiChannel()
                                                             : midi.getProgramChannel();
    // The current count is passed as the new route's position in its list.
    routes.push_back (makeNewNamedMidiRoute (kind, (int) routes.size(), channel));
    const int last = (int) routes.size() - 1;
    midi.setRoutes (lists);
    // Inputs are reopened and the selectors synced before the list is refreshed, and the new last
    // route is then selected.
    routesEdited (true);
    refreshRouteList (last);
    routesChanged();
}

void NamedMidiRoutesPage::removeSelectedRoute()
{
    // This is the selector id, which is the route's index plus one.
    const int n = routeSelector.getSelectedId();
    auto lists = midi.getRoutes();
    auto& routes = lists.forKind (kind);
    // Nothing is removed when the id is out of range or only one route is left.
    if (n < 1 || n > (int) routes.size() || routes.size() < 2)
        return;
    routes.erase (routes.begin() + (n - 1));
    midi.setRoutes (lists);
    routesEdited (true);
    // The route before the removed one is selected, or the first: removing id 4 (index 3) selects
    // index 2, removing id 2 selects index 0.
    refreshRouteList (n >= 3 ? n - 2 : 0);
    routesChanged();
}

void NamedMidiRoutesPage::commitRouteName()
{
    const auto* route = getSelectedRoute();
    if (route == nullptr)
        return;
    const int index = getSelectedIndex();
    auto label = getMidiRouteLabel (*route, kind, index);
    if (isLightingPage() && route->usesOsc())
        label << "  [OSC]";
    // Only this entry's text changes, and it is reselected without notification so the editor is
    // not refilled.
    routeSelector.changeItemText (index + 1, label);
    routeSelector.setSelectedId (index + 1, juce::dontSendNotification);
    routesChanged (route->id);
}

void NamedMidiRoutesPage::applyDeviceChoice()
{
    // Choosing the missing-device entry matches neither branch, so the route keeps its stored
    // device while the edit is still reported.
    const int itemId = deviceSelector.getSelectedId();
    const auto available = devices();
    const bool changed = editSelected ([&] (NamedMidiRoute& r)
    {
        if (itemId == noMidiDeviceItemId)
        {
            r.enabled = false;
            r.deviceIdentifier.clear();
            r.deviceName.clear();
        }
        else if (itemId >= 2 && itemId - 2 < available.size())
        {
            const auto& device = available.getReference (itemId - 2);
            r.enabled = true;
            r.deviceIdentifier = device.identifier;
            r.deviceName = device.name;
        }
    });
    if (! changed)
        return;
    routesEdited (true);
    updateStatus();
}

void NamedMidiRoutesPage::applyChannelText()
{
    const auto* route = getSelectedRoute();
    if (route == nullptr)
        return;
    // A MaestroDMX-synced lighting route always uses channel 16, whatever is typed.
    const bool maestro = isLightingPage() && route->lightingTimelineSyncMode == (int) LightingTimelineSyncMode::MaestroDmxMidi;
    // Typed values are clamped: "20" gives 16, and empty text gives 0, clamped to 1.
    const int channel = maestro ? 16 : juce::jlimit (1, 16, channelEditor.getText().getIntValue());
    editSelected ([channel] (NamedMidiRoute& r) { r.channel = channel; });
    // The text is rewritten under the guard so the rewrite does not run this method again.
    if (maestro && channelEditor.getText() != "16")
    {
        const juce::ScopedValueSetter<bool> filling (updating, true);
        channelEditor.setText ("16", false);
    }
    routesEdited (true);
    updateStatus();
}

void NamedMidiRoutesPage::testSelectedRoute()
{
    const auto* selected = getSelectedRoute();
    if (selected == nullptr)
        return;
    // The test works on a copy rather than a pointer into the route lists.
    const auto route = *selected;

    if (isLightingPage() && route.usesOsc())
    {
        // An OSC route that is not ready gets the missing-target report, and nothing is sent.
        if (midi.getRouteStatus (route, kind) != 1)
        {
            report (oscTargetMissingReport (route));
            return;
        }
        // The lookup and the write leave the message thread; the answer finds this page only
        // while it is still open.
        juce::Component::SafePointer<NamedMidiRoutesPage> page (this);
        testOscRoute (lighting.getOscPool(), udp, route, [page] (RouteTestReport r)
        {
            // The report and status refresh are dropped once the page has been deleted.
            if (page != nullptr)
            {
                page->report (r);
                page->updateStatus();
            }
        });
        return;
    }

    // The MIDI test uses the controller's current message type, velocity and CC number, with the
    // status read now.
    const LightingCueSettings cueSettings { lighting.getMessageType(), lighting.getNoteVelocity(), lighting.getCcNumber() };
    report (testMidiRoute (backend, route, kind, midi.getRouteStatus (route, kind), cueSettings));
}
