#pragma once

#include "app/MainComponent.h"

/** The settings window: a fixed-size desktop window whose content is the settings panel. */
class MainComponent::SettingsWindow : public juce::DocumentWindow
{
public:
    explicit SettingsWindow (MainComponent& owner);

    /** Posts the closing: a window is never deleted from inside its own callback. */
    void closeButtonPressed() override;

private:
    MainComponent& owner;

    JUCE_DECLARE_NON_COPYABLE (SettingsWindow)
};

/** The tabbed panel of the settings window; its pages are built fresh with each window. */
class MainComponent::SettingsPanel : public juce::Component
{
public:
    explicit SettingsPanel (MainComponent& owner);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }

private:
    MainComponent& owner;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };

    JUCE_DECLARE_NON_COPYABLE (SettingsPanel)
};
