/*
 * Tests the XR/MR command builders by decoding each OSC byte block they return back into an
 * address and a single int or float argument, then comparing the result in order with an expected
 * list. decode turns a command list into Sent records, expectSent compares them, and recallOf
 * builds an enabled channel recall to feed the builders. Cases cover faders, mutes, gain and USB
 * trim, vocal gate and compressor, FX sends, FX parameters and the analyser source. They also
 * check the error text and which messages are still produced when a build fails partway.
 */
#include <gtest/gtest.h>

#include "mixerlink/XAirCommands.h"
#include "mixerlink/XAirModelTables.h"
#include "osc/OscMessage.h"
#include "song/XAirFxCatalogue.h"

// The XR/MR command messages, built without a network.

namespace
{
// One decoded message: its address, whether its argument was an int, and the argument as a float
// so that ints and floats compare alike.
struct Sent
{
    juce::String address;
    bool isInt = false;
    float value = 0.0f;
};

// A block that fails to parse is recorded as a test failure and skipped, so the shortened list
// then also fails the size check in expectSent.
std::vector<Sent> decode (const XAirCommandList& list)
{
    std::vector<Sent> out;
    for (const auto& block : list.messages)
    {
        const auto m = readOscMessage (block.getData(), block.getSize());
        EXPECT_TRUE (m.has_value());
        if (! m.has_value())
            continue;
        // Int is checked first; a message with neither argument type reads as -1, which no
        // expected value here uses.
        if (const auto i = m->getInt())
            out.push_back ({ m->address, true, (float) *i });
        else
            out.push_back ({ m->address, false, m->getFloat().value_or (-1.0f) });
    }
    return out;
}

void expectSent (const XAirCommandList& list, const std::vector<Sent>& expected)
{
    const auto sent = decode (list);
    // ASSERT stops the test before the loop could index past the shorter list.
    ASSERT_EQ (sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].address, expected[i].address) << "message " << i;
        EXPECT_EQ (sent[i].isInt, expected[i].isInt) << sent[i].address;
        // The 0.0005 tolerance absorbs float rounding of fractions such as (40 + 12) / 72.
        EXPECT_NEAR (sent[i].value, expected[i].value, 0.0005f) << sent[i].address;
    }
}

// b = 0 means no second channel. In the cases below, gainMode 1 gives headamp gain, 2 gives USB
// return trim, 0 gives a "choose a mode" error and 3 is rejected as not XR/MR.
DazodExternalMixerChannelRecall recallOf (int a, int b, int gainMode = 1)
{
    DazodExternalMixerChannelRecall r;
    r.enabled = true;
    r.channelA = a;
    r.channelB = b;
    r.gainMode = gainMode;
    return r;
}
} // namespace

TEST (XAirCommands, ARecallNamesEachChannelOnceAndNoneOutsideTheMixer)
{
    // 0 dB is fader position 0.75. Muting sends on = 0, and the pair 3/3 still yields a single
    // message.
    expectSent (buildXAirFader (recallOf (3, 3), 0.0f), { { "/ch/03/mix/fader", false, 0.75f } });
    expectSent (buildXAirMute (recallOf (3, 3), true), { { "/ch/03/mix/on", true, 0.0f } });
    expectSent (buildXAirMute (recallOf (4, 5), false), { { "/ch/04/mix/on", true, 1.0f }, { "/ch/05/mix/on", true, 1.0f } });

    // Channels 0, 17 and -1 are skipped silently: no messages, and gain still reports success
    // rather than an error.
    for (const auto& recall : { recallOf (0, 0), recallOf (17, -1) })
    {
        EXPECT_TRUE (buildXAirFader (recall, 0.0f).messages.empty());
        EXPECT_TRUE (buildXAirMute (recall, true).messages.empty());
        const auto gain = buildXAirGainTrim ("XR18", recall, 10.0f);
        EXPECT_TRUE (gain.result.wasOk());
        EXPECT_TRUE (gain.messages.empty());
    }
}

TEST (XAirCommands, GainAndTrimFollowTheModelAndItsRanges)
{
    struct Case { const char* model; int a, b, mode; float db; std::vector<Sent> expected; const char* failure; };
    // An empty model accepts USB trim: 25 dB clamps to 1 and -18 dB to 0. XR12 channel 6 uses
    // headamp 18, and 30 dB clamps to its +20 dB line limit. Channel 14 on an XR12 is inside 1..16
    // but past its 12 channels, so it fails instead of being skipped.
    const Case cases[] = {
        { "", 2, 0, 2, 25.0f, { { "/ch/02/preamp/rtntrim", false, 1.0f } }, "" },
        { "", 2, 0, 2, -18.0f, { { "/ch/02/preamp/rtntrim", false, 0.0f } }, "" },
        { "XR12", 6, 0, 1, 30.0f, { { "/headamp/18/gain", false, 1.0f } }, "" },
        { "XR12", 14, 0, 1, 10.0f, {}, "XR/MR analogue gain mapping is not valid." },
        { "XR18", 1, 0, 0, 10.0f, {}, "Choose a gain/trim mode first." },
        { "XR18", 1, 0, 3, 10.0f, {}, "The selected gain mode does not belong to an XR/MR mixer." },
        // The first channel is sent before the second one fails.
        { "XR12", 1, 14, 1, 60.0f, { { "/headamp/01/gain", false, 1.0f } }, "XR/MR analogue gain mapping is not valid." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " " + juce::String (c.a) + "/" + juce::String (c.b));
        const auto list = buildXAirGainTrim (c.model, recallOf (c.a, c.b, c.mode), c.db);
        expectSent (list, c.expected);
        // A successful build has an empty error message, so "" in a case means no failure.
        EXPECT_EQ (list.result.getErrorMessage(), juce::String (c.failure));
    }
}

TEST (XAirCommands, EachChannelOfAPairClampsTheGainToItsOwnRange)
{
    // On an XR12 channel 6 is a line input (-12..+20 dB); channel 1 a microphone preamp
    // (-12..+60 dB). The line input's limit must not reach the microphone channel.
    ASSERT_TRUE (xairChannelIsLineInput ("XR12", 6));
    ASSERT_FALSE (xairChannelIsLineInput ("XR12", 1));
    // Channel 6 clamps 40 dB to its +20 limit, giving 1.0. Channel 1 keeps 40 dB, giving (40 + 12)
    // / 72 ≈ 0.722 on its -12..+60 range.
    const auto list = buildXAirGainTrim ("XR12", recallOf (6, 1), 40.0f);
    EXPECT_TRUE (list.result.wasOk());
    expectSent (list, { { "/headamp/18/gain", false, 1.0f }, { "/headamp/01/gain", false, (40.0f + 12.0f) / 72.0f } });
}

TEST (XAirCommands, UsbTrimIsRefusedBeforeAnythingOnAModelWithoutIt)
{
    ASSERT_FALSE (xairModelHasUsbReturnTrim ("XR12"));
    // Unlike the headamp failure above, which sends the first channel, the missing USB trim is
    // refused before any channel is sent.
    const auto list = buildXAirGainTrim ("XR12", recallOf (1, 2, 2), 0.0f);
    EXPECT_TRUE (list.messages.empty());
    EXPECT_EQ (list.result.getErrorMessage(), "XR12 does not expose per-channel USB return trim.");
}

TEST (XAirCommands, VocalDynamicsSendGateThenCompressorInTheirOrder)
{
    DazodSmartVocalDynamicsState d;
    d.enabled = true;
    d.vocalChannel = 22;   // clamped to 16
    EXPECT_TRUE (buildXAirVocalDynamics (d).messages.empty());   // neither switched on: nothing, not even "off"

    // In the expected list, gate messages come first with gate/on last, then compressor messages
    // with dyn/on last. The -90 dB threshold is sent as 0.0, and ratio index 14 is sent as 11.
    d.gateEnabled = d.compressorEnabled = true;
    d.gateThresholdDb = -90.0f;
    d.compressorRatioIndex = 14;
    expectSent (buildXAirVocalDynamics (d), {
        { "/ch/16/gate/mode", true, 0 },
        { "/ch/16/gate/thr", false, 0.0f },
        { "/ch/16/gate/range", false, (18.0f - 3.0f) / 57.0f },
        { "/ch/16/gate/attack", false, 5.0f / 120.0f },
        { "/ch/16/gate/hold", false, xairLogNormalise (120.0f, 0.02f, 2000.0f) },
        { "/ch/16/gate/release", false, xairLogNormalise (220.0f, 5.0f, 4000.0f) },
        { "/ch/16/gate/on", true, 1 },
        { "/ch/16/dyn/mode", true, 0 },
        { "/ch/16/dyn/det", true, 1 },
        { "/ch/16/dyn/env", true, 1 },
        { "/ch/16/dyn/thr", false, 40.0f / 60.0f },
        { "/ch/16/dyn/ratio", true, 11 },
        { "/ch/16/dyn/knee", false, 3.0f / 5.0f },
        { "/ch/16/dyn/mgain", false, 1.5f / 24.0f },
        { "/ch/16/dyn/attack", false, 18.0f / 120.0f },
        { "/ch/16/dyn/hold", false, xairLogNormalise (40.0f, 0.02f, 2000.0f) },
        { "/ch/16/dyn/release", false, xairLogNormalise (180.0f, 4.0f, 4000.0f) },
        { "/ch/16/dyn/mix", false, 1.0f },
        { "/ch/16/dyn/auto", true, 0 },
        { "/ch/16/dyn/on", true, 1 } });

    // With only the gate on, just the seven gate messages remain; a 0 dB threshold maps to 1.0,
    // against 0.0 for -90 dB above.
    d.compressorEnabled = false;
    d.gateThresholdDb = 0.0f;
    const auto gateOnly = decode (buildXAirVocalDynamics (d));
    ASSERT_EQ (gateOnly.size(), 7u);
    EXPECT_FLOAT_EQ (gateOnly[1].value, 1.0f);
    // Switching the whole state off suppresses everything even though the gate flag is still set.
    d.enabled = false;
    EXPECT_TRUE (buildXAirVocalDynamics (d).messages.empty());
}

TEST (XAirCommands, FxSendsRouteTheFeedIntoTheSlotsBus)
{
    // Slot 2 taps bus 08 (slot 4 taps bus 10 below). Parallel routing also takes the channel out
    // of the main mix with lr = 0. The -12 dB send gives 0.475, interpolated between 0.375 (-20
    // dB) and 0.5 (-10 dB).
    expectSent (buildXAirFxSends (5, 2, -12.0f, DazodVocalRouting::parallel), {
        { "/ch/05/mix/08/tap", true, 4 },
        { "/ch/05/mix/lr", true, 0 },
        { "/fxsend/2/mix/on", true, 1 },
        { "/fxsend/2/mix/fader", false, 0.75f },
        { "/rtn/2/mix/on", true, 1 },
        { "/rtn/2/mix/lr", true, 1 },
        { "/rtn/2/mix/fader", false, 0.75f },
        { "/ch/05/mix/08/level", false, 0.475f } });

    // Direct routing omits the lr message, leaving seven, and the 30 dB send clamps to fader 1.0.
    const auto direct = decode (buildXAirFxSends (16, 4, 30.0f, DazodVocalRouting::direct));
    ASSERT_EQ (direct.size(), 7u);   // the vocal channel stays in the main mix
    EXPECT_EQ (direct.front().address, "/ch/16/mix/10/tap");
    EXPECT_EQ (direct.back().address, "/ch/16/mix/10/level");
    EXPECT_FLOAT_EQ (direct.back().value, 1.0f);   // +10 dB at most

    // A channel of 0 or a slot of 5 each fail with their own message and produce nothing.
    EXPECT_EQ (buildXAirFxSends (0, 1, 0, DazodVocalRouting::direct).result.getErrorMessage(), "Choose a valid vocal / FX-feed channel.");
    EXPECT_EQ (buildXAirFxSends (1, 5, 0, DazodVocalRouting::direct).result.getErrorMessage(), "Choose FX slot 1-4.");
    EXPECT_TRUE (buildXAirFxSends (1, 5, 0, DazodVocalRouting::direct).messages.empty());
}

TEST (XAirCommands, FxParametersByKind)
{
    // Three parameters, one of each kind: a nine-option choice, a log range of 1000..20000 Hz and
    // a linear 0..100 %.
    XAirFxParameterCatalogue c;
    addChoiceParameter (c, "PATTERN", { "a", "b", "c", "d", "e", "f", "g", "h", "i" }, 0);
    addLogParameter (c, "DAMP", "Hz", 1000.0f, 20000.0f, 10.0f, 5600.0f);
    addLinearParameter (c, "MIX", "%", 0.0f, 100.0f, 2.0f, 100.0f);

    // Choice values are sent as int indexes: 9.6 clamps to the last index 8, and 2.5 gives 2.
    // Parameter numbers are written with two digits.
    expectSent (buildXAirFxParameter (1, 2, c.getReference (0), 9.6f), { { "/fx/1/par/02", true, 8 } });
    expectSent (buildXAirFxParameter (1, 2, c.getReference (0), 2.5f), { { "/fx/1/par/02", true, 2 } });
    // The log range clamps at both ends: 20000 gives 1 and 100, below its minimum, gives 0. The
    // linear 25 % gives 0.25.
    expectSent (buildXAirFxParameter (3, 10, c.getReference (1), 20000.0f), { { "/fx/3/par/10", false, 1.0f } });
    expectSent (buildXAirFxParameter (3, 10, c.getReference (1), 100.0f), { { "/fx/3/par/10", false, 0.0f } });
    expectSent (buildXAirFxParameter (4, 12, c.getReference (2), 25.0f), { { "/fx/4/par/12", false, 0.25f } });

    // FX slot 0 and parameter 65 are each rejected with their own message.
    EXPECT_EQ (buildXAirFxParameter (0, 1, c.getReference (2), 0).result.getErrorMessage(), "Choose FX slot 1-4.");
    EXPECT_EQ (buildXAirFxParameter (1, 65, c.getReference (2), 0).result.getErrorMessage(), "FX parameter is not valid.");
}

TEST (XAirCommands, AnalyserSource)
{
    // Input channel 3 is sent as source 2, with fixed pos and det values of 0; channel 17 is
    // refused.
    expectSent (buildXAirRtaSource (3), { { "/-stat/rta/source", true, 2 }, { "/-stat/rta/pos", true, 0 }, { "/-prefs/rta/det", true, 0 } });
    EXPECT_EQ (buildXAirRtaSource (17).result.getErrorMessage(), "Choose an X-Air input channel 1-16 for vocal calibration.");
}
