#pragma once

#include "common/JuceHeaders.h"
#include "song/SmartVocalSongState.h"

// The XR/MR effect types and their parameters: names, units, ranges, steps and defaults.
// Plain code data, built on request.

struct XAirFxParameterDefinition
{
    enum Kind { linear = 0, logarithmic = 1, choice = 2 };

    juce::String name;
    juce::String unit;
    int kind = linear;
    float min = 0.0f, max = 1.0f;
    float step = 0.01f;
    float defaultValue = 0.0f;
    juce::StringArray choices;

    // The real value at mixer position x (0..1).
    float valueFromPosition (float x) const;

    // The mixer position of a real value: 0..1, or the choice index for a choice.
    float positionFromValue (float value) const;
};

using XAirFxParameterCatalogue = juce::Array<XAirFxParameterDefinition>;

void addLinearParameter (XAirFxParameterCatalogue&, const juce::String& name, const juce::String& unit,
                         float min, float max, float step, float defaultValue);
void addLogParameter (XAirFxParameterCatalogue&, const juce::String& name, const juce::String& unit,
                      float min, float max, float step, float defaultValue);
void addChoiceParameter (XAirFxParameterCatalogue&, const juce::String& name, const juce::StringArray& labels,
                         int defaultIndex);

// The parameters of an effect type in mixer order; empty for an id outside 0-12 and 21.
XAirFxParameterCatalogue buildXAirFxParameterCatalogue (int typeId);

// The defaults of the first 16 parameters; 0 where the type has none.
SmartVocalFxParams xairFxDefaultParameters (int typeId);

// "Hall Reverb" for 0 and every unknown id.
juce::String xairFxTypeName (int typeId);

// The id for 1-12 and 21, else 0.
int normaliseXAirFxType (int typeId);

// True for 0-12 and 21.
bool isXAirFxType (int typeId);

// Sets params[position - 1] to the value at mixer position x of the first of the first 16
// definitions with that name (a choice is treated as linear); nothing when none has it.
void setParameterByPosition (const XAirFxParameterCatalogue& catalogue, SmartVocalFxParams& params,
                             const juce::String& name, float x);
