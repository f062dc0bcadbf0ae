#pragma once

#include "app/AudioDeviceService.h"

/** The Audio tab of the settings window: driver type, output device, the device status, one
    toggle an output of the open device, and the Test button. It owns its controls and shows the
    service's state; the service keeps that state while no page is open. Message thread. */
class AudioSettingsPage : public juce::Component,
                          private AudioDeviceService::Listener,
                          private juce::Timer
{
public:
    explicit AudioSettingsPage (AudioDeviceService& service);
    ~AudioSettingsPage() override;

    void resized() override;

    juce::ComboBox& getDriverTypeSelector() noexcept { return audioDriverTypeSelector; }
    juce::ComboBox& getOutputDeviceSelector() noexcept { return audioOutputDeviceSelector; }
    juce::String getDeviceStatusText() const { return deviceStatusLabel.getText(); }
    juce::Button& getControlPanelButton() noexcept { return asioControlPanelButton; }
    juce::Button& getTestButton() noexcept { return outputTestButton; }
    int getNumOutputToggles() const noexcept { return outputChannelToggles.size(); }
    juce::ToggleButton* getOutputToggle (int index) const noexcept { return outputChannelToggles[index]; }

private:
    void deviceListsChanged() override;
    void outputsChanged() override;
    void deviceStatusChanged() override;
    void timerCallback() override;
    void layOutAudioSettingsPage();

    AudioDeviceService& service;

    juce::Label audioDriverTypeLabel, audioOutputDeviceLabel, deviceStatusTitleLabel, deviceStatusLabel;
    juce::ComboBox audioDriverTypeSelector, audioOutputDeviceSelector;
    juce::TextButton asioControlPanelButton { "ASIO Control Panel" };
    juce::Label audioOutputsLabel;
    juce::TextButton outputTestButton { "Test" };
    juce::ComboBox outputSelector;   // never filled or shown
    juce::OwnedArray<juce::ToggleButton> outputChannelToggles;

    JUCE_DECLARE_NON_COPYABLE (AudioSettingsPage)
};
