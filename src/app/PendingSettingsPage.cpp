/*
 * Builds a placeholder settings page with a bold title, a dimmed description and a grid of
 * buttons, each passed to ControlSetup::setNotAvailableYet. resized lays the buttons out two to a
 * row. withInnerTabs puts given pages into a tab bar that takes ownership of them.
 */
#include "app/PendingSettingsPage.h"

#include "app/ControlSetup.h"

namespace
{
// Its only child is a tab bar that fills it; tabs is public so the factory below can add pages
// directly.
class InnerTabsPage : public juce::Component
{
public:
    InnerTabsPage()
    {
        addAndMakeVisible (tabs);
    }
    void resized() override { tabs.setBounds (getLocalBounds()); }

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
};
} // namespace

PendingSettingsPage::PendingSettingsPage (const juce::String& title, const juce::String& description, const juce::StringArray& controlNames)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (juce::Font (20.0f, juce::Font::bold));
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    descriptionLabel.setText (description, juce::dontSendNotification);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.72f));
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (descriptionLabel);

    for (const auto& name : controlNames)
    {
        // The OwnedArray owns each button, so the page deletes them with itself.
        auto* button = controls.add (new juce::TextButton (name));
        ControlSetup::setNotAvailableYet (*button);
        addAndMakeVisible (button);
    }
}

std::unique_ptr<juce::Component> PendingSettingsPage::withInnerTabs (std::vector<std::pair<juce::String, juce::Component*>> pages)
{
    auto page = std::make_unique<InnerTabsPage>();
    for (auto& [name, inner] : pages)
        page->tabs.addTab (name, settingsTabColour, inner, true);
    return page;
}

void PendingSettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void PendingSettingsPage::resized()
{
    auto area = getLocalBounds().reduced (24);
    titleLabel.setBounds (area.removeFromTop (32));
    descriptionLabel.setBounds (area.removeFromTop (42));
    area.removeFromTop (12);

    // Two columns of buttons.
    const int columnWidth = juce::jmin (260, (area.getWidth() - 10) / 2);
    // Example: a 500-wide page leaves 452 after the margins, so columnWidth is min (260, 221) =
    // 221. The third button (i = 2) then lands in column 0, row 1, 84 px down.
    for (int i = 0; i < controls.size(); ++i)
    {
        const int x = area.getX() + (i % 2) * (columnWidth + 10);
        const int y = area.getY() + (i / 2) * 42;
        // jmax keeps the width from going negative when the area is narrower than the 10 px gap.
        controls[i]->setBounds (x, y, juce::jmax (0, columnWidth), 34);
    }
}
