#include <gtest/gtest.h>

#include "smartvocal/AutoEffectChoice.h"
#include "smartvocal/ReverbTieRecipe.h"

#include <cmath>
#include <numeric>

// Named rather than anonymous: the tests are compiled in batches, and helpers of the
// same name in two files must not meet.
namespace autoEffectChoiceTests
{
// A recipe with a given smooth-tail evidence: no tail length (0.7 s gives tailNorm 0), and
// lushTail = sustain = smooth / 0.75, so 0.45 lushTail + 0.3 sustain = smooth.
DazodSmartVocalFxRecipe classRecipe (float perceived, float seconds, float smooth, float amount, float liveRoom,
                                     float fullness)
{
    DazodSmartVocalFxRecipe r;
    r.perceivedReverb = perceived;
    r.spaceSeconds = seconds;
    r.lushTail = smooth / 0.75f;
    r.sustain = smooth / 0.75f;
    r.spaceAmount = amount;
    r.liveRoom = liveRoom;
    r.fullness = fullness;
    return r;
}

DazodSmartVocalFxRecipe neutralRecipe() { return designSmartVocalFxRecipe ({}, {}); }

TEST (AutoEffectChoice, TreatmentClassRulesAtTheirBoundaries)
{
    // room = 0.24 amount + 0.58 liveRoom + 0.18 fullness, worked out per row.
    const struct { const char* row; DazodSmartVocalFxRecipe recipe; int expected; } rows[] = {
        // perceived 0.28, 0.7 s, smooth 0.519: subtle, although room 0.774 would make it natural.
        { "perceived 0.28", classRecipe (0.28f, 0.7f, 0.519f, 0.3f, 0.9f, 1.0f), 0 },
        { "perceived 0.2801", classRecipe (0.2801f, 0.7f, 0.519f, 0.3f, 0.9f, 1.0f), 1 },
        // 1.55 s gives tailNorm 0.2297, smooth 0.0574.
        { "1.55 s", classRecipe (0.28f, 1.55f, 0.0f, 0.3f, 0.9f, 1.0f), 0 },
        { "1.5501 s", classRecipe (0.28f, 1.5501f, 0.0f, 0.3f, 0.9f, 1.0f), 1 },
        { "smooth 0.52", classRecipe (0.28f, 0.7f, 0.521f, 0.3f, 0.9f, 1.0f), 1 },
        // 0.2 perceived, 1.2 s and a low smooth is subtle whatever the room.
        { "short and dry", classRecipe (0.2f, 1.2f, 0.3f, 0.86f, 1.0f, 1.0f), 0 },
        // room 0.1152 + 0.406 + 0.099 = 0.6202 with amount 0.48: large live.
        { "room 0.62", classRecipe (0.5f, 0.7f, 0.0f, 0.48f, 0.7f, 0.55f), 4 },
        { "amount 0.4799", classRecipe (0.5f, 0.7f, 0.0f, 0.4799f, 0.7f, 0.55f), 1 },
        { "room 0.6184", classRecipe (0.5f, 0.7f, 0.0f, 0.48f, 0.7f, 0.54f), 1 },
        // liveRoom 0.36 with room 0.072 + 0.2088 + 0.18 = 0.4608: natural.
        { "liveRoom 0.36", classRecipe (0.5f, 0.7f, 0.0f, 0.3f, 0.36f, 1.0f), 1 },
        { "liveRoom 0.3599", classRecipe (0.5f, 0.7f, 0.0f, 0.3f, 0.3599f, 1.0f), 2 },
        // room 0.072 + 0.29 + 0.099 = 0.461 and 0.4592.
        { "room 0.46", classRecipe (0.5f, 0.7f, 0.0f, 0.3f, 0.5f, 0.55f), 1 },
        { "room 0.4592", classRecipe (0.5f, 0.7f, 0.0f, 0.3f, 0.5f, 0.54f), 2 },
        { "smooth 0.679", classRecipe (0.5f, 0.7f, 0.679f, 0.3f, 0.5f, 0.55f), 1 },
        { "smooth 0.681", classRecipe (0.5f, 0.7f, 0.681f, 0.3f, 0.5f, 0.55f), 3 },
        { "smooth 0.631", classRecipe (0.5f, 0.7f, 0.631f, 0.3f, 0.0f, 0.0f), 3 },
        { "smooth 0.629", classRecipe (0.5f, 0.7f, 0.629f, 0.3f, 0.0f, 0.0f), 2 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (chooseTreatmentClass (row.recipe), row.expected) << row.row;

    const char* names[] = { "subtle depth", "natural room", "polished tail", "long smooth tail", "large live space" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (treatmentClassName (i), names[i]);
    EXPECT_EQ (treatmentClassName (7), "polished tail");
}

TEST (AutoEffectChoice, TheNeutralRecipeIsAPolishedTailInAChamberWithAFourTapDelay)
{
    // Worked out by hand from the neutral recipe (spaceAmount 0.3672, 2.5846 s, lushTail
    // 0.3860, liveRoom 0.3094, fullness 0.585): smooth 0.4360, room 0.3729 -> class 2.
    const auto r = neutralRecipe();
    EXPECT_EQ (chooseTreatmentClass (r), 2);

    const auto blend = computeSoftTreatmentBlend (r);
    const float expectedBlend[] = { 0.25698f, 0.17927f, 0.21273f, 0.18929f, 0.16173f, 0.43603f, 0.37288f };
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR (blend[i], expectedBlend[i], 2e-4f) << i;
    EXPECT_NEAR (blend[0] + blend[1] + blend[2] + blend[3] + blend[4], 1.0f, 1e-5f);

    std::array<float, 10> reverbScores {};
    EXPECT_EQ (chooseAutoReverbType (r, &reverbScores), 4);
    const float expectedReverb[] = { 1.94739f, 1.98219f, 2.01506f, 2.05239f, 2.13354f,
                                     2.04658f, 2.04656f, 2.12923f, -1000.0f, -1000.0f };
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR (reverbScores[i], expectedReverb[i], 2e-4f) << i;

    // complexity 0.7964; width 0.6096.
    EXPECT_NEAR (computeDelayComplexity (r), 0.79640f, 2e-4f);
    std::array<float, 4> delayScores {};
    EXPECT_EQ (chooseAutoDelayType (r, &delayScores), 12);
    EXPECT_NEAR (delayScores[0], 0.33204f, 2e-4f);
    EXPECT_NEAR (delayScores[1], 0.57904f, 2e-4f);
    EXPECT_NEAR (delayScores[2], 0.69404f, 2e-4f);
    EXPECT_EQ (delayScores[3], -1000.0f);
}

TEST (AutoEffectChoice, CandidateScoreOfOneReverb)
{
    // Chamber for the neutral recipe: tailNorm (2.5846 - 0.7) / 3.7 = 0.5094.
    const auto r = neutralRecipe();
    const auto s = scoreReverbCandidate (reverbCandidateTable()[4], r);
    EXPECT_TRUE (s.computed);
    EXPECT_FALSE (s.excluded);
    EXPECT_NEAR (s.tailFit, 1.0f - (0.5094f - 0.43f), 2e-4f);
    EXPECT_NEAR (s.sizeFit, 1.0f - (0.38f - 0.36721f), 2e-4f);
    EXPECT_NEAR (s.brightnessFit, 1.0f - (0.52f - 0.51406f), 2e-4f);
    EXPECT_NEAR (s.diffusionFit, 1.0f - (0.78f - 0.59553f), 2e-4f);
    EXPECT_NEAR (s.score, 1.0f + 0.26f * s.tailFit + 0.22f * s.sizeFit + 0.18f * s.brightnessFit
                              + 0.22f * s.diffusionFit + 0.4f * s.treatmentFit + 0.18f * s.roleEvidence, 1e-5f);
    // Chamber weights times the blend shares.
    EXPECT_NEAR (s.treatmentFit, 0.52f * 0.25698f + 0.85f * 0.17927f + 0.58f * 0.21273f + 0.5f * 0.18929f + 0.7f * 0.16173f,
                 2e-4f);

    for (int special : { 8, 9 })
    {
        const auto x = scoreReverbCandidate (reverbCandidateTable()[(size_t) special], r);
        EXPECT_EQ (x.score, -1000.0f);
        EXPECT_TRUE (x.excluded);
        EXPECT_FALSE (x.computed);
    }
}

TEST (AutoEffectChoice, RoleEvidenceIsLimitedAndZeroForSpecialTypes)
{
    DazodSmartVocalFxRecipe r;
    r.liveRoom = 1.0f;
    r.spaceAmount = 1.0f;
    r.sustain = 1.0f;
    r.slowFeel = 1.0f;
    EXPECT_FLOAT_EQ (computeRoleEvidence (0, r, 0.0f), 1.0f);
    r.liveRoom = 0.4f;
    r.spaceAmount = 0.2f;
    r.sustain = 0.0f;
    r.slowFeel = 0.0f;
    EXPECT_FLOAT_EQ (computeRoleEvidence (0, r, 0.0f), 0.25f);   // 0.5 x 0.4 + 0.25 x 0.2
    // Ambience: 0.4 (1 - 0.3) + 0.25 x 0.5 + 0.2 (1 - 0.2) + 0.15 (1 - 0.5) = 0.64.
    r.perceivedReverb = 0.3f;
    r.clarity = 0.5f;
    EXPECT_NEAR (computeRoleEvidence (1, r, 0.5f), 0.64f, 1e-5f);
    for (int type : { 8, 9, 10, 21, -1 })
        EXPECT_EQ (computeRoleEvidence (type, r, 0.5f), 0.0f);
}

TEST (AutoEffectChoice, EqualDelayScoresKeepTheEarlierType)
{
    // A width far beyond every target swamps the complexity terms, so the three scores are equal.
    DazodSmartVocalFxRecipe r = neutralRecipe();
    r.delayWidth = 1.0e9f;
    std::array<float, 4> scores {};
    EXPECT_EQ (chooseAutoDelayType (r, &scores), 10);
    EXPECT_EQ (scores[0], scores[1]);
    EXPECT_EQ (scores[1], scores[2]);

    // Width exactly between two targets would prefer neither, so the complexity decides.
    r = neutralRecipe();
    r.delayWidth = 0.62f;
    r.rhythmicStyle = 0.0f;
    r.echoCharacter = 0.0f;
    r.transientActivity = 0.0f;
    r.dynamicMovement = 0.0f;
    r.fastFeel = 0.0f;
    // complexity = 0.16 - 0.042 - 0.04 = 0.078: Stereo Delay.
    EXPECT_NEAR (computeDelayComplexity (r), 0.078f, 1e-5f);
    EXPECT_EQ (chooseAutoDelayType (r), 10);
}

TEST (AutoEffectChoice, AThreeTapWinsOnlyWhenStrictlyBetter)
{
    DazodSmartVocalFxRecipe r = neutralRecipe();
    r.delayWidth = 0.74f;
    r.rhythmicStyle = 0.6f;
    r.echoCharacter = 0.5f;
    r.transientActivity = 0.3f;
    r.dynamicMovement = 0.5f;
    r.fastFeel = 0.0f;
    // complexity = 0.276 + 0.16 + 0.06 = 0.496: 3-Tap 1 - 1.1 x 0.054, Stereo 1 - 0.138 - 0.3256,
    // 4-Tap 1 - 0.138 - 0.3124.
    EXPECT_NEAR (computeDelayComplexity (r), 0.496f, 1e-5f);
    std::array<float, 4> scores {};
    EXPECT_EQ (chooseAutoDelayType (r, &scores), 11);
    EXPECT_NEAR (scores[1], 1.0f - 1.1f * 0.054f, 1e-5f);
    EXPECT_NEAR (scores[2], 1.0f - 0.138f - 1.1f * 0.284f, 1e-5f);
}

TEST (AutoEffectChoice, EqualReverbScoresKeepTheLowerType)
{
    DazodSmartVocalFxRecipe r;
    ASSERT_TRUE (makeChamberAndVintageRoomTie (r));
    std::array<float, 10> scores {};
    EXPECT_EQ (chooseAutoReverbType (r, &scores), 4);
    EXPECT_EQ (scores[4], scores[7]);
    for (int type : { 0, 1, 2, 3, 5, 6 })
        EXPECT_LT (scores[(size_t) type], scores[4]) << type;
    // Nothing but the tail fit is left: 1 + 0.26 (1 - 0.025).
    EXPECT_NEAR (scores[4], 1.0f + 0.26f * 0.975f, 1e-4f);
}

} // namespace autoEffectChoiceTests
