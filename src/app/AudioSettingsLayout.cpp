/*
 * Turns device figures into the status text and page bounds into control rectangles, without any
 * component. The layout cuts strips off the top of the inset area in a fixed order, each cut
 * clamped to the height left, so a short page gives empty rectangles rather than negative ones.
 */
#include "app/AudioSettingsLayout.h"

juce::String formatAudioDeviceStatus (double sampleRate, int bufferSizeSamples, int xrunCount)
{
    // For 256 samples at 48000 Hz: 256 * 1000 / 48000 = 5.33, shown as 5.3 ms; a rate of zero
    // gives 0 instead of dividing by zero.
    const double latencyMs = sampleRate > 0.0 ? bufferSizeSamples * 1000.0 / sampleRate : 0.0;
    return juce::String (sampleRate / 1000.0, 1) + " kHz"
         + "  |  " + juce::String (bufferSizeSamples) + " samples (" + juce::String (latencyMs, 1) + " ms)"
         + "  |  XRuns: " + (xrunCount >= 0 ? juce::String (xrunCount) : juce::String ("n/a"));
}

AudioSettingsPageLayout layOutAudioSettings (juce::Rectangle<int> pageBounds, bool controlPanelButtonShown, int numToggles)
{
    AudioSettingsPageLayout layout;
    auto area = pageBounds.reduced (20);
    const int x = area.getX();
    const int w = area.getWidth();

    auto takeGap = [&area] (int gap) { area.removeFromTop (std::min (gap, area.getHeight())); };

    for (auto* row : { &layout.driverType, &layout.outputDevice, &layout.deviceStatus })
    {
        auto line = area.removeFromTop (std::min (30, area.getHeight()));
        row->label = line.removeFromLeft (std::min (170, w));
        line.removeFromLeft (10);
        row->control = line;
        takeGap (8);
    }

    if (controlPanelButtonShown)
    {
        const auto line = area.removeFromTop (std::min (30, area.getHeight()));
        layout.controlPanelButton = { x + std::min (w, 180), line.getY(), std::max (0, std::min (w - 180, 210)), line.getHeight() };
        takeGap (12);
    }

    layout.outputsHeading = area.removeFromTop (std::min (28, area.getHeight()));
    takeGap (8);

    // A 500 px area gives 500 / 155 = 3 columns, and 7 toggles then need (7 + 2) / 3 = 3 rows of
    // 30 px.
    const int columns = juce::jlimit (1, 5, w / 155);
    const int rows = (numToggles + columns - 1) / columns;
    const int top = area.getY();
    const int cellWidth = w / columns;
    layout.toggleColumns = columns;
    for (int i = 0; i < numToggles; ++i)
        layout.toggles.add ({ x + cellWidth * (i % columns), top + 30 * (i / columns), std::max (0, cellWidth - 6), 26 });
    area.removeFromTop (std::min (area.getHeight(), rows * 30));
    takeGap (8);

    // 50 px above the page's height, but never above the area left under the toggles, so a long
    // grid pushes the button down.
    layout.testButton = { x, std::max (area.getY(), pageBounds.getHeight() - 50), std::min (w, 180), 34 };
    return layout;
}
