/*
 * Turns slider values into display text. Choice parameters map a rounded value to a label, and
 * other parameters go through one shared number-and-unit formatter. The make functions wrap these
 * in lambdas that own their definition or name, so a slider can keep calling them after the
 * caller's copy is gone.
 */
#include "mixersession/MixerValueText.h"

#include "common/TextNumbers.h"

#include <cmath>

namespace
{
// A slider never holds NaN or infinity, but a cast of one to int would be undefined.
double finiteOrZero (double value) noexcept { return std::isfinite (value) ? value : 0.0; }

// The default rounding mode takes halves to the even neighbour.
double nearestWhole (double value) noexcept { return std::nearbyint (finiteOrZero (value)); }

juce::String numberWithUnit (double value, const XAirFxParameterDefinition& definition)
{
    // Decimals follow the step: a step of 0.05 gives 2, a step of 0.5 gives 1, and a step of 1 or
    // more gives 0.
    const int decimals = definition.step < 0.1f ? 2 : definition.step < 1.0f ? 1 : 0;
    // Only the whole-number path rounds before formatting; the decimal paths leave rounding to
    // formatFixed.
    auto text = decimals > 0 ? formatFixed (finiteOrZero (value), decimals) : formatFixed (nearestWhole (value), 0);

    if (definition.unit.isNotEmpty())
        text << " " << definition.unit;
    return text;
}
} // namespace

juce::String formatFxParameterValueWithName (const XAirFxParameterDefinition& definition, double value)
{
    juce::String text;

    if (definition.kind == XAirFxParameterDefinition::choice)
    {
        const int last = definition.choices.size() - 1;
        if (last >= 0)
            text = definition.choices[(int) juce::jlimit (0.0, (double) last, nearestWhole (value))];
    }
    else
    {
        text = numberWithUnit (value, definition);
    }

    return text + " " + definition.name;
}

juce::String formatFxParameterValue (float value, const XAirFxParameterDefinition& definition)
{
    return numberWithUnit ((double) value, definition);
}

juce::String formatPercentWithName (double value, const juce::String& name)
{
    return formatFixed (nearestWhole (value), 0) + "% " + name;
}

std::function<juce::String (double)> makeFxParameterValueText (XAirFxParameterDefinition definition)
{
    return [definition = std::move (definition)] (double value) { return formatFxParameterValueWithName (definition, value); };
}

std::function<juce::String (double)> makePercentValueText (juce::String name)
{
    return [name = std::move (name)] (double value) { return formatPercentWithName (value, name); };
}

juce::String formatOneDecimal (float value)
{
    return juce::String (value, 1);
}
