/*
 * Switches the shared device manager to a capture input and back, and passes the device's
 * callbacks on to the sink. open saves the type and setup in force for one input before changing
 * anything, and close puts that saved pair back. listen and close add and remove this object as a
 * device callback. Measurement and voice each keep their own saved state and listening flag, but
 * the callback stays registered only while at least one of them listens.
 */
#include "platform/CaptureInputDevice.h"
#include "platform/CaptureInputChoice.h"

CaptureInputDevice::CaptureInputDevice (juce::AudioDeviceManager* devicesToUse, CaptureBlockSink& sinkToUse)
    : devices (devicesToUse), sink (sinkToUse)
{
}

CaptureInputDevice::~CaptureInputDevice()
{
    // The audio thread must never call into a sink that is going.
    close (Input::voice);
    // Voice closes first. If voice was opened on top of an open measurement, its saved setup is
    // the measurement's, so the measurement's restore comes last and puts back the setup from
    // before both.
    close (Input::measurement);
}

juce::String CaptureInputDevice::open (Input which, const juce::String& typeName, const juce::String& deviceName,
                                       const std::vector<int>& inputChannels)
{
    if (devices == nullptr)
        return "No audio device manager.";

    auto& h = held (which);
    // The setup is saved before any change, so close can restore it even when the open below
    // fails.
    h.savedSetup = devices->getAudioDeviceSetup();
    h.savedType = devices->getCurrentAudioDeviceType();
    h.setupSaved = true;

    if (typeName.isNotEmpty() && typeName != devices->getCurrentAudioDeviceType())
        devices->setCurrentAudioDeviceType (typeName, false);

    const auto setup = makeCaptureInputSetup (devices->getAudioDeviceSetup(), deviceName, inputChannels);
    auto error = devices->setAudioDeviceSetup (setup, false);
    // An empty error with no open device still counts as a failure, so the caller does not listen
    // on nothing.
    if (error.isEmpty() && devices->getCurrentAudioDevice() == nullptr)
        error = "The audio device did not open.";
    return error;
}

void CaptureInputDevice::listen (Input which)
{
    if (devices == nullptr || held (which).listening)
        return;
    // Only the first listening input registers; the second reuses the same registration.
    if (! isListening())
        devices->addAudioCallback (this);
    held (which).listening = true;
}

juce::String CaptureInputDevice::close (Input which)
{
    auto& h = held (which);
    if (h.listening)
    {
        h.listening = false;
        // The callback is removed only when the other input is not listening either.
        if (! isListening() && devices != nullptr)
            devices->removeAudioCallback (this);
    }

    if (! h.setupSaved || devices == nullptr)
        return {};

    // The type is put back before the setup, because the setup names devices of that type.
    if (h.savedType.isNotEmpty() && h.savedType != devices->getCurrentAudioDeviceType())
        devices->setCurrentAudioDeviceType (h.savedType, false);
    auto error = devices->setAudioDeviceSetup (h.savedSetup, false);
    // A restore that reports no error but leaves another type in force still counts as an error.
    if (error.isEmpty() && h.savedType.isNotEmpty() && h.savedType != devices->getCurrentAudioDeviceType())
        error = "the device type " + h.savedType + " is gone";
    // Cleared either way, so a second close does nothing.
    h.setupSaved = false;
    h.savedType.clear();
    return error;
}

void CaptureInputDevice::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // A sample rate of 0.0 is passed when the manager gives no device.
    sink.deviceAboutToStart (device != nullptr ? device->getCurrentSampleRate() : 0.0);
}

void CaptureInputDevice::audioDeviceStopped()
{
    sink.deviceStopped();
}

void CaptureInputDevice::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                                           const juce::AudioIODeviceCallbackContext&)
{
    sink.processBlock (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples);
}
