/*
 * Builds the General tab around one UpdateChecker. The server line is read once, at construction,
 * from describeServer(). The About button opens an asynchronous message box, and the check button
 * asks the checker for updates with true. resized stacks the three controls from the top, each
 * capped to the height that is left.
 */
#include "app/GeneralSettingsPage.h"

#include "app/UpdateChecker.h"

GeneralSettingsPage::GeneralSettingsPage (UpdateChecker& checkerToUse)
    : checker (checkerToUse)
{
    serverLabel.setText (checker.describeServer(), juce::dontSendNotification);
    serverLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
    serverLabel.setJustificationType (juce::Justification::topLeft);

    aboutButton.onClick = [this]
    {
        // The message box is asynchronous, so no modal loop runs; this page is passed as the box's
        // associated component.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "About Dazod", aboutDazodText(), "OK", this);
    };
    checkButton.onClick = [this] { checker.checkForUpdates (true); };

    addAndMakeVisible (aboutButton);
    addAndMakeVisible (checkButton);
    addAndMakeVisible (serverLabel);
}

void GeneralSettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void GeneralSettingsPage::resized()
{
    auto area = getLocalBounds().reduced (20);
    aboutButton.setBounds (area.removeFromTop (juce::jmin (32, area.getHeight())));
    // The gaps are capped like the controls, so a very short page ends with zero-height controls
    // rather than negative ones.
    area.removeFromTop (juce::jmin (12, area.getHeight()));
    checkButton.setBounds (area.removeFromTop (juce::jmin (36, area.getHeight())));
    area.removeFromTop (juce::jmin (12, area.getHeight()));
    serverLabel.setBounds (area.removeFromTop (juce::jmin (40, area.getHeight())));
}
