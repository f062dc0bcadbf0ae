#pragma once

#include "mixerui/PerformanceEqPanel.h"

// The SMART BACKING EQ page's graph, drawn by the window's paint into the rectangle the layout
// gives it; needs no window, so tests draw it into an image.
namespace eq_panel
{
// What the window adds to the state when it draws the graph.
struct GraphView
{
    int layer = allLayers;
    int selectedPoint = -1;
    bool advancedEqOpen = false;
};

// The rounded panel around the graph.
void paintGraphPanel (juce::Graphics& g, juce::Rectangle<int> panel);

// What the graph says while the song has no design.
inline const juce::String notDesignedPrompt { processSelectedSongText + " TO GENERATE BACKING / SINGER / VENUE EQ" };

// Frame, grids, legend, then the curves of a designed state (or the text asking for a design),
// and in the advanced view the selected point's trim and the touch hint.
void paintPerformanceEqGraph (juce::Graphics& g, juce::Rectangle<int> graphBounds,
                              const DazodPerformanceEqState& state, const GraphView& view);

// One layer's curve: straight segments through the seven points, round joints and ends.
void drawPerformanceEqCurve (juce::Graphics& g, const GraphGeometry& geometry,
                             const PointValues& values, juce::Colour colour, float width);
} // namespace eq_panel
