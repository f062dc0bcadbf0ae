// The FLOW 8 commands of the mixer controller: one-way USB MIDI.
#include "mixerlink/DazodExternalMixerController.h"

#include "platform/MidiBackend.h"
#include "mixerlink/Flow8Commands.h"
#include "mixerlink/MixerSendQueue.h"

#include <cmath>

namespace
{
class SystemMidiOutputs final : public MidiBackend
{
public:
    juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return juce::MidiOutput::getAvailableDevices(); }
    juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return {}; }
    void setInputEnabled (const juce::String&, bool) override {}

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        if (auto out = juce::MidiOutput::openDevice (identifier))
            return std::make_unique<Port> (std::move (out));
        return {};
    }

private:
    struct Port final : MidiOutputPort
    {
        explicit Port (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}
        void sendMessageNow (const juce::MidiMessage& m) override { output->sendMessageNow (m); }
        juce::MidiDeviceInfo getDeviceInfo() const override { return output->getDeviceInfo(); }
        std::unique_ptr<juce::MidiOutput> output;
    };
};

const juce::String badChannel = "FLOW 8 MIDI channel is not valid.";

// Why no FLOW 8 message can go out: the device is not listed, or it would not open.
juce::Result noFlow8Output (bool found)
{
    return juce::Result::fail (found ? "FLOW 8 MIDI output could not be opened." : "FLOW 8 MIDI output is not available.");
}

bool isStrip (int strip) { return strip >= 1 && strip <= 7; }
bool isInputStrip (int strip) { return strip >= 1 && strip <= 6; }
bool isOneOrTwo (int n) { return n == 1 || n == 2; }
int percent (float value) { return juce::jlimit (0, 100, flow8Round (std::isnan (value) ? 0.0 : (double) value)); }
} // namespace

std::unique_ptr<MidiBackend> makeSystemMidiOutputs()
{
    return std::make_unique<SystemMidiOutputs>();
}

juce::String DazodExternalMixerController::findFlow8MidiOutput (const juce::String& identifier, const juce::String& name) const
{
    const auto devices = midiBackend.getAvailableOutputs();
    if (identifier.isNotEmpty())
    {
        for (const auto& d : devices)
            if (d.identifier == identifier)
                return d.identifier;
    }
    if (name.isNotEmpty())
    {
        for (const auto& d : devices)
            if (d.name == name)
                return d.identifier;
    }
    if (identifier.isEmpty() && name.isEmpty())
    {
        for (const auto& d : devices)
            if (isFlow8OutputName (d.name))
                return d.identifier;
    }
    // A stored device that is unplugged is not replaced by another one found by name.
    return {};
}

void DazodExternalMixerController::openFlow8Output()
{
    const auto current = getGlobalSettings();
    const auto id = findFlow8MidiOutput (current.flow8MidiIdentifier, current.flow8MidiName);
    const juce::ScopedLock sl (flow8Lock);
    flow8OutputFound = id.isNotEmpty();
    if (id.isEmpty())
    {
        flow8Output.reset();
        flow8OutputIdentifier = {};
        return;
    }
    openFlow8OutputLocked (id);
}

bool DazodExternalMixerController::openFlow8OutputLocked (const juce::String& identifier)
{
    // The open output is kept while it is the one asked for, so repeated tests and commands
    // do not reopen the port.
    if (flow8Output == nullptr || flow8OutputIdentifier != identifier)
    {
        flow8Output.reset();
        flow8Output = midiBackend.openOutput (identifier);
        flow8OutputIdentifier = flow8Output != nullptr ? identifier : juce::String();
    }
    return flow8Output != nullptr;
}

juce::Result DazodExternalMixerController::testFlow8Connection()
{
    const auto current = getGlobalSettings();
    const auto id = findFlow8MidiOutput (current.flow8MidiIdentifier, current.flow8MidiName);
    if (id.isEmpty())
        return juce::Result::fail ("FLOW 8 MIDI output was not found. Connect the FLOW 8 by USB and choose its MIDI port.");

    const juce::ScopedLock sl (flow8Lock);
    flow8OutputFound = true;
    if (! openFlow8OutputLocked (id))
        return juce::Result::fail ("FLOW 8 MIDI port could not be opened.");
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::sendFlow8Message (const juce::MidiMessage& message)
{
    if (! onMessageThread())
        return sendFlow8MessageNow (message);

    // The send thread only sends on the output the message thread opened before it queued
    // the work: looking up or opening devices from two threads at once is not safe.
    if (shared->orderedJobs.load() == 0)
    {
        const auto earlier = takeOrderedSendFailure();
        openFlow8Output();
        const auto sent = sendFlow8MessageNow (message);
        return sent.failed() ? sent : earlier;
    }
    // A send from the message thread never overtakes what it queued on the send thread before.
    return postFlow8InOrder ([message] (DazodExternalMixerController& link) { return link.sendFlow8MessageNow (message); });
}

juce::Result DazodExternalMixerController::postFlow8InOrder (std::function<juce::Result (DazodExternalMixerController&)> work)
{
    openFlow8Output();
    {
        const juce::ScopedLock sl (flow8Lock);
        if (flow8Output == nullptr)
            return noFlow8Output (flow8OutputFound);   // nothing to queue for: it fails now
    }
    const auto earlier = takeOrderedSendFailure();
    postInOrder (std::move (work));
    return earlier;
}

juce::Result DazodExternalMixerController::sendFlow8MessageNow (const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (flow8Lock);
    if (flow8Output == nullptr)
        return noFlow8Output (flow8OutputFound);
    flow8Output->sendMessageNow (message);
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::sendFlow8ControlChange (int channel, int controllerNumber, int value)
{
    if (channel < 1 || channel > 16)
        return juce::Result::fail (badChannel);
    return sendFlow8Message (flow8ControlChange (channel, controllerNumber, value));
}

juce::Result DazodExternalMixerController::sendFlow8FxPreset (int channel, int preset)
{
    if (channel < 1 || channel > 16)
        return juce::Result::fail (badChannel);
    if (preset < 1 || preset > 16)
        return juce::Result::fail ("FLOW 8 FX preset must be 1-16.");
    return sendFlow8Message (flow8ProgramChange (channel, preset));
}

juce::Result DazodExternalMixerController::sendFlow8TapTempo (float bpm)
{
    if (! (bpm >= 50.0f && bpm <= 250.0f))
        return juce::Result::fail ("FLOW 8 tap tempo must be between 50 and 250 BPM.");

    // Behind work the message thread queued before, both taps go from the send thread: the
    // beat between them is counted from the first one's going out.
    if (onMessageThread() && shared->orderedJobs.load() > 0)
        return postFlow8InOrder ([bpm] (DazodExternalMixerController& link) { return link.sendFlow8TapTempo (bpm); });

    const auto first = sendFlow8Message (flow8TapNote());
    if (first.failed())
        return first;

    // The second tap is scheduled one beat later rather than slept for: whoever asked (the
    // message thread while a song plays, or a recall) goes on at once.
    // A newer tap pair takes over from one whose second tap is still to come, so two pairs
    // never interleave into a wrong interval.
    const int generation = ++flow8TapGeneration;
    std::weak_ptr<std::atomic<bool>> token = alive;
    sendQueue->post ([block = shared, token, generation]
    {
        if (const auto a = token.lock(); a != nullptr && a->load() && block->flow8TapGeneration.load() == generation)
            DazodExternalMixerController (block).sendFlow8MessageNow (flow8TapNote());
    }, (juce::uint32) flow8TapIntervalMs (bpm));
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::sendFlow8Fader (const DazodExternalMixerChannelRecall& recall, float db)
{
    if (! isStrip (recall.channelA))
        return juce::Result::fail ("Choose a FLOW 8 input strip first.");
    return sendFlow8ControlChange (recall.channelA, Flow8Map::faderCc, flow8FaderDbToMidi (db));
}

juce::Result DazodExternalMixerController::sendFlow8Mute (const DazodExternalMixerChannelRecall& recall, bool muted)
{
    if (! isStrip (recall.channelA))
        return juce::Result::fail ("Choose a FLOW 8 input strip first.");
    return sendFlow8ControlChange (recall.channelA, Flow8Map::muteCc, muted ? 127 : 0);
}

juce::Result DazodExternalMixerController::sendFlow8InputGain (int strip, float db)
{
    if (! isInputStrip (strip))
        return juce::Result::fail ("FLOW 8 input gain is available on input strips 1-6, not USB/BT.");
    return sendFlow8ControlChange (strip, Flow8Map::gainCc, flow8GainDbToMidi (db));
}

juce::Result DazodExternalMixerController::sendFlow8CompressorAmount (int strip, float amount)
{
    if (! isInputStrip (strip))
        return juce::Result::fail ("FLOW 8 compressor is available on input strips 1-6, not USB/BT.");
    return sendFlow8ControlChange (strip, Flow8Map::compressorCc, percent (amount));
}

juce::Result DazodExternalMixerController::sendFlow8FxBusLevel (int bus, float db)
{
    if (! isOneOrTwo (bus))
        return juce::Result::fail ("FLOW 8 FX bus must be FX1 or FX2.");
    return sendFlow8ControlChange (bus == 1 ? Flow8Map::fxBus1Channel : Flow8Map::fxBus2Channel, Flow8Map::faderCc,
                                   flow8FaderDbToMidi (db));
}

juce::Result DazodExternalMixerController::sendFlow8FxMute (bool muted)
{
    return sendFlow8ControlChange (Flow8Map::fxMuteChannel, Flow8Map::fxMuteCc, muted ? 127 : 0);
}

juce::Result DazodExternalMixerController::sendFlow8FxParameter1 (int slot, float percentValue)
{
    if (! isOneOrTwo (slot))
        return juce::Result::fail ("FLOW 8 FX rack slot must be 1 or 2.");
    return sendFlow8ControlChange (slot == 1 ? Flow8Map::fxSlot1Channel : Flow8Map::fxSlot2Channel,
                                   Flow8Map::fxParameter1Cc, percent (percentValue));
}

juce::Result DazodExternalMixerController::sendFlow8FxParameter2 (int slot, bool on)
{
    if (! isOneOrTwo (slot))
        return juce::Result::fail ("FLOW 8 FX rack slot must be 1 or 2.");
    return sendFlow8ControlChange (slot == 1 ? Flow8Map::fxSlot1Channel : Flow8Map::fxSlot2Channel,
                                   Flow8Map::fxParameter2Cc, on ? 127 : 0);
}

juce::Result DazodExternalMixerController::sendFlow8FxSend (int strip, int bus, float db)
{
    if (! isStrip (strip))
        return juce::Result::fail ("Choose a valid FLOW 8 input strip (1-7).");
    if (! isOneOrTwo (bus))
        return juce::Result::fail ("FLOW 8 has two FX send buses (FX1/FX2).");
    return sendFlow8ControlChange (strip, bus == 1 ? Flow8Map::fxSend1Cc : Flow8Map::fxSend2Cc, flow8SendDbToMidi (db));
}

juce::Result DazodExternalMixerController::applyFlow8FxSlot (const DazodSmartVocalFxSlotState& slot)
{
    if (! slot.enabled)
        return juce::Result::ok();
    if (! isOneOrTwo (slot.fxSlot))
        return juce::Result::fail ("FLOW 8 has two physical FX rack slots.");
    if (! onMessageThread())
        return applyFlow8FxSlotNow (slot);

    // The message thread does not wait out the FLOW 8's loading of the preset: the preset, the
    // pause and the controls go from the send thread, and what it sends next follows them there.
    return postFlow8InOrder ([slot] (DazodExternalMixerController& link) { return link.applyFlow8FxSlotNow (slot); });
}

juce::Result DazodExternalMixerController::applyFlow8FxSlotNow (const DazodSmartVocalFxSlotState& slot)
{
    const int channel = slot.fxSlot == 1 ? Flow8Map::fxSlot1Channel : Flow8Map::fxSlot2Channel;
    if (const auto r = sendFlow8FxPreset (channel, juce::jlimit (1, 16, slot.flow8Preset)); r.failed())
        return r;
    if (! pauseSending (Flow8Map::slotPresetPauseMs))   // the FLOW 8 loads the preset first
        return juce::Result::fail ("The recall was stopped.");
    if (const auto r = sendFlow8FxParameter1 (slot.fxSlot, slot.flow8Parameter1Percent); r.failed())
        return r;
    if (const auto r = sendFlow8FxParameter2 (slot.fxSlot, slot.flow8Parameter2B); r.failed())
        return r;

    // Presets 1-12 of the second engine are delays that follow the song's tempo.
    if (slot.fxSlot == 2 && slot.flow8Preset >= 1 && slot.flow8Preset <= 12
        && slot.flow8TempoBpm >= 50.0f && slot.flow8TempoBpm <= 250.0f)
        return sendFlow8TapTempo (slot.flow8TempoBpm);
    return juce::Result::ok();
}

juce::Result DazodExternalMixerController::applyFlow8ChannelRecall (const ChannelRecalls& recalls)
{
    for (const auto& recall : recalls)
    {
        if (! recall.enabled)
            continue;
        if (recall.recallLevel)
            if (const auto r = sendFlow8Fader (recall, recall.levelDb); r.failed())
                return r;
        if (recall.recallMute)
            if (const auto r = sendFlow8Mute (recall, recall.muted); r.failed())
                return r;
    }
    return juce::Result::ok();
}
