/*
 * These tests hand raw OSC datagrams to XAirMonitorReadings::handleOscPacket and then read the
 * results back through its getters. No socket or thread is involved. The packets come from the
 * FakeXrMixer and osc builders. Some are well formed, some are cut short, some claim more or fewer
 * blob bytes than they carry, some hold out-of-range numbers, and some have single bits flipped.
 * The tests check what is stored, how values are clamped, and how the per-slot effect revision and
 * the analyser revision count accepted reports.
 */
#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/XAirMonitorReadings.h"
#include "osc/OscMessage.h"

// Decoding the mixer's datagrams into the monitor's readings.

namespace
{
// The readings see exactly the block's current size. Shrinking a block with setSize therefore
// stands for a datagram that ended early.
void feed (XAirMonitorReadings& readings, const juce::MemoryBlock& block)
{
    readings.handleOscPacket (block.getData(), block.getSize());
}

// Builds a /meters/1 blob with all 16 levels the same. Raw levels are in 1/256 dB, so 10 * 256
// reads as 10 dB. declaredBytes is the length the blob header claims, and it can differ from the
// bytes actually carried.
juce::MemoryBlock channelMeters (juce::int16 value, int declaredBytes = FakeXrMixer::actualBytes)
{
    juce::int16 levels[16];
    std::fill (std::begin (levels), std::end (levels), value);
    return FakeXrMixer::meterBlob ("/meters/1", levels, 16, declaredBytes);
}
} // namespace

// A fresh object reports -100 dB for a meter it has never seen, false from every getter, revision
// 0 and an empty model.
TEST (XAirMonitorReadings, StartWithNoValues)
{
    XAirMonitorReadings readings;
    float f = 0;
    bool b = false;
    int i = 0;
    juce::String name;
    std::array<float, 100> bands {};
    EXPECT_EQ (readings.getChannelMeterDb (1), -100.0f);
    EXPECT_FALSE (readings.hasChannelMeter (1));
    EXPECT_FALSE (readings.getChannelFader (1, f));
    EXPECT_FALSE (readings.getChannelMuted (7, b));
    EXPECT_FALSE (readings.getChannelSendLevel (1, 1, f));
    EXPECT_FALSE (readings.getFxType (1, i));
    EXPECT_FALSE (readings.getFxParameter (1, 1, f, b));
    EXPECT_FALSE (readings.getHeadampGain (1, f));
    EXPECT_FALSE (readings.getRtaBands (bands));
    EXPECT_FALSE (readings.getChannelName (1, name));
    EXPECT_EQ (readings.getRtaRevision(), 0);
    EXPECT_EQ (readings.getReportedModel(), "");
}

// The 16 levels need 36 bytes of blob, the 100 RTA bands 204; shorter blobs, and blobs that
// claim more bytes than the datagram holds, change nothing.
TEST (XAirMonitorReadings, MeterBlobsAreUsedOnlyWhenLongEnoughAndInsideTheDatagram)
{
    XAirMonitorReadings readings;

    // 35 bytes declared is one short of the 36 needed. Dropping the last 4 bytes makes the
    // datagram end at the declared length, so the blob is short both in its header and in fact.
    auto shortBlob = channelMeters (10 * 256, 35);
    shortBlob.setSize (shortBlob.getSize() - 4);   // a datagram that ends right after its 35 bytes (+ padding)
    feed (readings, shortBlob);
    // The same short claim is refused even when the full 36 bytes of data follow it.
    feed (readings, channelMeters (10 * 256, 35));
    // 400 declared bytes run past the end of the datagram, and a negative length on the next line
    // is refused too.
    feed (readings, channelMeters (10 * 256, 400));
    feed (readings, channelMeters (10 * 256, -4));
    auto cut = channelMeters (10 * 256);
    cut.setSize (cut.getSize() - 2);   // blob says 36 bytes, the datagram holds 34
    feed (readings, cut);
    // None of the five blobs above may have set any meter.
    EXPECT_FALSE (readings.hasChannelMeter (1));

    // -6 * 256 = -1536 raw, which reads as exactly -6.0 dB on all 16 channels.
    feed (readings, channelMeters (-6 * 256));
    for (int c = 1; c <= 16; ++c)
    {
        EXPECT_TRUE (readings.hasChannelMeter (c));
        EXPECT_EQ (readings.getChannelMeterDb (c), -6.0f);
    }

    juce::int16 bands[100];
    for (int b = 0; b < 100; ++b)
        bands[b] = (juce::int16) (-b * 256);
    // 203 declared bytes is one below the 204 that 100 bands need.
    feed (readings, FakeXrMixer::meterBlob ("/meters/4", bands, 100, 203));
    // 98 bands carry 196 bytes of data, while the header claims room for 100 bands. The datagram
    // is therefore 4 bytes short of its own claim.
    feed (readings, FakeXrMixer::meterBlob ("/meters/4", bands, 98, 204));   // the datagram ends 4 bytes short
    // Rejected analyser blobs leave the revision at 0. The revision is what tells a reader that
    // new bands arrived.
    EXPECT_EQ (readings.getRtaRevision(), 0);

    // The first whole analyser blob is accepted and moves the revision from 0 to 1.
    feed (readings, FakeXrMixer::meterBlob ("/meters/4", bands, 100));
    std::array<float, 100> read {};
    ASSERT_TRUE (readings.getRtaBands (read));
    EXPECT_EQ (read[0], 0.0f);
    EXPECT_EQ (read[99], -99.0f);
    EXPECT_EQ (readings.getRtaRevision(), 1);
}

TEST (XAirMonitorReadings, MeterLevelsAreClampedToTheirRange)
{
    XAirMonitorReadings readings;
    // -32768 / 256 gives -128 dB, the lowest value, which is kept. 4000 / 256 is about 15.6 dB and
    // is clamped to 12. 3072 / 256 is exactly 12. -1 / 256 passes unrounded. The twelve levels
    // left unset are zero, which is 0 dB.
    juce::int16 levels[16] = { -32768, 4000, 3072, -1 };
    feed (readings, FakeXrMixer::meterBlob ("/meters/1", levels, 16));
    EXPECT_EQ (readings.getChannelMeterDb (1), -128.0f);
    EXPECT_EQ (readings.getChannelMeterDb (2), 12.0f);
    EXPECT_EQ (readings.getChannelMeterDb (3), 12.0f);
    EXPECT_EQ (readings.getChannelMeterDb (4), -1.0f / 256.0f);
}

// Each accepted report for an effect slot raises that slot's revision by one. Type, par/01 and
// par/07 give 3. A repeated type still counts, and a new type also clears the stored parameters.
TEST (XAirMonitorReadings, EffectTypesAndParametersKeepTheirRevisions)
{
    XAirMonitorReadings readings;
    feed (readings, buildOscIntMessage ("/fx/2/type", 11));            // 3-Tap Delay
    // A float argument is stored as a position and an int argument as a choice. The isInteger flag
    // records which one arrived.
    feed (readings, buildOscFloatMessage ("/fx/2/par/01", 0.25f));
    feed (readings, buildOscIntMessage ("/fx/2/par/07", 4));           // FACTOR A, a choice
    int type = 0;
    float value = 0;
    bool isInteger = true;
    ASSERT_TRUE (readings.getFxType (2, type));
    EXPECT_EQ (type, 11);
    ASSERT_TRUE (readings.getFxParameter (2, 1, value, isInteger));
    EXPECT_EQ (value, 0.25f);
    EXPECT_FALSE (isInteger);
    ASSERT_TRUE (readings.getFxParameter (2, 7, value, isInteger));
    EXPECT_EQ (value, 4.0f);
    EXPECT_TRUE (isInteger);
    EXPECT_EQ (readings.getFxRevision (2), 3);

    feed (readings, buildOscIntMessage ("/fx/2/type", 11));   // the same type keeps the parameters
    EXPECT_TRUE (readings.getFxParameter (2, 1, value, isInteger));
    EXPECT_EQ (readings.getFxRevision (2), 4);
    feed (readings, buildOscIntMessage ("/fx/2/type", 10));   // another type forgets them
    EXPECT_FALSE (readings.getFxParameter (2, 1, value, isInteger));
    EXPECT_EQ (readings.getFxRevision (2), 5);

    // Slot 5, parameter 17 and the /mix address are not taken, so the revisions of slots 1 and 5
    // stay at 0.
    feed (readings, buildOscFloatMessage ("/fx/5/par/01", 1.0f));
    feed (readings, buildOscFloatMessage ("/fx/1/par/17", 1.0f));
    feed (readings, buildOscFloatMessage ("/fx/1/mix", 1.0f));
    EXPECT_EQ (readings.getFxRevision (1), 0);
    EXPECT_EQ (readings.getFxRevision (5), 0);
}

// Only the mixer's own effect types are taken, and every parameter is limited to its range
// before it is stored: a float is a position 0..1, an integer a choice index of the reported
// type. Nothing else moves, not even the revision.
TEST (XAirMonitorReadings, EffectReportsAreLimitedToKnownTypesAndParameterRanges)
{
    // One report fed after a known type. The fields give whether it must be stored, and if so the
    // value and integer flag to read back.
    struct Case
    {
        const char* what;
        juce::MemoryBlock packet;
        bool stored;
        float value;
        bool isInteger;
    };
    // The reported type has 12 parameters. A float to par/16 is still stored, clamped to 1.0, but
    // an int to par/16 has no choice range and is dropped. par/03 has three choices, so 1000
    // becomes index 2. An int sent to a position (par/02) is clamped to 1.0 but keeps isInteger
    // true.
    const Case cases[] = {
        { "a position in range",                  buildOscFloatMessage ("/fx/1/par/01", 0.75f), true, 0.75f, false },
        { "a position far above",                 buildOscFloatMessage ("/fx/1/par/01", 57.0f), true, 1.0f, false },
        { "a position below",                     buildOscFloatMessage ("/fx/1/par/01", -3.0f), true, 0.0f, false },
        { "a position past the type's last",      buildOscFloatMessage ("/fx/1/par/16", 9.0f), true, 1.0f, false },
        { "not a number",                         buildOscFloatMessage ("/fx/1/par/01", std::nanf ("")), false, 0, false },
        { "infinite",                             buildOscFloatMessage ("/fx/1/par/01", std::numeric_limits<float>::infinity()), false, 0, false },
        { "a choice index in range",              buildOscIntMessage ("/fx/1/par/03", 2), true, 2.0f, true },    // MODE: ST, X, M
        { "a choice index far above",             buildOscIntMessage ("/fx/1/par/03", 1000), true, 2.0f, true },
        { "a negative choice index",              buildOscIntMessage ("/fx/1/par/04", -7), true, 0.0f, true },
        { "an integer for a position",            buildOscIntMessage ("/fx/1/par/02", 3000), true, 1.0f, true },
        { "an integer past the type's last",      buildOscIntMessage ("/fx/1/par/16", 5), false, 0, false },
        { "a string",                             buildOscStringMessage ("/fx/1/par/01", "0.5"), false, 0, false },
        { "no argument",                          buildOscQuery ("/fx/1/par/01"), false, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XAirMonitorReadings readings;
        feed (readings, buildOscIntMessage ("/fx/1/type", 10));   // Stereo Delay: 12 parameters
        const auto revision = readings.getFxRevision (1);
        feed (readings, c.packet);
        float value = -1;
        bool isInteger = false;
        // "/fx/1/par/" is 10 characters long, so bytes 10 and 11 are the two parameter digits.
        // This parse only works because every case above uses that address shape.
        const int parameter = juce::String (c.packet.begin() + 10, 2).getIntValue();
        EXPECT_EQ (readings.getFxParameter (1, parameter, value, isInteger), c.stored);
        // The revision moves by exactly one when the report is stored and stays put when it is
        // not.
        EXPECT_EQ (readings.getFxRevision (1), revision + (c.stored ? 1 : 0));
        if (c.stored)
        {
            EXPECT_EQ (value, c.value);
            EXPECT_EQ (isInteger, c.isInteger);
        }
    }

    // Before the type is known an integer has no range: it waits for the next report.
    XAirMonitorReadings fresh;
    feed (fresh, buildOscIntMessage ("/fx/3/par/03", 1));
    float value = 0;
    bool isInteger = false;
    EXPECT_FALSE (fresh.getFxParameter (3, 3, value, isInteger));
    // A float needs no type to be ranged: 4.0 is clamped to the top position, 1.0.
    feed (fresh, buildOscFloatMessage ("/fx/3/par/03", 4.0f));
    ASSERT_TRUE (fresh.getFxParameter (3, 3, value, isInteger));
    EXPECT_EQ (value, 1.0f);

    // Types the mixer does not have change nothing: the reported type and its parameters stay.
    for (const int foreign : { 13, 15, 17, 20, 22, -1, 1000 })
    {
        SCOPED_TRACE (foreign);
        XAirMonitorReadings readings;
        // Type 21 and one parameter are known before the foreign type arrives. The test can then
        // show that neither is lost.
        feed (readings, buildOscIntMessage ("/fx/2/type", 21));
        feed (readings, buildOscFloatMessage ("/fx/2/par/01", 0.5f));
        const auto revision = readings.getFxRevision (2);
        feed (readings, buildOscIntMessage ("/fx/2/type", foreign));
        int type = -1;
        ASSERT_TRUE (readings.getFxType (2, type));
        EXPECT_EQ (type, 21);
        EXPECT_TRUE (readings.getFxParameter (2, 1, value, isInteger));
        EXPECT_EQ (readings.getFxRevision (2), revision);

        XAirMonitorReadings none;
        // Without an earlier type, a foreign type leaves the slot unknown and does not count as a
        // report.
        feed (none, buildOscIntMessage ("/fx/2/type", foreign));
        EXPECT_FALSE (none.getFxType (2, type));
        EXPECT_EQ (none.getFxRevision (2), 0);
    }
    // The accepted type numbers have gaps: 12 and 21 are taken while 13, 15, 17 and 20 are
    // refused, so a plain upper bound would not do.
    for (const int known : { 0, 1, 12, 21 })
    {
        XAirMonitorReadings readings;
        feed (readings, buildOscIntMessage ("/fx/4/type", known));
        int type = -1;
        EXPECT_TRUE (readings.getFxType (4, type) && type == known) << known;
    }
}

TEST (XAirMonitorReadings, ChannelRepliesGoToTheirReadings)
{
    XAirMonitorReadings readings;
    // Fader positions are read back in dB: 0.75 reads as 0 dB here, and a send at 0.5 reads as -10
    // dB.
    feed (readings, buildOscFloatMessage ("/ch/01/mix/fader", 0.75f));
    // mix/on 0 means muted and 1 means not muted.
    feed (readings, buildOscIntMessage ("/ch/07/mix/on", 0));
    feed (readings, buildOscIntMessage ("/ch/08/mix/on", 1));
    // 1.5 is beyond the trim position range and is read back as 1.0.
    feed (readings, buildOscFloatMessage ("/ch/02/preamp/rtntrim", 1.5f));
    // Bus 08 is read back as send 2 of channel 3, while bus 11 sets neither a send nor the fader.
    feed (readings, buildOscFloatMessage ("/ch/03/mix/08/level", 0.5f));
    feed (readings, buildOscFloatMessage ("/ch/03/mix/11/level", 0.5f));
    // Surrounding spaces are trimmed, and the 500-character name on the next line is cut to
    // maxNameLength.
    feed (readings, buildOscStringMessage ("/ch/16/config/name", "  Lead Vox  "));
    feed (readings, buildOscStringMessage ("/ch/15/config/name", juce::String::repeatedString ("A", 500)));
    // Headamp 24 is accepted and headamp 25 is not.
    feed (readings, buildOscFloatMessage ("/headamp/24/gain", 0.5f));
    feed (readings, buildOscFloatMessage ("/headamp/25/gain", 0.5f));
    feed (readings, buildOscFloatMessage ("/ch/17/mix/fader", 0.5f));

    float f = 0;
    bool muted = false;
    juce::String name;
    ASSERT_TRUE (readings.getChannelFader (1, f));
    EXPECT_EQ (f, 0.0f);
    ASSERT_TRUE (readings.getChannelMuted (7, muted));
    EXPECT_TRUE (muted);
    ASSERT_TRUE (readings.getChannelMuted (8, muted));
    EXPECT_FALSE (muted);
    ASSERT_TRUE (readings.getUsbTrim (2, f));
    EXPECT_EQ (f, 1.0f);
    ASSERT_TRUE (readings.getChannelSendLevel (3, 2, f));
    EXPECT_EQ (f, -10.0f);
    EXPECT_FALSE (readings.getChannelSendLevel (3, 1, f));
    EXPECT_FALSE (readings.getChannelFader (3, f));   // bus 11 is no send and no fader
    ASSERT_TRUE (readings.getChannelName (16, name));
    EXPECT_EQ (name, "Lead Vox");
    ASSERT_TRUE (readings.getChannelName (15, name));
    EXPECT_EQ (name.length(), XAirMonitorReadings::maxNameLength);
    ASSERT_TRUE (readings.getHeadampGain (24, f));
    EXPECT_EQ (f, 0.5f);
    EXPECT_FALSE (readings.getHeadampGain (25, f));
}

// A NaN or infinite float is dropped rather than stored or clamped.
TEST (XAirMonitorReadings, NumbersThatAreNotNumbersAreIgnored)
{
    XAirMonitorReadings readings;
    feed (readings, buildOscFloatMessage ("/headamp/01/gain", std::nanf ("")));
    feed (readings, buildOscFloatMessage ("/ch/01/mix/fader", std::numeric_limits<float>::infinity()));
    float f = 0;
    EXPECT_FALSE (readings.getHeadampGain (1, f));
    EXPECT_FALSE (readings.getChannelFader (1, f));
}

// Every prefix of every kind of reply, and every byte of them flipped: decoding never reads
// outside the datagram (the sanitizer builds check) and a cut reply sets nothing it should not.
TEST (XAirMonitorReadings, CutAndDamagedRepliesAreReadWithinTheirBytes)
{
    // All levels are zero. Only the byte layout matters here, not the values.
    juce::int16 levels[100] = {};
    const juce::MemoryBlock replies[] = {
        channelMeters (0), FakeXrMixer::meterBlob ("/meters/4", levels, 100),
        buildOscStringMessage ("/ch/01/config/name", "Kick"), buildOscFloatMessage ("/ch/01/mix/fader", 0.5f),
        buildOscIntMessage ("/fx/1/type", 2), buildOscFloatMessage ("/headamp/01/gain", 0.5f),
        buildOscFloatMessage ("/ch/01/mix/07/level", 0.5f), buildOscFloatMessage ("/fx/1/par/01", 0.5f),
        buildOscIntMessage ("/fx/1/par/03", 2),
    };
    for (const auto& reply : replies)
    {
        // n runs from 0 to one byte less than the whole reply, so every reply is seen cut at every
        // possible point and never whole.
        for (size_t n = 0; n < reply.getSize(); ++n)
        {
            XAirMonitorReadings readings;
            // At least one byte is allocated so the pointer is valid when n is 0. Only n bytes are
            // copied and passed, so any read past them falls outside the allocation.
            juce::HeapBlock<char> exact (juce::jmax ((size_t) 1, n));   // exactly n bytes, for the sanitizer
            std::memcpy (exact.get(), reply.getData(), n);
            readings.handleOscPacket (exact.get(), n);
            juce::String name;
            float f = 0;
            // A cut reply must leave meters, analyser, fader, headamp and effect revision all
            // unset. A cut name reply is only required to read within its bytes.
            EXPECT_FALSE (readings.hasChannelMeter (1)) << n;
            EXPECT_EQ (readings.getRtaRevision(), 0) << n;
            EXPECT_FALSE (readings.getChannelFader (1, f)) << n;
            EXPECT_FALSE (readings.getHeadampGain (1, f)) << n;
            EXPECT_EQ (readings.getFxRevision (1), 0) << n;
        }
        // Each bit of each byte is flipped in turn. Nothing is asserted about the result: the
        // decode only has to stay within the datagram.
        for (size_t i = 0; i < reply.getSize(); ++i)
            for (int bit = 0; bit < 8; ++bit)
            {
                juce::MemoryBlock damaged (reply);
                damaged[i] = (char) (damaged[i] ^ (1 << bit));
                XAirMonitorReadings readings;
                feed (readings, damaged);
            }
    }
}
