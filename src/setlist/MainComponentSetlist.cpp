#include "app/MainComponent.h"

int MainComponent::getNumRows()
{
    return playlist.size();
}

void MainComponent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (rowNumber, playlist.size()))
        return;
    if (rowIsSelected)
        g.fillAll (juce::Colour (0xff1f3346));
    g.setColour (juce::Colours::white);
    g.drawText (playlist.getReference (rowNumber).displayName, 8, 0, width - 16, height, juce::Justification::centredLeft);
}
