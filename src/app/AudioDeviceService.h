#pragma once

#include "common/JuceHeaders.h"
#include "dsp/OutputChannelSelection.h"
#include "platform/AudioDeviceScan.h"

#include <atomic>
#include <functional>
#include <memory>

struct AppSettings;

/*  The audio device as the show uses it: the driver and device lists, the open device's status,
    which of its outputs sound, and the test tone request.

    Every output of the open device is kept open; the ticked outputs reach the audio thread as
    one published set (OutputChannelSelection), so a block uses either the old or the new set.
    The state lives here whether or not the Audio settings page is open; the page shows it and
    hears its changes through the listener. Message thread only.

    When no device opened at start-up (a JACK server still starting, or too busy to answer the
    scan; an interface not plugged in yet), the service looks again by itself for a bounded
    while, driven by the status poll: every interval a scan round looks at the device types
    (those whose scan waits for a server on a thread of its own, see AudioDeviceScanRound), and
    once a type lists a device it is opened, the device the start-up asked for first. The
    performer's own choice of a driver type or device ends the looking.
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
    /** After the open device changed: the lists and the outputs, all enabled, from it. */
    void refreshAfterDeviceChange();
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

    /** The header pill: 1 a device is open, 2 none, 3 none yet while looking again. */
    int getAudioStatus() const noexcept { return audioStatus; }
    static constexpr int statusLookingAgain = 3;
    bool isStatusPollDue (juce::uint32 now) const noexcept;
    /** Records the poll, takes the looking again a step further and reads the status again;
        true when it changed. */
    bool pollStatus (juce::uint32 now);
    int getStatusPollCount() const noexcept { return statusPollCount; }

    //==============================================================================
    // Looking again for a device when none opened
    struct LookAgainTimes
    {
        int boundMs = 60000;      ///< how long it looks before it gives up
        int intervalMs = 1000;    ///< from the end of one look to the start of the next
    };

    /** Starts looking again when no device is open; the first look is one interval from now. */
    void lookAgainForDevice (juce::uint32 now, LookAgainTimes times);
    void lookAgainForDevice (juce::uint32 now) { lookAgainForDevice (now, LookAgainTimes()); }
    /** Ends the looking (a choice of the performer's does it too). */
    void stopLookingAgain();
    bool isLookingAgain() const noexcept { return lookAgain == LookAgain::looking; }
    bool hasGivenUpLooking() const noexcept { return lookAgain == LookAgain::gaveUp; }
    /** What the start-up asked for, tried first. */
    const AudioDeviceChoice& getWantedDevice() const noexcept { return wantedDevice; }
    int getLookAgainRounds() const noexcept { return lookAgainRounds; }

    /** Which types a scan round scans on its own thread (the rest on the message thread). */
    void setScanTypeMaker (AudioDeviceTypeMaker maker) { scanTypeMaker = std::move (maker); }

    /** At quit: ends the looking and stops a scan round within boundMs (then lets it go). */
    bool shutdown (int boundMs = AudioDeviceScanRound::stopBoundMs);

private:
    void settingsChanged();
    void openDefaultDeviceAfterRescan();
    // Opens the current type's named output with no input; an error leaves no device open.
    // treatAsChosen: the device manager keeps it as the performer's choice.
    void openOutput (const juce::String& outputName, bool treatAsChosen);

    enum class LookAgain { idle, looking, gaveUp };
    void stepLookingAgain (juce::uint32 now);
    void giveUpLooking();
    bool openFirstListed (std::vector<AudioDeviceListing> scanned);
    bool openListedDevice (const AudioDeviceChoice& choice, juce::StringArray& scannedHere);
    void deviceFound();
    juce::String describeNoDevice() const;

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

    LookAgain lookAgain = LookAgain::idle;
    LookAgainTimes lookAgainTimes;
    juce::uint32 giveUpAt = 0, nextLookAt = 0;
    int lookAgainRounds = 0;
    AudioDeviceChoice wantedDevice;
    AudioDeviceTypeMaker scanTypeMaker = makeServerDeviceTypeMaker();
    std::unique_ptr<AudioDeviceScanRound> scanRound;

    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDeviceService)
    JUCE_DECLARE_NON_COPYABLE (AudioDeviceService)
};
