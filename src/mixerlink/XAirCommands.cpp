/*
 * Turns recall, dynamics and FX settings into lists of ready-to-send OSC messages for XR/MR
 * mixers, using the model tables for preamp mapping and value laws. Each builder starts an empty
 * XAirCommandList, checks its inputs and appends one message per parameter, walking the recall's
 * channels in order. A failure returns through failed, which keeps the messages already appended.
 * NaN inputs fall back to the bottom of their range.
 */
#include "mixerlink/XAirCommands.h"

#include "mixerlink/XAirModelTables.h"
#include "osc/OscMessage.h"
#include "song/XAirFxCatalogue.h"

#include <cmath>

namespace
{
    XAirCommandList failed (XAirCommandList list, const juce::String& message)
    {
        list.result = juce::Result::fail (message);
        return list;
    }

    // Maps x linearly onto 0..1 and clamps outside the range; NaN gives 0. Example: a gate
    // threshold of -40 dB over -80..0 gives 0.5.
    float linearPosition (float x, float low, float high)
    {
        if (std::isnan (x))
            return 0.0f;
        return juce::jlimit (0.0f, 1.0f, (x - low) / (high - low));
    }

    // Rounds halves to the even neighbour.
    float nearestEven (float x)
    {
        return (float) std::nearbyint ((double) x);
    }
}

// Pads to at least two characters, so 5 gives "05" and 17 stays "17"; wider numbers are not cut.
juce::String twoDigits (int number)
{
    return juce::String (number).paddedLeft ('0', 2);
}

// Keeps channelA before channelB so commands go out in that order; when neither is 1-16 the array
// is empty and the per-channel builders return an empty, successful list.
juce::Array<int> xairRecallChannels (const DazodExternalMixerChannelRecall& recall)
{
    juce::Array<int> channels;
    if (recall.channelA >= 1 && recall.channelA <= 16)
        channels.add (recall.channelA);
    if (recall.channelB >= 1 && recall.channelB <= 16 && ! channels.contains (recall.channelB))
        channels.add (recall.channelB);
    return channels;
}

XAirCommandList buildXAirGainTrim (const juce::String& model, const DazodExternalMixerChannelRecall& recall, float gainDb)
{
    XAirCommandList list;
    // Mode 0 fails before any message is built.
    if (recall.gainMode == 0)
        return failed (list, "Choose a gain/trim mode first.");

    for (const int channel : xairRecallChannels (recall))
    {
        const auto nn = twoDigits (channel);
        if (recall.gainMode == 2)
        {
            // The model check runs per channel inside the loop, so a recall with no valid channel
            // returns successfully without reaching it.
            if (! xairModelHasUsbReturnTrim (model))
                return failed (list, model + " does not expose per-channel USB return trim.");
            list.messages.push_back (buildOscFloatMessage ("/ch/" + nn + "/preamp/rtntrim", xairUsbTrimToValue (gainDb)));
        }
        else if (recall.gainMode == 1)
        {
            // Each channel clamps the gain to its own range: a line input's narrower range must
            // not carry over to the other channel of a pair.
            float minimum = 0.0f, maximum = 0.0f;
            getHeadampGainRange (model, channel, minimum, maximum);
            const float gain = std::isnan (gainDb) ? minimum : juce::jlimit (minimum, maximum, gainDb);
            const int headamp = xairHeadampIndexForChannel (model, channel);
            // A 12-channel model has no preamp on channels 13-16, so those stop the build here
            // with the messages of earlier channels kept.
            if (headamp == 0)
                return failed (list, "XR/MR analogue gain mapping is not valid.");
            // The preamp value spans -12 dB to the channel's maximum. Example: XR16 channel 9 is
            // line-only, range -12..20, mapped to headamp 17; a 4 dB gain gives 16 / 32 = 0.5 on
            // "/headamp/17/gain".
            const float value = juce::jlimit (0.0f, 1.0f, (gain + 12.0f) / (maximum + 12.0f));
            list.messages.push_back (buildOscFloatMessage ("/headamp/" + twoDigits (headamp) + "/gain", value));
        }
        else
        {
            return failed (list, "The selected gain mode does not belong to an XR/MR mixer.");
        }
    }
    return list;
}

XAirCommandList buildXAirFader (const DazodExternalMixerChannelRecall& recall, float levelDb)
{
    XAirCommandList list;
    // One level serves every channel; 0 dB converts to 0.75 and -20 dB to 0.375 on the fader law.
    const float value = dbToXAirFader (levelDb);
    for (const int channel : xairRecallChannels (recall))
        list.messages.push_back (buildOscFloatMessage ("/ch/" + twoDigits (channel) + "/mix/fader", value));
    return list;
}

XAirCommandList buildXAirMute (const DazodExternalMixerChannelRecall& recall, bool muted)
{
    XAirCommandList list;
    for (const int channel : xairRecallChannels (recall))
        list.messages.push_back (buildOscIntMessage ("/ch/" + twoDigits (channel) + "/mix/on", muted ? 0 : 1));
    return list;
}

XAirCommandList buildXAirVocalDynamics (const DazodSmartVocalDynamicsState& d)
{
    XAirCommandList list;
    if (! d.enabled)
        return list;

    // An out-of-range vocal channel is clamped rather than rejected: 0 addresses "/ch/01" and 20
    // addresses "/ch/16".
    const auto base = "/ch/" + twoDigits (juce::jlimit (1, 16, d.vocalChannel));
    auto add = [&list, &base] (const char* path, float value) { list.messages.push_back (buildOscFloatMessage (base + path, value)); };
    auto addInt = [&list, &base] (const char* path, int value) { list.messages.push_back (buildOscIntMessage (base + path, value)); };

    if (d.gateEnabled)
    {
        addInt ("/gate/mode", 0);
        add ("/gate/thr", linearPosition (d.gateThresholdDb, -80.0f, 0.0f));
        add ("/gate/range", linearPosition (d.gateRangeDb, 3.0f, 60.0f));
        add ("/gate/attack", linearPosition (d.gateAttackMs, 0.0f, 120.0f));
        // Hold and release use a logarithmic position: a 20 ms hold over 0.02..2000 ms gives
        // log(1000) / log(100000) = 0.6.
        add ("/gate/hold", xairLogNormalise (d.gateHoldMs, 0.02f, 2000.0f));
        add ("/gate/release", xairLogNormalise (d.gateReleaseMs, 5.0f, 4000.0f));
        // Each stage sets its mode first and its on switch last, after all its settings.
        addInt ("/gate/on", 1);
    }
    if (d.compressorEnabled)
    {
        addInt ("/dyn/mode", 0);
        addInt ("/dyn/det", 1);
        addInt ("/dyn/env", 1);
        add ("/dyn/thr", linearPosition (d.compressorThresholdDb, -60.0f, 0.0f));
        addInt ("/dyn/ratio", juce::jlimit (0, 11, d.compressorRatioIndex));
        add ("/dyn/knee", linearPosition (d.compressorKnee, 0.0f, 5.0f));
        add ("/dyn/mgain", linearPosition (d.compressorMakeupDb, 0.0f, 24.0f));
        add ("/dyn/attack", linearPosition (d.compressorAttackMs, 0.0f, 120.0f));
        add ("/dyn/hold", xairLogNormalise (d.compressorHoldMs, 0.02f, 2000.0f));
        add ("/dyn/release", xairLogNormalise (d.compressorReleaseMs, 4.0f, 4000.0f));
        add ("/dyn/mix", linearPosition (d.compressorMixPercent, 0.0f, 100.0f));
        addInt ("/dyn/auto", 0);
        addInt ("/dyn/on", 1);
    }
    return list;
}

XAirCommandList buildXAirFxParameter (int slot, int parameter, const XAirFxParameterDefinition& definition, float value)
{
    XAirCommandList list;
    if (slot < 1 || slot > 4)
        return failed (list, "Choose FX slot 1-4.");
    if (parameter < 1 || parameter > 64)
        return failed (list, "FX parameter is not valid.");

    const auto address = "/fx/" + juce::String (slot) + "/par/" + twoDigits (parameter);
    const float v = std::isnan (value) ? definition.min : juce::jlimit (definition.min, definition.max, value);

    if (definition.kind == XAirFxParameterDefinition::choice)
    {
        // Choice bounds and value are rounded to the nearest integer, and jmax keeps the range
        // non-empty when the rounded maximum lies below the minimum. Example: 2.5 rounds to 2, 3.5
        // to 4.
        const int low = (int) nearestEven (definition.min), high = (int) nearestEven (definition.max);
        const int choice = juce::jlimit (low, juce::jmax (low, high), (int) nearestEven (std::isnan (value) ? definition.min : value));
        list.messages.push_back (buildOscIntMessage (address, choice));
    }
    else if (definition.kind == XAirFxParameterDefinition::logarithmic)
    {
        // lo is floored at a tiny positive value so the logarithm stays finite for a zero minimum,
        // and hi is kept just above lo so the divisor is never zero. Example: 20..20000 with 2000
        // gives log(100) / log(1000) ≈ 0.667.
        const double lo = juce::jmax ((double) definition.min, 0.000001);
        const double hi = juce::jmax ((double) definition.max, lo * 1.000001);
        const double x = std::log (juce::jmax ((double) v, lo) / lo) / std::log (hi / lo);
        list.messages.push_back (buildOscFloatMessage (address, (float) juce::jlimit (0.0, 1.0, x)));
    }
    else
    {
        // The divisor's floor makes a zero-width range give 0 instead of dividing by zero.
        const float x = (v - definition.min) / juce::jmax (definition.max - definition.min, 0.000001f);
        list.messages.push_back (buildOscFloatMessage (address, juce::jlimit (0.0f, 1.0f, x)));
    }
    return list;
}

XAirCommandList buildXAirFxSends (int feedChannel, int slot, float sendDb, DazodVocalRouting routingMode)
{
    XAirCommandList list;
    if (feedChannel < 1 || feedChannel > 16)
        return failed (list, "Choose a valid vocal / FX-feed channel.");
    if (slot < 1 || slot > 4)
        return failed (list, "Choose FX slot 1-4.");

    const auto channel = "/ch/" + twoDigits (feedChannel);
    // Slot 1-4 addresses send buses 07-10 on the channel.
    const auto bus = twoDigits (slot + 6);
    const auto fxsend = "/fxsend/" + juce::String (slot);
    const auto rtn = "/rtn/" + juce::String (slot);
    const float unity = dbToXAirFader (0.0f);
    // NaN sends the bottom of the fader law, -90 dB, which converts to 0; +10 dB is the top.
    const float level = std::isnan (sendDb) ? -90.0f : juce::jlimit (-90.0f, 10.0f, sendDb);

    auto& m = list.messages;
    m.push_back (buildOscIntMessage (channel + "/mix/" + bus + "/tap", 4));
    if (routingMode == DazodVocalRouting::parallel)
        m.push_back (buildOscIntMessage (channel + "/mix/lr", 0));
    m.push_back (buildOscIntMessage (fxsend + "/mix/on", 1));
    m.push_back (buildOscFloatMessage (fxsend + "/mix/fader", unity));
    m.push_back (buildOscIntMessage (rtn + "/mix/on", 1));
    m.push_back (buildOscIntMessage (rtn + "/mix/lr", 1));
    m.push_back (buildOscFloatMessage (rtn + "/mix/fader", unity));
    m.push_back (buildOscFloatMessage (channel + "/mix/" + bus + "/level", dbToXAirFader (level)));
    return list;
}

XAirCommandList buildXAirRtaSource (int channel)
{
    XAirCommandList list;
    if (channel < 1 || channel > 16)
        return failed (list, "Choose an X-Air input channel 1-16 for vocal calibration.");
    // The RTA source index is zero-based, so channel 1 is sent as 0.
    list.messages.push_back (buildOscIntMessage ("/-stat/rta/source", channel - 1));
    list.messages.push_back (buildOscIntMessage ("/-stat/rta/pos", 0));
    list.messages.push_back (buildOscIntMessage ("/-prefs/rta/det", 0));
    return list;
}
