#pragma once

#include "common/JuceHeaders.h"

// "m:ss" below an hour, "h:mm:ss" from an hour on; seconds rounded half to even, floored at 0.
juce::String formatSetTime (double seconds);
