/*
 * Checks the venue estimate against hand-worked numbers. A built-in venue type's reverberation
 * time is a prior scaled by audience and furnishing factors. A measured venue is chosen by exact
 * name, keeps its stored time scaled only by audience, and is held to 4.5 s. Both compensations
 * are then read off piecewise curves of that time. Two helpers build the inputs, and the remaining
 * tests pin the curves at their points and steps, the absorption score, and the names given for
 * ids at or past each list's ends.
 */
#include <gtest/gtest.h>

#include "venue/VenueEstimate.h"

namespace
{
    // Sets only the three choices the built-in estimate reads; every other field keeps its
    // default, so no custom venue name is active and the built-in path is taken.
    DazodLiveSpaceSettings builtIn (int type, int audience, int furnishing)
    {
        DazodLiveSpaceSettings s;
        s.activeBuiltInId = type;
        s.audienceLoadId = audience;
        s.furnishingId = furnishing;
        return s;
    }

    DazodLiveSpaceVenue measuredTestVenue (const juce::String& name, float rt)
    {
        DazodLiveSpaceVenue v;
        v.name = name;
        v.measured = true;
        v.estimatedRt60Seconds = rt;
        // The measured test expects this confidence back unchanged, whereas both compensations
        // below are recomputed from the time.
        v.confidence = 0.9f;
        v.reverbCompDb = -6.0f;   // stored values that the estimate must replace
        v.delayCompDb = 8.0f;
        return v;
    }
}

// Reverberation time and compensation of built-in types, worked out by hand:
// rt = prior x audience factor x furnishing factor, the curves linear between their points.
TEST (VenueEstimate, BuiltInTypesAreScaledForAudienceAndFurnishing)
{
    struct Case { int type, audience, furnishing; const char* name; float rt, confidence, reverb, delay; };
    const Case cases[] = {
        // 2.55 x 0.78 x 1.16; beyond both curves' last points
        { 7, 4, 1, "Very Live / Reflective Room", 2.30724f, 0.72f, 0.25f, 3.8f },
        // 0.28 x 0.78 x 0.82; below both curves' first points
        { 6, 4, 4, "Outdoor Open Stage", 0.179088f, 0.36f, 5.5f, 5.6f },
        // 0.78 x 0.78 x 1.0: 4.6 - 4 x 0.0084; 5.6 - (0.6 / 0.45) x 0.1584
        { 2, 4, 2, "Indoor Bar / Restaurant", 0.6084f, 0.48f, 4.5664f, 5.3888f },
        // 1.13 x 0.87 x 0.90 = 0.88479: 4.6 - 4 x 0.28479; 5.6 - (0.6 / 0.45) x 0.43479
        { 4, 3, 3, "Theatre / Auditorium Stage", 0.88479f, 0.76f, 3.46084f, 5.02028f },
        // unknown types are the default venue: 1.10 x 0.94 x 1.0 = 1.034: 3.4 - (0.8 / 0.3) x 0.134; 5.0 - 0.134
        { 0, 2, 2, "Default Live PA / Unknown Venue", 1.034f, 0.38f, 3.04267f, 4.866f },
        { 9, 2, 2, "Default Live PA / Unknown Venue", 1.034f, 0.38f, 3.04267f, 4.866f },
        // audience and furnishing outside their lists act as their nearest ends: 0.72 x 0.78 x 1.16
        { 3, 9, 0, "Hotel Function Room", 0.651456f, 0.62f, 4.394176f, 5.331392f },
    };
    for (const auto& c : cases)
    {
        const auto v = estimateActiveVenue (builtIn (c.type, c.audience, c.furnishing));
        SCOPED_TRACE (juce::String (c.type) + "/" + juce::String (c.audience) + "/" + juce::String (c.furnishing));
        EXPECT_EQ (v.name, c.name);
        EXPECT_FALSE (v.measured);
        EXPECT_NEAR (v.estimatedRt60Seconds, c.rt, 1e-5);
        EXPECT_NEAR (v.confidence, c.confidence, 1e-6);
        EXPECT_NEAR (v.reverbCompDb, c.reverb, 1e-4);
        EXPECT_NEAR (v.delayCompDb, c.delay, 1e-4);
    }
}

TEST (VenueEstimate, AMeasuredVenueIgnoresTheFurnishingButNotTheAudience)
{
    DazodLiveSpaceSettings s;
    s.venues.add (measuredTestVenue ("Barn", 4.0f));
    s.venues.add (measuredTestVenue ("Cave", 5.0f));
    s.venues.add (measuredTestVenue ("Barn", 0.3f));   // a later duplicate name is never used
    s.activeCustomName = "Barn";

    // Every furnishing gives the same 4.0 s, and 4.0 s lies past both curves' last points, so it
    // maps to 0.25 dB reverb and 3.8 dB delay.
    for (int furnishing = 1; furnishing <= 4; ++furnishing)
    {
        s.furnishingId = furnishing;
        const auto v = estimateActiveVenue (s);
        EXPECT_TRUE (v.measured);
        EXPECT_FLOAT_EQ (v.estimatedRt60Seconds, 4.0f) << furnishing;
        EXPECT_FLOAT_EQ (v.reverbCompDb, 0.25f);
        EXPECT_FLOAT_EQ (v.delayCompDb, 3.8f);
        EXPECT_FLOAT_EQ (v.confidence, 0.9f);
    }

    s.activeCustomName = "Cave";
    EXPECT_FLOAT_EQ (estimateActiveVenue (s).estimatedRt60Seconds, 4.5f) << "5.0 s as stored is limited";

    s.activeCustomName = "Barn";
    s.audienceLoadId = 4;
    // Audience 4 scales a measured time by the same 0.78 factor the built-in cases use.
    EXPECT_NEAR (estimateActiveVenue (s).estimatedRt60Seconds, 3.12f, 1e-5) << "4.0 x 0.78";

    s.activeCustomName = "barn";   // names match exactly
    s.activeBuiltInId = 5;
    s.audienceLoadId = 1;
    s.furnishingId = 2;
    // With no venue named "barn", the estimate falls back to built-in type 5 with audience 1 and
    // furnishing 2, whose product the test expects to be 0.5 s.
    const auto prior = estimateActiveVenue (s);
    EXPECT_EQ (prior.name, "Outdoor Bar / Patio");
    EXPECT_FALSE (prior.measured);
    EXPECT_FLOAT_EQ (prior.estimatedRt60Seconds, 0.5f);
}

TEST (VenueEstimate, CompensationCurvesAtTheirPointsAndSteps)
{
    struct Case { float rt, reverb, delay; };
    // The curves are linear between points and flat at both ends: reverb holds 5.5 dB up to 0.35 s
    // and delay holds 5.6 dB up to 0.45 s. Past 2.0 s the delay steps from 4.0 to 3.8 dB, and past
    // 2.1 s the reverb steps from 0.5 to 0.25 dB. So values just past the last points are checked
    // as well as at them.
    const Case cases[] = {
        { 0.0f, 5.5f, 5.6f },
        { 0.35f, 5.5f, 5.6f },
        { 0.45f, 5.14f, 5.6f },      // 5.5 - 0.9 x 0.4
        { 0.6f, 4.6f, 5.4f },        // 5.6 - (0.6 / 0.45) x 0.15
        { 0.9f, 3.4f, 5.0f },
        { 1.2f, 2.6f, 4.7f },        // 5.0 - 0.3
        { 1.4f, 2.05f, 4.5f },       // 2.6 - 2.75 x 0.2
        { 1.6f, 1.5f, 4.3333333f },  // 4.5 - (0.5 / 0.6) x 0.2
        { 2.0f, 0.7f, 4.0f },        // 1.5 - 2 x 0.4
        { 2.01f, 0.68f, 3.8f },      // a step down after the last delay point
        { 2.1f, 0.5f, 3.8f },
        { 2.11f, 0.25f, 3.8f },      // a step down after the last reverb point
        { 4.5f, 0.25f, 3.8f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (reverbCompensationDbForRt60 (c.rt), c.reverb, 1e-4) << c.rt;
        EXPECT_NEAR (delayCompensationDbForRt60 (c.rt), c.delay, 1e-4) << c.rt;
    }
}

TEST (VenueEstimate, AbsorptionCountsFurnishingOnlyForBuiltInVenues)
{
    // Built-in venues add a furnishing term to the audience term, and the sum is held to 0.7.
    // Measured venues use the audience term alone. Audience 4 gives 0.44 when measured; with
    // furnishing 1 on a built-in venue it falls to 0.26, and with furnishing 4 it reaches 0.78
    // before being held.
    struct Case { int audience, furnishing; bool measured; float score; };
    const Case cases[] = {
        { 4, 1, false, 0.26f },   // 0.44 - 0.18
        { 1, 1, false, -0.18f },
        { 4, 4, false, 0.7f },    // 0.78 limited
        { 4, 1, true, 0.44f },
        { 2, 3, false, 0.30f },
        { 3, 4, true, 0.26f },
        { 0, 9, false, 0.34f },   // ids out of the lists act as their ends
    };
    for (const auto& c : cases)
    {
        DazodLiveSpaceSettings s;
        s.audienceLoadId = c.audience;
        s.furnishingId = c.furnishing;
        DazodLiveSpaceVenue v;
        v.measured = c.measured;
        EXPECT_NEAR (s.absorptionScore (v), c.score, 1e-6) << c.audience << "/" << c.furnishing << "/" << c.measured;
    }
}

TEST (VenueEstimate, ChoiceNamesAndTheirFallbacks)
{
    // Type 8 gives the default venue name, as types 0 and 9 do in the first test. Mic ids 0 and 18
    // both give the generic dynamic cardioid, while 17 has its own unknown-microphone name.
    EXPECT_EQ (venueTypeName (4), "Theatre / Auditorium Stage");
    EXPECT_EQ (venueTypeName (8), "Default Live PA / Unknown Venue");
    EXPECT_EQ (audienceLoadName (1), "Empty / setup");
    EXPECT_EQ (audienceLoadName (3), "Medium audience");
    EXPECT_EQ (furnishingName (3), "Soft furnished / carpeted");
    EXPECT_EQ (furnishingName (2), "Typical furnished");
    EXPECT_EQ (micProfileName (3), "sE V7 / V7 wireless capsule");
    EXPECT_EQ (micProfileName (17), "Other / Unknown Microphone");
    EXPECT_EQ (micProfileName (18), "Generic Dynamic Cardioid");
    EXPECT_EQ (micProfileName (0), "Generic Dynamic Cardioid");
    EXPECT_EQ (wirelessChainName (3), "Sennheiser EW-D");
    EXPECT_EQ (wirelessChainName (6), "Unknown Wireless");
    EXPECT_EQ (wirelessChainName (7), "Wired / Direct");
}
