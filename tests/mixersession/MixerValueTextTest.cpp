/*
 * Checks the value texts of effect parameter sliders. formatFxParameterValueWithName and
 * formatFxParameterValue are run over linear and choice definitions, the function factories that
 * wrap them are called, and formatPercentWithName is tested on its own. Each definition comes from
 * a one-entry catalogue built through addLinearParameter or addChoiceParameter.
 */
#include <gtest/gtest.h>

#include "mixersession/MixerValueText.h"

// The value texts of the effect parameter sliders.

namespace
{
// Builds a linear definition with range -100 to 1000 and default 0, and returns the catalogue's
// only entry. Every test value lies inside that range.
XAirFxParameterDefinition linear (const char* name, const char* unit, float step)
{
    XAirFxParameterCatalogue c;
    addLinearParameter (c, name, unit, -100.0f, 1000.0f, step, 0.0f);
    return c.getReference (0);
}

// The same for a choice definition with the given labels and default index 0.
XAirFxParameterDefinition choice (const char* name, juce::StringArray labels)
{
    XAirFxParameterCatalogue c;
    addChoiceParameter (c, name, labels, 0);
    return c.getReference (0);
}
} // namespace

TEST (MixerValueText, DecimalsFollowTheParameterStep)
{
    struct Case
    {
        float step;
        double value;
        const char* unit;
        const char* withName;
        const char* alone;
    };
    // Decimals follow the step: below 0.1 gives two places (0.0999 still gives two), 0.1 up to
    // below 1 gives one, and 1 or more gives none. For example, step 17.2 turns 312.6 into 313.
    // Halves go to the even neighbour, and -0.4 prints as 0.
    const Case cases[] = {
        { 0.01f, 1.234, "s", "1.23 s DECAY", "1.23 s" },
        { 0.05f, 0.5, "", "0.50 DECAY", "0.50" },
        { 0.0999f, 2.0, "x", "2.00 x DECAY", "2.00 x" },
        { 0.1f, 1.26, "dB", "1.3 dB DECAY", "1.3 dB" },
        { 0.5f, -3.04, "dB", "-3.0 dB DECAY", "-3.0 dB" },
        { 0.99f, 7.0, "%", "7.0 % DECAY", "7.0 %" },
        { 1.0f, 76.4, "Hz", "76 Hz DECAY", "76 Hz" },
        { 17.2f, 312.6, "ms", "313 ms DECAY", "313 ms" },
        { 1.0f, 2.5, "", "2 DECAY", "2" },       // halves to the even neighbour
        { 1.0f, 3.5, "", "4 DECAY", "4" },
        { 1.0f, -2.5, "", "-2 DECAY", "-2" },
        { 1.0f, -0.4, "", "0 DECAY", "0" },      // no "-0"
    };

    for (const auto& c : cases)
    {
        const auto d = linear ("DECAY", c.unit, c.step);
        EXPECT_EQ (formatFxParameterValueWithName (d, c.value), juce::String (c.withName)) << c.step << " " << c.value;
        EXPECT_EQ (formatFxParameterValue ((float) c.value, d), juce::String (c.alone)) << c.step << " " << c.value;
    }
}

TEST (MixerValueText, ChoicesShowTheirLabel)
{
    const auto vintage = choice ("VINTAGE", { "OFF", "ON" });
    struct Case
    {
        double value;
        const char* expected;
    };
    // The value goes to the nearest label index, with halves to the even one (0.5 gives OFF, 1.5
    // gives ON), and is clamped to the labels, so 9 gives ON and -4 gives OFF.
    const Case cases[] = { { 0.0, "OFF VINTAGE" }, { 0.6, "ON VINTAGE" }, { 0.5, "OFF VINTAGE" }, { 1.5, "ON VINTAGE" },
                           { 9.0, "ON VINTAGE" }, { -4.0, "OFF VINTAGE" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatFxParameterValueWithName (vintage, c.value), juce::String (c.expected)) << c.value;

    // Without labels: an empty label, then the name.
    EXPECT_EQ (formatFxParameterValueWithName (choice ("MODE", {}), 3.0), " MODE");

    // The delivery text shows a choice's number, not its label.
    EXPECT_EQ (formatFxParameterValue (1.0f, vintage), "1");

    // A slider's function holds its own copy of the definition.
    std::function<juce::String (double)> text;
    {
        // The definition passed in is a temporary that ends with this block. Its step of 2 gives
        // no decimals, so 20 prints as "20".
        text = makeFxParameterValueText (linear ("PRE DELAY", "ms", 2.0f));
    }
    EXPECT_EQ (text (20.0), "20 ms PRE DELAY");
}

TEST (MixerValueText, PercentWithName)
{
    struct Case
    {
        double value;
        const char* expected;
    };
    // Percent text rounds to a whole number with halves to even (2.5 gives 2, 3.5 gives 4; 99.51
    // gives 100), prints -0.2 as 0, and puts no space before the % sign.
    const Case cases[] = { { 40.0, "40% Mix" }, { 2.5, "2% Mix" }, { 3.5, "4% Mix" }, { 99.51, "100% Mix" },
                           { 0.0, "0% Mix" }, { -0.2, "0% Mix" } };
    for (const auto& c : cases)
        EXPECT_EQ (formatPercentWithName (c.value, "Mix"), juce::String (c.expected)) << c.value;

    // The factory binds the name, so calling the result needs only the value.
    auto text = makePercentValueText ("Feedback");
    EXPECT_EQ (text (12.5), "12% Feedback");
}
