/*
 * Table-driven tests of the XR/MR model lookups. Each ModelRow gives a model string's channel
 * count, model index, USB trim support, headamp per channel and line-input span, and every channel
 * 1..16 plus -1, 0 and 17 is checked against it. Further tests pin the fader law at its segment
 * corners and when clamping, the headamp and USB trim laws, log normalisation, compressor ratio
 * names and the FX menu-id mapping.
 */
#include <gtest/gtest.h>

#include "mixerlink/XAirModelTables.h"

// Every model row of the channel table: count, line-only inputs, headamps, gain ranges, USB trim.
namespace
{
struct ModelRow
{
    const char* model;
    int channelCount;
    int modelIndex;
    bool usbTrim;
    int headamp[17];   // [channel], 0 = none; [0] unused
    int firstLineInput, lastLineInput;   // 0 = none
};

// "xr12" matches XR12, so model lookup ignores case. "" and "XR20" both give index 0 and 16
// channels, but only "" has USB trim. On the XR12 and XR16 the line inputs use headamps 17..24.
const ModelRow modelRows[] = {
    { "XR12", 12, 5, false, { 0, 1, 2, 3, 4, 17, 18, 19, 20, 21, 22, 23, 24, 0, 0, 0, 0 }, 5, 12 },
    { "MR12", 12, 2, false, { 0, 1, 2, 3, 4, 17, 18, 19, 20, 21, 22, 23, 24, 0, 0, 0, 0 }, 5, 12 },
    { "xr12", 12, 5, false, { 0, 1, 2, 3, 4, 17, 18, 19, 20, 21, 22, 23, 24, 0, 0, 0, 0 }, 5, 12 },
    { "XR16", 16, 4, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 19, 20, 21, 22, 23, 24 }, 9, 16 },
    { "XR18", 16, 3, true,  { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }, 0, 0 },
    { "MR18", 16, 1, true,  { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }, 0, 0 },
    { "X18",  16, 6, true,  { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }, 0, 0 },
    { "",     16, 0, true,  { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }, 0, 0 },
    { "XR20", 16, 0, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }, 0, 0 },
};
} // namespace

TEST (XAirModelTables, EachModelHasItsChannelCountHeadampsLineInputsGainRangesAndUsbTrim)
{
    for (const auto& row : modelRows)
    {
        SCOPED_TRACE (row.model);
        EXPECT_EQ (xairChannelCount (row.model), row.channelCount);
        EXPECT_EQ (xairModelIndex (row.model), row.modelIndex);
        EXPECT_EQ (xairModelHasUsbReturnTrim (row.model), row.usbTrim);

        for (int channel = 1; channel <= 16; ++channel)
        {
            SCOPED_TRACE (channel);
            // A channel is line-only when the row has a span and the channel lies within it.
            const bool lineOnly = row.firstLineInput > 0 && channel >= row.firstLineInput && channel <= row.lastLineInput;
            EXPECT_EQ (xairHeadampIndexForChannel (row.model, channel), row.headamp[channel]);
            EXPECT_EQ (xairChannelIsLineInput (row.model, channel), lineOnly);

            float minimum = 0, maximum = 0;
            // The function returns true only for line inputs but fills the range either way:
            // -12..+20 dB for line inputs and -12..+60 otherwise.
            EXPECT_EQ (getHeadampGainRange (row.model, channel, minimum, maximum), lineOnly);
            EXPECT_EQ (minimum, -12.0f);
            EXPECT_EQ (maximum, lineOnly ? 20.0f : 60.0f);
        }

        // Out-of-range channels have no headamp, are not line inputs and return false, yet still
        // report a maximum of 60.
        for (int channel : { -1, 0, 17 })
        {
            EXPECT_EQ (xairHeadampIndexForChannel (row.model, channel), 0);
            EXPECT_FALSE (xairChannelIsLineInput (row.model, channel));
            float minimum = 0, maximum = 0;
            EXPECT_FALSE (getHeadampGainRange (row.model, channel, minimum, maximum));
            EXPECT_EQ (maximum, 60.0f);
        }
    }
}

TEST (XAirModelTables, ModelIndexesHaveTheirDisplayNames)
{
    const char* expected[] = { "XR/MR generic", "MR18", "MR12", "XR18", "XR16", "XR12", "X18" };
    // Indexes 0..6 name the models in this order; out-of-range indexes clamp, so -3 gives the
    // generic name and 9 gives X18.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (xairModelDisplayName (i), expected[i]);
    EXPECT_EQ (xairModelDisplayName (-3), "XR/MR generic");
    EXPECT_EQ (xairModelDisplayName (9), "X18");
}

TEST (XAirModelTables, FaderLawBothWaysAtItsCornersAndOutsideItsRange)
{
    struct Case { float value; float db; };
    // The first six entries are the segment corners from 0 (-90 dB) to 1 (+10 dB). -75 dB at
    // 0.03125 and -20 dB at 0.375 check that each segment is linear between its corners.
    const Case corners[] = { { 0.0f, -90.0f }, { 0.0625f, -60.0f }, { 0.25f, -30.0f }, { 0.5f, -10.0f },
                             { 0.75f, 0.0f }, { 1.0f, 10.0f }, { 0.03125f, -75.0f }, { 0.375f, -20.0f } };
    for (const auto& c : corners)
    {
        EXPECT_NEAR (xairFaderToDb (c.value), c.db, 1.0e-4f) << c.value;
        EXPECT_NEAR (dbToXAirFader (c.db), c.value, 1.0e-6f) << c.db;
    }

    // Positions and levels clamp to 0..1 and -90..+10 dB, and NaN falls to the bottom in both
    // directions.
    EXPECT_EQ (xairFaderToDb (-0.5f), -90.0f);
    EXPECT_NEAR (xairFaderToDb (1.7f), 10.0f, 1.0e-5f);
    EXPECT_EQ (dbToXAirFader (-120.0f), 0.0f);
    EXPECT_NEAR (dbToXAirFader (25.0f), 1.0f, 1.0e-6f);
    EXPECT_EQ (xairFaderToDb (std::nanf ("")), -90.0f);
    EXPECT_EQ (dbToXAirFader (std::nanf ("")), 0.0f);

    // Round-tripping -90..+10 dB in 0.5 dB steps must return within 0.001 dB.
    for (float db = -90.0f; db <= 10.0f; db += 0.5f)
        EXPECT_NEAR (xairFaderToDb (dbToXAirFader (db)), db, 1.0e-3f) << db;
}

TEST (XAirModelTables, HeadampAndUsbTrimLawsClampToTheChannelsRange)
{
    struct Case { float gain; float maximum; float value; };
    // Value = (gain + 12) / (maximum + 12), clamped to 0..1: 24 dB on a 60 maximum gives 36 / 72 =
    // 0.5, and 4 dB on a 20 maximum gives 16 / 32 = 0.5.
    const Case gains[] = { { -12.0f, 60.0f, 0.0f }, { 60.0f, 60.0f, 1.0f }, { 24.0f, 60.0f, 0.5f },
                           { 30.0f, 20.0f, 1.0f }, { 4.0f, 20.0f, 0.5f }, { -40.0f, 20.0f, 0.0f } };
    for (const auto& c : gains)
        EXPECT_NEAR (xairHeadampGainToValue (c.gain, c.maximum), c.value, 1.0e-6f) << c.gain << " / " << c.maximum;

    EXPECT_NEAR (xairHeadampValueToGain (0.5f, -12.0f, 20.0f), 4.0f, 1.0e-5f);
    EXPECT_NEAR (xairHeadampValueToGain (1.0f, -12.0f, 60.0f), 60.0f, 1.0e-5f);

    // Trim from -18 dB to +18 dB maps linearly to 0..1, so 0 dB is 0.5, 0.75 is +9 dB, and 25 dB
    // clamps to 1.
    EXPECT_EQ (xairUsbTrimToValue (25.0f), 1.0f);
    EXPECT_EQ (xairUsbTrimToValue (-18.0f), 0.0f);
    EXPECT_EQ (xairUsbTrimToValue (0.0f), 0.5f);
    EXPECT_NEAR (xairUsbValueToTrim (0.75f), 9.0f, 1.0e-5f);
}

TEST (XAirModelTables, RatioNamesLogPositionsAndEffectMenuIds)
{
    // A negative index returns "1.1:1" rather than failing.
    EXPECT_EQ (xairCompressorRatioName (3), "2.0:1");
    EXPECT_EQ (xairCompressorRatioName (15), "100:1");
    EXPECT_EQ (xairCompressorRatioName (-2), "1.1:1");

    // The position is logarithmic between min and max: 2 is the geometric midpoint of 0.02..200,
    // so it gives 0.5. A value below a zero minimum gives 0.
    EXPECT_EQ (xairLogNormalise (0.02f, 0.02f, 2000.0f), 0.0f);
    EXPECT_NEAR (xairLogNormalise (2000.0f, 0.02f, 2000.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (xairLogNormalise (2.0f, 0.02f, 200.0f), 0.5f, 1.0e-5f);
    EXPECT_EQ (xairLogNormalise (-5.0f, 0.0f, 1.0f), 0.0f);

    struct Case { int menuId; int type; };
    // Menu ids 101, 112 and 121 map to types 1, 12 and 21, while 100, 113, 120 and 1 all give 0.
    const Case menus[] = { { 101, 1 }, { 112, 12 }, { 121, 21 }, { 100, 0 }, { 113, 0 }, { 120, 0 }, { 1, 0 } };
    for (const auto& c : menus)
        EXPECT_EQ (fxTypeIdFromMenuId (c.menuId), c.type) << c.menuId;
}
