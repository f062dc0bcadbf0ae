/*
 * Stores its bar and hold levels clamped by clampMeterLevel and repaints. Paint takes its
 * rectangles from meterGeometry, draws segments below meterLitSegments(bar) in full colour and the
 * rest at 12% alpha, then adds the hold line when meterHoldLine returns one.
 */
#include "mixerui/SourceStripMeter.h"
#include "mixersession/SourceStripLogic.h"
#include "mixerui/SourceStripLayout.h"

void SourceStripMeter::setLevels (float barDb, float holdDb)
{
    bar = clampMeterLevel (barDb);
    hold = clampMeterLevel (holdDb);
    repaint();
}

void SourceStripMeter::paint (juce::Graphics& g)
{
    const auto geometry = meterGeometry (getLocalBounds());
    g.setColour (juce::Colour (0xff0d131a));
    g.fillRoundedRectangle (geometry.frame, 6.0f);
    g.setColour (juce::Colour (0xff2a3440));
    g.drawRoundedRectangle (geometry.frame, 6.0f, 1.0f);

    const int lit = meterLitSegments (bar);
    for (int i = 0; i < stripMeterSegments; ++i)
    {
        const auto colour = meterSegmentColour (i);
        g.setColour (i < lit ? colour : colour.withAlpha (0.12f));
        g.fillRoundedRectangle (geometry.segments[(size_t) i], 1.5f);
    }

    if (const auto line = meterHoldLine (geometry, hold))
    {
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillRect (*line);
    }
}
