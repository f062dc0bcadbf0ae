/*
 * Tests the XAir effect catalogue. It checks the names and parameter counts of the listed type
 * ids, what happens with ids outside that list, some individual parameter definitions and default
 * values, and the mapping between position and value for choice, logarithmic and linear parameters
 * built with the add helpers.
 */
#include <gtest/gtest.h>

#include "song/XAirFxCatalogue.h"

TEST (XAirFxCatalogue, TypesNamesAndSizes)
{
    const struct { int id; const char* name; int count; } types[] = {
        { 0, "Hall Reverb", 12 }, { 1, "Ambience", 10 }, { 2, "Rich Plate Reverb", 16 }, { 3, "Room Reverb", 16 },
        { 4, "Chamber Reverb", 16 }, { 5, "Plate Reverb", 12 }, { 6, "Vintage Reverb", 10 }, { 7, "Vintage Room", 13 },
        { 8, "Gated Reverb", 10 }, { 9, "Reverse Reverb", 9 }, { 10, "Stereo Delay", 12 }, { 11, "3-Tap Delay", 15 },
        { 12, "4-Tap Delay", 15 }, { 21, "Delay + Chamber", 12 },
    };
    for (const auto& t : types)
    {
        EXPECT_EQ (xairFxTypeName (t.id), t.name);
        EXPECT_EQ (buildXAirFxParameterCatalogue (t.id).size(), t.count) << t.name;
        EXPECT_TRUE (isXAirFxType (t.id));
        EXPECT_EQ (normaliseXAirFxType (t.id), t.id);
    }

    // Id 15 is not in the table: it has no parameters, all-zero defaults, and the name of type 0.
    // Normalising -1 gives 0, and 13 is not a type.
    EXPECT_TRUE (buildXAirFxParameterCatalogue (15).isEmpty());
    EXPECT_EQ (xairFxDefaultParameters (15), SmartVocalFxParams {});
    EXPECT_EQ (xairFxTypeName (15), "Hall Reverb");
    EXPECT_EQ (normaliseXAirFxType (-1), 0);
    EXPECT_FALSE (isXAirFxType (13));

    EXPECT_EQ (buildXAirFxParameterCatalogue (21)[11].name, "MIX");
    EXPECT_EQ (buildXAirFxParameterCatalogue (10)[0].name, "MIX");
    EXPECT_EQ (buildXAirFxParameterCatalogue (6)[1].kind, XAirFxParameterDefinition::linear);
    EXPECT_EQ (buildXAirFxParameterCatalogue (6)[1].unit, "s");
    EXPECT_EQ (buildXAirFxParameterCatalogue (8)[1].kind, XAirFxParameterDefinition::linear);
    EXPECT_EQ (buildXAirFxParameterCatalogue (8)[1].unit, "ms");
    EXPECT_EQ (buildXAirFxParameterCatalogue (9)[1].kind, XAirFxParameterDefinition::logarithmic);

    const auto chamber = xairFxDefaultParameters (4);
    // Indexes 12 and 15 of the chamber's sixteen default parameters.
    EXPECT_EQ (chamber[12], 115.0f);
    EXPECT_EQ (chamber[15], 66.0f);
    const auto threeTap = buildXAirFxParameterCatalogue (11);
    EXPECT_EQ (threeTap[6].choices.size(), 9);
    // Nine choices give a maximum of 8, the index of the last choice.
    EXPECT_EQ (threeTap[6].max, 8.0f);
    EXPECT_EQ (threeTap[6].defaultValue, 5.0f);
}

TEST (XAirFxCatalogue, PositionsAndValues)
{
    XAirFxParameterCatalogue c;
    addChoiceParameter (c, "MODE", { "ST", "X", "M", "Q", "R" }, 1);
    addLogParameter (c, "FROM ZERO", "Hz", 0, 100, 1, 10);
    addLinearParameter (c, "LEVEL", "dB", -12, 12, 0.5f, 0);
    addChoiceParameter (c, "ONE", { "ONLY" }, 0);

    // A choice with five options rounds a half to the even index: 2.5 gives 2 and 3.5 gives 4.
    // Position 9 clamps to 4, the last index.
    EXPECT_EQ (c[0].positionFromValue (2.5f), 2.0f);
    EXPECT_EQ (c[0].positionFromValue (3.5f), 4.0f);
    EXPECT_EQ (c[0].valueFromPosition (9.0f), 4.0f);
    // A logarithmic range declared from 0 starts at 0.000001 instead of zero.
    EXPECT_NEAR (c[1].valueFromPosition (0.0f), 0.000001f, 1e-9);
    EXPECT_NEAR (c[1].valueFromPosition (1.0f), 100.0f, 1e-3);
    // Linear from -12 to 12: position 0.25 gives -12 + 0.25 × 24 = -6, and value 99 clamps to
    // position 1.
    EXPECT_NEAR (c[2].valueFromPosition (0.25f), -6.0f, 1e-6);
    EXPECT_NEAR (c[2].positionFromValue (99.0f), 1.0f, 1e-6);
    // A single choice has a maximum of 0.
    EXPECT_EQ (c[3].max, 0.0f);

    SmartVocalFxParams params {};
    // MODE is parameter 0; position 0.5 on its 0..4 range gives 2.
    setParameterByPosition (c, params, "MODE", 0.5f);
    EXPECT_EQ (params[0], 2.0f) << "a choice set by position is treated as linear";
    // An unknown name changes nothing, so params[2] keeps 0.
    setParameterByPosition (c, params, "MISSING", 0.5f);
    EXPECT_EQ (params[2], 0.0f);
}
