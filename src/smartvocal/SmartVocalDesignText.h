#pragma once

#include "smartvocal/SmartVocalFxRecipe.h"

/*  The texts that tell the performer why a design came out as it did. Pure functions of a
    recipe; any thread. Lines end with "\n" only between lines.
*/

/** One line: tempo and grid, the space target, the source and the delay, and whose voice. */
juce::String describeSourceAnalysis (const DazodSmartVocalFxRecipe& recipe, const juce::String& profileName);

/** The effect choice explained: mode 1 XR/MR (several lines), mode 2 FLOW 8 (one line);
    any other mode gives an empty text. */
juce::String describeSmartVocalDesign (const DazodSmartVocalFxRecipe& recipe, int mode);
