#pragma once

#include "common/JuceHeaders.h"

// The limits every design value passes through before it is stored.
inline float designClamp01 (float x) { return juce::jlimit (0.0f, 1.0f, x); }
inline float designClamp (float x, float lo, float hi) { return juce::jlimit (lo, hi, x); }
