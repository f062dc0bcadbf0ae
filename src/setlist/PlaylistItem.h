#pragma once

#include "app/JuceHeaders.h"

// One setlist song. Grown field by field as the song features arrive.
struct PlaylistItem
{
    juce::String filePath;
    juce::String displayName;
    double durationSeconds = 0.0;
};
