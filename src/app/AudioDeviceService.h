#pragma once

#include "common/JuceHeaders.h"
#include "dsp/OutputChannelSelection.h"

#include <atomic>
#include <functional>

struct AppSettings;

/*  The audio device as the show uses it: the driver and device lists, the open device's status,
    which of its outputs sound, and the test tone request.

    Every output of the open device is kept open; the ticked outputs reach the audio thread as
    one published set (OutputChannelSelection), so a block uses either the old or the new set.
    The state lives here whether or not the Audio settings page is open; the page shows it and
    hears its changes through the listener. Message thread only.
*/
class AudioDeviceService
{
public:
    /** What the page or the screen shows changed. Called synchronously, on the message thread. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void deviceListsChanged() {}   ///< the driver types or the output devices were listed again
        virtual void outputsChanged() {}       ///< the outputs were rebuilt for the open device
        virtual void deviceStatusChanged() {}  ///< status text or control panel availability
    };

    /** The tone request is read by the audio callback, which sounds the tone while it is set. */
    AudioDeviceService (juce::AudioDeviceManager& deviceManager, OutputChannelSelection& outputSelection,
                        std::atomic<bool>& testToneRequest);
    ~AudioDeviceService();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Called after a change the user made (driver, device, outputs), to store the settings. */
    std::function<void()> onSettingsChanged;

    //==============================================================================
    // Driver types and output devices
    void refreshDriverTypeList();
    void refreshOutputDeviceList();
    const juce::StringArray& getDriverTypeNames() const noexcept { return driverTypeNames; }
    int getCurrentDriverTypeIndex() const noexcept { return currentDriverTypeIndex; }   ///< -1: none
    /** The devices of the current type, or the one "No audio driver selected" entry. */
    const juce::StringArray& getOutputDeviceNames() const noexcept { return outputDeviceNames; }
    int getCurrentOutputDeviceIndex() const noexcept { return currentOutputDeviceIndex; }   ///< -1: none
    bool isRefreshingDeviceLists() const noexcept { return deviceListRefreshInProgress; }

    /** The user picked the driver type or output device at this index of its list. */
    void audioDriverTypeChanged (int index);
    void audioOutputDeviceChanged (int index);
    void openAudioDeviceControlPanel();

    //==============================================================================
    // Outputs
    void enableAllOutputChannels();
    /** Lists the open device's outputs again; an output listed before keeps its tick, a new one
        is ticked when the device has it active. */
    void rebuildOutputChannels();
    /** Builds the outputs of a device that opened after none was open at construction. */
    void rebuildOutputChannelsIfMissing();
    int getNumOutputs() const noexcept { return outputNames.size(); }
    juce::String getOutputName (int index) const { return outputNames[index]; }
    bool isOutputTicked (int index) const noexcept { return outputTicked[index]; }
    /** The user ticked or unticked an output. */
    void setOutputTicked (int index, bool ticked);
    /** The ticked outputs, one "1" or "0" an output, as the settings store them. */
    juce::String getOutputMaskText() const;
    /** Settings: the output mask is written for the Audio page and never read back. */
    void storeSettings (AppSettings& settings) const;
    /** The ticked outputs become the outputs the callback plays. */
    void handOutputTogglesToAudioThread();
    void setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked);
    const juce::BigInteger& getEnabledOutputChannels() const noexcept { return enabledOutputChannels; }

    void playOutputTestTone();
    bool isTestToneRequested() const noexcept { return testToneActive.load(); }

    //==============================================================================
    // Status
    void updateAudioDeviceStatus();
    const juce::String& getDeviceStatusText() const noexcept { return deviceStatusText; }
    bool isControlPanelAvailable() const noexcept { return controlPanelAvailable; }

    /** The header pill: 1 a device is open, 2 none. */
    int getAudioStatus() const noexcept { return audioStatus; }
    bool isStatusPollDue (juce::uint32 now) const noexcept;
    /** Records the poll and reads the status again; true when it changed. */
    bool pollStatus (juce::uint32 now);
    int getStatusPollCount() const noexcept { return statusPollCount; }

private:
    void settingsChanged();
    void openDefaultDeviceAfterRescan();

    juce::AudioDeviceManager& deviceManager;
    OutputChannelSelection& outputSelection;
    std::atomic<bool>& testToneActive;

    juce::StringArray driverTypeNames, outputDeviceNames;
    int currentDriverTypeIndex = -1, currentOutputDeviceIndex = -1;
    bool deviceListRefreshInProgress = false;

    juce::StringArray outputNames;
    juce::BigInteger outputTicked;
    bool outputTogglesBuilt = false;
    juce::BigInteger enabledOutputChannels;

    juce::String deviceStatusText;
    bool controlPanelAvailable = false;

    int audioStatus = 2;
    juce::uint32 lastStatusPollMs = 0;
    int statusPollCount = 0;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDeviceService)
    JUCE_DECLARE_NON_COPYABLE (AudioDeviceService)
};
