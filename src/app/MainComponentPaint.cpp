#include "app/MainComponent.h"
#include "ui/PanelPainting.h"

// Everything drawn here comes from the rectangles the layout wrote; painting places nothing.
// The header, the setlist and middle columns and the bottom panels paint themselves.

using PanelPainting::drawMainPanel;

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
    if (services.show.isShowMode())
        return;

    drawMainPanel (g, trackInfoPanel.getBounds(), "TRACK INFO");   // its rows and meters: TrackInfoPanel
}
