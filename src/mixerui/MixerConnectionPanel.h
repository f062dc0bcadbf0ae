#pragma once

#include "common/JuceHeaders.h"
#include "common/WorkerThread.h"
#include "mixersession/MixerSession.h"
#include "mixerui/MixerWindowLayout.h"

#include <array>
#include <memory>

class DazodExternalMixerController;
class MidiBackend;

// The connection panel's controls as (type, member name), in the window's control order.
#define DAZOD_MIXER_CONNECTION_PANEL_CONTROLS(X) \
    X (juce::Label, mixerLabel) X (juce::ComboBox, mixerKindBox) X (juce::ToggleButton, recallOnPlayToggle) \
    X (juce::Label, mixerIpLabel) X (juce::TextEditor, mixerIpEditor) X (juce::Label, flow8MidiLabel) \
    X (juce::ComboBox, flow8OutputBox) X (juce::TextButton, connectButton) X (juce::Label, connectionStatusLabel)

// The window's mixer row: the mixer kind, where the mixer is (XR/MR address, FLOW 8 MIDI
// output), CONNECT / TEST and the connection line every page reports to. It hands the settings
// to the window's controller and tests the connection off the message thread. It covers the
// whole window (its controls sit where the window's layout puts them) and takes the mouse only
// on its controls. Message thread only.
class MixerConnectionPanel final : public juce::Component
{
public:
    // What the row asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // The user chose this kind in the box: the window hands it to the session.
        virtual void mixerKindChosen (DazodExternalMixerKind kind) = 0;
        // CONNECT / TEST reached a mixer of this kind (an XR/MR's model taken and its monitor
        // started): the pages take what the mixer now says.
        virtual void mixerAnswered (DazodExternalMixerKind kind) = 0;
        virtual bool isPending (const juce::Component& control) const = 0;
    };

    MixerConnectionPanel (MixerSession& session, DazodExternalMixerController& controller, Frame& frame);
    ~MixerConnectionPanel() override;

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);

    // Hands the settings, the address and the FLOW 8 output shown to the controller.
    void pushSettings (bool startMonitor);
    // Lists the MIDI outputs again and selects the stored FLOW 8 one.
    void refreshFlow8Outputs (MidiBackend* midiBackend);
    // The row of the session's kind: which fields show, its description on the connection line,
    // and the XR/MR monitor stopped where the kind has none.
    void showKind();
    void runConnectionTest();
    void showStatus (const juce::String& text, juce::Colour colour);
    juce::String getStatusText() const { return connectionStatusLabel.getText(); }

    juce::String getMixerAddress() const { return mixerIpEditor.getText(); }
    int getFlow8OutputId() const { return flow8OutputBox.getSelectedId(); }
    bool getRecallOnPlay() const { return recallOnPlayToggle.getToggleState(); }
    bool isConnectionTestRunning() const { return connectionTest != nullptr && ! connectionTest->hasFinished(); }

private:
    void finishConnectionTest (DazodExternalMixerKind kind, const juce::Result& result);
    void setUsable (juce::Component& control, bool usable);

    MixerSession& session;
    DazodExternalMixerController& controller;
    Frame& frame;

#define DAZOD_CONNECTION_PANEL_DECLARE_CONTROL(type, name) type name;
    DAZOD_MIXER_CONNECTION_PANEL_CONTROLS (DAZOD_CONNECTION_PANEL_DECLARE_CONTROL)
#undef DAZOD_CONNECTION_PANEL_DECLARE_CONTROL

    // The XR/MR connection test waits for the mixer's reply off the message thread.
    std::unique_ptr<WorkerThread> connectionTest;

    JUCE_DECLARE_NON_COPYABLE (MixerConnectionPanel)
};
