// The venue: the three-clap calibration (device input or the mixer's analyser), the VENUE SOURCE
// list, the audience and furnishing boxes, the LIVE SPACE TRIM and its pace, the venue layer of
// the song's Performance EQ and the Live Space's delivery to the mixer.
#include "mixerui/VenueSection.h"
#include "common/SettingsXml.h"
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/MixerWorkingState.h"
#include "mixerui/MixerWindowLook.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "venue/VenueEstimate.h"

namespace
{
// When the settings file refuses a measured venue, finishVenueCalibration puts this prefix in
// place of the saved text's opening up to "SAVED VENUE: ".
const juce::String venueNotSavedPrefix { "VENUE MEASURED BUT NOT SAVED (the settings file could not be written): " };
const juce::String venueSongNotCommittedText { "The song could not be updated with the venue: " };

// Saved venues get combo ids from 1000 up by their index in live.venues, kept apart from the
// built-in ids 1 to 7. Example: the third saved venue is 1002, and venueSourceChanged subtracts
// 1000 to get index 2 back.
constexpr int venueSavedIdBase = 1000;

void setVenueText (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }

void setVenueLine (juce::Label& label, const LiveDeliveryLine& line)
{
    label.setText (line.text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, line.colour);
}

// Each item's id is its 1-based number from first to last inclusive, so a box's selected id is the
// stored choice itself.
void fillVenueIds (juce::ComboBox& box, int first, int last, const std::function<juce::String (int)>& name)
{
    for (int id = first; id <= last; ++id)
        box.addItem (name (id), id);
}
} // namespace

VenueSection::VenueSection (MixerSession& s, const MixerWindowCallbacks& c, DazodExternalMixerController& mixer,
                            const MillisecondClock& windowClock, MixerCaptureInput& input, Frame& f)
    : session (s), callbacks (c), controller (mixer), clock (windowClock), captureInput (input), frame (f)
{
    using namespace MixerWindowLook;
    // Controls start from the stored Live Space. Each stored id is clamped into its box's range,
    // so an out-of-range value selects the nearest item and not nothing, for example a stored mic
    // profile 0 shows as 1.
    const auto& live = session.liveSpace;

    // First texts
    setVenueText (venueHeading, "VENUE / LIVE SPACE");
    useLiveSpaceToggle.setButtonText ("Use Live Space venue compensation");
    setVenueText (venueSourceLabel, "VENUE SOURCE");
    setVenueText (liveSpaceTrimLabel, "LIVE SPACE TRIM");
    setVenueText (measurementInputLabel, "MEASUREMENT INPUT");
    setVenueText (micProfileLabel, "MIC PROFILE");
    setVenueText (wirelessLabel, "MIC / WIRELESS CHAIN");
    setVenueText (audienceLabel, "AUDIENCE AT PERFORMANCE");
    setVenueText (furnishingLabel, "ROOM FURNISHING");
    setVenueText (reverbWetEqLabel, "REVERB EQ - WET ONLY");
    setVenueText (venueNameLabel, "NEW MEASURED VENUE NAME");
    calibrateVenueButton.setButtonText ("CALIBRATE VENUE - 3 CLAPS");
    deleteVenueButton.setButtonText ("DELETE SAVED VENUE");

    // Looks, choices and first values
    styleSetupLabel (venueHeading, accent, 14.0f, true);
    useLiveSpaceToggle.setToggleState (live.enabled, juce::dontSendNotification);
    useLiveSpaceToggle.setTooltip ("Keep the song's Smart Vocal design intact, but translate its FX send amount for the current venue.");
    for (auto* l : { &venueSourceLabel, &liveSpaceTrimLabel, &measurementInputLabel, &micProfileLabel, &wirelessLabel,
                     &audienceLabel, &furnishingLabel, &reverbWetEqLabel, &venueNameLabel })
        styleSetupLabel (*l, juce::Colours::white.withAlpha (0.72f), 10.5f, true);

    liveSpaceTrimSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    liveSpaceTrimSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 78, 22);
    liveSpaceTrimSlider.setRange (-6.0, 12.0, 0.1);
    liveSpaceTrimSlider.setTextValueSuffix (" dB");
    liveSpaceTrimSlider.setColour (juce::Slider::trackColourId, accent);
    liveSpaceTrimSlider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    liveSpaceTrimSlider.setValue (live.manualTrimDb, juce::dontSendNotification);
    liveSpaceTrimSlider.setTooltip ("Live-PA FX correction only. Reverb follows the full trim; delay moves more gently. This never rewrites the song design.");

    fillVenueIds (measurementInputBox, 1, 16, [] (int id) { return "Input " + juce::String (id); });
    measurementInputBox.setSelectedId (juce::jlimit (1, 16, live.measurementInputChannel), juce::dontSendNotification);
    fillVenueIds (micProfileBox, 1, 17, micProfileName);
    micProfileBox.setSelectedId (juce::jlimit (1, 17, live.micProfileId), juce::dontSendNotification);
    micProfileBox.setTooltip ("Saved with the venue measurement. V1 estimates decay from the slope over time, so static mic EQ largely cancels rather than being blindly inverse-EQ'd.");
    const char* chains[] = { "Wired / Direct", "Sennheiser EW 100 G4", "Sennheiser EW-D", "Other Analogue Wireless", "Other Digital Wireless", "Unknown Wireless" };
    // The lambda maps ids 1 to 6 onto chains[id - 1]; fillVenueIds calls it only while the local
    // array still exists.
    fillVenueIds (wirelessBox, 1, 6, [&chains] (int id) { return juce::String (chains[id - 1]); });
    wirelessBox.setSelectedId (juce::jlimit (1, 6, live.wirelessProfileId), juce::dontSendNotification);
    fillVenueIds (audienceBox, 1, 4, audienceLoadName);
    audienceBox.setSelectedId (juce::jlimit (1, 4, live.audienceLoadId), juce::dontSendNotification);
    audienceBox.setTooltip ("Predict the occupied room from an empty/setup clap or built-in venue prior. People absorb mostly mid/high-frequency reverberant energy.");
    fillVenueIds (furnishingBox, 1, 4, furnishingName);
    furnishingBox.setSelectedId (juce::jlimit (1, 4, live.furnishingId), juce::dontSendNotification);
    furnishingBox.setTooltip ("Used with built-in venue priors. A measured 3-clap venue already includes the room's real furniture/curtains/carpet, so this control is automatically ignored for measured venues.");
    const char* wetPresets[] = { "Neutral - Smart Vocal unchanged", "Abbey Road-style filtered", "Warm vocal tail", "Dark / smooth tail", "Low-mud clean-up", "Sibilance-soft tail" };
    fillVenueIds (reverbWetEqBox, 1, 6, [&wetPresets] (int id) { return juce::String (wetPresets[id - 1]); });
    // The wet EQ choice is read from reverbWetEqPreset and not from the Live Space, so it is not
    // part of what commitLiveSpaceControls stores.
    reverbWetEqBox.setSelectedId (juce::jlimit (1, 6, reverbWetEqPreset.load()), juce::dontSendNotification);
    reverbWetEqBox.setTooltip ("Delivery-only EQ on the wet reverb return; delays are never changed. 1 leaves the sound unchanged. 2 uses 500 Hz / 10 kHz because the mixer reverb's own low cut ends at 500 Hz. The choice lasts only while Dazod runs and alters no saved song, playlist, sidecar, singer profile or Live Space file.");
    venueNameEditor.setTextToShowWhenEmpty ("e.g. Admiral - Outdoor Stage", juce::Colours::grey);
    venueNameEditor.setText (live.venueName, false);
    calibrateVenueButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    calibrateVenueButton.setTooltip ("Create or update a measured venue from three claps. This is separate from choosing a built-in estimate above. XR/MR uses the selected mixer RTA channel. FLOW 8 or Mixer Off first asks which USB/audio interface carries the mic, then uses the selected input channel, mic profile and wireless chain.");
    deleteVenueButton.setColour (juce::TextButton::buttonColourId, destructiveButton);
    deleteVenueButton.setTooltip ("Delete the currently selected saved custom venue.");
    styleSetupLabel (liveDeliveryLabel, accent, 11.5f, true);
    liveDeliveryLabel.setMinimumHorizontalScale (0.76f);
    liveDeliveryLabel.setTooltip ("Base is the song/singer Smart Vocal send. Live is the value Dazod delivers to the mixer after the selected venue compensation and Live Space Trim.");
    styleSetupLabel (fxDeliveryLabel, accent.withAlpha (0.88f), 10.8f, true);
    fxDeliveryLabel.setMinimumHorizontalScale (0.68f);
    fxDeliveryLabel.setTooltip ("Delivery-only FX parameter changes. The song-owned Smart Vocal values are never overwritten.");
    styleSetupLabel (liveSpaceStatusLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, false);
    liveSpaceStatusLabel.setMinimumHorizontalScale (0.72f);

    // Children, in the window's control order; the section itself takes no mouse of its own.
#define DAZOD_ADD_VENUE_CONTROL(type, name) addAndMakeVisible (name);
    // The same control list feeds addToControlTable, so the children added here and the window's
    // control table name the same members.
    DAZOD_VENUE_SECTION_CONTROLS (DAZOD_ADD_VENUE_CONTROL)
#undef DAZOD_ADD_VENUE_CONTROL
    setInterceptsMouseClicks (false, true);

    // Handlers are installed after the first values are set without notification, so building the
    // section commits and sends nothing.
    installHandlers();
}

VenueSection::~VenueSection()
{
    // The level source is released in the destructor body, before any member is destroyed.
    venueLevelSource.reset();
}

void VenueSection::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
// Each control is stored under the MixerControl entry of the same name.
#define DAZOD_VENUE_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_VENUE_SECTION_CONTROLS (DAZOD_VENUE_CONTROL_ENTRY)
#undef DAZOD_VENUE_CONTROL_ENTRY
}

void VenueSection::setUsable (juce::Component& control, bool usable)
{
    // A control the frame reports as pending stays disabled even when the caller says it is
    // usable.
    control.setEnabled (usable && ! frame.isPending (control));
}

void VenueSection::setLiveSpaceStatus (const juce::String& text, juce::Colour colour)
{
    liveSpaceStatusLabel.setText (text, juce::dontSendNotification);
    liveSpaceStatusLabel.setColour (juce::Label::textColourId, colour);
}

void VenueSection::showMeasurementCaption (const juce::String& caption)
{
    measurementInputLabel.setText (caption, juce::dontSendNotification);
}

void VenueSection::resetReverbWetEq()
{
    reverbWetEqPreset.store (1);
    reverbWetEqBox.setSelectedId (1, juce::dontSendNotification);
}

//==============================================================================
// Every change is handed to the host at once, which stores it.
void VenueSection::installHandlers()
{
    auto& live = session.liveSpace;

    // A toggle stores the whole control set, refreshes the delivery lines and sends the Live Space
    // to the mixer, in that order.
    useLiveSpaceToggle.onClick = [this, &live]
    {
        live.enabled = useLiveSpaceToggle.getToggleState();
        commitLiveSpaceControls();
        frame.showLiveDelivery();
        applyLiveSpaceToMixer();
    };
    venueSourceBox.onChange = [this] { venueSourceChanged(); };

    // The throttle paces trim sends. valueChanged, dragEnded and the timer's tick each return
    // whether a send should go out now, and a value held back is sent from runTimerStep.
    liveSpaceTrimSlider.onDragStart = [this] { liveSpaceTrimThrottle.dragStarted(); };
    liveSpaceTrimSlider.onValueChange = [this] { liveSpaceTrimChanged(); };
    liveSpaceTrimSlider.onDragEnd = [this] { liveSpaceTrimDragEnded(); };

    measurementInputBox.onChange = [this, &live]
    {
        // The input channel change is stored only; it does not change the delivery lines or the
        // mixer.
        live.measurementInputChannel = juce::jlimit (1, 16, measurementInputBox.getSelectedId());
        commitLiveSpaceControls();
    };
    micProfileBox.onChange = [this, &live]
    {
        // A mic profile change is stored and the delivery lines redrawn, but nothing is sent to
        // the mixer.
        live.micProfileId = juce::jlimit (1, 17, micProfileBox.getSelectedId());
        commitLiveSpaceControls();
        frame.showLiveDelivery();
    };
    wirelessBox.onChange = [this, &live]
    {
        live.wirelessProfileId = juce::jlimit (1, 6, wirelessBox.getSelectedId());
        commitLiveSpaceControls();
        frame.showLiveDelivery();
    };
    audienceBox.onChange = [this] { audienceLoadChanged(); };
    furnishingBox.onChange = [this] { furnishingChanged(); };
    reverbWetEqBox.onChange = [this]
    {
        // The wet EQ acts on the XR/MR reverbs only; any other family keeps it neutral.
        if (session.getKind() != DazodExternalMixerKind::xair)
        {
            resetReverbWetEq();
            return;
        }
        // The stored choice is clamped to 1 to 6, and the new choice is sent straight to the
        // mixer.
        reverbWetEqPreset.store (juce::jlimit (1, 6, reverbWetEqBox.getSelectedId()));
        frame.showLiveDelivery();
        applyLiveSpaceToMixer();
    };
    // The name is stored when the editor loses focus, not on each keystroke.
    venueNameEditor.onFocusLost = [this] { venueNameEdited(); };

    calibrateVenueButton.onClick = [this] { startVenueCalibration(); };
    deleteVenueButton.onClick = [this] { deleteSavedVenue(); };
}

void VenueSection::runTimerStep()
{
    // A LIVE SPACE TRIM value held back during a drag goes out once it is due.
    if (liveSpaceTrimThrottle.tick (clock.now()))
        storeAndResendLiveSpaceTrim();
    runVenueCalibrationStep();
}

//==============================================================================
// LIVE SPACE TRIM
void VenueSection::liveSpaceTrimChanged()
{
    // The trim is stored at once even when its send is held back, so showLiveDelivery already
    // shows the pending value.
    session.liveSpace.manualTrimDb = (float) liveSpaceTrimSlider.getValue();
    if (liveSpaceTrimThrottle.valueChanged (clock.now()))
        storeAndResendLiveSpaceTrim();
    else
        frame.showLiveDelivery();
}

void VenueSection::liveSpaceTrimDragEnded()
{
    if (liveSpaceTrimThrottle.dragEnded())
        storeAndResendLiveSpaceTrim();
}

void VenueSection::storeAndResendLiveSpaceTrim()
{
    // The throttle is told a send ran at this moment before the value is stored and sent.
    liveSpaceTrimThrottle.ran (clock.now());
    session.liveSpace.manualTrimDb = (float) liveSpaceTrimSlider.getValue();
    commitLiveSpaceControls();
    frame.showLiveDelivery();
    applyLiveSpaceToMixer();
}

void VenueSection::commitLiveSpaceControls()
{
    auto& live = session.liveSpace;
    // A combo with no selection gives id 0, which this clamps to 1.
    const auto id = [] (const juce::ComboBox& box, int highest) { return juce::jlimit (1, highest, box.getSelectedId()); };

    // Every control is read back at once, so any single handler stores the whole set. An empty
    // name, after storedNameText, keeps the name already stored.
    live.enabled = useLiveSpaceToggle.getToggleState();
    live.manualTrimDb = (float) liveSpaceTrimSlider.getValue();
    live.measurementInputChannel = id (measurementInputBox, 16);
    live.micProfileId = id (micProfileBox, 17);
    live.wirelessProfileId = id (wirelessBox, 6);
    live.audienceLoadId = id (audienceBox, 4);
    live.furnishingId = id (furnishingBox, 4);
    const auto name = storedNameText (venueNameEditor.getText());
    if (name.isNotEmpty())
        live.venueName = name;

    // The host answers whether the settings file took them.
    liveSpaceSaved = callbacks.onLiveSpaceChanged != nullptr ? callbacks.onLiveSpaceChanged (live) : true;
}

void VenueSection::venueNameEdited()
{
    const auto name = storedNameText (venueNameEditor.getText());
    // An empty name becomes "My Venue" here. The commit that follows reads the still-empty editor
    // and leaves that name in place.
    session.liveSpace.venueName = name.isNotEmpty() ? name : juce::String ("My Venue");
    commitLiveSpaceControls();
}

void VenueSection::applyLiveSpaceToMixer()
{
    const auto kind = session.getKind();
    // With no mixer kind, nothing is pushed, sent or reported.
    if (kind == DazodExternalMixerKind::none)
        return;

    // The window's settings go to the controller first, so the delivery below uses them.
    frame.pushMixerSettings();
    const bool xair = kind == DazodExternalMixerKind::xair;
    // XR/MR passes the session's singer slot count; every other kind passes 7.
    const auto delivery = controller.applyLiveSpaceDelivery (kind, session.working.song.fxSlots, session.working.song.singers,
                                                             xair ? session.working.singerSlotCount : 7, session.liveSpace);
    frame.liveSpaceDelivered (delivery);

    // The settings are stored either way; an XR/MR that is not listened to is not reported. A
    // FLOW 8 has nothing to listen to: its failed send is always shown.
    if (delivery.result.failed() && ((xair && controller.isMonitorRunning()) || kind == DazodExternalMixerKind::flow8))
        frame.showConnectionStatus ((delivery.sendFailed ? "LIVE SPACE saved, but live send update failed: "
                                                         : "LIVE SPACE saved, but live FX parameter update failed: ")
                                        + delivery.result.getErrorMessage(),
                                    MixerWindowLook::failure);
}

//==============================================================================
// What the section shows
bool VenueSection::isCalibrationBlocked() const
{
    // A measurement owns the input (or the mixer's analyser) while it runs.
    return venueCalibration.isActive() || frame.isVoiceMeasurementBusy();
}

void VenueSection::showLiveSpace()
{
    const auto& live = session.liveSpace;

    // The Live Space controls as stored.
    useLiveSpaceToggle.setToggleState (live.enabled, juce::dontSendNotification);
    liveSpaceTrimSlider.setValue (live.manualTrimDb, juce::dontSendNotification);
    measurementInputBox.setSelectedId (juce::jlimit (1, 16, live.measurementInputChannel), juce::dontSendNotification);
    micProfileBox.setSelectedId (juce::jlimit (1, 17, live.micProfileId), juce::dontSendNotification);
    wirelessBox.setSelectedId (juce::jlimit (1, 6, live.wirelessProfileId), juce::dontSendNotification);
    audienceBox.setSelectedId (juce::jlimit (1, 4, live.audienceLoadId), juce::dontSendNotification);
    furnishingBox.setSelectedId (juce::jlimit (1, 4, live.furnishingId), juce::dontSendNotification);
    // The stored name does not overwrite the editor while it has focus, so typing in progress is
    // kept until the focus-loss commit.
    if (! venueNameEditor.hasKeyboardFocus (true))
        venueNameEditor.setText (live.venueName, false);

    // The venue estimate and the furnishing box that only a built-in estimate reads.
    const auto venue = buildVenueEstimateLine (live);
    setVenueLine (liveSpaceStatusLabel, venue.line);
    // Furnishing is usable only when the venue estimate reads it; setUsable also keeps it off
    // while pending.
    setUsable (furnishingBox, venue.furnishingEnabled);
    furnishingLabel.setText (venue.furnishingCaption, juce::dontSendNotification);

    // The venue buttons.
    const bool blocked = isCalibrationBlocked();
    // The calibrate button's label follows the mixer kind, since the measurement path differs
    // between XR/MR and the other kinds.
    setUsable (calibrateVenueButton, ! blocked);
    calibrateVenueButton.setButtonText (venueCalibrationButtonText (session.getKind()));
    // Delete needs a saved venue selected and no measurement running.
    setUsable (deleteVenueButton, live.activeCustomName.isNotEmpty() && ! blocked);
}

void VenueSection::showLiveDelivery()
{
    const auto& live = session.liveSpace;
    auto& w = session.working;

    // 1. The Live Space controls as stored, the venue estimate and the venue buttons.
    showLiveSpace();

    // 2-3. The selected singer's sends as stored and as they go out; a FLOW 8 strip takes the
    // name of the singer profile it feeds.
    const auto kind = session.getKind();
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    // FLOW 8 clamps the selected slot to 1 to 7. Other kinds clamp it to 1 to the slot count,
    // itself clamped to 1 to smartVocalNumSingers. Example: slot count 3 and selected slot 5 give
    // g = 3.
    const int g = juce::jlimit (1, flow8 ? 7 : juce::jlimit (1, smartVocalNumSingers, w.singerSlotCount), w.selectedSingerSlot);
    juce::String name;
    if (flow8)
    {
        if (const auto* profile = ::singerProfileForSlot (w, kind, g))
            name = profile->name;
    }
    else if (g <= (int) w.settings.singers.size())
    {
        name = w.settings.singers[(size_t) g - 1].name;
    }
    setVenueLine (liveDeliveryLabel, buildSendDeliveryLine (kind, g, name, w.song.singers[(size_t) g - 1], w.song.fxSlots, live));

    // 4. The effect parameters the venue changes.
    setVenueText (fxDeliveryLabel, buildFxDeliveryLine (kind, w.song.fxSlots, live));
}

//==============================================================================
// The calibration
void VenueSection::startVenueCalibration()
{
    // A second press never restarts a running measurement.
    if (venueCalibration.isActive())
        return;

    // Any kind but XR/MR first asks which input carries the mic. The measurement starts only when
    // chooseInput returns true, and that path runs its own busy checks.
    if (session.getKind() != DazodExternalMixerKind::xair)
    {
        if (captureInput.chooseInput (session.getKind() == DazodExternalMixerKind::flow8))
            startVenueCalibrationFromInput();
        return;
    }

    // On XR/MR the mixer's analyser serves both measurements, so a running voice measurement
    // blocks this one.
    if (frame.isVoiceMeasurementBusy())
    {
        setLiveSpaceStatus (venuecalibration::busyWithSingerText, MixerWindowLook::waiting);
        return;
    }

    auto& live = session.liveSpace;
    // The chosen input, mic profile, wireless chain and name are read into the Live Space before
    // anything is measured.
    venuecalibration::readControls (live, measurementInputBox.getSelectedId(), micProfileBox.getSelectedId(),
                                    wirelessBox.getSelectedId(), venueNameEditor.getText());
    frame.pushMixerSettings();
    // The monitor is started if it is not running, before the analyser source is set.
    if (! controller.isMonitorRunning())
        controller.startXAirMonitor();
    const auto result = controller.setXAirRtaSource (live.measurementInputChannel);
    // A failed analyser source stops here, before the capture, level source or buttons are
    // touched.
    if (result.failed())
    {
        setLiveSpaceStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    // Any device measurement still open is ended, and an old restore failure is cleared, so later
    // status text reports only this run.
    captureInput.getCapture().endMeasurement();
    captureInput.clearRestoreFailure();
    // The level source reads the mixer's analyser on the stored input channel against the window
    // clock.
    venueLevelSource = std::make_unique<MixerVenueLevelSource<DazodExternalMixerController>> (controller, live.measurementInputChannel, clock);
    venueCalibration.start();
    // Both venue buttons stay off until finishVenueCalibration re-enables the calibrate button and
    // showLiveDelivery decides on delete.
    calibrateVenueButton.setEnabled (false);
    deleteVenueButton.setEnabled (false);
    frame.captureUseChanged();   // the voice capture cannot take the mixer's analyser now
    setLiveSpaceStatus (venuecalibration::mixerStartText, MixerWindowLook::waiting);
}

void VenueSection::startVenueCalibrationFromInput()
{
    if (venueCalibration.isActive() || frame.isVoiceMeasurementBusy())
    {
        setLiveSpaceStatus (venuecalibration::busyWithAnalysisText, MixerWindowLook::waiting);
        return;
    }

    auto& live = session.liveSpace;
    venuecalibration::readControls (live, measurementInputBox.getSelectedId(), micProfileBox.getSelectedId(),
                                    wirelessBox.getSelectedId(), venueNameEditor.getText());

    // The chosen input must still be there.
    if (! captureInput.isChosenInputPresent())
    {
        setLiveSpaceStatus (venuecalibration::inputUnavailableText, MixerWindowLook::failure);
        return;
    }

    if (captureInput.isProgrammePlaying())
    {
        setLiveSpaceStatus (MixerCaptureInput::programmePlayingText, MixerWindowLook::failure);
        return;
    }

    captureInput.clearRestoreFailure();
    // The box's 1-based input becomes a 0-based channel index: input 1 opens channel 0.
    const auto error = captureInput.open (MixerCaptureInput::Input::measurement, { live.measurementInputChannel - 1 });
    if (error.isNotEmpty())
    {
        // A failed open still closes the measurement input, so the setup before it is put back;
        // any restore failure is added to the message.
        closeMeasurementInput();
        auto text = venuecalibration::openFailedText (error);
        if (const auto& restoreFailure = captureInput.getRestoreFailure(); restoreFailure.isNotEmpty())
            text << "  " << restoreFailure;
        setLiveSpaceStatus (text, MixerWindowLook::failure);
        return;
    }

    // The capture starts listening only after the open succeeded, and the level source then reads
    // that capture.
    captureInput.listenForMeasurement();
    venueLevelSource = std::make_unique<DeviceVenueLevelSource> (captureInput.getCapture());
    venueCalibration.start();
    calibrateVenueButton.setEnabled (false);
    deleteVenueButton.setEnabled (false);
    frame.captureUseChanged();   // the voice captures cannot take the input now
    setLiveSpaceStatus (venuecalibration::deviceStartText (captureInput.getChosenInputName(), live.measurementInputChannel),
                        MixerWindowLook::waiting);
}

void VenueSection::runVenueCalibrationStep()
{
    // Called on every timer tick; an idle calibration or a missing level source does nothing.
    if (! venueCalibration.isActive() || venueLevelSource == nullptr)
        return;

    const auto outcome = venueCalibration.step (*venueLevelSource);
    if (outcome == VenueCalibration::Outcome::running)
    {
        // The prompt keeps its colour; only its words move on.
        if (liveSpaceStatusLabel.getText() != venueCalibration.getStatusText())
            liveSpaceStatusLabel.setText (venueCalibration.getStatusText(), juce::dontSendNotification);
        return;
    }
    // Any outcome other than running ends the calibration, and only succeeded counts as success.
    finishVenueCalibration (outcome == VenueCalibration::Outcome::succeeded);
}

// The input closed and the setup before it put back; what could not be is said on the status line.
void VenueSection::closeMeasurementInput()
{
    if (const auto failure = captureInput.closeMeasurement(); failure.isNotEmpty())
        setLiveSpaceStatus (failure, MixerWindowLook::failure);
}

VenueMeasurement VenueSection::measureVenueDecay()
{
    // The measurement is stamped with the current wall-clock time in milliseconds.
    return venueCalibration.measureVenue (session.liveSpace, juce::Time::currentTimeMillis());
}

void VenueSection::finishVenueCalibration (bool success)
{
    // Cleanup runs before any result is read: calibration cancelled, level source dropped,
    // measurement input closed if held, the frame told and the calibrate button enabled again.
    // Clap count and status text are still read afterwards.
    venueCalibration.cancel();
    venueLevelSource.reset();
    if (captureInput.holdsMeasurement())
        closeMeasurementInput();
    frame.captureUseChanged();   // the input is free for the voice captures again
    calibrateVenueButton.setEnabled (true);

    const auto restoreNote = [this] (juce::String text)
    {
        if (const auto& failure = captureInput.getRestoreFailure(); failure.isNotEmpty())
            text << "  " << failure;
        return text;
    };

    // A run that ends with fewer than minimumClapsForVenue claps is a failure even if the
    // calibration reported success.
    if (! success || venueCalibration.getClapCount() < VenueCalibration::minimumClapsForVenue)
    {
        // Each failure path calls showLiveDelivery, which also re-enables the delete button when
        // it applies.
        frame.showLiveDelivery();
        // The calibration says why: no clean claps, or no quiet room to measure the noise in.
        const auto& why = venueCalibration.getStatusText();
        setLiveSpaceStatus (restoreNote (why.isNotEmpty() ? why : venuecalibration::failureText), MixerWindowLook::failure);
        return;
    }

    const auto measurement = measureVenueDecay();
    if (measurement.refused)
    {
        // A decay that could not be measured is not stored as a venue.
        frame.showLiveDelivery();
        setLiveSpaceStatus (restoreNote (measurement.message), MixerWindowLook::failure);
        return;
    }
    const auto& venue = measurement.venue;
    venuecalibration::storeMeasuredVenue (session.liveSpace, venue);
    // The venue is switched on as it is stored; the toggle shows it, as the commit reads it.
    useLiveSpaceToggle.setToggleState (true, juce::dontSendNotification);

    // The curve is refreshed and the venue list refilled before the commit, so the new venue is
    // stored and shown as selected.
    refreshVenueCurve();
    fillVenueSourceCombo();
    commitLiveSpaceControls();
    // liveSpaceSaved is read straight after the commit, since it answers for that commit alone.
    const bool saved = liveSpaceSaved;
    const auto committed = frame.commitSong (false);

    frame.showLiveDelivery();
    session.eqInputsChanged();
    applyLiveSpaceToMixer();

    const auto savedText = venuecalibration::savedText (venue);
    // When the settings file was not written, the not-saved prefix takes the place of the saved
    // text's opening.
    auto text = saved ? savedText : venueNotSavedPrefix + savedText.fromFirstOccurrenceOf ("SAVED VENUE: ", false, false);
    if (measurement.note.isNotEmpty())
        text << "  " << measurement.note;
    if (committed.failed())
        text << "  " << venueSongNotCommittedText << committed.getErrorMessage();
    // The status is shown as a success only when the settings were saved, the song was committed
    // and nothing failed to restore.
    const bool allWell = saved && committed.wasOk() && captureInput.getRestoreFailure().isEmpty();
    setLiveSpaceStatus (restoreNote (text), allWell ? MixerWindowLook::success : MixerWindowLook::failure);
}

//==============================================================================
// VENUE SOURCE, audience, furnishing and the saved venues
void VenueSection::fillVenueSourceCombo()
{
    const auto& live = session.liveSpace;
    venueSourceBox.clear (juce::dontSendNotification);
    // Built-in estimates take ids 1 to 7; saved venues follow after a separator, but only when
    // there are any.
    for (int id = 1; id <= 7; ++id)
        venueSourceBox.addItem ("Built-in estimate: " + venueTypeName (id), id);
    if (! live.venues.isEmpty())
    {
        venueSourceBox.addSeparator();
        for (int i = 0; i < live.venues.size(); ++i)
            venueSourceBox.addItem ("Measured / saved: " + live.venues.getReference (i).name, venueSavedIdBase + i);
    }

    // The first venue of the name: the one the estimate and the calibration use.
    int selected = juce::jlimit (1, 7, live.activeBuiltInId);
    if (live.activeCustomName.isNotEmpty())
        for (int i = 0; i < live.venues.size(); ++i)
            if (live.venues.getReference (i).name == live.activeCustomName)
            {
                selected = venueSavedIdBase + i;
                break;
            }
    venueSourceBox.setSelectedId (selected, juce::dontSendNotification);
}

void VenueSection::venueSourceChanged()
{
    auto& live = session.liveSpace;
    const int id = venueSourceBox.getSelectedId();
    // A saved id past the list's end leaves the active venue as it was, but the change chain still
    // runs.
    if (id >= venueSavedIdBase)
    {
        if (const int i = id - venueSavedIdBase; juce::isPositiveAndBelow (i, live.venues.size()))
            live.activeCustomName = live.venues.getReference (i).name;
    }
    else if (id >= 1 && id <= 7)
    {
        // Choosing a built-in estimate clears the saved name, so the built-in becomes the active
        // venue.
        live.activeBuiltInId = id;
        live.activeCustomName.clear();
    }
    runVenueChangeChain();
}

void VenueSection::audienceLoadChanged()
{
    session.liveSpace.audienceLoadId = juce::jlimit (1, 4, audienceBox.getSelectedId());
    runVenueChangeChain();
}

void VenueSection::furnishingChanged()
{
    session.liveSpace.furnishingId = juce::jlimit (1, 4, furnishingBox.getSelectedId());
    runVenueChangeChain();
}

void VenueSection::deleteSavedVenue()
{
    auto& live = session.liveSpace;
    // With no saved venue active there is nothing to delete, and nothing is stored or sent.
    if (live.activeCustomName.isEmpty())
        return;

    // The first of that name is the one the estimate, the calibration and the summaries use.
    for (int i = 0; i < live.venues.size(); ++i)
    {
        if (live.venues.getReference (i).name == live.activeCustomName)
        {
            live.venues.remove (i);
            break;
        }
    }
    live.activeCustomName.clear();
    // After a delete the source falls back to built-in estimate 1.
    live.activeBuiltInId = 1;

    refreshVenueCurve();
    fillVenueSourceCombo();
    commitLiveSpaceControls();
    // A failed song commit is shown on the connection line, and the rest of the chain still runs.
    const auto result = frame.commitSong (false);
    if (result.failed())
        frame.showConnectionStatus (result.getErrorMessage(), MixerWindowLook::failure);
    frame.showLiveDelivery();
    session.eqInputsChanged();
    applyLiveSpaceToMixer();
}

void VenueSection::commitSongForVenue()
{
    // With no commitSongState callback the song is not committed at all.
    if (callbacks.commitSongState == nullptr)
        return;
    const auto result = frame.commitSong (false);
    if (result.failed())
        frame.showConnectionStatus (venueSongNotCommittedText + result.getErrorMessage(), MixerWindowLook::failure);
}

void VenueSection::runVenueChangeChain()
{
    // The curve is refreshed first so the committed song carries the new venue layer. Then come
    // the Live Space, the song, the display, the EQ inputs and finally the mixer.
    refreshVenueCurve();
    commitLiveSpaceControls();
    commitSongForVenue();
    frame.showLiveDelivery();
    session.eqInputsChanged();
    applyLiveSpaceToMixer();
}

void VenueSection::refreshVenueCurve()
{
    auto& eq = session.working.song.performanceEq;
    // Only a designed Performance EQ in singer-and-venue mode has a venue layer to refresh.
    if (! eq.designed || eq.mode != PerformanceEqMode::withSingerAndVenue)
        return;

    auto& live = session.liveSpace;
    live.applyVenueCurve (eq);
    // The layer is kept only when the curve used a measured venue and a saved venue is active.
    if (! eq.usedMeasuredVenue || live.activeCustomName.isEmpty())
        return;

    // The layer is kept for tonight's audience; another audience makes a new one.
    live.keepVenueLayer (eq);
}
