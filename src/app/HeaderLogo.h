#pragma once

#include "common/JuceHeaders.h"

// The header's logo: the bright parts of the application logo's upper middle (the pixels from
// (170, 145) to (870, 560)) as a blue glow, with a white play triangle over it. An invalid
// logo gives an invalid image.
juce::Image createHeaderLogoImage (const juce::Image& logo);

// The same, made from the embedded logo.
juce::Image createHeaderLogoImage();

// Made once per process, on first use (the header's first paint).
const juce::Image& getHeaderLogoImage();
