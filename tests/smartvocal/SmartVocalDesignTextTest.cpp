/*
 * Checks the smart vocal design texts against golden files and against single phrases of the
 * source line. recipeA and recipeB are built field by field without any analysis: A has a tempo,
 * grid, tactus and meter, while B has no tempo but a source analysis with side asymmetry and
 * balance. fixture() loads an expected text from the test fixtures directory. The tests cover both
 * recipes in both text modes, the edge cases of the source line, the empty result for other modes,
 * and the order in which tied scores are listed.
 */
#include <gtest/gtest.h>

#include "smartvocal/ReverbTieRecipe.h"
#include "smartvocal/SmartVocalDesignText.h"

// Named rather than anonymous: the tests are compiled in batches, and helpers of the
// same name in two files must not meet.
namespace designTextTests
{
// Two songs' recipes, set field by field. The expected texts under tests/fixtures/smartvocal
// were worked out from these values independently of this code.
DazodSmartVocalFxRecipe recipeA()
{
    DazodSmartVocalFxRecipe r;
    r.voiceProfileUsed = true;
    r.tempoValid = true;
    r.bpm = 96.5f;
    r.gridValid = true;
    r.gridBpm = 97.0f;
    // The tactus is half the grid tempo, far enough from the grid to be listed.
    r.tactusBpm = 48.5f;
    r.tempoConfidence = 0.75f;
    r.meterConfidence = 0.625f;
    r.meterNumerator = 4;
    r.meterDenominator = 4;
    r.fullness = 0.55f;
    r.openness = 0.45f;
    r.programmeIntensity = 0.6f;
    r.sourceBrightness = 0.35f;
    r.warmth = 0.45f;
    r.clarity = 0.5f;
    r.slowFeel = 0.25f;
    r.fastFeel = 0.0625f;
    r.midFeel = 0.925f;
    r.sustain = 0.5f;
    r.stereoLayout = 6;
    r.sourceValid = false;
    r.occupancy = 0.625f;
    r.transientActivity = 0.4f;
    r.dynamicMovement = 0.35f;
    r.vocalBandMasking = 0.45f;
    r.activeStems = 5;
    r.bedVocalResistanceValid = true;
    r.bedVocalResistance = 0.375f;
    r.spaceAmount = 0.375f;
    r.spaceSeconds = 2.25f;
    r.preDelayMs = 42.5f;
    r.tailBrightness = 0.5f;
    r.tailDiffusion = 0.625f;
    r.perceivedReverb = 0.3125f;
    r.liveRoom = 0.3f;
    r.lushTail = 0.4f;
    r.rhythmicStyle = 0.6f;
    r.echoCharacter = 0.55f;
    r.delayLevel = 0.25f;
    r.delayFeedback = 0.275f;
    r.delayWidth = 0.6f;
    r.delayNoteType = 2;
    r.delayBeats = 0.75f;
    // 0.75 beats at the 97 BPM grid: 60000 / 97 × 0.75 = 463.9175 ms.
    r.delayMs = 463.9175f;
    return r;
}

// The tempo fields are left unset, and SourceLineCases expects its source line to begin "tempo
// unavailable".
DazodSmartVocalFxRecipe recipeB()
{
    DazodSmartVocalFxRecipe r;
    r.voiceProfileUsed = true;
    r.fullness = 0.3f;
    r.openness = 0.7f;
    r.programmeIntensity = 0.35f;
    r.sourceBrightness = 0.45f;
    r.warmth = 0.38f;
    r.clarity = 0.3f;
    r.slowFeel = 0.3f;
    r.fastFeel = 0.3f;
    r.midFeel = 0.45f;
    r.sustain = 0.8f;
    r.stereoLayout = 2;
    r.sourceValid = true;
    r.occupancy = 0.25f;
    r.transientActivity = 0.15f;
    r.dynamicMovement = 0.7f;
    r.vocalBandMasking = 0.2f;
    r.sideAsymmetry = 0.125f;
    r.balance = -0.25f;
    r.spaceAmount = 0.6f;
    r.spaceSeconds = 3.75f;
    r.preDelayMs = 28.0f;
    r.tailBrightness = 0.42f;
    r.tailDiffusion = 0.85f;
    r.perceivedReverb = 0.5f;
    r.liveRoom = 0.15f;
    r.lushTail = 0.75f;
    r.rhythmicStyle = 0.45f;
    r.echoCharacter = 0.8f;
    r.delayLevel = 0.3f;
    r.delayFeedback = 0.4f;
    r.delayWidth = 0.7f;
    r.delayNoteType = 2;
    r.delayBeats = 0.75f;
    r.delayMs = 350.0f;
    return r;
}

// A missing file loads as an empty string, which GoldenTexts stops on at once. Exactly one
// trailing newline is dropped, so a file saved with a final newline still matches a text that has
// none.
juce::String fixture (const char* name)
{
    const auto text = juce::File (DAZOD_TEST_FIXTURES_DIR).getChildFile ("smartvocal").getChildFile (name).loadFileAsString();
    return text.endsWith ("\n") ? text.dropLastCharacters (1) : text;
}

TEST (SmartVocalDesignText, GoldenTexts)
{
    ASSERT_TRUE (fixture ("design-text-a-source.txt").isNotEmpty());
    // The singer names have padding or are blank, so the golden texts also fix how names are
    // trimmed.
    EXPECT_EQ (describeSourceAnalysis (recipeA(), " Lead Vox "), fixture ("design-text-a-source.txt"));
    EXPECT_EQ (describeSmartVocalDesign (recipeA(), 1), fixture ("design-text-a-xair.txt"));
    EXPECT_EQ (describeSmartVocalDesign (recipeA(), 2), fixture ("design-text-a-flow8.txt"));
    EXPECT_EQ (describeSourceAnalysis (recipeB(), "   "), fixture ("design-text-b-source.txt"));
    EXPECT_EQ (describeSmartVocalDesign (recipeB(), 1), fixture ("design-text-b-xair.txt"));
    EXPECT_EQ (describeSmartVocalDesign (recipeB(), 2), fixture ("design-text-b-flow8.txt"));
}

TEST (SmartVocalDesignText, SourceLineCases)
{
    const auto noTempo = describeSourceAnalysis (recipeB(), "Ann");
    EXPECT_TRUE (noTempo.startsWith ("tempo unavailable | space 60% / 3.75 s / pre 28 ms"));
    EXPECT_FALSE (noTempo.contains ("tempo-anchored"));
    EXPECT_FALSE (noTempo.contains ("timing"));
    EXPECT_TRUE (noTempo.endsWith (" | profile Ann"));

    auto r = recipeA();
    r.tactusBpm = 97.1f;   // within 0.2 of the grid: no tactus
    auto text = describeSourceAnalysis (r, {});
    EXPECT_TRUE (text.contains ("| timing 97.0 q-BPM / 4/4 / meter conf 62.5% |")) << text;
    r.tactusBpm = 40.0f;   // below 45: no tactus either
    EXPECT_FALSE (describeSourceAnalysis (r, {}).contains ("tactus"));
    // A zero denominator is written as "meter uncertain" in place of a time signature.
    r.meterDenominator = 0;
    EXPECT_TRUE (describeSourceAnalysis (r, {}).contains (" / meter uncertain / meter conf "));

    // A blank or whitespace-only name falls back to "saved singer" while a voice profile was used.
    EXPECT_TRUE (describeSourceAnalysis (recipeB(), "  \t ").endsWith (" | profile saved singer"));
    r.voiceProfileUsed = false;
    // Without a voice profile the text reads "Generic/song only" whatever name is passed.
    EXPECT_TRUE (describeSourceAnalysis (r, "Lead Vox").endsWith (" | profile Generic/song only"));

    r.delayNoteType = 0;
    r.delayMs = 83.33333f;
    // A note type of 0 is written as "1/8 triplet", the time is shown to four decimals, and the
    // delay level of 0.25 appears as 25%.
    EXPECT_TRUE (describeSourceAnalysis (r, {}).contains (" | delay 1/8 triplet 83.3333 ms / 25% / "));
}

TEST (SmartVocalDesignText, OtherModesAreEmpty)
{
    // Only modes 1 and 2 produce text; 0, 3 and -1 give an empty string.
    for (int mode : { 0, 3, -1 })
        EXPECT_TRUE (describeSmartVocalDesign (recipeA(), mode).isEmpty()) << mode;
}

TEST (SmartVocalDesignText, EqualScoresAreListedInTypeOrder)
{
    // A width far beyond every target gives the three delays one score.
    auto r = recipeA();
    r.delayWidth = 1.0e9f;
    const auto firstLine = describeSmartVocalDesign (r, 1).upToFirstOccurrenceOf ("\n", false, false);
    const auto delays = firstLine.fromFirstOccurrenceOf (" | DLY ", false, false);
    EXPECT_TRUE (delays.startsWith ("Stereo Delay ")) << delays;
    EXPECT_TRUE (delays.indexOf ("Stereo Delay") < delays.indexOf ("3-Tap Delay"));
    EXPECT_TRUE (delays.indexOf ("3-Tap Delay") < delays.indexOf ("4-Tap Delay"));

    // Chamber Reverb and Vintage Room on exactly one score: the lower type first.
    ASSERT_TRUE (makeChamberAndVintageRoomTie (r));
    const auto reverbs = describeSmartVocalDesign (r, 1).upToFirstOccurrenceOf (" | DLY ", false, false)
                             .fromFirstOccurrenceOf (" | score REV ", false, false);
    EXPECT_TRUE (reverbs.startsWith ("Chamber Reverb 1.25")) << reverbs;
    EXPECT_TRUE (reverbs.indexOf (" > Vintage Room 1.25") > 0) << reverbs;

    // Beats far from every delay preset: the four modulation presets tie and the first three are listed in order.
    r = recipeA();
    // Ten beats is far from every delay preset, so the FX2 choice falls among the modulation
    // presets instead.
    r.delayBeats = 10.0f;
    const auto flow8 = describeSmartVocalDesign (r, 2);
    EXPECT_TRUE (flow8.contains (" | FX2 Flanger -0.16 > Soft Chorus -0.16 > Warm Chorus -0.16")) << flow8;
}

} // namespace designTextTests
