/*
 * Wraps a system MIDI output, opened by identifier, in the MidiOutputPort interface. It forwards
 * sends and device info to the owned juce::MidiOutput.
 */
#include "platform/MidiBackend.h"

namespace
{
class SystemMidiOutputPort final : public MidiOutputPort
{
public:
    explicit SystemMidiOutputPort (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}

    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }
    juce::MidiDeviceInfo getDeviceInfo() const override { return output->getDeviceInfo(); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

std::unique_ptr<MidiOutputPort> SystemMidiBackend::openOutput (const juce::String& identifier)
{
    if (auto out = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<SystemMidiOutputPort> (std::move (out));
    // A device that fails to open gives null.
    return {};
}
