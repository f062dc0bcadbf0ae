/*
 * Builds the window's mixer connection row and keeps it in step with the session and the
 * controller. The constructor fills the controls from the session; address and output edits go to
 * the controller through pushSettings, and a kind chosen in the box goes to the frame. showKind
 * then shows the fields that kind needs. runConnectionTest tests a non-XR kind on the message
 * thread and an XR/MR on a WorkerThread, whose result comes back through callAsync.
 * finishConnectionTest writes the outcome on the status line and, on success, tells the frame
 * through mixerAnswered. The destructor waits for a running test.
 */
#include "mixerui/MixerConnectionPanel.h"

#include "mixerlink/DazodExternalMixerController.h"
#include "mixersession/SourceStripLive.h"
#include "mixersession/SourceStripLogic.h"
#include "mixerui/MixerWindowLook.h"
#include "platform/MidiBackend.h"

MixerConnectionPanel::MixerConnectionPanel (MixerSession& s, DazodExternalMixerController& c, Frame& f)
    : session (s), controller (c), frame (f)
{
    using namespace MixerWindowLook;

    mixerLabel.setText ("Mixer", juce::dontSendNotification);
    recallOnPlayToggle.setButtonText ("Recall mapped mixer settings when song starts");
    mixerIpLabel.setText ("Mixer IP", juce::dontSendNotification);
    flow8MidiLabel.setText ("FLOW 8 MIDI", juce::dontSendNotification);
    connectButton.setButtonText ("CONNECT / TEST");

    styleSetupLabel (mixerLabel, accent, 12.0f, true);
    mixerKindBox.addItem ("Off - use Dazod mixer only", 1);
    mixerKindBox.addItem ("Midas MR / Behringer XR - network OSC", 2);
    mixerKindBox.addItem ("Behringer FLOW 8 - USB MIDI", 3);
    // dontSendNotification keeps onChange, which is wired below, from reporting a kind choice
    // while the panel is still being built.
    mixerKindBox.setSelectedId (mixerKindBoxId (session.getKind()), juce::dontSendNotification);
    recallOnPlayToggle.setToggleState (session.working.song.recallOnPlay, juce::dontSendNotification);

    styleSetupLabel (mixerIpLabel, accent, 12.0f, true);
    mixerIpEditor.setTextToShowWhenEmpty ("e.g. 192.168.1.50", juce::Colours::grey);
    // false: setting the stored host sends no change message.
    mixerIpEditor.setText (session.working.settings.xairHost, false);
    styleSetupLabel (flow8MidiLabel, accent, 12.0f, true);

    connectButton.setColour (juce::TextButton::buttonColourId, secondaryButton);
    connectButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    styleSetupLabel (connectionStatusLabel, mutedText, 11.5f, true);

    // The one place the kind is read from its box: the session holds it from here on.
    mixerKindBox.onChange = [this] { frame.mixerKindChosen (mixerKindForBoxId (mixerKindBox.getSelectedId())); };
    // The address reaches the controller on Return or when the editor loses focus, not on each
    // keystroke, always with startMonitor false.
    mixerIpEditor.onReturnKey = [this] { pushSettings (false); };
    mixerIpEditor.onFocusLost = [this] { pushSettings (false); };
    flow8OutputBox.onChange = [this] { pushSettings (false); };
    connectButton.onClick = [this] { runConnectionTest(); };

    // The panel itself is see-through: only its controls take the mouse.
    setInterceptsMouseClicks (false, true);
// Each control in DAZOD_MIXER_CONNECTION_PANEL_CONTROLS is added here, declared in the header and
// entered in the table by the same list, so one new entry there covers all three places.
#define DAZOD_CONNECTION_PANEL_ADD_CONTROL(type, name) addAndMakeVisible (name);
    DAZOD_MIXER_CONNECTION_PANEL_CONTROLS (DAZOD_CONNECTION_PANEL_ADD_CONTROL)
#undef DAZOD_CONNECTION_PANEL_ADD_CONTROL
}

MixerConnectionPanel::~MixerConnectionPanel()
{
    // Waits for a running test so its thread has ended before the panel's members go; a reply
    // posted after that finds the SafePointer empty.
    if (connectionTest != nullptr)
        connectionTest->stopAndJoin();
}

void MixerConnectionPanel::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
// Each control goes in the slot of the MixerControl enumerator with its own member name.
#define DAZOD_CONNECTION_PANEL_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_MIXER_CONNECTION_PANEL_CONTROLS (DAZOD_CONNECTION_PANEL_CONTROL_ENTRY)
#undef DAZOD_CONNECTION_PANEL_CONTROL_ENTRY
}

void MixerConnectionPanel::setUsable (juce::Component& control, bool usable)
{
    // A pending control stays off even when the row would make it usable.
    control.setEnabled (usable && ! frame.isPending (control));
}

void MixerConnectionPanel::pushSettings (bool startMonitor)
{
    // flow8OutputForId looks the box's selected id up in session.working.flow8Outputs, so the box
    // and that list must come from the same refreshFlow8Outputs.
    pushSettingsToController (controller, session.working.settings, mixerIpEditor.getText(),
                              flow8OutputForId (session.working.flow8Outputs, flow8OutputBox.getSelectedId()),
                              session.getKind(), startMonitor);
}

void MixerConnectionPanel::refreshFlow8Outputs (MidiBackend* midiBackend)
{
    // The given MIDI backend's outputs when there is one, else the outputs JUCE lists.
    auto devices = midiBackend != nullptr ? midiBackend->getAvailableOutputs() : juce::MidiOutput::getAvailableDevices();
    session.working.flow8Outputs = devices;
    // chooseFlow8Output builds the box items and picks the id of the output matching the stored
    // identifier and name.
    const auto choice = chooseFlow8Output (devices, session.working.settings.flow8MidiIdentifier, session.working.settings.flow8MidiName);

    // Clearing and filling without notification keeps onChange from pushing settings halfway
    // through the refresh.
    flow8OutputBox.clear (juce::dontSendNotification);
    for (const auto& item : choice.items)
        flow8OutputBox.addItem (item.text, item.id);
    flow8OutputBox.setSelectedId (choice.selectedId, juce::dontSendNotification);
}

void MixerConnectionPanel::showKind()
{
    const auto kind = session.getKind();
    const auto row = mixerConnectionRow (kind);
    mixerIpLabel.setVisible (row.ipVisible);
    mixerIpEditor.setVisible (row.ipVisible);
    flow8MidiLabel.setVisible (row.flow8OutputVisible);
    flow8OutputBox.setVisible (row.flow8OutputVisible);
    connectButton.setVisible (row.connectVisible);
    setUsable (recallOnPlayToggle, row.recallControlsEnabled);

    showStatus (mixerModeDescription (kind), MixerWindowLook::mutedText);
    if (row.stopMonitor)
        controller.stopXAirMonitor();
}

void MixerConnectionPanel::showStatus (const juce::String& text, juce::Colour colour)
{
    connectionStatusLabel.setText (text, juce::dontSendNotification);
    connectionStatusLabel.setColour (juce::Label::textColourId, colour);
}

//==============================================================================
void MixerConnectionPanel::runConnectionTest()
{
    // One test at a time: a click while a test runs does nothing.
    if (isConnectionTestRunning())
        return;

    // The settings are pushed first so the test uses the address and output the row shows now.
    pushSettings (false);
    const auto kind = session.getKind();
    if (kind != DazodExternalMixerKind::xair)
    {
        // Every kind but the XR/MR is tested here, on the message thread, and finished at once.
        finishConnectionTest (kind, controller.testMixerConnection (kind));
        return;
    }

    // Waiting for the mixer's reply would hold up the show's timer while a song plays.
    connectButton.setEnabled (false);
    // If the panel is deleted before the posted call runs, getComponent returns null and the
    // result is dropped.
    juce::Component::SafePointer<MixerConnectionPanel> panel (this);
    auto* mixer = &controller;
    connectionTest = std::make_unique<WorkerThread> ("Mixer connection test", WorkerThread::Overrun::waitForIt, [panel, mixer]
    {
        const auto result = mixer->testMixerConnection (DazodExternalMixerKind::xair);
        juce::MessageManager::callAsync ([panel, result]
        {
            if (auto* p = panel.getComponent())
                p->finishConnectionTest (DazodExternalMixerKind::xair, result);
        });
    });
    connectionTest->start();
}

void MixerConnectionPanel::finishConnectionTest (DazodExternalMixerKind kind, const juce::Result& result)
{
    using namespace MixerWindowLook;
    // setUsable rather than setEnabled, so a pending button stays off; this runs before the kind
    // check, so the button comes back even when the result is dropped.
    setUsable (connectButton, true);
    if (kind != session.getKind())
        return;   // the kind changed while the mixer was asked

    juce::String message ("CONNECTED OK - live controls ready");

    // An XR/MR that answered has its trimmed model stored as lastXAirModel and pushed, when it is
    // non-empty; its monitor starts and the frame is told even when no model came back.
    if (result.wasOk() && kind == DazodExternalMixerKind::xair)
    {
        const auto model = controller.getDetectedModel().trim();
        if (model.isNotEmpty())
        {
            message = "CONNECTED OK - " + model + " - live controls ready";
            session.working.settings.lastXAirModel = model;
            pushSettings (false);
        }
        controller.startXAirMonitor();
        frame.mixerAnswered (kind);
    }
    else if (result.wasOk() && kind == DazodExternalMixerKind::flow8)
    {
        message = "CONNECTED OK - FLOW 8 - native gain / compressor / FX controls ready";
        frame.mixerAnswered (kind);
    }

    // A failed test shows the controller's error text and tells the frame nothing.
    if (result.wasOk())
        showStatus (message, success);
    else
        showStatus (result.getErrorMessage(), failure);
}
