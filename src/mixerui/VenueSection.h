#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "dsp/MeasurementCapture.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixersession/EditThrottle.h"
#include "mixersession/MixerSession.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixerui/MixerWindowState.h"
#include "mixerui/MixerCaptureInput.h"
#include "venue/VenueCalibration.h"

#include <array>
#include <memory>
#include <vector>

// The venue section's controls as (type, member name), in the window's control order. The two
// delivery lines sit among them (they read the selected singer's sends and the rack).
#define DAZOD_VENUE_SECTION_CONTROLS(X) \
    X (juce::Label, venueHeading) X (juce::ToggleButton, useLiveSpaceToggle) \
    X (juce::Label, venueSourceLabel) X (juce::ComboBox, venueSourceBox) \
    X (juce::Label, liveSpaceTrimLabel) X (juce::Slider, liveSpaceTrimSlider) \
    X (juce::Label, measurementInputLabel) X (juce::ComboBox, measurementInputBox) \
    X (juce::Label, micProfileLabel) X (juce::ComboBox, micProfileBox) \
    X (juce::Label, wirelessLabel) X (juce::ComboBox, wirelessBox) \
    X (juce::Label, audienceLabel) X (juce::ComboBox, audienceBox) \
    X (juce::Label, furnishingLabel) X (juce::ComboBox, furnishingBox) \
    X (juce::Label, reverbWetEqLabel) X (juce::ComboBox, reverbWetEqBox) \
    X (juce::Label, venueNameLabel) X (juce::TextEditor, venueNameEditor) \
    X (juce::TextButton, calibrateVenueButton) X (juce::TextButton, deleteVenueButton) \
    X (juce::Label, liveDeliveryLabel) X (juce::Label, fxDeliveryLabel) X (juce::Label, liveSpaceStatusLabel)

// The VENUE / LIVE SPACE section of the singer set-up page (its heading and status line also
// show on the SMART FX page): the venue choice, audience and furnishing, the LIVE SPACE TRIM,
// the measurement input and mic chain, the three-clap calibration through a device input or
// the XR/MR analyser, and the Live Space's live delivery. Every change is stored at once
// through the host. It covers the window and takes the mouse only on its own controls.
// Message thread only.
class VenueSection final : public juce::Component
{
public:
    // What the section asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // Collects the song and settings and stores them (sent to the mixer when asked).
        virtual juce::Result commitSong (bool sendToMixer) = 0;
        virtual void showConnectionStatus (const juce::String& text, juce::Colour colour) = 0;
        // Whether a control's feature is still to come (it then stays off).
        virtual bool isPending (const juce::Component& control) const = 0;
        // Hands the window's settings to its controller before a send.
        virtual void pushMixerSettings() = 0;
        // The Live Space changed: the window shows its delivery lines, and the section's values.
        virtual void showLiveDelivery() = 0;
        // The Live Space went to the mixer: the effect sync leaves what it sent alone.
        virtual void liveSpaceDelivered (const DazodExternalMixerController::LiveSpaceDelivery& delivery) = 0;
        // Another measurement (a voice capture, the auto vocal gain) holds the input or analyser.
        virtual bool isVoiceMeasurementBusy() const = 0;
        // A measurement took or gave back the input: the window sets what may be used.
        virtual void captureUseChanged() = 0;
    };

    // The capture input is the window's, shared with the voice capture.
    VenueSection (MixerSession& session, const MixerWindowCallbacks& callbacks, DazodExternalMixerController& controller,
                  const MillisecondClock& clock, MixerCaptureInput& captureInput, Frame& frame);
    ~VenueSection() override;

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);

    // For tests: the calibration in progress.
    const VenueCalibration& getVenueCalibration() const noexcept { return venueCalibration; }
    // What the FX summary reads.
    DazodLiveSpaceSettings provideLiveSpaceSettings() const { return session.liveSpace; }

    // The venue layer of the song's Performance EQ, for the venue in force.
    void refreshVenueCurve();
    // The VENUE SOURCE list: the built-in estimates and the measured venues.
    void fillVenueSourceCombo();
    // The Live Space controls as stored, the venue estimate line and the venue buttons.
    void showLiveSpace();
    // Takes the controls into the Live Space settings and has the host store them.
    void commitLiveSpaceControls();
    // The held trim value and the calibration, at each tick of the window's timer.
    void runTimerStep();
    void setLiveSpaceStatus (const juce::String& text, juce::Colour colour);
    // The window's layout names the measurement input for the mixer kind.
    void showMeasurementCaption (const juce::String& caption);
    // The reverb's wet EQ back to neutral (another family does not use it).
    void resetReverbWetEq();
    int getMeasurementInputId() const { return measurementInputBox.getSelectedId(); }
    // The Live Space controls and the delivery lines: the selected singer's sends as stored and
    // as they go out, and the effect parameters the venue changes.
    void showLiveDelivery();

private:
    void installHandlers();
    void setUsable (juce::Component& control, bool usable);
    bool isCalibrationBlocked() const;

    void startVenueCalibration();
    void startVenueCalibrationFromInput();
    void runVenueCalibrationStep();
    VenueMeasurement measureVenueDecay();
    void finishVenueCalibration (bool success);
    void closeMeasurementInput();
    void deleteSavedVenue();

    void venueSourceChanged();
    void audienceLoadChanged();
    void furnishingChanged();
    void venueNameEdited();
    void liveSpaceTrimChanged();
    void liveSpaceTrimDragEnded();
    void storeAndResendLiveSpaceTrim();
    void commitSongForVenue();
    void runVenueChangeChain();
    void applyLiveSpaceToMixer();

    MixerSession& session;
    const MixerWindowCallbacks& callbacks;
    DazodExternalMixerController& controller;
    const MillisecondClock& clock;
    MixerCaptureInput& captureInput;
    Frame& frame;

#define DAZOD_DECLARE_VENUE_CONTROL(type, name) type name;
    DAZOD_VENUE_SECTION_CONTROLS (DAZOD_DECLARE_VENUE_CONTROL)
#undef DAZOD_DECLARE_VENUE_CONTROL

    // A LIVE SPACE TRIM drag writes the settings file and resends the effects at this pace.
    EditThrottle liveSpaceTrimThrottle { EditThrottle::liveSpaceTrimIntervalMs };
    VenueCalibration venueCalibration { clock };
    std::unique_ptr<VenueLevelSource> venueLevelSource;
    // The host's answer to the last Live Space store.
    bool liveSpaceSaved = true;

    JUCE_DECLARE_NON_COPYABLE (VenueSection)
};
