/*
 * Paints the main screen's framed panels and the cards inside them. Both painters return early for
 * an empty rectangle or one outside the clip. Each strokes its outline on outlineRect's half-pixel
 * inset, over a rounded fill.
 */
#include "ui/PanelPainting.h"

namespace PanelPainting
{
void drawMainPanel (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || ! g.clipRegionIntersects (r))
        return;

    g.setColour (juce::Colour (0xff101720));
    g.fillRoundedRectangle (r.toFloat(), 9.0f);
    g.setColour (juce::Colour (0xff2a3542));
    g.drawRoundedRectangle (outlineRect (r), 9.0f, 1.0f);

    const int band = juce::jmin (r.getHeight(), 34);
    const int square = juce::jmin (band, 9);
    g.setColour (juce::Colour (0xff0d141c));
    g.fillRoundedRectangle (r.withHeight (band).toFloat(), 9.0f);
    // The band's rounded fill also rounds its bottom corners, so this square strip, at most the 9
    // px radius, straightens where band meets body; with height 20, band 20 and square 9.
    g.fillRect (r.getX(), r.getY() + band - square, r.getWidth(), square);

    g.setColour (juce::Colours::white.withAlpha (0.82f));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    // The title sits in the band above that strip, 34 - 9 = 25 px at most, inset 13 px each side.
    g.drawText (title, r.getX() + 13, r.getY(), juce::jmax (r.getWidth() - 26, 0), band - square,
                juce::Justification::centredLeft, true);
}

void drawPanelCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || ! g.clipRegionIntersects (r))
        return;

    g.setColour (juce::Colour (0xff0c1219));
    g.fillRoundedRectangle (r.toFloat(), 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (outlineRect (r), 7.0f, 1.0f);

    g.setColour (juce::Colour (0xff72c7ff));
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    // The title takes at most the card's top 27 px.
    g.drawText (title, r.getX() + 10, r.getY(), juce::jmax (r.getWidth() - 20, 0), juce::jmin (r.getHeight(), 27),
                juce::Justification::centredLeft, true);
}
} // namespace PanelPainting
