#pragma once

#include "common/JuceHeaders.h"
#include "song/NamedMidiRoutes.h"
#include "midi/RouteTest.h"

#include <functional>

class LightingController;
class MidiBackend;
class MidiManager;
class UdpSender;

// One settings page for the routes of one kind: choose, add, remove, rename, pick a device and
// channel, see the status and test a route. The lighting page also chooses MIDI or OSC, the
// timeline sync of a MIDI route, the OSC target of an OSC route and shows the lighting type
// fields. The routes live in MidiManager; every edit is handed to it whole.
class NamedMidiRoutesPage : public juce::Component
{
public:
    NamedMidiRoutesPage (MidiManager& midi, MidiBackend& backend, LightingController& lighting, UdpSender& udp,
                         NamedMidiRouteKind kind, bool network);
    ~NamedMidiRoutesPage() override;

    // A value the settings file keeps changed.
    std::function<void()> onSettingsChanged;
    // The list or a name changed: the main screen's destination menu is filled again, the named
    // route chosen when one is given.
    std::function<void (const juce::String& wantedRouteId)> onRoutesChanged;
    // A report for the user; an asynchronous message box when not set.
    std::function<void (const RouteTestReport&)> showReport;

    NamedMidiRouteKind getKind() const noexcept { return kind; }
    bool isLightingPage() const noexcept { return kind == NamedMidiRouteKind::Lighting; }
    // The route the selector shows, or null.
    const NamedMidiRoute* getSelectedRoute() const;
    int getSelectedIndex() const { return routeSelector.getSelectedId() - 1; }

    void refreshRouteList (int index);
    void refreshRouteEditor();
    void updateStatus();

    void addRoute();
    void removeSelectedRoute();
    void commitRouteName();
    void testSelectedRoute();

    // Lighting page
    void updateLightingControls();
    void updateLightingRouteDescription();
    void showOscProfileMenu();
    void editOscTarget (int routeIndex, bool generic);
    // The OSC target dialog's Save: false (and a refusal) for an empty host or a port outside
    // 1..65535; the route is then unchanged.
    bool applyOscTarget (int routeIndex, int profile, const juce::String& host, const juce::String& portText,
                         const juce::String& cuePath);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label titleLabel, descriptionLabel, routeLabel, nameLabel, deviceLabel, channelLabel, statusLabel, statusValue;
    juce::ComboBox routeSelector, deviceSelector;
    juce::TextButton addButton { "+ Add Route" }, removeButton { "Remove Route" }, testButton;
    juce::TextEditor nameEditor, channelEditor;

    juce::Label lightingOutputLabel, syncLabel, hintLabel, lightingTypeLabel, velocityLabel, ccNumberLabel, blackoutLabel;
    juce::ComboBox lightingOutputSelector, syncSelector, lightingTypeSelector;
    juce::TextButton oscSettingsButton { "OSC Settings..." };
    juce::TextEditor velocityField, ccNumberField, blackoutField;

    // The open OSC target dialog (tests press its buttons).
    juce::Component::SafePointer<juce::AlertWindow> oscDialog;

private:
    bool isInputPage() const noexcept { return kind == NamedMidiRouteKind::Input; }
    bool selectedUsesOsc() const;
    const std::vector<NamedMidiRoute>& list() const;
    // Applies an edit to the selected route (none: nothing) and hands the lists over.
    bool editSelected (const std::function<void (NamedMidiRoute&)>& edit);
    bool editRoute (int index, const std::function<void (NamedMidiRoute&)>& edit);
    void routesEdited (bool reopenInputs);
    void settingsChanged();
    void routesChanged (const juce::String& wantedRouteId = {});
    void report (const RouteTestReport&);
    void applyDeviceChoice();
    void applyChannelText();
    void lightingOutputChosen();
    void syncModeChosen();
    void lightingTypeChosen();
    juce::Array<juce::MidiDeviceInfo> devices() const;

    MidiManager& midi;
    MidiBackend& backend;
    LightingController& lighting;
    UdpSender& udp;
    const NamedMidiRouteKind kind;
    const bool network;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamedMidiRoutesPage)
};
