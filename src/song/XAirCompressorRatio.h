#pragma once

#include "common/JuceHeaders.h"

// "1.1:1" .. "100:1" for the XR/MR compressor ratio indexes 0-11; indexes outside are clamped.
// Here, below the mixer link, so that the song reports can name a ratio too.
juce::String xairCompressorRatioName (int index);
