#include "app/MainComponent.h"
#include "app/PanelPainting.h"

// Everything drawn here comes from the rectangles the layout wrote; painting places nothing.
// The header, the middle column and the bottom panels paint themselves.

namespace
{
using Rect = juce::Rectangle<int>;

Rect takeTop (Rect& r, int n)  { return r.removeFromTop (juce::jmax (n, 0)); }

using PanelPainting::drawMainPanel;
} // namespace

void MainComponent::paint (juce::Graphics& g)
{
    const int H = getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff090d12), 0.0f,
                                                       juce::Colour (0xff141b24), (float) H));
    g.fillAll();

    drawPanels (g);
}

void MainComponent::drawPanels (juce::Graphics& g)
{
    if (showMode)
    {
        drawMainPanel (g, playlistBox.getBounds().expanded (4), "SETLIST");
        return;
    }

    drawMainPanel (g, setlistPanelArea, setlistExpanded ? "SETLIST - EXPANDED" : "SETLIST");
    if (setlistExpanded)
    {
        auto text = setlistPanelArea.reduced (14);
        takeTop (text, juce::jmin (48, text.getHeight()));
        text.removeFromBottom (juce::jmin (96, text.getHeight()));
        g.setColour (juce::Colours::white.withAlpha (0.46f));
        g.setFont (juce::Font (14.0f));
        g.drawFittedText ("Expanded setlist is open in its own workspace.", text, juce::Justification::centred, 2);
    }

    drawMainPanel (g, trackInfoPanelArea, "TRACK INFO");   // its rows and meters: TrackInfoPanel
}
