/*
 * Draws the SMART BACKING EQ graph with no state of its own: everything comes from the EQ state
 * and the GraphView passed in. paintPerformanceEqGraph derives the layer values, picks a ±3 or ±6
 * dB scale from them and builds the geometry. It then draws the frame, grids and legend. Next come
 * either the prompt for an undesigned song or the visible layer curves. In the advanced view it
 * adds the selected point's trim bubble and the touch hint. The helpers in the unnamed namespace
 * only paint into the geometry they are handed.
 */
#include "mixerui/PerformanceEqGraph.h"

#include "common/TextNumbers.h"
#include "dsp/PerformanceEq.h"
#include "mixerui/MixerWindowLook.h"

namespace eq_panel
{
namespace
{
    // The FINAL colour is shared by the legend, the final curve and its point dots, so all three
    // match; the same holds for the singer and venue colours.
    const juce::Colour finalColour { 0xff49b6ff };
    const juce::Colour singerColour { 0xff62d49b };
    const juce::Colour venueColour { 0xffffc857 };
    const juce::Colour bubbleFill { 0xff182531 };

    // Labels only: each label sits at the x of the matching entry of
    // performance_eq::pointFrequencies, so the two arrays must keep the same order.
    constexpr const char* pointLabels[numPoints] = { "80", "180", "400", "1k", "2.5k", "6k", "12k" };

    // A plus sign only above zero; zero and negatives get no added sign, so the grid reads e.g.
    // "+1.5", "0.0" and the negative labels.
    juce::String signedTenths (float db) { return (db > 0.0f ? "+" : "") + formatFixed (db, 1); }

    void drawGrids (juce::Graphics& g, const GraphGeometry& geo)
    {
        const auto& r = geo.frame;
        const auto& p = geo.plot;
        g.setFont (juce::Font (9.5f, juce::Font::plain));

        const float s = geo.scaleDb;
        // Five lines at -s, -s/2, 0, s/2 and s, e.g. -3, -1.5, 0, +1.5, +3 at the 3 dB scale; the
        // zero line is drawn brighter (alpha 0.3 against 0.1). Each label sits in the frame's left
        // margin, which the plot leaves free by its 44 px inset.
        for (const float db : { -s, -s / 2.0f, 0.0f, s / 2.0f, s })
        {
            const float y = geo.yForDb (db);
            g.setColour (juce::Colours::white.withAlpha (db == 0.0f ? 0.3f : 0.1f));
            g.drawLine (p.getX(), y, p.getRight(), y, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.52f));
            g.drawText (signedTenths (db) + " dB", juce::Rectangle<float> (r.getX() + 4.0f, y - 7.0f, 38.0f, 14.0f),
                        juce::Justification::centredRight, false);
        }

        // One vertical line per EQ point at its log-frequency x, labelled in the 21 px margin
        // under the plot.
        for (int i = 0; i < numPoints; ++i)
        {
            const float x = geo.xForFrequency (performance_eq::pointFrequencies[(size_t) i]);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawLine (x, p.getY(), x, p.getBottom(), 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.56f));
            g.drawText (pointLabels[i], juce::Rectangle<float> (x - 22.0f, p.getBottom() + 2.0f, 44.0f, 14.0f),
                        juce::Justification::centred, false);
        }
    }

    void drawLegend (juce::Graphics& g, const GraphGeometry& geo, bool advancedEqOpen)
    {
        const auto& r = geo.frame;
        // The legend row runs across the top 17 px of the frame, inside the plot's 21 px top
        // margin; the max keeps the width from going negative in a tiny frame.
        auto row = juce::Rectangle<float> (r.getX() + 8.0f, r.getY(), std::max (0.0f, r.getWidth() - 16.0f), 17.0f);
        g.setFont (juce::Font (9.5f, juce::Font::bold));

        // Each slot cuts its width off the row's left, never more than what is left, so a narrow
        // frame truncates the legend instead of overlapping it; the remainder of the row then
        // holds the scale text at its right.
        auto slot = [&row, &g] (const juce::String& text, juce::Colour colour, float width)
        {
            g.setColour (colour);
            g.drawText (text, row.removeFromLeft (std::min (width, row.getWidth())), juce::Justification::centredLeft, true);
        };

        if (advancedEqOpen)
        {
            slot ("FINAL EQ - TOUCH / DRAG THE 7 POINTS", finalColour, 300.0f);
        }
        else
        {
            slot ("TRACK", juce::Colours::white.withAlpha (0.7f), 65.0f);
            slot ("VOICE", singerColour, 65.0f);
            slot ("VENUE", venueColour, 70.0f);
            slot ("FINAL", finalColour, 65.0f);
        }
        g.setColour (juce::Colours::white.withAlpha (0.46f));
        g.drawText (displayScaleText (geo.scaleDb), row, juce::Justification::centredRight, true);
    }

    void drawSelectedPoint (juce::Graphics& g, const GraphGeometry& geo, const DazodPerformanceEqState& state,
                            const PointValues& finalValues, int selected)
    {
        // A 14 px white ring around the selected FINAL point, on top of the dot the curve pass
        // drew.
        const auto point = geo.pointAt (selected, finalValues[(size_t) selected]);
        g.setColour (juce::Colours::white);
        g.drawEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (point), 2.0f);

        // Above the point, kept inside the frame; the left edge wins in a frame too narrow for both.
        float left = std::min (point.x - 58.0f, geo.frame.getRight() - 119.0f);
        left = std::max (left, geo.frame.getX() + 3.0f);
        // The bubble is 116 wide, with its top 31 px above the point. E.g. frame from 0 to 300 and
        // point x 280: min(222, 181) = 181, then max(181, 3) keeps 181, so the bubble ends 3 px
        // inside the right edge.
        const juce::Rectangle<float> bubble (left, point.y - 31.0f, 116.0f, 20.0f);
        g.setColour (bubbleFill.withAlpha (0.96f));
        g.fillRoundedRectangle (bubble, 5.0f);

        // The bubble shows the point's touch trim, not the final gain drawn at that point.
        const float trim = state.touchTrim[(size_t) selected];
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (juce::String (pointLabels[selected]) + "  " + signedTenths (trim) + " dB trim", bubble,
                    juce::Justification::centred, false);
    }
}

void paintGraphPanel (juce::Graphics& g, juce::Rectangle<int> panel)
{
    // An empty rectangle draws nothing.
    if (panel.isEmpty())
        return;
    const auto r = panel.toFloat();
    g.setColour (MixerWindowLook::panelFill);
    g.fillRoundedRectangle (r, 12.0f);
    g.setColour (MixerWindowLook::accent.withAlpha (0.48f));
    g.drawRoundedRectangle (r, 12.0f, 1.25f);
}

void drawPerformanceEqCurve (juce::Graphics& g, const GraphGeometry& geometry,
                             const PointValues& values, juce::Colour colour, float width)
{
    // Straight segments from point 0 to point 6; the curved join only rounds the corners, it does
    // not smooth the line between points.
    juce::Path path;
    for (int i = 0; i < numPoints; ++i)
    {
        const auto point = geometry.pointAt (i, values[(size_t) i]);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintPerformanceEqGraph (juce::Graphics& g, juce::Rectangle<int> graphBounds,
                              const DazodPerformanceEqState& state, const GraphView& view)
{
    if (graphBounds.isEmpty())
        return;

    // Recomputed on every paint from the state alone; pressGraph derives its geometry the same
    // way, so touches land on the points as drawn.
    const auto values = computeLayerValues (state);
    const auto geo = graphGeometry (graphBounds, displayScaleDb (values));

    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (geo.frame, 9.0f);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (geo.frame, 9.0f, 1.0f);

    drawGrids (g, geo);
    drawLegend (g, geo, view.advancedEqOpen);

    // An undesigned song still gets frame, grid and legend, but shows the prompt in place of
    // curves, and none of the advanced-view extras.
    if (! state.designed)
    {
        g.setColour (juce::Colours::white.withAlpha (0.48f));
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.drawFittedText (notDesignedPrompt, geo.plot.toNearestInt(),
                          juce::Justification::centred, 1);
        return;
    }

    const int layer = view.layer;
    // With all layers shown, the final curve is drawn thicker (3.2) and the others thinner, so it
    // stands out; a single layer gets a width between 2.1 and 2.4.
    auto shows = [layer] (int own) { return layer == allLayers || layer == own; };
    const bool all = layer == allLayers;

    // FINAL is stroked first, so backing, singer and venue curves are drawn over it.
    if (shows (finalLayer))
    {
        drawPerformanceEqCurve (g, geo, values.final, finalColour, all ? 3.2f : 2.4f);
        // Dots grow from 2.4 to 6 px radius in the advanced view, the view where FINAL points can
        // be pressed.
        const float radius = view.advancedEqOpen ? 6.0f : 2.4f;
        g.setColour (finalColour);
        for (int i = 0; i < numPoints; ++i)
            g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (geo.pointAt (i, values.final[(size_t) i])));
    }
    if (shows (backingLayer))
        drawPerformanceEqCurve (g, geo, values.backing, juce::Colours::white.withAlpha (0.94f), all ? 1.15f : 2.1f);
    // Same conditions under which computeLayerValues fills the singer layer; otherwise it would be
    // a flat zero line, so it is not drawn.
    if (shows (singerLayer) && state.mode != PerformanceEqMode::backingOnly && state.usedVoice)
        drawPerformanceEqCurve (g, geo, values.singer, singerColour.withAlpha (0.96f), all ? 1.7f : 2.2f);
    // Venue likewise needs the singer-and-venue mode and a used venue, matching
    // computeLayerValues.
    if (shows (venueLayer) && state.mode == PerformanceEqMode::withSingerAndVenue && state.usedVenue)
        drawPerformanceEqCurve (g, geo, values.venue, venueColour.withAlpha (0.96f), all ? 1.7f : 2.2f);

    if (! view.advancedEqOpen)
        return;

    // selectedPoint -1 means none; the bubble appears only while FINAL is visible and the index is
    // one of the seven points.
    if ((layer == allLayers || layer == finalLayer) && view.selectedPoint >= 0 && view.selectedPoint < numPoints)
        drawSelectedPoint (g, geo, state, values.final, view.selectedPoint);

    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.setFont (juce::Font (9.5f, juce::Font::plain));
    // The hint sits in the bottom 17 px of the frame, right-aligned, below the plot's area.
    g.drawText ("Tap a FINAL point to select - hold/drag up or down for +/-3 dB fine trim",
                juce::Rectangle<float> (geo.frame.getX() + 8.0f, geo.frame.getBottom() - 17.0f,
                                        std::max (0.0f, geo.frame.getWidth() - 16.0f), 17.0f),
                juce::Justification::centredRight, true);
}
} // namespace eq_panel
