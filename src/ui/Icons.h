#pragma once

#include "common/JuceHeaders.h"

// The built-in icons: SVG texts embedded at build time, turned into drawables on demand.

struct IconSvgData
{
    const char* data = nullptr;
    int size = 0;
};

// The stored SVG text of an icon by its exact file name ("play.svg"); null and 0 for any other name.
IconSvgData getIconSvgData (const juce::String& fileName);

// A white drawable of the icon, or null when the name is unknown or the SVG does not parse.
std::unique_ptr<juce::Drawable> createIconDrawable (const juce::String& fileName);

// The pen of the Song Notes button, white.
std::unique_ptr<juce::Drawable> createSongNotesIconDrawable();

// The licence text of the icon set, for the legal notices.
juce::String getIconSetLicenceText();
