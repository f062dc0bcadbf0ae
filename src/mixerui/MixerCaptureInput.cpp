// The microphone chooser, and opening and closing a capture input on the shared device manager
// (through the CaptureInputDevice, whose callback feeds the capture).
#include "mixerui/MixerCaptureInput.h"
#include "platform/CaptureInputChoice.h"

namespace
{
// Prefixed to the error from device.close, and the result is kept as the last restore failure.
const juce::String restoreFailedText { "The audio device setup in use before the measurement could not be put back: " };
// Reported through noInputsReport when the chooser finds no entries at all.
const juce::String noInputsText { "No audio input devices are visible to Dazod. Check the selected USB/audio input and macOS microphone "
                                  "permission, or use IMPORT A CAPPELLA." };
} // namespace

MixerCaptureInput::MixerCaptureInput (juce::AudioDeviceManager* devices, std::function<void (const juce::String&)> report)
    : deviceManager (devices), noInputsReport (std::move (report))
{
}

//==============================================================================
bool MixerCaptureInput::chooseInput (bool flow8)
{
    // Without a device manager no input is visible either.
    std::vector<CaptureInputDeviceList> lists;
    if (deviceManager != nullptr)
        for (auto* type : deviceManager->getAvailableDeviceTypes())
        {
            // A fresh scan before listing, so devices plugged in since the last scan appear;
            // getDeviceNames (true) lists each type's input devices.
            type->scanForDevices();
            lists.push_back ({ type->getTypeName(), type->getDeviceNames (true) });
        }
    const auto entries = makeCaptureInputEntries (lists);
    if (entries.empty())
    {
        if (noInputsReport != nullptr)
            noInputsReport (noInputsText);
        // Nothing is chosen, and the stored type and device names stay as they were.
        return false;
    }

    const auto current = deviceManager->getAudioDeviceSetup();
    // The preselection may come back negative, which the jmax below turns into the first entry.
    const int preselected = preselectCaptureInput (entries, deviceTypeName, deviceName, flow8,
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
    if (auto* box = dialog.getComboBoxComponent ("vocalAudioInput"))
        box->setSelectedItemIndex (juce::jmax (0, preselected), juce::dontSendNotification);
    dialog.addButton ("USE THIS INPUT", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Blocks until a button is pressed: 1 for USE THIS INPUT or Return, 0 for Cancel or Escape.
    const int result = dialog.runModalLoop();
    auto* box = dialog.getComboBoxComponent ("vocalAudioInput");
    const int index = box != nullptr ? box->getSelectedItemIndex() : -1;
    // A cancel or an index outside the entries keeps the previous choice.
    if (result != 1 || ! juce::isPositiveAndBelow (index, (int) entries.size()))
        return false;

    const auto& chosen = entries[(size_t) index];
    deviceTypeName = chosen.typeName;
    deviceName = chosen.deviceName;
    // True only when the chosen entry names a device.
    return deviceName.isNotEmpty();
}

bool MixerCaptureInput::isChosenInputPresent()
{
    juce::AudioIODeviceType* type = nullptr;
    // Looks for a type with the stored name; with two matches the last one is used.
    if (deviceManager != nullptr && deviceTypeName.isNotEmpty() && deviceName.isNotEmpty())
        for (auto* t : deviceManager->getAvailableDeviceTypes())
            if (t->getTypeName() == deviceTypeName)
                type = t;
    if (type != nullptr)
        type->scanForDevices();
    // False when nothing was chosen, there is no device manager, or the type is gone.
    return type != nullptr && type->getDeviceNames (true).contains (deviceName);
}

//==============================================================================
juce::String MixerCaptureInput::open (Input which, const std::vector<int>& inputChannels)
{
    if (deviceManager == nullptr)
        return "No audio device manager.";
    // Re-opening the shared device would cut the show's sound for as long as the device
    // restarts; nothing is saved, so the caller's close changes nothing.
    if (isProgrammePlaying())
        return programmePlayingText;
    return device.open (which, deviceTypeName, deviceName, inputChannels);
}

void MixerCaptureInput::listenForMeasurement()
{
    // The capture is set up before the device starts handing it blocks.
    capture.beginMeasurement();
    device.listen (Input::measurement);
}

void MixerCaptureInput::listenForVoice (int primaryInput, int secondaryInput)
{
    capture.beginVoiceCapture (primaryInput, secondaryInput);
    device.listen (Input::voice);
}

juce::String MixerCaptureInput::closeMeasurement()
{
    juce::String failure;
    // Here the input closes first and the capture ends after; closeVoice stops its capture before
    // closing.
    if (const auto error = device.close (Input::measurement); error.isNotEmpty())
    {
        // The input is closed either way, so a second close does nothing.
        restoreFailure = restoreFailedText + error;
        failure = restoreFailure;
    }
    capture.endMeasurement();
    return failure;
}

juce::String MixerCaptureInput::closeVoice()
{
    capture.stopVoiceCapture();
    if (const auto error = device.close (Input::voice); error.isNotEmpty())
    {
        restoreFailure = restoreFailedText + error;
        return restoreFailure;
    }
    return {};
}

void MixerCaptureInput::closeAll()
{
    // The window is going: only the closing report can tell what could not be put back.
    restoreFailure.clear();
    // Each close overwrites restoreFailure on failure, so when both fail it is the measurement's
    // text that the closing report gets.
    closeVoice();
    closeMeasurement();
    if (restoreFailure.isNotEmpty() && closingFailure != nullptr)
        closingFailure (restoreFailure);
}

//==============================================================================
bool MixerCaptureInput::holdsMeasurement() const noexcept
{
    // True even after listening stops, while a saved setup is still waiting to be put back.
    return capture.isMeasuring() || device.isListening (Input::measurement) || device.holdsSavedSetup (Input::measurement);
}

bool MixerCaptureInput::holdsVoice() const noexcept
{
    return device.isListening (Input::voice) || capture.isVoiceCaptureActive();
}

juce::BigInteger MixerCaptureInput::getActiveInputChannels() const
{
    const auto* current = deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
    // Empty when there is no device manager or no device open.
    return current != nullptr ? current->getActiveInputChannels() : juce::BigInteger();
}
