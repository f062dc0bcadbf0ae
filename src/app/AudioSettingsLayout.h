#pragma once

#include "common/JuceHeaders.h"

// The Audio settings page's texts and arithmetic, kept apart from the page so that tests reach
// them without a window or a device.

/** The device status line, e.g. "48.0 kHz  |  256 samples (5.3 ms)  |  XRuns: 0"; a negative
    xrun count (a device that cannot count them) reads "n/a". */
juce::String formatAudioDeviceStatus (double sampleRate, int bufferSizeSamples, int xrunCount);

/** Where the page's controls go, in page coordinates. */
struct AudioSettingsPageLayout
{
    struct Row { juce::Rectangle<int> label, control; };
    Row driverType, outputDevice, deviceStatus;
    juce::Rectangle<int> controlPanelButton;   ///< empty when the button is hidden
    juce::Rectangle<int> outputsHeading;
    int toggleColumns = 1;
    juce::Array<juce::Rectangle<int>> toggles;
    juce::Rectangle<int> testButton;
};

/** Lays the page out inside its bounds inset by 20 px: three label rows, the control panel
    button when shown, the "Audio Outputs:" heading, the grid of output toggles (a column per
    155 px, 1 to 5) and the Test button near the bottom. */
AudioSettingsPageLayout layOutAudioSettings (juce::Rectangle<int> pageBounds, bool controlPanelButtonShown, int numToggles);
