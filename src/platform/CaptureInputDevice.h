#pragma once

#include "common/JuceHeaders.h"

#include <vector>

// What a capture input hands its device's blocks to. The block call runs on the audio thread
// and must neither allocate nor wait; the other two run where the device manager starts and
// stops the device, never while a block runs.
class CaptureBlockSink
{
public:
    virtual ~CaptureBlockSink() = default;
    virtual void deviceAboutToStart (double sampleRate) noexcept = 0;
    virtual void deviceStopped() noexcept = 0;
    virtual void processBlock (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                               int numSamples) noexcept = 0;
};

// Listening on the shared audio device for a measurement or a voice capture: opening the chosen
// input with only the channels wanted, after saving the device type and setup in force, and
// putting them back when the input closes. The two inputs share one registration with the device
// manager. Message thread; the sink gets the blocks on the audio thread.
class CaptureInputDevice final : public juce::AudioIODeviceCallback
{
public:
    enum class Input { measurement, voice };

    // Without a device manager nothing opens.
    CaptureInputDevice (juce::AudioDeviceManager* devices, CaptureBlockSink& sink);
    // Stops listening and puts back what is still saved (errors are lost here: close first to
    // hear them).
    ~CaptureInputDevice() override;

    // Saves the setup in force and opens the named input device of the named type (empty: the
    // current type) with only the given 0-based input channels; outputs, rate and block size
    // stay. The device manager's error text when that failed; the caller then closes.
    juce::String open (Input which, const juce::String& typeName, const juce::String& deviceName,
                       const std::vector<int>& inputChannels);
    // The sink gets the device's blocks from now on.
    void listen (Input which);
    // Stops listening for this input and puts its saved device type and setup back; the device
    // manager's error text when that failed. Closing what is not open does nothing.
    juce::String close (Input which);

    bool isListening() const noexcept { return measurement.listening || voice.listening; }
    bool isListening (Input which) const noexcept { return held (which).listening; }
    bool holdsSavedSetup (Input which) const noexcept { return held (which).setupSaved; }

private:
    struct Held
    {
        bool listening = false;
        bool setupSaved = false;
        juce::String savedType;
        juce::AudioDeviceManager::AudioDeviceSetup savedSetup;
    };
    Held& held (Input which) noexcept { return which == Input::voice ? voice : measurement; }
    const Held& held (Input which) const noexcept { return which == Input::voice ? voice : measurement; }

public:
    // The device manager's calls (tests and benchmarks drive them directly).
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

private:
    juce::AudioDeviceManager* devices = nullptr;
    CaptureBlockSink& sink;
    Held measurement, voice;

    JUCE_DECLARE_NON_COPYABLE (CaptureInputDevice)
};
