#pragma once

#include "common/JuceHeaders.h"
#include "dsp/MeasurementCapture.h"
#include "platform/CaptureInputDevice.h"

#include <functional>
#include <vector>

// The mixer window's one capture input, shared by the venue measurement and the voice capture:
// the microphone chooser and the device it chose, opening an input on the shared device manager
// (never while the show plays) and closing it with the setup before it put back, the capture the
// device's blocks go to, and the failure of the last put-back. The callers show that failure on
// their own status lines. Message thread; the capture gets the blocks on the audio thread.
class MixerCaptureInput final
{
public:
    using Input = CaptureInputDevice::Input;

    // Without a device manager nothing is listed and nothing opens. The chooser says through
    // noInputsReport that no input device is visible.
    MixerCaptureInput (juce::AudioDeviceManager* deviceManager, std::function<void (const juce::String&)> noInputsReport);

    // Why no input opens while the show plays.
    static inline const juce::String programmePlayingText { "A show song or intermission music is playing. Stop it before the audio "
                                                            "input is opened for a measurement." };

    // Whether a show song or intermission music plays now (the host's check; none: never).
    void setProgrammePlayingCheck (std::function<bool()> check) { programmePlaying = std::move (check); }
    bool isProgrammePlaying() const { return programmePlaying != nullptr && programmePlaying(); }
    // Where a setup that could not be put back as the window closes is told.
    void setClosingFailureReport (std::function<void (const juce::String&)> report) { closingFailure = std::move (report); }

    // The microphone chooser over every device type's inputs, the last choice (or the FLOW 8's
    // input) preselected; true when an input was chosen.
    bool chooseInput (bool flow8);
    // Whether the chosen input device is still listed after a fresh scan.
    bool isChosenInputPresent();
    const juce::String& getChosenInputName() const noexcept { return deviceName; }

    // Opens the chosen input device with only the given 0-based input channels, after saving the
    // setup in force; the error text when that failed or was refused (the caller then closes it).
    juce::String open (Input which, const std::vector<int>& inputChannels);
    // The opened input's blocks go to the capture from now on.
    void listenForMeasurement();
    void listenForVoice (int primaryInput, int secondaryInput);
    // Stops the capture, closes the input and puts the setup back; the failure text (also kept
    // as the last restore failure) when the setup could not be put back, else empty.
    juce::String closeMeasurement();
    juce::String closeVoice();
    // As the window closes: both inputs closed, the voice first; a setup that could not be put
    // back is told through the closing report.
    void closeAll();

    // Why the last close could not put the device setup back (empty when it could).
    const juce::String& getRestoreFailure() const noexcept { return restoreFailure; }
    void clearRestoreFailure() { restoreFailure.clear(); }

    // Whether the measurement still holds the input: measuring, listening or a setup to put back.
    bool holdsMeasurement() const noexcept;
    // Whether a voice capture listens on the input.
    bool holdsVoice() const noexcept;
    bool isListening() const noexcept { return device.isListening(); }
    // The input channels the open device hands the capture.
    juce::BigInteger getActiveInputChannels() const;

    MeasurementCapture& getCapture() noexcept { return capture; }
    const MeasurementCapture& getCapture() const noexcept { return capture; }
    // The callback the device manager gets while an input is open.
    CaptureInputDevice& getDevice() noexcept { return device; }

private:
    juce::AudioDeviceManager* const deviceManager;
    std::function<void (const juce::String&)> noInputsReport;
    std::function<bool()> programmePlaying;
    std::function<void (const juce::String&)> closingFailure;

    MeasurementCapture capture;
    // Listens on the root's device for the capture; declared after it, so it stops first.
    CaptureInputDevice device { deviceManager, capture };
    juce::String deviceTypeName, deviceName;
    juce::String restoreFailure;

    JUCE_DECLARE_NON_COPYABLE (MixerCaptureInput)
};
