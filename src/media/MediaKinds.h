#pragma once

#include "common/JuceHeaders.h"

// Video files play with sound and picture through the video engine.
bool isVideoFileExtension (const juce::File& file);
