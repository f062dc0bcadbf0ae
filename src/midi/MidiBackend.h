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
};

class SystemMidiBackend final : public MidiBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return juce::MidiOutput::getAvailableDevices(); }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return juce::MidiInput::getAvailableDevices(); }
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
};
