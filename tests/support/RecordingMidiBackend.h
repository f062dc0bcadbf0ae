#pragma once

#include "platform/MidiBackend.h"

// A MIDI backend whose outputs record every message with the time it was sent.
class RecordingMidiBackend final : public MidiBackend
{
public:
    struct Sent
    {
        juce::String deviceIdentifier;
        juce::MidiMessage message;
        double timeMs = 0.0;
    };

    juce::Array<juce::MidiDeviceInfo> outputs, inputs;
    // Listed outputs that refuse to open (a device held by another program, say).
    juce::StringArray unopenableOutputs;

    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return outputs; }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return inputs; }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        if (unopenableOutputs.contains (identifier))
            return {};
        for (auto& info : outputs)
            if (info.identifier == identifier)
                return std::make_unique<Port> (*this, info);
        return {};
    }

    void setInputEnabled (const juce::String& identifier, bool enabled) override
    {
        enabledInputs.removeString (identifier);
        if (enabled)
            enabledInputs.add (identifier);
    }

    std::vector<Sent> sentMessages() const
    {
        const juce::ScopedLock sl (lock);
        return sent;
    }

    void clearSent()
    {
        const juce::ScopedLock sl (lock);
        sent.clear();
    }

    // The inputs enabled now, in the order they were enabled.
    juce::StringArray enabledInputs;

    // Ports opened and not yet closed.
    int getOpenPortCount() const noexcept { return openPorts.load(); }

private:
    struct Port final : MidiOutputPort
    {
        Port (RecordingMidiBackend& o, juce::MidiDeviceInfo i) : owner (o), info (std::move (i)) { ++owner.openPorts; }
        ~Port() override { --owner.openPorts; }
        void sendMessageNow (const juce::MidiMessage& m) override
        {
            const juce::ScopedLock sl (owner.lock);
            owner.sent.push_back ({ info.identifier, m, juce::Time::getMillisecondCounterHiRes() });
        }
        juce::MidiDeviceInfo getDeviceInfo() const override { return info; }
        RecordingMidiBackend& owner;
        juce::MidiDeviceInfo info;
    };

    juce::CriticalSection lock;
    std::vector<Sent> sent;
    std::atomic<int> openPorts { 0 };
};
