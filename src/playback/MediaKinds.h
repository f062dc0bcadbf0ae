#pragma once

#include "app/JuceHeaders.h"

// Video files play with sound and picture through the video engine.
bool isVideoFileExtension (const juce::File& file);
