#pragma once

#include "common/JuceHeaders.h"
#include "song/DazodExternalMixerChannelRecall.h"
#include "song/SmartVocalSongState.h"

#include <vector>

struct XAirFxParameterDefinition;

// The OSC messages of the XR/MR commands, built without a network. A builder that meets a
// failure keeps the messages built before it: they are sent, then the failure is returned,
// as a command that sends one message at a time would have done.
struct XAirCommandList
{
    std::vector<juce::MemoryBlock> messages;
    juce::Result result = juce::Result::ok();
};

// channelA when it is 1-16, then channelB when it is 1-16 and not channelA.
juce::Array<int> xairRecallChannels (const DazodExternalMixerChannelRecall& recall);

// Gain mode 1: the analogue gain of each channel's preamp within that channel's range on the
// model; 2: the USB return trim.
XAirCommandList buildXAirGainTrim (const juce::String& model, const DazodExternalMixerChannelRecall& recall, float gainDb);
XAirCommandList buildXAirFader (const DazodExternalMixerChannelRecall& recall, float levelDb);
XAirCommandList buildXAirMute (const DazodExternalMixerChannelRecall& recall, bool muted);
// The gate, then the compressor, of the state's channel; nothing for one switched off.
XAirCommandList buildXAirVocalDynamics (const DazodSmartVocalDynamicsState& dynamics);
XAirCommandList buildXAirFxParameter (int slot, int parameter, const XAirFxParameterDefinition& definition, float value);
// The feed channel into FX slot 1-4: send tap, main-bus leave (parallel routing), the FX
// send bus and return, then the send level.
XAirCommandList buildXAirFxSends (int feedChannel, int slot, float sendDb, DazodVocalRouting routingMode);
XAirCommandList buildXAirRtaSource (int channel);

// "01".."16".
juce::String twoDigits (int number);
