#pragma once

#include "common/JuceHeaders.h"

// An opened MIDI output port.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    virtual juce::MidiDeviceInfo getDeviceInfo() const = 0;
};

// Where MIDI devices come from: the system's MIDI in the application, a recorder in tests.
class MidiBackend
{
public:
    virtual ~MidiBackend() = default;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableInputs() = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
    // Whether an input device delivers its messages to the input callback.
    virtual void setInputEnabled (const juce::String& identifier, bool enabled) = 0;
};

// The system's MIDI; inputs are enabled through the audio device manager, which calls the
// MIDI input callback.
class SystemMidiBackend final : public MidiBackend
{
public:
    explicit SystemMidiBackend (juce::AudioDeviceManager& devices) : deviceManager (devices) {}

    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return juce::MidiOutput::getAvailableDevices(); }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return juce::MidiInput::getAvailableDevices(); }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    void setInputEnabled (const juce::String& identifier, bool enabled) override
    {
        deviceManager.setMidiInputDeviceEnabled (identifier, enabled);
    }

private:
    juce::AudioDeviceManager& deviceManager;
};
