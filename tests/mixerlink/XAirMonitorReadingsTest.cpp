#include <gtest/gtest.h>

#include "mixerlink/FakeXrMixer.h"
#include "mixerlink/XAirMonitorReadings.h"
#include "osc/OscMessage.h"

// Decoding the mixer's datagrams into the monitor's readings.

namespace
{
void feed (XAirMonitorReadings& readings, const juce::MemoryBlock& block)
{
    readings.handleOscPacket (block.getData(), block.getSize());
}

juce::MemoryBlock channelMeters (juce::int16 value, int declaredBytes = FakeXrMixer::actualBytes)
{
    juce::int16 levels[16];
    std::fill (std::begin (levels), std::end (levels), value);
    return FakeXrMixer::meterBlob ("/meters/1", levels, 16, declaredBytes);
}
} // namespace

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

    auto shortBlob = channelMeters (10 * 256, 35);
    shortBlob.setSize (shortBlob.getSize() - 4);   // a datagram that ends right after its 35 bytes (+ padding)
    feed (readings, shortBlob);
    feed (readings, channelMeters (10 * 256, 35));
    feed (readings, channelMeters (10 * 256, 400));
    feed (readings, channelMeters (10 * 256, -4));
    auto cut = channelMeters (10 * 256);
    cut.setSize (cut.getSize() - 2);   // blob says 36 bytes, the datagram holds 34
    feed (readings, cut);
    EXPECT_FALSE (readings.hasChannelMeter (1));

    feed (readings, channelMeters (-6 * 256));
    for (int c = 1; c <= 16; ++c)
    {
        EXPECT_TRUE (readings.hasChannelMeter (c));
        EXPECT_EQ (readings.getChannelMeterDb (c), -6.0f);
    }

    juce::int16 bands[100];
    for (int b = 0; b < 100; ++b)
        bands[b] = (juce::int16) (-b * 256);
    feed (readings, FakeXrMixer::meterBlob ("/meters/4", bands, 100, 203));
    feed (readings, FakeXrMixer::meterBlob ("/meters/4", bands, 98, 204));   // the datagram ends 4 bytes short
    EXPECT_EQ (readings.getRtaRevision(), 0);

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
    juce::int16 levels[16] = { -32768, 4000, 3072, -1 };
    feed (readings, FakeXrMixer::meterBlob ("/meters/1", levels, 16));
    EXPECT_EQ (readings.getChannelMeterDb (1), -128.0f);
    EXPECT_EQ (readings.getChannelMeterDb (2), 12.0f);
    EXPECT_EQ (readings.getChannelMeterDb (3), 12.0f);
    EXPECT_EQ (readings.getChannelMeterDb (4), -1.0f / 256.0f);
}

TEST (XAirMonitorReadings, EffectTypesAndParametersKeepTheirRevisions)
{
    XAirMonitorReadings readings;
    feed (readings, buildOscIntMessage ("/fx/2/type", 3));
    feed (readings, buildOscFloatMessage ("/fx/2/par/01", 0.25f));
    feed (readings, buildOscIntMessage ("/fx/2/par/16", 4));
    int type = 0;
    float value = 0;
    bool isInteger = true;
    ASSERT_TRUE (readings.getFxType (2, type));
    EXPECT_EQ (type, 3);
    ASSERT_TRUE (readings.getFxParameter (2, 1, value, isInteger));
    EXPECT_EQ (value, 0.25f);
    EXPECT_FALSE (isInteger);
    ASSERT_TRUE (readings.getFxParameter (2, 16, value, isInteger));
    EXPECT_EQ (value, 4.0f);
    EXPECT_TRUE (isInteger);
    EXPECT_EQ (readings.getFxRevision (2), 3);

    feed (readings, buildOscIntMessage ("/fx/2/type", 3));   // the same type keeps the parameters
    EXPECT_TRUE (readings.getFxParameter (2, 1, value, isInteger));
    EXPECT_EQ (readings.getFxRevision (2), 4);
    feed (readings, buildOscIntMessage ("/fx/2/type", 10));   // another type forgets them
    EXPECT_FALSE (readings.getFxParameter (2, 1, value, isInteger));
    EXPECT_EQ (readings.getFxRevision (2), 5);

    feed (readings, buildOscFloatMessage ("/fx/5/par/01", 1.0f));
    feed (readings, buildOscFloatMessage ("/fx/1/par/17", 1.0f));
    feed (readings, buildOscFloatMessage ("/fx/1/mix", 1.0f));
    EXPECT_EQ (readings.getFxRevision (1), 0);
    EXPECT_EQ (readings.getFxRevision (5), 0);
}

TEST (XAirMonitorReadings, ChannelRepliesGoToTheirReadings)
{
    XAirMonitorReadings readings;
    feed (readings, buildOscFloatMessage ("/ch/01/mix/fader", 0.75f));
    feed (readings, buildOscIntMessage ("/ch/07/mix/on", 0));
    feed (readings, buildOscIntMessage ("/ch/08/mix/on", 1));
    feed (readings, buildOscFloatMessage ("/ch/02/preamp/rtntrim", 1.5f));
    feed (readings, buildOscFloatMessage ("/ch/03/mix/08/level", 0.5f));
    feed (readings, buildOscFloatMessage ("/ch/03/mix/11/level", 0.5f));
    feed (readings, buildOscStringMessage ("/ch/16/config/name", "  Lead Vox  "));
    feed (readings, buildOscStringMessage ("/ch/15/config/name", juce::String::repeatedString ("A", 500)));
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
    juce::int16 levels[100] = {};
    const juce::MemoryBlock replies[] = {
        channelMeters (0), FakeXrMixer::meterBlob ("/meters/4", levels, 100),
        buildOscStringMessage ("/ch/01/config/name", "Kick"), buildOscFloatMessage ("/ch/01/mix/fader", 0.5f),
        buildOscIntMessage ("/fx/1/type", 2), buildOscFloatMessage ("/headamp/01/gain", 0.5f),
        buildOscFloatMessage ("/ch/01/mix/07/level", 0.5f),
    };
    for (const auto& reply : replies)
    {
        for (size_t n = 0; n < reply.getSize(); ++n)
        {
            XAirMonitorReadings readings;
            juce::HeapBlock<char> exact (juce::jmax ((size_t) 1, n));   // exactly n bytes, for the sanitizer
            std::memcpy (exact.get(), reply.getData(), n);
            readings.handleOscPacket (exact.get(), n);
            juce::String name;
            float f = 0;
            EXPECT_FALSE (readings.hasChannelMeter (1)) << n;
            EXPECT_EQ (readings.getRtaRevision(), 0) << n;
            EXPECT_FALSE (readings.getChannelFader (1, f)) << n;
            EXPECT_FALSE (readings.getHeadampGain (1, f)) << n;
        }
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
