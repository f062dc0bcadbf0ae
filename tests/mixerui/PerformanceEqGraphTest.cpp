/*
 * Paints the performance EQ graph into an 800 by 340 image and checks pixel colours at places
 * taken from the same geometry the painter uses, so a test fails when a curve, point, bubble or
 * text is drawn somewhere else. designed() gives a state with all three layers and one touch trim,
 * computeLayerValues turns it into per-point values, displayScaleDb picks the scale that
 * graphGeometry maps to pixels, and pointAt and yForDb give the spots to probe.
 */
#include <gtest/gtest.h>
#include "mixerui/PerformanceEqGraph.h"

#include "../support/Screenshots.h"

using namespace eq_panel;

namespace
{
// The graph rectangle sits 14 px inside the panel on every side, and both fit inside the 800 by
// 340 image made by paintGraph.
const juce::Colour windowBackground { 0xff0d131a };
const juce::Rectangle<int> panel { 10, 10, 780, 320 };
const juce::Rectangle<int> graph { 24, 24, 752, 292 };

// Background first, then panel, then graph: each call draws over the ones before it, so the probed
// pixels show the graph's own colours.
juce::Image paintGraph (const DazodPerformanceEqState& state, const GraphView& view)
{
    juce::Image image (juce::Image::RGB, 800, 340, true);
    juce::Graphics g (image);
    g.fillAll (windowBackground);
    paintGraphPanel (g, panel);
    paintPerformanceEqGraph (g, graph, state, view);
    return image;
}

// Mode withSingerAndVenue with usedVoice and usedVenue set, so computeLayerValues keeps all three
// layers; each array holds one value per graph point.
DazodPerformanceEqState designed()
{
    DazodPerformanceEqState s;
    s.designed = s.enabled = true;
    s.mode = PerformanceEqMode::withSingerAndVenue;
    s.usedVoice = s.usedVenue = true;
    s.track = { 1.2f, 0.6f, -0.4f, -1.0f, 0.5f, 1.0f, 1.4f };
    s.voice = { 0.0f, -0.3f, -0.8f, -1.4f, -1.1f, -0.4f, 0.0f };
    s.venue = { -0.6f, -0.3f, 0.0f, 0.2f, 0.3f, 0.5f, 0.8f };
    s.touchTrim[3] = 2.0f;    // pulls the 1k FINAL point away from every other curve
    return s;
}

// A pixel counts as the FINAL curve's colour when blue is above 200, green above 140 and red below
// 120; the undesigned test relies on nothing else in the plot passing this.
bool isFinalBlue (juce::Colour c) { return c.getBlue() > 200 && c.getGreen() > 140 && c.getRed() < 120; }

// Any pixel of the FINAL colour within a few pixels of the place.
bool finalBlueNear (const juce::Image& image, juce::Point<float> at, int radius = 2)
{
    // Scans a square of (2 × radius + 1)² pixels around the truncated point, 25 for the default
    // radius of 2, which absorbs antialiasing and rounding between the painter and pointAt.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (isFinalBlue (image.getPixelAt ((int) at.x + dx, (int) at.y + dy)))
                return true;
    return false;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> match)
{
    // The area is half-open: getRight and getBottom are not counted, so a 5 by 5 rectangle checks
    // exactly 25 pixels.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += match (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

// Brightness above 0.42 marks drawn text, which the dark window background never reaches.
bool bright (juce::Colour c) { return c.getBrightness() > 0.42f; }
} // namespace

TEST (PerformanceEqGraph, ADesignedSongDrawsTheFinalCurveThroughItsPoints)
{
    const auto state = designed();
    const auto values = computeLayerValues (state);
    const auto geo = graphGeometry (graph, displayScaleDb (values));
    // Every layer value of designed() stays within the zoomed range, so the scale is 3 dB, not 6.
    ASSERT_EQ (geo.scaleDb, 3.0f);

    const auto image = paintGraph (state, {});
    saveScreenshotIfAsked (image, "PerformanceEqGraphDesigned");

    for (int i = 0; i < numPoints; ++i)
        EXPECT_TRUE (finalBlueNear (image, geo.pointAt (i, values.final[(size_t) i]))) << "point " << i;

    // Halfway between 1k and 2.5k the FINAL segment passes; the BACKING curve lies far below it there.
    const auto a = geo.pointAt (3, values.final[3]);
    const auto b = geo.pointAt (4, values.final[4]);
    EXPECT_TRUE (finalBlueNear (image, (a + b) / 2.0f));
    // The backing value at 1k lies more than 20 px from the FINAL point, so the blue found on the
    // segment cannot come from the backing curve.
    EXPECT_GT (std::abs (geo.yForDb (values.backing[3]) - a.y), 20.0f);

    // Low in the plot, near its left edge, no curve passes.
    EXPECT_FALSE (finalBlueNear (image, { geo.plot.getX() + 30.0f, geo.plot.getBottom() - 3.0f }, 1));
}

TEST (PerformanceEqGraph, TheBackingLayerAloneLeavesTheFinalCurveOut)
{
    const auto state = designed();
    const auto values = computeLayerValues (state);
    const auto geo = graphGeometry (graph, displayScaleDb (values));
    GraphView view;
    // With backingLayer alone there must be no FINAL blue at 1k, while a 7 by 7 box around the
    // backing point holds a bright, almost grey pixel.
    view.layer = backingLayer;
    const auto image = paintGraph (state, view);

    EXPECT_FALSE (finalBlueNear (image, geo.pointAt (3, values.final[3])));
    const auto backing = geo.pointAt (3, values.backing[3]);
    EXPECT_GT (countPixels (image, juce::Rectangle<float> (7.0f, 7.0f).withCentre (backing).toNearestInt(),
                            [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getSaturation() < 0.2f; }), 0);
}

TEST (PerformanceEqGraph, AnUndesignedSongShowsOnlyTheRequestInThePlot)
{
    DazodPerformanceEqState state;
    state.track = designed().track;   // layers from an old design are not drawn
    // The scale is fixed at 3 dB rather than taken from layer values, since the state is not
    // designed.
    const auto geo = graphGeometry (graph, 3.0f);
    const auto image = paintGraph (state, {});
    saveScreenshotIfAsked (image, "PerformanceEqGraphNotDesigned");

    const auto plot = geo.plot.toNearestInt();
    EXPECT_EQ (countPixels (image, plot, isFinalBlue), 0);

    // The text sits on the centre line, inside the middle third of the plot's width.
    const auto textBand = juce::Rectangle<int> (plot.getX(), plot.getCentreY() - 8, plot.getWidth(), 16);
    // Reducing by a third of the width on each side leaves the middle third; a 600 px plot would
    // leave 200 px.
    const auto middle = textBand.reduced (plot.getWidth() / 3, 0);
    EXPECT_GT (countPixels (image, middle, bright), 40);
    // The same band 40 px higher must hold no bright pixel, so the text stays on the centre line
    // only.
    const auto above = textBand.translated (0, -40);
    EXPECT_EQ (countPixels (image, above.reduced (2, 0), bright), 0);
}

TEST (PerformanceEqGraph, TheAdvancedViewRingsTheSelectedPointAndShowsItsTrim)
{
    auto state = designed();
    state.touchTrim[6] = -1.5f;
    const auto values = computeLayerValues (state);
    const auto geo = graphGeometry (graph, displayScaleDb (values));
    GraphView view;
    view.advancedEqOpen = true;
    view.layer = finalLayer;
    view.selectedPoint = 6;
    const auto image = paintGraph (state, view);
    saveScreenshotIfAsked (image, "PerformanceEqGraphTouchTrim");

    // The 12k bubble would stick out on the right: it ends 3 px inside the frame.
    const auto point = geo.pointAt (6, values.final[6]);
    // The bubble is 116 px wide and ends at frame right − 119 + 116 = frame right − 3; sampled 3
    // px in from its left at mid-height, its fill must be within 3 of 0x18, 0x25, 0x31.
    const juce::Rectangle<float> bubble (geo.frame.getRight() - 119.0f, point.y - 31.0f, 116.0f, 20.0f);
    const auto fill = image.getPixelAt ((int) bubble.getX() + 3, (int) bubble.getCentreY());
    EXPECT_NEAR (fill.getRed(), 0x18, 3);
    EXPECT_NEAR (fill.getGreen(), 0x25, 3);
    EXPECT_NEAR (fill.getBlue(), 0x31, 3);
    EXPECT_GT (countPixels (image, bubble.reduced (4.0f).toNearestInt(), bright), 30);

    // The white ring, 7 px out from the point.
    EXPECT_GT (countPixels (image, juce::Rectangle<float> (4.0f, 4.0f).withCentre (point.translated (-7.0f, 0.0f)).toNearestInt(),
                            [] (juce::Colour c) { return c.getBrightness() > 0.85f && c.getSaturation() < 0.25f; }), 0);

    // Only the FINAL layer: no backing curve at 1k.
    const auto backing = geo.pointAt (3, values.backing[3]);
    // Only finalLayer is shown, so a 5 by 5 box at the backing point must hold no bright grey
    // pixel.
    EXPECT_EQ (countPixels (image, juce::Rectangle<float> (5.0f, 5.0f).withCentre (backing).toNearestInt(),
                            [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getSaturation() < 0.2f; }), 0);
}
