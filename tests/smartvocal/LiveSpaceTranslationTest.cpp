#include <gtest/gtest.h>

#include "smartvocal/LiveSpaceTranslation.h"

namespace
{
    // The wet EQ preset is process-wide: every test that sets it puts it back.
    struct WetEqPreset
    {
        explicit WetEqPreset (int preset) { reverbWetEqPreset.store (preset); }
        ~WetEqPreset() { reverbWetEqPreset.store (1); }
    };

    DazodLiveSpaceSettings withMeasuredVenue (float rt, float trimDb)
    {
        DazodLiveSpaceSettings s;
        DazodLiveSpaceVenue v;
        v.name = "Room";
        v.measured = true;
        v.estimatedRt60Seconds = rt;
        s.venues.add (v);
        s.activeCustomName = "Room";
        s.manualTrimDb = trimDb;
        return s;
    }

    // Built-in "Very Live / Reflective Room", full audience, bare: rt 2.30724 s, reverb
    // compensation 0.25 dB, delay compensation 3.8 dB, absorption 0.26.
    DazodLiveSpaceSettings veryLiveFullBare()
    {
        DazodLiveSpaceSettings s;
        s.activeBuiltInId = 7;
        s.audienceLoadId = 4;
        s.furnishingId = 1;
        return s;
    }

    constexpr int hallReverb = 0, stereoDelay = 10;
}

TEST (LiveSpaceTranslation, SendsWithLiveSpaceOffPassThroughWithinTheirRange)
{
    DazodLiveSpaceSettings off = withMeasuredVenue (1.05f, 10.0f);
    off.enabled = false;
    struct Case { float in, out; };
    const Case cases[] = { { -20.0f, -20.0f }, { -59.95f, -60.0f }, { -59.9f, -59.9f }, { -75.0f, -60.0f },
                           { 4.0f, 0.0f }, { std::nanf (""), -60.0f } };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (off, hallReverb, c.in), c.out) << c.in;
        EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (off, stereoDelay, c.in), c.out) << c.in;
        EXPECT_FLOAT_EQ (liveSpaceAdjustedSendDb (off, 2, c.in), c.out) << c.in;
    }
    EXPECT_EQ (liveSpaceSendCompensationDb (off, true), 0.0f);
    EXPECT_EQ (liveSpaceSendCompensationDb (off, false), 0.0f);
}

// Worked out by hand: a measured 1.05 s room has reverb compensation 3.4 - 0.15 x 8/3 = 3.0 dB
// and delay compensation 5.0 - 0.15 = 4.85 dB; a 1.4 s room 2.05 and 4.5 dB.
TEST (LiveSpaceTranslation, SendsGetTheVenueCompensationAndTheTrim)
{
    const auto room = withMeasuredVenue (1.05f, 10.0f);
    EXPECT_NEAR (liveSpaceSendCompensationDb (room, false), 13.0f, 1e-4);
    EXPECT_NEAR (liveSpaceSendCompensationDb (room, true), 4.85f + 7.2f, 1e-4);
    EXPECT_NEAR (liveSpaceAdjustedXAirSendDb (room, hallReverb, -20.0f), -7.0f, 1e-4);
    EXPECT_NEAR (liveSpaceAdjustedSendDb (room, 1, -20.0f), -7.0f, 1e-4);

    const auto delayRoom = withMeasuredVenue (1.4f, 10.0f);
    for (int delayType : { 10, 11, 12 })
        EXPECT_NEAR (liveSpaceAdjustedXAirSendDb (delayRoom, delayType, -20.0f), -8.3f, 1e-4) << delayType;
    EXPECT_NEAR (liveSpaceAdjustedSendDb (delayRoom, 2, -20.0f), -8.3f, 1e-4);
    EXPECT_NEAR (liveSpaceAdjustedXAirSendDb (delayRoom, 21, -20.0f), -7.95f, 1e-4) << "21 is no delay type";

    const auto loud = withMeasuredVenue (1.05f, 12.0f);   // +15 dB
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (loud, hallReverb, -10.0f), 0.0f);
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (loud, hallReverb, -60.0f), -60.0f) << "an off send stays off";
    EXPECT_FLOAT_EQ (liveSpaceAdjustedXAirSendDb (loud, hallReverb, -59.95f), -60.0f);
    EXPECT_NEAR (liveSpaceAdjustedXAirSendDb (loud, hallReverb, -59.9f), -44.9f, 1e-4);

    // The built-in estimate counts too: the default venue type is no longer ignored.
    DazodLiveSpaceSettings builtIn;   // type 1, empty, typical: 1.1 s, 3.4 - 0.2 x 8/3
    EXPECT_NEAR (liveSpaceAdjustedXAirSendDb (builtIn, hallReverb, -20.0f), -20.0f + 2.866667f, 1e-4);
}

TEST (LiveSpaceTranslation, HallReverbAndStereoDelayInAVeryLiveRoom)
{
    const auto room = veryLiveFullBare();
    // live = 1.85724 / 2.1 = 0.884400, big = 1.05724 / 1.3 = 0.813262,
    // decayScale = 1.013 x (1 - 0.18 x big) = 0.864710
    const auto hall = translateFxParametersForLiveSpace (room, hallReverb, xairFxDefaultParameters (hallReverb));
    const float expectedHall[16] = {
        24.5595f,   // PRE DELAY 20 + 0.25 x 0.55 + 5 x live
        1.357595f,  // DECAY 1.57 x decayScale
        60, 5834.126f, 25, 0,  // DAMP 5740 - 0.1 x 0.26 x 19000 + 0.035 x live x 19000
        93.27673f,  // LO CUT 83 x (1 + 0.14 x live)
        6915.226f,  // HI CUT 7200 x (1 + 0.12 x 0.26 - 0.08 x live)
        0.95f, 25, 50, 30, 0, 0, 0, 0 };
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (hall[(size_t) i], expectedHall[i], 2e-3f * juce::jmax (1.0f, std::abs (expectedHall[i]))) << i;

    // cut = 3.8 x 0.018 + 0.08 x live = 0.139152
    const auto delay = translateFxParametersForLiveSpace (room, stereoDelay, xairFxDefaultParameters (stereoDelay));
    const float expectedDelay[16] = {
        100, 223, 1, 4, 4, 13,
        11.23816f,  // LO CUT 10 x (1 + 0.14 x live)
        19208.96f,  // HI CUT
        109.0102f,  // FEED LO CUT: a cut filter, no feedback
        25.82544f,  // FEED L 30 x (1 - cut)
        25.82544f,  // FEED R
        19208.96f,  // FEED HI CUT: a cut filter, no feedback
        0, 0, 0, 0 };
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (delay[(size_t) i], expectedDelay[i], 2e-3f * juce::jmax (1.0f, std::abs (expectedDelay[i]))) << i;
}

TEST (LiveSpaceTranslation, DecayFollowsTheRoomAndDelaysKeepTheirs)
{
    // Measured rooms with an empty audience have absorption 0.
    struct Case { float rt, decayScale; };
    const Case cases[] = {
        { 0.45f, 1.057143f },   // dry = 0.4 / 0.7
        { 2.55f, 0.82f },       // big = 1
        { 1.0f, 1.0f },
        { 0.15f, 1.1f },        // dry = 1
    };
    for (const auto& c : cases)
    {
        const auto room = withMeasuredVenue (c.rt, 0.0f);
        const auto out = translateFxParametersForLiveSpace (room, hallReverb, xairFxDefaultParameters (hallReverb));
        EXPECT_NEAR (out[1], 1.57f * c.decayScale, 1e-4) << c.rt;
    }

    // 4-Tap Delay has no decay; Delay + Chamber (21) is no delay type and its decay is scaled.
    const auto room = withMeasuredVenue (2.55f, 0.0f);
    const auto chamber = translateFxParametersForLiveSpace (room, 21, xairFxDefaultParameters (21));
    EXPECT_NEAR (chamber[7], 1.43f * 0.82f, 1e-4);
}

TEST (LiveSpaceTranslation, RulesOverAGivenParameterList)
{
    XAirFxParameterCatalogue defs;
    addLinearParameter (defs, "PRE DELAY", "ms", 0, 200, 1, 0);       // 0
    addLinearParameter (defs, "Pre_Delay", "s", 0, 1, 0.001f, 0);     // 1: in seconds
    addLinearParameter (defs, "DECAY", "s", 0.1f, 10, 0.01f, 1);      // 2
    addLinearParameter (defs, "HI CUT", "Hz", 0, 20000, 1, 0);        // 3: minimum 0
    addLinearParameter (defs, "LO CUT", "Hz", 0, 500, 1, 0);          // 4: minimum 0
    addLinearParameter (defs, "FEED", "%", 0, 100, 1, 0);             // 5
    addLinearParameter (defs, "X-FEED", "%", 0, 100, 1, 0);           // 6: cross-feed, left alone
    addLinearParameter (defs, "Feed-Back", "%", 0, 100, 1, 0);        // 7
    addLinearParameter (defs, "REPEATS", "", 10, 10, 1, 10);          // 8: an empty range
    addLinearParameter (defs, "FEED LO CUT", "Hz", 10, 500, 1, 10);   // 9

    // 1.05 s measured room, trim +10: revTrim 13, live = 0.6 / 2.1, add = min(7.15 + 1.428571, 12)
    const auto room = withMeasuredVenue (1.05f, 10.0f);
    SmartVocalFxParams in {};
    in[0] = 20; in[1] = 0.02f; in[2] = 2; in[3] = 9000; in[4] = 100; in[5] = 50; in[6] = 50; in[7] = 50;
    in[8] = 10; in[9] = 100; in[10] = 123; in[15] = -7;
    const auto out = translateFxParametersForLiveSpace (room, hallReverb, defs, in);

    const float live = 0.6f / 2.1f;
    const float add = 7.15f + 5.0f * live;
    // delayComp = 4.85 + 7.2 = 12.05: 0.2169 + 0.08 live = 0.239757
    const float cut = 12.05f * 0.018f + 0.08f * live;
    EXPECT_NEAR (out[0], 20 + add, 1e-3);
    EXPECT_NEAR (out[1], 0.02f + add * 0.001f, 1e-6) << "seconds get the same amount in seconds";
    EXPECT_NEAR (out[2], 2.0f, 1e-5) << "decayScale (1 + 0) x (1 - 0) for a 1.05 s room with no absorption";
    EXPECT_FLOAT_EQ (out[3], 9000) << "a hi cut whose minimum is 0 is never scaled";
    EXPECT_FLOAT_EQ (out[4], 100) << "nor a lo cut";
    EXPECT_NEAR (out[5], 50 * (1 - cut), 1e-3);
    EXPECT_FLOAT_EQ (out[6], 50);
    EXPECT_NEAR (out[7], 50 * (1 - cut), 1e-3);
    EXPECT_FLOAT_EQ (out[8], 10);
    EXPECT_NEAR (out[9], 100 * (1 + 0.14f * live), 1e-3);
    EXPECT_FLOAT_EQ (out[10], 123) << "beyond the list the values stay";
    EXPECT_FLOAT_EQ (out[15], -7);

    // The pre-delay addition stops at 12 ms (20.25 x 0.55 + 5 would be 16.1) and the result at
    // the range's end.
    const auto loud = withMeasuredVenue (2.55f, 20.0f);
    in[0] = 195;
    EXPECT_FLOAT_EQ (translateFxParametersForLiveSpace (loud, hallReverb, defs, in)[0], 200);
    in[0] = 20;
    EXPECT_FLOAT_EQ (translateFxParametersForLiveSpace (loud, hallReverb, defs, in)[0], 32);

    // A delay type keeps its pre-delay and decay.
    const auto delay = translateFxParametersForLiveSpace (room, stereoDelay, defs, in);
    EXPECT_FLOAT_EQ (delay[0], 20);
    EXPECT_FLOAT_EQ (delay[2], 2);
    EXPECT_NEAR (delay[5], 50 * (1 - cut), 1e-3);
}

TEST (LiveSpaceTranslation, NameMatching)
{
    EXPECT_TRUE (parameterNameMatches ("  PRE_DELAY ", { "pre delay" }));
    EXPECT_TRUE (parameterNameMatches ("Hi-Cut", { "high cut", "hi cut" }));
    EXPECT_TRUE (parameterNameMatches ("FEED HI CUT", { "hi cut" }));
    EXPECT_FALSE (parameterNameMatches ("X-FEED", { "feedback", "feed back", "repeats" }));
    EXPECT_FALSE (parameterNameMatches ("DAMP", {}));
}

TEST (LiveSpaceTranslation, WetEqPresetsNarrowOnlyAReverbsCutFilters)
{
    auto reverb = xairFxDefaultParameters (hallReverb);
    reverb[6] = 100;     // LO CUT
    reverb[7] = 12000;   // HI CUT
    auto delay = xairFxDefaultParameters (stereoDelay);
    delay[6] = 100;
    delay[7] = 12000;

    struct Case { int preset; float loCut, hiCut; };
    const Case cases[] = { { 1, 100, 12000 }, { 2, 500, 10000 }, { 3, 250, 8000 }, { 4, 250, 6500 },
                           { 5, 350, 12000 }, { 6, 100, 7000 }, { 7, 100, 12000 }, { 0, 100, 12000 } };
    DazodLiveSpaceSettings off;
    off.enabled = false;
    for (const auto& c : cases)
    {
        const WetEqPreset preset (c.preset);
        auto expected = reverb;
        expected[6] = c.loCut;
        expected[7] = c.hiCut;
        EXPECT_EQ (applyReverbWetEqPreset (hallReverb, reverb), expected) << c.preset;
        EXPECT_EQ (translateFxParametersForLiveSpace (off, hallReverb, reverb), expected) << c.preset;
        EXPECT_EQ (applyReverbWetEqPreset (stereoDelay, delay), delay) << c.preset;
        EXPECT_EQ (translateFxParametersForLiveSpace (off, stereoDelay, delay), delay) << c.preset;
        EXPECT_EQ (applyReverbWetEqPreset (21, xairFxDefaultParameters (21)), xairFxDefaultParameters (21));
    }

    // With Live Space on the preset goes over the venue's translation.
    const WetEqPreset preset (3);
    const auto out = translateFxParametersForLiveSpace (veryLiveFullBare(), hallReverb, reverb);
    EXPECT_FLOAT_EQ (out[7], 8000);
    EXPECT_FLOAT_EQ (out[6], 250);
}
