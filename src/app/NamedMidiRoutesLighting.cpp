// The lighting page's own controls, the OSC target dialog and the page's painting and layout.
#include "app/NamedMidiRoutesPage.h"

#include "lighting/LightingController.h"
#include "midi/MidiManager.h"

namespace
{
// A blank or whitespace-only host falls back to defaultLightingOscHost; otherwise the trimmed host
// is returned.
juce::String oscHostOrDefault (const NamedMidiRoute& route)
{
    const auto host = route.lightingOscHost.trim();
    return host.isEmpty() ? juce::String (defaultLightingOscHost) : host;
}
} // namespace

void NamedMidiRoutesPage::updateLightingControls()
{
    // Only the lighting page has these controls to update.
    if (! isLightingPage())
        return;
    const bool osc = selectedUsesOsc();
    // Without a selected route there is nothing to switch between MIDI and OSC.
    lightingOutputSelector.setEnabled (getSelectedRoute() != nullptr);
    oscSettingsButton.setVisible (osc);
    oscSettingsButton.setEnabled (osc);
    // OSC routes hide every MIDI-specific row. The velocity and CC-number rows also depend on the
    // lighting message type.
    for (auto* c : std::initializer_list<juce::Component*> { &deviceLabel, &deviceSelector, &channelLabel, &channelEditor,
                                                              &syncLabel, &syncSelector, &lightingTypeLabel, &lightingTypeSelector,
                                                              &blackoutLabel, &blackoutField })
        c->setVisible (! osc);
    velocityLabel.setVisible (! osc && lighting.usesNoteVelocity());
    velocityField.setVisible (! osc && lighting.usesNoteVelocity());
    ccNumberLabel.setVisible (! osc && lighting.usesCcNumber());
    ccNumberField.setVisible (! osc && lighting.usesCcNumber());
    // The hint is refreshed so it matches the output and the sync mode.
    updateLightingRouteDescription();
}

void NamedMidiRoutesPage::updateLightingRouteDescription()
{
    if (! isLightingPage())
        return;
    const auto* route = getSelectedRoute();
    juce::String text;
    if (route != nullptr && route->usesOsc())
    {
        const bool generic = route->lightingOscProfile == (int) LightingOscProfile::GenericOscCue;
        text << "OSC  " << (generic ? "Generic cue" : "MaestroDMX") << juce::String::fromUTF8 ("  \xe2\x80\xa2  ")
             << oscHostOrDefault (*route) << ":" << juce::jlimit (1, 65535, route->lightingOscPort);
        if (generic)
            text << juce::String::fromUTF8 ("  \xe2\x80\xa2  ") << route->lightingOscCueAddress;
        text << "\nSection cue values are sent on normal section entry and are chased after Live Extend or a seek.";
    }
    else
    {
        // Selector ids are one above the sync modes (see syncModeChosen). Id 1, or no selection,
        // gets the default text.
        switch (syncSelector.getSelectedId())
        {
            case 2: text = "For rigs where a MIDI Note selects a scene/cue. Dazod restores PC/CC state and re-fires the latest Note On at the destination."; break;
            case 3: text = "MaestroDMX MIDI: channel 16. Dazod restores CC state and re-selects the latest cue Note (29-127), while ignoring transient trigger Notes on chase."; break;
            case 4: text = "Lighting automation still plays normally, but Dazod will not reposition/chase lighting when the song timeline jumps."; break;
            default: text = "Safe default: restores the latest Program Change and CC values after a seek/repeat. Note triggers are not replayed."; break;
        }
    }
    hintLabel.setText (text, juce::dontSendNotification);
}

void NamedMidiRoutesPage::lightingOutputChosen()
{
    // Id 2 means OSC; any other id, including none, means MIDI.
    const bool osc = lightingOutputSelector.getSelectedId() == 2;
    const bool changed = editSelected ([osc] (NamedMidiRoute& r)
    {
        r.lightingTransportMode = (int) (osc ? LightingTransportMode::Osc : LightingTransportMode::Midi);
        // Switching to OSC enables the route and gives it a usable target. A blank host gets the
        // default, and the port is clamped, so 0 becomes 1 and 70000 becomes 65535.
        if (osc)
        {
            r.enabled = true;
            r.lightingOscHost = oscHostOrDefault (r);
            r.lightingOscPort = juce::jlimit (1, 65535, r.lightingOscPort);
        }
    });
    // When editSelected reports no change, nothing is saved or refreshed.
    if (! changed)
        return;
    settingsChanged();
    refreshRouteList (getSelectedIndex());   // the "[OSC]" mark and the rows shown follow
}

void NamedMidiRoutesPage::syncModeChosen()
{
    // Selector ids 1-4 map to modes 0-3. An empty selector (id 0) clamps to mode 0.
    const int mode = juce::jlimit (0, 3, syncSelector.getSelectedId() - 1);
    const bool maestro = mode == (int) LightingTimelineSyncMode::MaestroDmxMidi;
    if (! editSelected ([mode, maestro] (NamedMidiRoute& r)
                        {
                            r.lightingTimelineSyncMode = mode;
                            if (maestro)
                                r.channel = 16;
                        }))
        return;
    if (maestro)
    {
        // updating stays true only while the channel text is set, and is restored when the block
        // ends.
        const juce::ScopedValueSetter<bool> filling (updating, true);
        channelEditor.setText ("16", false);
    }
    // The legacy selectors are resynced from the first route of this page's kind.
    midi.syncLegacySelectorsFromFirstRoute (kind);
    settingsChanged();
    updateLightingRouteDescription();
    updateStatus();
}

void NamedMidiRoutesPage::lightingTypeChosen()
{
    // Selector ids start at 1, so id - 1 is the message type.
    lighting.setMessageType (static_cast<LightingMessageType> (lightingTypeSelector.getSelectedId() - 1));
    settingsChanged();
    updateLightingControls();
    // The velocity and CC rows may have appeared or disappeared, so the layout is redone.
    resized();
}

void NamedMidiRoutesPage::showOscProfileMenu()
{
    if (getSelectedRoute() == nullptr)
        return;
    juce::PopupMenu menu;
    menu.addItem (1, "MaestroDMX");
    menu.addItem (2, "Generic OSC cue (integer)");
    // The menu answers asynchronously, so the page is guarded and the route index is taken now.
    // Item 2 picks the generic profile; 0 (dismissed) does nothing.
    juce::Component::SafePointer<NamedMidiRoutesPage> page (this);
    const int index = getSelectedIndex();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&oscSettingsButton), [page, index] (int chosen)
    {
        if (page != nullptr && chosen > 0)
            page->editOscTarget (index, chosen == 2);
    });
}

void NamedMidiRoutesPage::editOscTarget (int routeIndex, bool generic)
{
    const auto& routes = list();
    // The index is checked again because the list may have changed since the menu was opened.
    if (routeIndex < 0 || routeIndex >= (int) routes.size())
        return;
    const auto& route = routes[(size_t) routeIndex];

    auto* dialog = generic
        ? new juce::AlertWindow ("Generic OSC Lighting",
                                 "Enter the OSC destination and the address that accepts one integer cue/scene value.",
                                 juce::MessageBoxIconType::QuestionIcon, this)
        : new juce::AlertWindow ("MaestroDMX OSC",
                                 "MaestroDMX defaults to " + juce::String (defaultLightingOscHost)
                                     + " on UDP port 7672. Dazod uses /show/name and /show/cue/index.",
                                 juce::MessageBoxIconType::QuestionIcon, this);
    dialog->addTextEditor ("host", oscHostOrDefault (route), "Host / IP");
    dialog->addTextEditor ("port", juce::String (juce::jlimit (1, 65535, route.lightingOscPort)), "UDP port");
    // The port field accepts up to five digits.
    if (auto* port = dialog->getTextEditor ("port"))
        port->setInputRestrictions (5, "0123456789");
    if (generic)
    {
        const auto cue = route.lightingOscCueAddress.trim();
        // The generic profile's cue path defaults to /cue when none is stored.
        dialog->addTextEditor ("cuePath", cue.isEmpty() ? juce::String ("/cue") : cue, "Cue OSC address");
    }
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    oscDialog = dialog;

    // The answer is read from the dialog before it goes; it counts only while this page is open.
    juce::Component::SafePointer<NamedMidiRoutesPage> page (this);
    const int profile = generic ? (int) LightingOscProfile::GenericOscCue : (int) LightingOscProfile::MaestroDmxOsc;
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([page, dialog, routeIndex, profile] (int result)
    {
        // Only Save (result 1) applies. Cancel or Escape returns 0.
        if (page != nullptr && result == 1)
            page->applyOscTarget (routeIndex, profile, dialog->getTextEditorContents ("host"),
                                  dialog->getTextEditorContents ("port"), dialog->getTextEditorContents ("cuePath"));
    }), true);
}

bool NamedMidiRoutesPage::applyOscTarget (int routeIndex, int profile, const juce::String& hostText,
                                          const juce::String& portText, const juce::String& cuePath)
{
    // The dialog is asynchronous, so the route index is checked again here.
    if (routeIndex < 0 || routeIndex >= (int) list().size())
        return false;
    const auto host = hostText.trim();
    const int port = portText.trim().getIntValue();
    // Besides the range check, the trimmed text must be at most five characters long. So 000080 is
    // rejected even though its value is 80, while 8080 passes.
    if (host.isEmpty() || port < 1 || port > 65535 || portText.trim().length() > 5)
    {
        report ({ true, "Invalid OSC Target", "Enter a host/IP and a UDP port from 1 to 65535." });
        return false;
    }

    // Any profile outside 0..1 is clamped to the nearest of the two.
    const int chosenProfile = juce::jlimit (0, 1, profile);
    auto cue = cuePath.trim();
    // MaestroDMX always uses the default cue address, whatever was typed. For the generic profile,
    // a blank path becomes /cue and cue becomes /cue.
    if (chosenProfile == (int) LightingOscProfile::MaestroDmxOsc)
        cue = defaultLightingOscCueAddress;
    else if (cue.isEmpty())
        cue = "/cue";
    else if (! cue.startsWithChar ('/'))
        cue = "/" + cue;

    editRoute (routeIndex, [&] (NamedMidiRoute& r)
    {
        r.lightingTransportMode = (int) LightingTransportMode::Osc;
        r.lightingOscProfile = chosenProfile;
        r.lightingOscHost = host;
        r.lightingOscPort = port;
        r.lightingOscCueAddress = cue;
        r.enabled = true;
    });
    settingsChanged();
    refreshRouteList (getSelectedIndex());
    return true;
}

//==================================================================================
void NamedMidiRoutesPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
    // The header takes up to 92 px. Example: at height 600, p is 92, so the panel starts at y 108
    // and is 476 px tall, with a 16 px margin around it.
    const int p = juce::jmin (getHeight() - 32, 92);
    const auto panel = juce::Rectangle<float> (16.0f, (float) (16 + p), (float) juce::jmax (0, getWidth() - 32),
                                               (float) juce::jmax (0, getHeight() - 32 - p));
    g.setColour (juce::Colour (0xff151b22));
    g.fillRoundedRectangle (panel, 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawRoundedRectangle (panel, 9.0f, 1.0f);
}

void NamedMidiRoutesPage::resized()
{
    constexpr int rowHeight = 28, gap = 8, labelWidth = 145;
    auto area = getLocalBounds().reduced (24);
    titleLabel.setBounds (area.removeFromTop (28));
    descriptionLabel.setBounds (area.removeFromTop (56));
    area.removeFromTop (gap + 8);

    // Each row takes 28 px plus an 8 px gap below it. The left 145 px go to the label, if there is
    // one, and the rest is returned for the control.
    const auto row = [&] (juce::Label* label) -> juce::Rectangle<int>
    {
        auto r = area.removeFromTop (rowHeight);
        area.removeFromTop (gap);
        const auto labelArea = r.removeFromLeft (labelWidth);
        if (label != nullptr)
            label->setBounds (labelArea);
        return r;
    };

    auto routeRow = row (&routeLabel);
    // The buttons are cut from the right: Remove 120 px, a 6 px gap, Add 110 px, another 6 px gap,
    // and the selector gets the rest.
    removeButton.setBounds (routeRow.removeFromRight (120));
    routeRow.removeFromRight (6);
    addButton.setBounds (routeRow.removeFromRight (110));
    routeRow.removeFromRight (6);
    routeSelector.setBounds (routeRow);
    nameEditor.setBounds (row (&nameLabel));

    const bool osc = selectedUsesOsc();
    if (isLightingPage())
    {
        auto outputRow = row (&lightingOutputLabel);
        // With OSC, the settings button sits to the right of the output selector.
        if (osc)
        {
            oscSettingsButton.setBounds (outputRow.removeFromRight (130));
            outputRow.removeFromRight (6);
        }
        lightingOutputSelector.setBounds (outputRow);
    }
    // OSC routes have no device or channel rows, so the rows below move up.
    if (! osc)
    {
        deviceSelector.setBounds (row (&deviceLabel));
        channelEditor.setBounds (row (&channelLabel).withWidth (60));
    }
    auto statusRow = row (&statusLabel);
    testButton.setBounds (statusRow.removeFromRight (120));
    statusValue.setBounds (statusRow);

    // Pages other than lighting end after the status row.
    if (! isLightingPage())
        return;
    if (! osc)
        syncSelector.setBounds (row (&syncLabel));
    // The hint is indented by the label width so it lines up with the controls.
    hintLabel.setBounds (area.removeFromTop (44).withTrimmedLeft (labelWidth));
    area.removeFromTop (gap);
    if (osc)
        return;
    lightingTypeSelector.setBounds (row (&lightingTypeLabel));
    // These rows are placed only when visible, so updateLightingControls must run before this.
    // lightingTypeChosen calls the two in that order.
    if (velocityField.isVisible())
        velocityField.setBounds (row (&velocityLabel).withWidth (60));
    if (ccNumberField.isVisible())
        ccNumberField.setBounds (row (&ccNumberLabel).withWidth (60));
    blackoutField.setBounds (row (&blackoutLabel).withWidth (60));
}
