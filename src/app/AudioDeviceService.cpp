/*
 * Keeps the audio driver and output device choices, per-output enable ticks and a status line, and
 * tells listeners when lists, outputs or status change. Choices made by index rescan, reopen the
 * device and rebuild the output list; a rebuild keeps earlier ticks and publishes them to the
 * audio thread through the shared output selection. When no device is open, lookAgainForDevice
 * starts a bounded search that pollStatus drives: scan rounds over every driver type, followed by
 * an attempt on this thread to open the wanted device or a default.
 */
#include "app/AudioDeviceService.h"
#include "settings/AppSettings.h"
#include "app/AudioSettingsLayout.h"
#include "common/MillisecondClock.h"

#include <algorithm>

// GCC 12 takes ListenerList's iterator bookkeeping for a dangling pointer.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

// The output selection and the test-tone flag are held by reference and read by the audio thread,
// so both must outlive this service.
AudioDeviceService::AudioDeviceService (juce::AudioDeviceManager& deviceManagerToUse,
                                        OutputChannelSelection& outputSelectionToUse,
                                        std::atomic<bool>& testToneRequest)
    : deviceManager (deviceManagerToUse), outputSelection (outputSelectionToUse), testToneActive (testToneRequest)
{
}

AudioDeviceService::~AudioDeviceService()
{
    // Stops any scan round still running before the members go.
    shutdown();
}

void AudioDeviceService::settingsChanged()
{
    if (onSettingsChanged != nullptr)
        onSettingsChanged();
}

//==============================================================================
void AudioDeviceService::refreshDriverTypeList()
{
    // The flag stays set while listeners repopulate their lists, so selection callbacks they fire
    // are ignored by the change handlers.
    const juce::ScopedValueSetter<bool> refreshing (deviceListRefreshInProgress, true);

    driverTypeNames.clear();
    currentDriverTypeIndex = -1;
    const auto& types = deviceManager.getAvailableDeviceTypes();
    for (int i = 0; i < types.size(); ++i)
        driverTypeNames.add (types[i]->getTypeName());

    // The index stays -1 when the current type is not among the available ones.
    const auto current = deviceManager.getCurrentAudioDeviceType();
    for (int i = 0; i < driverTypeNames.size(); ++i)
        if (driverTypeNames[i] == current)
            currentDriverTypeIndex = i;

    listeners.call ([] (Listener& l) { l.deviceListsChanged(); });
}

void AudioDeviceService::refreshOutputDeviceList()
{
    const juce::ScopedValueSetter<bool> refreshing (deviceListRefreshInProgress, true);

    outputDeviceNames.clear();
    currentOutputDeviceIndex = -1;
    // With no type selected, the list holds one placeholder at index 0; a device name missing from
    // the scan gives index -1.
    if (auto* type = deviceManager.getCurrentDeviceTypeObject(); type != nullptr && deviceManager.getCurrentAudioDeviceType().isNotEmpty())
    {
        type->scanForDevices();
        outputDeviceNames = type->getDeviceNames (false);
        currentOutputDeviceIndex = outputDeviceNames.indexOf (deviceManager.getAudioDeviceSetup().outputDeviceName);
    }
    else
    {
        outputDeviceNames.add ("No audio driver selected");
        currentOutputDeviceIndex = 0;
    }

    listeners.call ([] (Listener& l) { l.deviceListsChanged(); });
}

void AudioDeviceService::audioDriverTypeChanged (int index)
{
    if (deviceListRefreshInProgress)
        return;

    const auto& types = deviceManager.getAvailableDeviceTypes();
    if (! juce::isPositiveAndBelow (index, types.size()))
        return;

    stopLookingAgain();   // the performer's choice holds from now on
    // If the switch leaves nothing open, the type is rescanned and its default is tried.
    deviceManager.setCurrentAudioDeviceType (types[index]->getTypeName(), true);
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        openDefaultDeviceAfterRescan();
    refreshAfterDeviceChange();
    updateAudioDeviceStatus();
    settingsChanged();
}

// The switch opens a device from the type's last scan, which can be older than a device plugged
// in since start-up, or a scan a busy JACK server refused: the type is looked at once more.
void AudioDeviceService::openDefaultDeviceAfterRescan()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;

    type->scanForDevices();
    const auto outputs = type->getDeviceNames (false);
    if (outputs.isEmpty())
        return;

    // A default index of -1 is clamped to 0, so the first listed device is tried.
    openOutput (outputs[juce::jlimit (0, outputs.size() - 1, type->getDefaultDeviceIndex (false))], true);
}

void AudioDeviceService::openOutput (const juce::String& outputName, bool treatAsChosen)
{
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = outputName;
    // No input is opened. The device manager's error is ignored here.
    setup.inputDeviceName = {};
    setup.useDefaultOutputChannels = true;
    deviceManager.setAudioDeviceSetup (setup, treatAsChosen);
}

void AudioDeviceService::refreshAfterDeviceChange()
{
    refreshDriverTypeList();
    refreshOutputDeviceList();
    enableAllOutputChannels();
    rebuildOutputChannels();
}

void AudioDeviceService::audioOutputDeviceChanged (int index)
{
    if (deviceListRefreshInProgress)
        return;

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr || deviceManager.getCurrentAudioDeviceType().isEmpty())
        return;

    type->scanForDevices();
    const auto names = type->getDeviceNames (false);
    if (! juce::isPositiveAndBelow (index, names.size()))
        return;

    stopLookingAgain();   // the performer's choice holds from now on
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = names[index];
    setup.useDefaultOutputChannels = true;

    // On failure the error is shown, and the lists, outputs and settings stay as they were.
    const auto error = deviceManager.setAudioDeviceSetup (setup, true);
    if (error.isNotEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio Device Error",
                                                "Could not switch audio output device:\n\n" + error);
        return;
    }

    enableAllOutputChannels();
    refreshOutputDeviceList();
    rebuildOutputChannels();
    updateAudioDeviceStatus();
    settingsChanged();
}

void AudioDeviceService::openAudioDeviceControlPanel()
{
    if (auto* device = deviceManager.getCurrentAudioDevice(); device != nullptr && device->hasControlPanel())
    {
        device->showControlPanel();
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "ASIO Control Panel",
                                            "The selected audio device does not provide a control panel.");
}

//==============================================================================
void AudioDeviceService::enableAllOutputChannels()
{
    // Asks the device to open every output at its current rate and buffer size, for example bits
    // 0..3 on a four-output device; nothing is reopened when the setup already names exactly those
    // channels.
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return;

    const int n = device->getOutputChannelNames().size();
    if (n <= 0)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    juce::BigInteger all;
    all.setRange (0, n, true);
    if (! setup.useDefaultOutputChannels && setup.outputChannels == all)
        return;

    setup.useDefaultOutputChannels = false;
    setup.outputChannels = all;
    setup.sampleRate = device->getCurrentSampleRate();
    setup.bufferSize = device->getCurrentBufferSizeSamples();
    deviceManager.setAudioDeviceSetup (setup, true); // an error leaves the outputs as they were
}

void AudioDeviceService::rebuildOutputChannels()
{
    // Ticks survive by position: two old outputs ticked 1,0 on a device now offering four active
    // ones become 1,0,1,1.
    const auto previouslyTicked = outputTicked;
    const int previousCount = outputNames.size();

    outputNames.clear();
    outputTicked.clear();
    // Left false when no device exists, so rebuildOutputChannelsIfMissing tries again later.
    outputTogglesBuilt = false;

    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto names = device->getOutputChannelNames();
        // JACK reports a channel active only once its port connection has gone through, which
        // can lag the opening; the channels the device was opened with count as active too.
        auto active = device->getActiveOutputChannels();
        active |= deviceManager.getAudioDeviceSetup().outputChannels;
        for (int i = 0; i < names.size(); ++i)
        {
            auto name = names[i].trim();
            outputNames.add (name.isNotEmpty() ? name : "Output " + juce::String (i + 1));
            outputTicked.setBit (i, i < previousCount ? previouslyTicked[i] : active[i]);
        }
        outputTogglesBuilt = true;
    }

    // Published even with no device, so the audio thread sees zero outputs.
    handOutputTogglesToAudioThread();

    listeners.call ([] (Listener& l) { l.outputsChanged(); });
    updateAudioDeviceStatus();
}

void AudioDeviceService::rebuildOutputChannelsIfMissing()
{
    if (! outputTogglesBuilt && deviceManager.getCurrentAudioDevice() != nullptr)
        rebuildOutputChannels();
}

void AudioDeviceService::setOutputTicked (int index, bool ticked)
{
    // Indices outside the current list are ignored.
    if (! juce::isPositiveAndBelow (index, outputNames.size()))
        return;

    outputTicked.setBit (index, ticked);
    handOutputTogglesToAudioThread();
    enableAllOutputChannels();
    updateAudioDeviceStatus();
    settingsChanged();
}

juce::String AudioDeviceService::getOutputMaskText() const
{
    juce::String mask;
    for (int i = 0; i < outputNames.size(); ++i)
        mask << (outputTicked[i] ? "1" : "0");
    return mask;
}

void AudioDeviceService::handOutputTogglesToAudioThread()
{
    juce::BigInteger ticked;
    for (int i = 0; i < outputNames.size(); ++i)
        ticked.setBit (i, outputTicked[i]);
    setEnabledOutputChannels (outputNames.size(), ticked);
}

void AudioDeviceService::setEnabledOutputChannels (int numOutputs, const juce::BigInteger& ticked)
{
    enabledOutputChannels = ticked;
    outputSelection.publish (numOutputs, ticked);
}

void AudioDeviceService::playOutputTestTone()
{
    // A request while the tone is on is ignored rather than lengthening the tone.
    if (testToneActive.load())
        return;

    // The audio thread sets the generator to 440 Hz at 0.2 at the tone's first block and
    // silences it after the last, so the generator is never written while it renders.
    testToneActive.store (true);

    juce::WeakReference<AudioDeviceService> weakThis (this);
    // The flag clears after 500 ms; the weak reference skips the write if the service is gone by
    // then.
    juce::Timer::callAfterDelay (500, [weakThis]
    {
        if (auto* self = weakThis.get())
            self->testToneActive.store (false);
    });
}

//==============================================================================
void AudioDeviceService::updateAudioDeviceStatus()
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        deviceStatusText = formatAudioDeviceStatus (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples(),
                                                    device->getXRunCount());
        // Only an ASIO driver has a panel of its own; on this platform it is never offered.
        controlPanelAvailable = device->getTypeName() == "ASIO" && device->hasControlPanel();
    }
    else
    {
        deviceStatusText = describeNoDevice();
        controlPanelAvailable = false;
    }

    listeners.call ([] (Listener& l) { l.deviceStatusChanged(); });
}

bool AudioDeviceService::isStatusPollDue (juce::uint32 now) const noexcept
{
    // Polls are due at least 33 ms apart.
    return millisecondsSince (now, lastStatusPollMs) >= 33;
}

bool AudioDeviceService::pollStatus (juce::uint32 now)
{
    lastStatusPollMs = now;
    ++statusPollCount;

    // The search steps before the status is computed, so a device found in this poll reports as
    // open at once.
    if (lookAgain == LookAgain::looking)
        stepLookingAgain (now);
    else if (scanRound != nullptr && scanRound->isDone())
        scanRound.reset();   // a round that was still scanning when the looking ended

    // 1 means a device is open, statusLookingAgain means a search is running, and 2 means none;
    // true is returned only when this code changes.
    const int newAudioStatus = deviceManager.getCurrentAudioDevice() != nullptr ? 1
                             : lookAgain == LookAgain::looking ? statusLookingAgain : 2;
    if (newAudioStatus == audioStatus)
        return false;

    audioStatus = newAudioStatus;
    return true;
}

//==============================================================================
void AudioDeviceService::lookAgainForDevice (juce::uint32 now, LookAgainTimes times)
{
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return;

    lookAgain = LookAgain::looking;
    lookAgainTimes = times;
    lookAgainRounds = 0;
    // Negative times count as zero, making the first round due at once.
    giveUpAt = now + (juce::uint32) juce::jmax (0, times.boundMs);
    nextLookAt = now + (juce::uint32) juce::jmax (0, times.intervalMs);

    // What the start-up asked for: the device manager's type, and the device it names or,
    // failing that, the one its type listed as the default.
    wantedDevice = { deviceManager.getCurrentAudioDeviceType(), deviceManager.getAudioDeviceSetup().outputDeviceName };
    // An empty device name is filled from the type's default listing when that index is valid.
    if (wantedDevice.outputName.isEmpty() && wantedDevice.typeName.isNotEmpty())
        if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        {
            const auto names = type->getDeviceNames (false);
            const int index = type->getDefaultDeviceIndex (false);
            if (juce::isPositiveAndBelow (index, names.size()))
                wantedDevice.outputName = names[index];
        }

    // Set here so the next poll reports no change for the search it just started.
    audioStatus = statusLookingAgain;
    updateAudioDeviceStatus();
}

void AudioDeviceService::stopLookingAgain()
{
    // A round is told to stop even when the search is already idle; pollStatus resets it once it
    // is done.
    if (scanRound != nullptr)
        scanRound->signalStop();

    if (lookAgain == LookAgain::idle)
        return;

    lookAgain = LookAgain::idle;
    updateAudioDeviceStatus();
}

void AudioDeviceService::stepLookingAgain (juce::uint32 now)
{
    // Opened meanwhile by someone else (the device manager itself, say).
    if (deviceManager.getCurrentAudioDevice() != nullptr)
    {
        if (scanRound != nullptr)
            scanRound->signalStop();
        deviceFound();
        return;
    }

    if (scanRound != nullptr)
    {
        if (! scanRound->isDone())
        {
            // A scan that waits past the bound (a server that never answers) is left to end by itself.
            if (deadlineHasPassed (now, giveUpAt))
                giveUpLooking();
            return;
        }

        // A finished round's listings are tried at once; a failure schedules the next round one
        // interval later.
        auto listings = scanRound->takeListings();
        scanRound.reset();
        if (openFirstListed (std::move (listings)))
        {
            deviceFound();
            return;
        }
        nextLookAt = now + (juce::uint32) juce::jmax (0, lookAgainTimes.intervalMs);
    }

    // Checked before a new round starts, so no round begins after the bound.
    if (deadlineHasPassed (now, giveUpAt))
    {
        giveUpLooking();
        return;
    }

    if (deadlineHasPassed (now, nextLookAt))
    {
        juce::StringArray typeNames;
        for (auto* type : deviceManager.getAvailableDeviceTypes())
            typeNames.add (type->getTypeName());
        ++lookAgainRounds;
        scanRound = std::make_unique<AudioDeviceScanRound> (typeNames, scanTypeMaker);
    }
}

void AudioDeviceService::giveUpLooking()
{
    if (scanRound != nullptr)
        scanRound->signalStop();
    lookAgain = LookAgain::gaveUp;
    updateAudioDeviceStatus();
}

bool AudioDeviceService::openFirstListed (std::vector<AudioDeviceListing> scanned)
{
    // In the device manager's order of types; a type the round did not scan is scanned here.
    std::vector<AudioDeviceListing> listings;
    juce::StringArray scannedHere;
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        const auto name = type->getTypeName();
        const auto found = std::find_if (scanned.begin(), scanned.end(), [&name] (const AudioDeviceListing& l) { return l.typeName == name; });
        if (found != scanned.end())
        {
            listings.push_back (std::move (*found));
            continue;
        }
        // Types the round did not list are scanned on the calling thread.
        type->scanForDevices();
        listings.push_back ({ name, type->getDeviceNames (false), type->getDefaultDeviceIndex (false) });
        scannedHere.add (name);
    }

    // The first candidate that opens wins, in the order chooseDevicesToTry gives.
    for (const auto& choice : chooseDevicesToTry (listings, wantedDevice))
        if (openListedDevice (choice, scannedHere))
            return true;
    return false;
}

bool AudioDeviceService::openListedDevice (const AudioDeviceChoice& choice, juce::StringArray& scannedHere)
{
    juce::AudioIODeviceType* type = nullptr;
    for (auto* t : deviceManager.getAvailableDeviceTypes())
        if (t->getTypeName() == choice.typeName)
            type = t;
    if (type == nullptr)
        return false;

    // With no device open nothing closes here; the type may open its default from its last
    // list. Whatever is open at the end counts: switching types with a device open would close
    // it and sleep on this thread.
    deviceManager.setCurrentAudioDeviceType (choice.typeName, false);

    // The round scanned a type object of its own: the device manager's lists what it saw before.
    // Once a round is enough, for the wanted device and the type's default alike.
    if (! scannedHere.contains (choice.typeName))
    {
        type->scanForDevices();
        scannedHere.add (choice.typeName);
    }
    // The named device is opened only if the fresh list still has it; otherwise whatever the type
    // switch opened decides the result.
    if (type->getDeviceNames (false).contains (choice.outputName))
        openOutput (choice.outputName, false);
    return deviceManager.getCurrentAudioDevice() != nullptr;
}

void AudioDeviceService::deviceFound()
{
    // The search goes idle before the refresh, so the status shows the device and not the search.
    lookAgain = LookAgain::idle;
    refreshAfterDeviceChange();
}

juce::String AudioDeviceService::describeNoDevice() const
{
    // The bound is rounded to whole seconds, at least 1: 30000 ms gives 30, and 400 ms gives 1.
    const auto seconds = juce::String (juce::jmax (1, (lookAgainTimes.boundMs + 500) / 1000));
    if (lookAgain == LookAgain::looking)
        return "No audio device open - looking again for one (up to " + seconds + " s)";
    if (lookAgain == LookAgain::gaveUp)
        return "No audio device open - none appeared in " + seconds + " s; choose a driver type to look again";
    return "No audio device open";
}

bool AudioDeviceService::shutdown (int boundMs)
{
    lookAgain = LookAgain::idle;
    // Returns true when no round exists; otherwise returns whether the round stopped within
    // boundMs, and releases it either way.
    if (scanRound == nullptr)
        return true;

    const bool stopped = scanRound->stop (boundMs);
    scanRound.reset();
    return stopped;
}

void AudioDeviceService::storeSettings (AppSettings& s) const
{
    // Only the output mask is written to the settings.
    s.outputChannelMask = getOutputMaskText();
}
