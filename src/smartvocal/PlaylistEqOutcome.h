#pragma once

#include "common/JuceHeaders.h"

// What a playlist Performance EQ run reports to the window that started it: how many songs it
// stored out of how many it tried, and, whether or not any was stored, how many it could not
// design and the first reason why.
struct PlaylistEqOutcome
{
    juce::Result result = juce::Result::ok();
    int processed = 0;
    int total = 0;
    int failed = 0;
    juce::String firstError;
};
