/*
 * Builds the Audio tab's controls and keeps them in step with the AudioDeviceService: the user's
 * edits go to the service, and its listener callbacks refill the lists, rebuild the toggles and
 * set the status text. The constructor fills the controls before registering as a listener, then
 * asks the service to read the status; the status label is set only in deviceStatusChanged. A 200
 * ms timer reads the status again while the page exists.
 */
#include "app/AudioSettingsPage.h"
#include "app/AudioSettingsLayout.h"

namespace
{
void setUpAudioLabel (juce::Label& label, const juce::String& text, float alpha = 1.0f)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (juce::Font (14.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (alpha));
}

void fill (juce::ComboBox& box, const juce::StringArray& items, int selectedIndex)
{
    // Item ids are index + 1 because a ComboBox id of 0 means no item; a negative index leaves
    // nothing selected, and no notification fires onChange.
    box.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
    if (selectedIndex >= 0)
        box.setSelectedItemIndex (selectedIndex, juce::dontSendNotification);
}
} // namespace

AudioSettingsPage::AudioSettingsPage (AudioDeviceService& serviceToUse)
    : service (serviceToUse)
{
    setUpAudioLabel (audioDriverTypeLabel, "Audio Driver Type:");
    audioDriverTypeSelector.onChange = [this]
    {
        // A change made while the service is refreshing its lists is not passed back as the user's
        // pick.
        if (! service.isRefreshingDeviceLists())
            service.audioDriverTypeChanged (audioDriverTypeSelector.getSelectedItemIndex());
    };
    setUpAudioLabel (audioOutputDeviceLabel, "Audio Output Device:");
    audioOutputDeviceSelector.onChange = [this]
    {
        if (! service.isRefreshingDeviceLists())
            service.audioOutputDeviceChanged (audioOutputDeviceSelector.getSelectedItemIndex());
    };
    setUpAudioLabel (deviceStatusTitleLabel, "Device Status:");
    setUpAudioLabel (deviceStatusLabel, {}, 0.86f);
    asioControlPanelButton.setTooltip ("Open the selected ASIO driver's advanced control panel.");
    asioControlPanelButton.onClick = [this] { service.openAudioDeviceControlPanel(); };
    setUpAudioLabel (audioOutputsLabel, "Audio Outputs:");
    outputTestButton.onClick = [this] { service.playOutputTestTone(); };

    for (juce::Component* c : { (juce::Component*) &audioDriverTypeLabel, (juce::Component*) &audioDriverTypeSelector,
                                (juce::Component*) &audioOutputDeviceLabel, (juce::Component*) &audioOutputDeviceSelector,
                                (juce::Component*) &deviceStatusTitleLabel, (juce::Component*) &deviceStatusLabel,
                                (juce::Component*) &audioOutputsLabel, (juce::Component*) &outputTestButton })
        addAndMakeVisible (c);

    // Shown only for a device with a control panel of its own (the service decides).
    addChildComponent (asioControlPanelButton);

    // Filled before addListener, so the page starts from the service's current state and later
    // changes arrive through the callbacks.
    deviceListsChanged();
    outputsChanged();
    service.addListener (this);
    service.updateAudioDeviceStatus();
    startTimer (200);
}

AudioSettingsPage::~AudioSettingsPage()
{
    // Both stop before the members go, so neither the timer nor the service calls into a page
    // being destroyed.
    stopTimer();
    service.removeListener (this);
}

void AudioSettingsPage::timerCallback()
{
    // The xrun count moves while the page is open.
    service.updateAudioDeviceStatus();
}

void AudioSettingsPage::deviceListsChanged()
{
    fill (audioDriverTypeSelector, service.getDriverTypeNames(), service.getCurrentDriverTypeIndex());
    fill (audioOutputDeviceSelector, service.getOutputDeviceNames(), service.getCurrentOutputDeviceIndex());
}

void AudioSettingsPage::outputsChanged()
{
    // Clearing the OwnedArray deletes the old buttons; the outputs may differ in number and names
    // after a device change.
    outputChannelToggles.clear();
    for (int i = 0; i < service.getNumOutputs(); ++i)
    {
        auto* toggle = outputChannelToggles.add (new juce::ToggleButton (service.getOutputName (i)));
        toggle->setToggleState (service.isOutputTicked (i), juce::dontSendNotification);
        // The captured index ties each toggle to its output; the toggle's state is read after the
        // click has flipped it.
        toggle->onClick = [this, i, toggle] { service.setOutputTicked (i, toggle->getToggleState()); };
        addAndMakeVisible (toggle);
    }

    layOutAudioSettingsPage();
}

void AudioSettingsPage::deviceStatusChanged()
{
    // Comparing visibility before and after lays the page out only when the button appears or
    // disappears, which moves every row below it.
    const bool buttonWasVisible = asioControlPanelButton.isVisible();
    const bool panel = service.isControlPanelAvailable();

    deviceStatusLabel.setText (service.getDeviceStatusText(), juce::dontSendNotification);
    asioControlPanelButton.setVisible (panel);
    asioControlPanelButton.setEnabled (panel);
    asioControlPanelButton.setTooltip (panel ? "Open the selected ASIO driver's buffer and sample-rate control panel." : "");

    if (asioControlPanelButton.isVisible() != buttonWasVisible)
        layOutAudioSettingsPage();
}

void AudioSettingsPage::layOutAudioSettingsPage()
{
    resized();
    repaint();
}

void AudioSettingsPage::resized()
{
    const auto layout = layOutAudioSettings (getLocalBounds(), asioControlPanelButton.isVisible(),
                                             outputChannelToggles.size());

    audioDriverTypeLabel.setBounds (layout.driverType.label);
    audioDriverTypeSelector.setBounds (layout.driverType.control);
    audioOutputDeviceLabel.setBounds (layout.outputDevice.label);
    audioOutputDeviceSelector.setBounds (layout.outputDevice.control);
    deviceStatusTitleLabel.setBounds (layout.deviceStatus.label);
    deviceStatusLabel.setBounds (layout.deviceStatus.control);
    asioControlPanelButton.setBounds (layout.controlPanelButton);
    audioOutputsLabel.setBounds (layout.outputsHeading);

    for (int i = 0; i < outputChannelToggles.size(); ++i)
        outputChannelToggles[i]->setBounds (layout.toggles[i]);

    outputTestButton.setBounds (layout.testButton);
    // Toggles are added after the Test button and so sit above it; this puts the button back on
    // top without taking keyboard focus.
    outputTestButton.toFront (false);
}
