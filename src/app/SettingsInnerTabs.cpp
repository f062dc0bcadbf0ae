/*
 * Wraps named pages in one tab bar that fills its parent. Each page is added with deletion on, so
 * the returned component owns and later deletes them.
 */
#include "app/SettingsInnerTabs.h"

namespace
{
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

std::unique_ptr<juce::Component> makeSettingsInnerTabsPage (std::vector<std::pair<juce::String, juce::Component*>> pages)
{
    auto page = std::make_unique<InnerTabsPage>();
    for (auto& [name, inner] : pages)
        page->tabs.addTab (name, settingsTabColour, inner, true);
    return page;
}
