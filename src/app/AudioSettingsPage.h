#pragma once

#include "app/MainComponent.h"

/** The Audio tab of the settings window. The device controls, the status line and the Output
    toggles are members of MainComponent and outlive the page: it only hosts and lays them out,
    taking over toggles rebuilt after a device change on its 200 ms timer. Message thread. */
class MainComponent::AudioSettingsPage : public juce::Component,
                                         private juce::Timer
{
public:
    explicit AudioSettingsPage (MainComponent& owner);
    ~AudioSettingsPage() override;

    void resized() override;

    /** Makes every output toggle a visible child; lays out again when their count changed, a
        layout was asked for, or a toggle was taken over. */
    void adoptOutputChannelToggles();

private:
    void timerCallback() override;

    MainComponent& owner;
    int laidOutToggleCount = 0;
    bool layoutPending = true;

    JUCE_DECLARE_NON_COPYABLE (AudioSettingsPage)
};
