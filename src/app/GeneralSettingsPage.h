#pragma once

#include "common/JuceHeaders.h"

class UpdateChecker;

// The General tab: the About box and the update check, with a line that says which update
// server is asked (or that none is set). Message thread.
class GeneralSettingsPage : public juce::Component
{
public:
    explicit GeneralSettingsPage (UpdateChecker& checker);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton aboutButton { "About Dazod" }, checkButton { "Check for Updates" };
    juce::Label serverLabel;

private:
    UpdateChecker& checker;

    JUCE_DECLARE_NON_COPYABLE (GeneralSettingsPage)
};
