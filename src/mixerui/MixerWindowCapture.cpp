// The window's own listening: the microphone chooser, and opening and closing a capture input on
// the shared device manager (through its CaptureInputDevice, whose callback feeds the capture).
#include "platform/CaptureInputChoice.h"
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"

namespace
{
// Prefix for the status text shown when closing a capture input returns an error; both
// stopMeasurementCapture and closeVoiceCaptureInput append the returned error after it and keep
// the result in captureRestoreError.
const juce::String restoreFailedText { "The audio device setup in use before the measurement could not be put back: " };
} // namespace

//==============================================================================
bool ExternalMixerSetupWindow::chooseVoiceCaptureInput()
{
    // Without a device manager no input is visible either.
    std::vector<CaptureInputDeviceList> lists;
    // Each device type is rescanned before listing, and getDeviceNames (true) lists input devices,
    // so a device plugged in since the last scan can appear in the chooser.
    if (deviceManager != nullptr)
        for (auto* type : deviceManager->getAvailableDeviceTypes())
        {
            type->scanForDevices();
            lists.push_back ({ type->getTypeName(), type->getDeviceNames (true) });
        }
    // The per-type lists are flattened into chooser entries; each entry carries the type name, the
    // device name and the text shown in the combo box.
    const auto entries = makeCaptureInputEntries (lists);
    if (entries.empty())
    {
        // Returning false here leaves the stored type and device name untouched; the status line
        // in failure colour is the only report.
        smartFxPage.getVocalStatusLine().setText ("No audio input devices are visible to Dazod. Check the selected USB/audio input and macOS microphone "
                                       "permission, or use IMPORT A CAPPELLA.",
                                       juce::dontSendNotification);
        smartFxPage.getVocalStatusLine().setColour (juce::Label::textColourId, MixerWindowLook::failure);
        return false;
    }

    // When the kind index is 2, the dialog uses the flow8 wording and preselectCaptureInput is
    // told so.
    const bool flow8 = getMixerKindIndex() == 2;
    const auto current = deviceManager->getAudioDeviceSetup();
    // The starting row is chosen from the last stored choice and the device manager's current type
    // and input; a negative result means nothing matched.
    const int preselected = preselectCaptureInput (entries, captureInputDeviceType, captureInputDeviceName, flow8,
                                                   deviceManager->getCurrentAudioDeviceType(), current.inputDeviceName);

    juce::AlertWindow dialog ("Choose Microphone Audio Input",
                              flow8 ? "Choose the FLOW 8 USB audio input, or another interface carrying the microphone."
                                    : "Choose the USB/audio interface carrying the microphone. Dazod will use the input channel "
                                      "selected on Smart Singer + Venue Setup.",
                              juce::MessageBoxIconType::NoIcon);
    juce::StringArray texts;
    for (const auto& entry : entries)
        texts.add (entry.displayText);
    dialog.addComboBox ("vocalAudioInput", texts, "Audio input");
    // jmax turns a negative preselection into the first row, so -1 shows entry 0 rather than an
    // empty box.
    if (auto* box = dialog.getComboBoxComponent ("vocalAudioInput"))
        box->setSelectedItemIndex (juce::jmax (0, preselected), juce::dontSendNotification);
    dialog.addButton ("USE THIS INPUT", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // runModalLoop blocks until a button is pressed and returns the value given to addButton: 1
    // for USE THIS INPUT or Return, 0 for Cancel or Escape.
    const int result = dialog.runModalLoop();
    auto* box = dialog.getComboBoxComponent ("vocalAudioInput");
    const int index = box != nullptr ? box->getSelectedItemIndex() : -1;
    // Cancel, a missing combo box (index -1) or an index outside the entries all return false
    // without changing the stored choice.
    if (result != 1 || ! juce::isPositiveAndBelow (index, (int) entries.size()))
        return false;

    // Only a confirmed, in-range choice overwrites the stored type and device name; an entry whose
    // device name is empty is still stored, but the call reports false.
    const auto& chosen = entries[(size_t) index];
    captureInputDeviceType = chosen.typeName;
    captureInputDeviceName = chosen.deviceName;
    return captureInputDeviceName.isNotEmpty();
}

// True while any of four owners holds the input: the window's voice-capture flag, the capture
// input listening for voice, the capture's own voice capture, or a running auto vocal gain.
bool ExternalMixerSetupWindow::isVoiceMeasurementBusy() const
{
    // A voice capture or the auto vocal gain owns the input (or the mixer's analyser) while it runs.
    return state.voiceCaptureRunning || captureInput.isListening (CaptureInput::voice) || capture.isVoiceCaptureActive()
        || vocalDynamicsSection.isAutoGainRunning();
}

bool ExternalMixerSetupWindow::isChosenCaptureInputPresent()
{
    // The type is matched by its name; if several types share a name, the last one in the list is
    // used. A missing manager or an empty stored type or name leaves it null, which reads as
    // absent.
    juce::AudioIODeviceType* type = nullptr;
    if (deviceManager != nullptr && captureInputDeviceType.isNotEmpty() && captureInputDeviceName.isNotEmpty())
        for (auto* t : deviceManager->getAvailableDeviceTypes())
            if (t->getTypeName() == captureInputDeviceType)
                type = t;
    if (type != nullptr)
        type->scanForDevices();
    // The rescan runs before the check, so a device unplugged since it was chosen reads as not
    // present.
    return type != nullptr && type->getDeviceNames (true).contains (captureInputDeviceName);
}

//==============================================================================
juce::String ExternalMixerSetupWindow::openCaptureInput (CaptureInput which, const std::vector<int>& inputChannels)
{
    // The checks run in order: no manager, then a playing programme; only when both pass is the
    // capture input opened with the stored type, device name and requested channels, and the text
    // it returns goes straight back to the caller.
    if (deviceManager == nullptr)
        return "No audio device manager.";
    // Re-opening the shared device would cut the show's sound for as long as the device
    // restarts; nothing is saved, so the caller's close changes nothing.
    if (isProgrammePlaying())
        return programmePlayingText;
    return captureInput.open (which, captureInputDeviceType, captureInputDeviceName, inputChannels);
}

void ExternalMixerSetupWindow::stopMeasurementCapture()
{
    // A non-empty text from close means the device setup in use before could not be put back; it
    // is kept in captureRestoreError and shown on the venue section's status line.
    if (const auto error = captureInput.close (CaptureInput::measurement); error.isNotEmpty())
    {
        // The input is closed either way, so a second close does nothing; the performer is told.
        captureRestoreError = restoreFailedText + error;
        venueSection.setLiveSpaceStatus (captureRestoreError, MixerWindowLook::failure);
    }
    // The measurement ends whether or not the close reported an error.
    capture.endMeasurement();
}

void ExternalMixerSetupWindow::closeVoiceCaptureInput()
{
    // The voice capture is stopped before its input is closed, the reverse of
    // stopMeasurementCapture, which closes the input first and then ends the measurement.
    capture.stopVoiceCapture();
    if (const auto error = captureInput.close (CaptureInput::voice); error.isNotEmpty())
    {
        // Same failure text as the measurement path, but shown on the vocal status line of the
        // Smart FX page in failure colour.
        captureRestoreError = restoreFailedText + error;
        smartFxPage.getVocalStatusLine().setText (captureRestoreError, juce::dontSendNotification);
        smartFxPage.getVocalStatusLine().setColour (juce::Label::textColourId, MixerWindowLook::failure);
    }
}
