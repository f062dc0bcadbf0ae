#pragma once

#include "common/JuceHeaders.h"
#include "song/XAirFxCatalogue.h"

#include <functional>

// The texts the effect parameter sliders show for their values. Whole numbers take halves to
// the even neighbour (2.5 reads "2", 3.5 reads "4").

// A choice parameter shows its label (none: an empty label); any other the value with 2 decimals
// when the step is below 0.1, 1 below 1, else a whole number, then " " and the unit when it has
// one. Then " " and the parameter's name: "2.50 s DECAY", "ON VINTAGE".
juce::String formatFxParameterValueWithName (const XAirFxParameterDefinition& definition, double value);

// The number and unit alone, as above but without the name and without choice labels.
juce::String formatFxParameterValue (float value, const XAirFxParameterDefinition& definition);

// One decimal: "-18.5".
juce::String formatOneDecimal (float value);

// The value as a whole number, then "% " and the name: "40% Mix".
juce::String formatPercentWithName (double value, const juce::String& name);

// The same, as a slider's textFromValueFunction holding its own copy of the definition or name.
std::function<juce::String (double)> makeFxParameterValueText (XAirFxParameterDefinition definition);
std::function<juce::String (double)> makePercentValueText (juce::String name);
