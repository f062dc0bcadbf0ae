#pragma once

#include "common/JuceHeaders.h"

// The settings window's tab colour, also used by pages with inner tabs.
inline const juce::Colour settingsTabColour { 0xff20242c };

// A settings tab whose feature is still to come: its title, a line on what it will do, and its
// controls drawn but off, each saying "Not available yet". Inner tabs, when given, are pages of
// the same kind.
class PendingSettingsPage : public juce::Component
{
public:
    PendingSettingsPage (const juce::String& title, const juce::String& description, const juce::StringArray& controlNames);

    // A page made of two or more such pages, one per inner tab.
    static std::unique_ptr<juce::Component> withInnerTabs (std::vector<std::pair<juce::String, juce::Component*>> tabs);

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::OwnedArray<juce::TextButton>& getControls() const noexcept { return controls; }

private:
    juce::Label titleLabel, descriptionLabel;
    juce::OwnedArray<juce::TextButton> controls;

    JUCE_DECLARE_NON_COPYABLE (PendingSettingsPage)
};
