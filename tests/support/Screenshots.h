#pragma once

#include <gtest/gtest.h>
#include "common/JuceHeaders.h"

// Saves a test's picture as <name>.png for a person to look at, when DAZOD_SCREENSHOT_DIR names a folder.
inline void saveScreenshotIfAsked (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("DAZOD_SCREENSHOT_DIR", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (image, out));
}
