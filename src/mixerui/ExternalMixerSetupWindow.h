#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "common/WorkerThread.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerlink/MixerDelivery.h"
#include "mixersession/EditThrottle.h"
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/MixerAnswerWatch.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixerui/MixerWindowState.h"
#include "mixersession/MixerSession.h"
#include "mixersession/MixerWorkingState.h"
#include "mixersession/SmartVocalRun.h"
#include "dsp/VoiceProfileCapture.h"
#include "mixerui/BackingEqPage.h"
#include "mixerui/MixerConnectionPanel.h"
#include "mixerui/MixerStripsPage.h"
#include "mixerui/SingerSetupPage.h"
#include "mixerui/SmartFxPage.h"
#include "mixerui/SmartVocalDesk.h"
#include "mixerui/VocalProfileLibraryView.h"
#include "mixerui/VenueSection.h"
#include "mixerui/VocalDynamicsSection.h"
#include "venue/VenueCalibration.h"
#include "mixerui/MixerCaptureInput.h"
#include "platform/MixerUdpSocket.h"
#include "smartvocal/SongFxRackDesign.h"

#include <array>
#include <memory>
#include <set>
#include <vector>

class MidiBackend;

// The devices and the clock the window's own mixer controller runs on; tests hand in a
// recording MIDI backend, loopback sockets and a clock they move.
struct MixerWindowServices
{
    MidiBackend* midiBackend = nullptr;
    MixerUdpSocketFactory socketFactory;
    const MillisecondClock* clock = nullptr;
};

// Every control the window owns as (type, member name), in page order: the title, those between
// the connection panel and the MIXER page's strips, those between them and the SMART BACKING EQ
// page's, and the footer after the vocal dynamics section's (the panel's, the sections' and the
// pages' lists are their own). The lists give the members and the table that maps each to its
// place in the layout.
#define DAZOD_MIXER_WINDOW_CONTROLS_TITLE(X) X (juce::Label, title) X (juce::Label, subtitle)

#define DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_STRIPS(X) \
    X (juce::Label, audioIntelligenceLabel) X (juce::TextButton, analyseAudioButton) \
    X (juce::TextButton, testPlayButton) X (juce::TextButton, stopButton)

#define DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_EQ(X) \
    X (juce::TextButton, tabMixer) X (juce::TextButton, tabSingerSetup) X (juce::TextButton, tabSmartFx) \
    X (juce::TextButton, tabBackingEq) X (juce::TextButton, saveSingerProfileButton)

#define DAZOD_MIXER_WINDOW_CONTROLS_FOOTER(X) \
    X (juce::TextButton, saveCloseButton) X (juce::TextButton, sendSongButton) X (juce::TextButton, cancelButton)

// Every control of the window and its pages, in the layout's order.
#define DAZOD_MIXER_WINDOW_CONTROLS(X) \
    DAZOD_MIXER_WINDOW_CONTROLS_TITLE (X) DAZOD_MIXER_CONNECTION_PANEL_CONTROLS (X) DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_STRIPS (X) DAZOD_MIXER_STRIPS_PAGE_CONTROLS (X) \
    DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_EQ (X) DAZOD_BACKING_EQ_PAGE_CONTROLS (X) \
    DAZOD_VENUE_SECTION_CONTROLS (X) DAZOD_SINGER_SETUP_PAGE_CONTROLS (X) \
    DAZOD_VOCAL_PROFILE_LIBRARY_CONTROLS (X) DAZOD_SMART_FX_PAGE_CONTROLS (X) \
    DAZOD_VOCAL_DYNAMICS_SECTION_CONTROLS (X) DAZOD_MIXER_WINDOW_CONTROLS_FOOTER (X)

// The one window in which the performer sets up the external mixer, the singers, their effects,
// the venue and the Performance EQ of one song. It works on copies and hands every result back
// through the callbacks it was given; it never touches the setlist. Every control of every page
// exists from the start; a page change only changes what is shown and where.
class ExternalMixerSetupWindow final : public juce::Component,
                                      private juce::Timer,
                                      private MixerSession::Listener,
                                      private BackingEqPage::Frame,
                                      private MixerConnectionPanel::Frame,
                                      private MixerStripsPage::Frame,
                                      private VocalProfileLibraryView::Frame,
                                      private VenueSection::Frame,
                                      private SingerSetupPage::Frame,
                                      private SmartFxPage::Frame,
                                      private VocalDynamicsSection::Frame,
                                      private SmartVocalDesk::Frame
{
public:
    // Opens the song's session; the callbacks take its commits, analysis requests, vocal file
    // analyses, test play, playlist EQ runs and Live Space stores (each may be empty).
    ExternalMixerSetupWindow (MixerSession::Opening opening, MixerWindowCallbacks callbacks,
                              juce::AudioDeviceManager* deviceManager, MixerWindowServices services = {});
    ~ExternalMixerSetupWindow() override;

    static constexpr int initialWidth = 1280, initialHeight = 760;
    static constexpr int timerHz = 15;

    // Opens on the SMART FX page (the venue measurement asked from the batch window).
    void showSmartFxPage();

    // The one-click smart vocal design of this song (SMART VOCAL - DESIGN THIS SONG).
    void runSmartVocalForSong() override { smartVocalDesk.runForSong(); }

    //==================================================================================
    // Component, timer, session listener
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void sessionChanged (MixerSession::Change what) override;

    //==================================================================================
    // For tests and the host: what the window holds and shows.
    const MixerWindowState& getState() const noexcept { return state; }
    const MixerSession& getSession() const noexcept { return session; }
    BackingEqPage& getBackingEqPage() noexcept { return backingEqPage; }
    const BackingEqPage& getBackingEqPage() const noexcept { return backingEqPage; }
    MixerStripsPage& getStripsPage() noexcept { return stripsPage; }
    MixerConnectionPanel& getConnectionPanel() noexcept { return connectionPanel; }
    VocalProfileLibraryView& getVocalProfileLibraryView() noexcept { return libraryView; }
    const VocalProfileLibraryView& getVocalProfileLibraryView() const noexcept { return libraryView; }
    VenueSection& getVenueSection() noexcept { return venueSection; }
    const VenueSection& getVenueSection() const noexcept { return venueSection; }
    SingerSetupPage& getSingerSetupPage() noexcept { return singerSetupPage; }
    VocalDynamicsSection& getVocalDynamicsSection() noexcept { return vocalDynamicsSection; }
    SmartFxPage& getSmartFxPage() noexcept { return smartFxPage; }
    DazodExternalMixerController& getController() noexcept { return *controller; }
    const MixerWindowLayout& getLayout() const noexcept { return layout; }
    juce::Component* getControl (MixerControl c) const noexcept { return controlTable[(size_t) c]; }
    // One tick of the window timer, as the timer runs it.
    void runTimerTick() { timerCallback(); }
    bool isTimerRunning() const noexcept { return juce::Timer::isTimerRunning(); }

    //==================================================================================
    // Analysis status
    void requestWholeSongAnalysis() override;
    void refreshAudioIntelligenceStatus();
    void handleWholeSongAnalysis (DazodExternalMixerAnalysis result);

    //==================================================================================
    // Venue measurement: the check the host hands in, and what tests read.
    // Whether a show song or intermission music plays now: no capture input opens under it.
    void setProgrammePlayingCheck (std::function<bool()> check) { captureInput.setProgrammePlayingCheck (std::move (check)); }
    // Where a device setup that could not be put back as the window closes is told: the window
    // itself is gone by then.
    void setClosingCaptureFailureReport (std::function<void (const juce::String&)> report) { captureInput.setClosingFailureReport (std::move (report)); }
    static inline const juce::String& programmePlayingText = MixerCaptureInput::programmePlayingText;
    const MeasurementCapture& getMeasurementCapture() const noexcept { return captureInput.getCapture(); }
    bool isCaptureCallbackAdded() const noexcept { return captureInput.isListening(); }
    // The callback the device manager gets while a capture input is open.
    CaptureInputDevice& getCaptureInputDevice() noexcept { return captureInput.getDevice(); }

private:
    //==================================================================================
    // Construction (the controls and their looks)
    void createControls();
    void styleFrameAndMixerPage();
    void addControlsAsChildren();
    void setUpFrameButtons();
    void disablePendingControls();
    void buildControlTable();
    MixerLayoutInput makeLayoutInput() const;

    //==================================================================================
    // The refreshes and steps of the window's features
    void updateMixerModeDescription();
    void updateMixerKindEnablement() override;
    void updateVoiceSectionTexts();
    void adoptMixerChannelNames();

    //==================================================================================
    // Working state
    DazodExternalMixerGlobalSettings collectGlobalSettings() override;
    DazodExternalMixerSongState collectSongState (DazodExternalMixerKind kind);
    void storeSingerSendControls() override;
    void selectSingerAndFxSlot (int singerSlot, int fxSlot) override;

    // Moving values between the controls and the working state
    DazodExternalMixerKind currentKind() const noexcept { return session.getKind(); }
    MixerControlValues readControlValues() const override;
    void reloadSelectionControls() override;
    void showSelection();
    // Sets a control's enablement, except that a control whose feature is still to come stays off.
    void setUsable (juce::Component& control, bool usable);
    const MillisecondClock& windowClock() const noexcept { return services.clock != nullptr ? *services.clock : systemClock; }

    // The frame's buttons
    juce::Result commitWithSend (bool sendToMixer);
    void endDialog (int result);
    // SEND SONG TO MIXER NOW: what the sending controller still had queued when the press
    // returned (a model question, an effect's pause and what follows it); the connection line
    // says SENT until it is out, then how it went.
    void showSongSendOutcome (const juce::Result& result);
    void runSongSendStep();
    std::vector<std::shared_ptr<MixerDelivery>> songSends;

    //==================================================================================
    MixerWindowState state;

    // The session's host: the callbacks the window was given.
    struct SessionHost final : MixerSession::Host
    {
        explicit SessionHost (MixerWindowCallbacks& c) : callbacks (c) {}
        juce::Result commitSongState (const DazodExternalMixerSongState& song,
                                      const DazodExternalMixerGlobalSettings& settings, bool sendToMixer) override
        {
            return callbacks.commitSongState != nullptr ? callbacks.commitSongState (song, settings, sendToMixer) : juce::Result::ok();
        }
        void requestSongAnalysis (AnalysisReceiver onResult) override
        {
            if (callbacks.requestSongAnalysis != nullptr)
                callbacks.requestSongAnalysis (std::move (onResult));
        }
        MixerWindowCallbacks& callbacks;
    };
    SessionHost sessionHost { state.callbacks };
    // The song state, settings, analysis and selections the window edits.
    MixerSession session;
    MixerWindowServices services;
    SystemMillisecondClock systemClock;
    std::unique_ptr<DazodExternalMixerController> controller;
    // The venue measurement's and the voice capture's input on the root's device manager; the
    // pages hold it, so it is made before them and goes after them.
    MixerCaptureInput captureInput;

#define DAZOD_DECLARE_CONTROL(type, name) type name;
    DAZOD_MIXER_WINDOW_CONTROLS_TITLE (DAZOD_DECLARE_CONTROL)
    DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_STRIPS (DAZOD_DECLARE_CONTROL)
    DAZOD_MIXER_WINDOW_CONTROLS_BEFORE_EQ (DAZOD_DECLARE_CONTROL)
    DAZOD_MIXER_WINDOW_CONTROLS_FOOTER (DAZOD_DECLARE_CONTROL)
#undef DAZOD_DECLARE_CONTROL
    // The mixer kind and connection row, its controls after the title in the control order.
    MixerConnectionPanel connectionPanel { session, *controller, *this };
    // The MIXER page's strips; their viewport comes after the first list above in the control order.
    MixerStripsPage stripsPage { session, *controller, windowClock(), *this };
    // The SMART BACKING EQ page and the vocal profile library, their controls in their places
    // between the lists above.
    BackingEqPage backingEqPage { session, state.callbacks, *this };
    VocalProfileLibraryView libraryView { session, state.callbacks, *this };
    // The venue section, its controls between the SMART BACKING EQ page's and the list after it.
    VenueSection venueSection { session, state.callbacks, *controller, windowClock(), captureInput, *this };
    // The singer set-up page, its controls between the venue section's and the library's.
    SingerSetupPage singerSetupPage { session, *controller, state, windowClock(), captureInput, *this };
    // The SMART FX page, its controls between the library's and the dynamics'.
    SmartFxPage smartFxPage { session, *controller, state, windowClock(), *this };
    // The vocal dynamics section, its controls between the SMART FX page's and the footer's.
    VocalDynamicsSection vocalDynamicsSection { session, *controller, windowClock(), *this };
    // The smart vocal run, its analysis hand-off and the status lines it writes (the SMART FX
    // page's and the dynamics section's).
    SmartVocalDesk smartVocalDesk { session, *controller, state, smartFxPage.getVocalStatusLine(), vocalDynamicsSection.getStatusLine(), *this };

    // The controls whose features are still to come: off whatever their enablement rules say.
    std::set<juce::Component*> pendingControls;

    std::array<juce::Component*, numMixerControls> controlTable {};
    MixerWindowLayout layout;

    // The SMART VOCAL status line the smart vocal flows write to.
    void showVocalStatus (const juce::String& text, juce::Colour colour) override;

    //==================================================================================
    // What the smart vocal desk asks of the window; the controls' values, the settings push, the
    // design's store, the connection line, the analysis request and this vocal's FX sends are
    // answered elsewhere in this list.
    void storeSingerSetupControls() override { singerSetupPage.storeSingerSetup (false); }
    void showRunChanges() override;
    void showRunPage() override { updateVoiceSectionTexts(); }
    void dropPendingDynamicsDesign() override { vocalDynamicsSection.dropPendingDesign(); }
    void dynamicsAnalysisDelivered() override { vocalDynamicsSection.analysisDelivered(); }
    void rackDesignDelivered (const std::array<bool, 4>& slotsDelivered, bool rackDesigned) override
    {
        smartFxPage.designDelivered (slotsDelivered, rackDesigned);
    }
    void runPendingVocalFxSends() override { smartFxPage.runPendingVocalFxSends(); }

    //==================================================================================
    // What the SMART BACKING EQ page asks of the window.
    juce::Result commitSong (bool sendToMixer) override { return commitWithSend (sendToMixer); }
    juce::Result commitDesignedSong() override;
    void commitLiveSpace() override { venueSection.commitLiveSpaceControls(); }
    void showConnectionStatus (const juce::String& text, juce::Colour colour) override { connectionPanel.showStatus (text, colour); }
    bool isPending (const juce::Component& control) const override;
    void eqViewChanged() override;

    //==================================================================================
    // What the MIXER page's strips ask of the window; their failures go to the connection line
    // through showConnectionStatus above.
    void pushMixerSettings() override { connectionPanel.pushSettings (false); }

    // What the connection panel asks of the window.
    void mixerKindChosen (DazodExternalMixerKind kind) override;
    void mixerAnswered (DazodExternalMixerKind kind) override;
    void stripsRebuilt() override;

    // What the vocal profile library asks of the window.
    void startVoiceCapture() override { singerSetupPage.startVoiceCalibration(); }
    bool isVoiceCaptureRunning() const override { return state.voiceCaptureRunning; }
    void deliverVocalProfiles() override;
    void showVocalProfileStatus() override { singerSetupPage.updateVocalProfileStatus(); }
    void vocalEnablementChanged() override { updateMixerKindEnablement(); }
    void libraryRowsChanged() override { resized(); }

    // What the venue section asks of the window; commits, the connection line, pending controls
    // and the settings push are answered above.
    void showLiveDelivery() override { venueSection.showLiveDelivery(); }
    void liveSpaceDelivered (const DazodExternalMixerController::LiveSpaceDelivery& delivery) override { smartFxPage.liveSpaceDelivered (delivery); }
    bool isVoiceMeasurementBusy() const override;
    void captureUseChanged() override { updateMixerKindEnablement(); }

    // What the SMART FX page asks of the window; the pending controls, the controls' values,
    // the settings push, the selection, the enablement, the smart vocal run, the analysis
    // request and the delivery lines are answered above.
    SmartVocalRackOptions rackDesignOptions (DazodExternalMixerKind kind) override { return smartVocalDesk.makeRackOptions (kind, smartFxPage.isRecallingGlobalRack()); }
    SmartVocalCommandSink mixerCommandSink() override { return smartVocalDesk.makeMixerCommandSink(); }
    bool commitRackDesign() override { return smartVocalDesk.commitDesign (smartFxPage.getVocalStatusLine()); }
    void showVocalSentUntilAnswered (const juce::String& sentText, const juce::String& appliedText) override
    {
        smartVocalDesk.showSentUntilAnswered (smartFxPage.getVocalStatusLine(), sentText, appliedText);
    }
    void showVocalDoneUnlessASendFails (const juce::String& text) override
    {
        smartVocalDesk.showDoneUnlessASendFails (smartFxPage.getVocalStatusLine(), text);
    }
    void rackChoicesRebuilt() override { singerSetupPage.updateGlobalSingerSetupHeader(); }
    void storeSingerSetup (bool commit) override { singerSetupPage.storeSingerSetup (commit); }
    void loadSingerMixerSetupControls() override { singerSetupPage.loadSingerMixerSetupControls(); }
    void showSingerRackValues (const MixerControlValues& values) override { singerSetupPage.showRackValues (values); }
    int getSelectedRackSlot() const override { return singerSetupPage.getSelectedRackSlot(); }
    int getSendFeedChannel() const override { return singerSetupPage.getSendFeedChannel(); }
    bool isSendParallel() const override { return singerSetupPage.isParallelRouting(); }
    int getSmartEffectId() const override { return singerSetupPage.getSmartEffectId(); }
    void showSmartEffectId (int id) override { singerSetupPage.showSmartEffectId (id); }
    void fxParameterCountChanged() override { resized(); }
    bool isAwaitingVocalAnswer() const override { return smartVocalDesk.isAwaitingVocalAnswer(); }

    // What the singer set-up page asks of the window; the stores, selections, sends and the
    // enablement are answered above.
    void followFxSelection (bool slotChanged) override;
    void showSingerDynamics() override;
    void routingChanged() override;
    void sendSingerFxSendLive (bool sendNow) override { smartFxPage.sendSingerFxSendLive (sendNow); }
    void refreshFxSlotChoices() override { smartFxPage.refreshFxSlotChoices(); }
    void showSingerDynamicsAndSendRows (const MixerControlValues& values) override
    {
        vocalDynamicsSection.showValues (values);
        smartFxPage.showSendRows (values);
    }
    void showVocalStatusText (const juce::String& text) override { smartFxPage.getVocalStatusLine().setText (text, juce::dontSendNotification); }
    void showVocalProfileLine (const juce::String& text) override { smartFxPage.showVocalProfileStatus (text); }
    bool isAcappellaImportRunning() const override { return libraryView.isImportRunning(); }
    bool isVenueCalibrationActive() const override { return venueSection.getVenueCalibration().isActive(); }
    bool isAutoGainRunning() const override { return vocalDynamicsSection.isAutoGainRunning(); }
    int getMeasurementInputId() const override { return venueSection.getMeasurementInputId(); }
    void holdLibraryButtons (bool includingImport) override;
    void saveCapturedProfile (const vocallibrary::Fingerprint& voice, const juce::String& suggestedName, const juce::String& title) override
    {
        libraryView.saveCapturedProfile (voice, suggestedName, title);
    }

    // What the vocal dynamics section asks of the window; the pending controls, the controls'
    // values, the settings push, the vocal profile line and the analysis request are answered
    // above; the smart vocal run is the desk's.
    void showVocalChannelId (int id) override { singerSetupPage.showVocalChannel (id); }
    void storeDynamicsOnSingerPage() override { singerSetupPage.storeSingerOnSingerPage(); }
    void showSingerHeader() override { singerSetupPage.updateGlobalSingerSetupHeader(); }
    void dynamicsEnablementChanged() override { resized(); }
    void autoGainRunChanged() override { updateMixerKindEnablement(); }
    void showDynamicsRunStatus (const SmartVocalRun::Status& status) override { smartVocalDesk.showRunStatus (vocalDynamicsSection.getStatusLine(), status); }
    void takeControlsIntoSession() override { smartVocalDesk.takeControlsIntoSession(); }
    SmartVocalRun& smartVocal() override { return smartVocalDesk.run(); }
    void showRunResult (const SmartVocalRun::Result& result) override { smartVocalDesk.showRunResult (result); }

    //==================================================================================
    // The mixer's channel names the channel boxes were last built with (a new monitor starts
    // without them, so a second connection test rebuilds the boxes before the names are read).
    juce::String channelNamesShown;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalMixerSetupWindow)
    JUCE_DECLARE_NON_COPYABLE (ExternalMixerSetupWindow)
};
