#pragma once

#include "common/JuceHeaders.h"

#include <array>

/*  The FLOW 8's two effect engines, 16 presets each: names, parameter labels and the values
    the slot design scores against. Engine 2 is FX2; any other engine number is FX1. A preset
    at or below 0 reads as 1, above 16 as 16. Thread-safe.
*/

juce::String flow8FxPresetName (int engine, int preset);
juce::String flow8FxParameter1Label (int engine, int preset);
juce::String flow8FxSwitchOffLabel (int engine, int preset);
juce::String flow8FxSwitchOnLabel (int engine, int preset);

/** An FX1 reverb preset the design may pick: its space and tail targets and its classes. */
struct Flow8Fx1DesignRow
{
    int preset;
    float spaceTarget, tailTarget;
    std::array<bool, 5> inClass;   ///< by treatment class 0-4
};

/** The eight eligible FX1 presets in scoring order (1, 7, 6, 8, 9, 10, 11, 12). */
const std::array<Flow8Fx1DesignRow, 8>& flow8Fx1DesignTable();

/** The space weight of an FX1 preset (clamped to 1-16). */
float flow8Fx1SpaceWeight (int preset);

/** An FX2 preset: beats of a delay (0 for a modulation preset) and its targets. */
struct Flow8Fx2DesignRow
{
    float beats;
    float widthTarget, echoTarget, feedbackTarget;
    bool modulation;
};

/** The 16 FX2 presets, preset 1 first. */
const std::array<Flow8Fx2DesignRow, 16>& flow8Fx2DesignTable();
