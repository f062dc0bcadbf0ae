#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "dsp/MeasurementCapture.h"
#include "dsp/VoiceProfileCapture.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixersession/MixerKindEnablement.h"
#include "mixersession/MixerSession.h"
#include "mixersession/VocalProfileLibrary.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixerui/MixerWindowState.h"
#include "mixerui/MixerCaptureInput.h"

#include <array>
#include <vector>

// The singer set-up page's controls as (type, member name), in the window's control order: the
// selected singer, its mic input and live vocal channel, its Global FX Rack participation, the
// FLOW 8 vocal profile, the routing and parallel feed, the rack slot and effect the singer's
// send goes to, and the heading of the singer's FX part on the SMART FX page.
#define DAZOD_SINGER_SETUP_PAGE_CONTROLS(X) \
    X (juce::Label, singerSetupHeading) X (juce::Label, singerSetupSummaryLabel) \
    X (juce::Label, singerProfileLabel) X (juce::ComboBox, singerProfileBox) \
    X (juce::Label, micInputLabel) X (juce::ComboBox, micInputBox) \
    X (juce::Label, vocalChannelLabel) X (juce::ComboBox, vocalChannelBox) \
    X (juce::ToggleButton, singerUseGlobalRackToggle) \
    X (juce::Label, vocalProfileLabel) X (juce::ComboBox, vocalProfileBox) \
    X (juce::Label, routingLabel) X (juce::ComboBox, routingBox) \
    X (juce::Label, fxFeedLabel) X (juce::ComboBox, fxFeedBox) \
    X (juce::Label, fxRackSlotLabel) X (juce::ComboBox, fxRackSlotBox) \
    X (juce::Label, smartEffectLabel) X (juce::ComboBox, smartEffectBox) \
    X (juce::Label, singerFxHeading)

// The singer set-up page (its controls also show as the singer panel on the SMART FX page): the
// singer box and the selected singer's mic input, live vocal channel, routing, parallel feed,
// Global FX Rack participation and FLOW 8 vocal profile, and the rack slot and effect its send
// goes to; and the singer's voice capture (CREATE PROFILE), through the XR/MR analyser or an
// input of the computer's audio device. It covers the window (its controls sit where the window's
// layout puts them) and takes the mouse only on its own controls. Message thread only.
class SingerSetupPage final : public juce::Component
{
public:
    // What the page asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // Whether a control's feature is still to come (it then stays off).
        virtual bool isPending (const juce::Component& control) const = 0;
        // Every page's values as the window collects them, and the settings it collects from them.
        virtual MixerControlValues readControlValues() const = 0;
        virtual DazodExternalMixerGlobalSettings collectGlobalSettings() = 0;
        // Collects the song and settings and stores them (sent to the mixer when asked).
        virtual juce::Result commitSong (bool sendToMixer) = 0;
        virtual void showConnectionStatus (const juce::String& text, juce::Colour colour) = 0;
        // Hands the window's settings to its controller.
        virtual void pushMixerSettings() = 0;
        // The singer's sends as the controls hold them, into the working song.
        virtual void storeSingerSendControls() = 0;
        // Selects a singer and rack slot and shows them everywhere.
        virtual void selectSingerAndFxSlot (int singerSlot, int fxSlot) = 0;
        // Every page shows the selected singer and rack slot again.
        virtual void reloadSelectionControls() = 0;
        // What the other pages show of the selected singer's set-up: its dynamics toggles and
        // its send rows.
        virtual void showSingerDynamicsAndSendRows (const MixerControlValues& values) = 0;
        // Sends the singer's FX send of the selected slot to the mixer (at once when asked).
        virtual void sendSingerFxSendLive (bool sendNow) = 0;
        // The singer's send rows from the working song.
        virtual void refreshFxSlotChoices() = 0;
        // What the mixer kind enables changed.
        virtual void updateMixerKindEnablement() = 0;
        // Another singer or rack slot is selected: the live effect sync reads the mixer afresh,
        // and the slot cards follow a new slot.
        virtual void followFxSelection (bool slotChanged) = 0;
        // The live vocal channel changed: the dynamics section follows it.
        virtual void showSingerDynamics() = 0;
        // The routing changed what the pages show (the parallel feed).
        virtual void routingChanged() = 0;

        // The SMART VOCAL status line (the text alone keeps its colour) and the vocal profile line.
        virtual void showVocalStatus (const juce::String& text, juce::Colour colour) = 0;
        virtual void showVocalStatusText (const juce::String& text) = 0;
        virtual void showVocalProfileLine (const juce::String& text) = 0;
        // What else holds the mixer's analyser, the window's one input or the singer: an a
        // cappella import, the venue calibration, AUTO VOCAL GAIN.
        virtual bool isAcappellaImportRunning() const = 0;
        virtual bool isVenueCalibrationActive() const = 0;
        virtual bool isAutoGainRunning() const = 0;
        // The venue section's measurement input, which the voice capture's channels follow.
        virtual int getMeasurementInputId() const = 0;
        // A capture started: the library's capture button (and its import button) stay off.
        virtual void holdLibraryButtons (bool includingImport) = 0;
        // A voice captured through a device input: named and stored in the library.
        virtual void saveCapturedProfile (const vocallibrary::Fingerprint& voice, const juce::String& suggestedName,
                                          const juce::String& title) = 0;
    };

    // The capture input is the window's, shared with the venue section.
    SingerSetupPage (MixerSession& session, DazodExternalMixerController& controller, MixerWindowState& state,
                     const MillisecondClock& clock, MixerCaptureInput& captureInput, Frame& frame);
    ~SingerSetupPage() override;

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);

    // The page's values as the controls hold them, into what the window collects.
    void readValues (MixerControlValues& values) const;
    // The selected singer's set-up as loaded for the page.
    void showValues (const MixerControlValues& values);
    // The singer, routing, feed, rack slot and effect as the rack loads them.
    void showRackValues (const MixerControlValues& values);
    // What the mixer kind enables on this page.
    void showEnablement (const MixerKindEnablement& e);

    // The singer, channel and feed lists for the mixer family with the selected singer, and
    // the heading that names it.
    void updateGlobalSingerSetupHeader();
    // The FLOW 8 vocal profile list with the selected strip's profile.
    void fillFlowVocalProfileBox();

    // What the rest of the window reads of the page.
    int getSingerProfileId() const { return singerProfileBox.getSelectedId(); }
    int getMicInputId() const { return micInputBox.getSelectedId(); }
    int getVocalChannelId() const { return vocalChannelBox.getSelectedId(); }
    void showVocalChannel (int id) { vocalChannelBox.setSelectedId (id, juce::dontSendNotification); }
    // Whether the singer's effects are fed in parallel (else directly from the channel).
    bool isParallelRouting() const { return routingBox.getSelectedId() == 2; }
    // The mixer channel 1-16 that feeds the singer's send.
    int getSendFeedChannel() const;
    // The rack slot 1-4 the selected singer's send goes to.
    int getSelectedRackSlot() const { return juce::jlimit (1, 4, fxRackSlotBox.getSelectedId()); }
    int getSmartEffectId() const { return smartEffectBox.getSelectedId(); }
    void showSmartEffectId (int id) { smartEffectBox.setSelectedId (id, juce::dontSendNotification); }

    // Stores the selected singer's set-up for the mixer model (XR/MR; nothing otherwise), with
    // a commit when asked. The commit's result (ok without a commit); a failure is on the
    // connection line.
    juce::Result storeSingerSetup (bool commit);
    // Stores the singer set-up with a commit, only while the singer controls are open.
    void storeSingerOnSingerPage();
    // The selected singer's stored set-up into the page's controls (XR/MR).
    void loadSingerMixerSetupControls();
    // The selected singer shown on every page, its set-up on this one.
    void showSelectedSinger();
    // XR/MR: the singer the window opens on (the session chose the default singer as it opened).
    void showOpeningSinger();
    // XR/MR: the default singer when one is set up, else this page's controls for the selected one.
    void loadDefaultOrSelectedSinger();
    // SAVE SINGER PROFILE (XR/MR): the set-up stored and committed, and said on the connection line.
    void saveSingerProfile();

    //==================================================================================
    // The voice capture (CREATE PROFILE): on XR/MR through the mixer's analyser, stored in the
    // selected singer; on FLOW 8, or with no mixer on the singer page, through a device input,
    // named and stored in the vocal profile library.
    void startVoiceCalibration();
    // The window timer's step of a capture running.
    void runVoiceCaptureStep();
    // The vocal profile status line for the selected singer.
    void updateVocalProfileStatus();

private:
    void installHandlers();
    void setUsable (juce::Component& control, bool usable);

    bool startVoiceCaptureAdmitted();
    bool refusedWhileAnotherMeasurementRuns();
    void startVoiceCaptureFromInput();
    void finishVoiceCaptureFromInput (bool success);
    void closeVoiceInput();
    void finishVoiceProfileCapture (const VoiceRtaCapture::Result& result);

    MixerSession& session;
    DazodExternalMixerController& controller;
    MixerWindowState& state;
    const MillisecondClock& clock;
    MixerCaptureInput& captureInput;
    Frame& frame;

    // A voice fingerprint heard through the XR/MR analyser.
    VoiceRtaCapture voiceRtaCapture;
    // The device capture ends once its recording has not moved for this long: a device that
    // restarts resumes it, one that never comes back (or hands no input) does not hold it forever.
    static constexpr juce::uint32 voiceInputStallMs = 10000;
    juce::uint32 voiceInputProgressMs = 0;
    juce::int64 voiceInputLastPosition = 0;

#define DAZOD_DECLARE_SINGER_SETUP_CONTROL(type, name) type name;
    DAZOD_SINGER_SETUP_PAGE_CONTROLS (DAZOD_DECLARE_SINGER_SETUP_CONTROL)
#undef DAZOD_DECLARE_SINGER_SETUP_CONTROL

    JUCE_DECLARE_NON_COPYABLE (SingerSetupPage)
};
