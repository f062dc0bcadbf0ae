#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixerui/FxSendRow.h"
#include "mixerui/RackSlotCard.h"
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/MixerKindEnablement.h"
#include "mixersession/MixerSession.h"
#include "mixerui/MixerWindowLayout.h"
#include "mixerui/MixerWindowState.h"
#include "mixerui/MixerWindowVisibility.h"
#include "smartvocal/SongFxRackDesign.h"

#include <array>
#include <memory>

class DazodSmartVocalFxSummaryDocumentWindow;

// The SMART FX page's controls as (type, member name), in the window's control order: the song's
// rack with its slot cards (the cards' own controls), the status lines, the selected singer's
// send rows (the rows' own controls), the Global FX section's send and effect parameters, and
// the rack's design buttons.
#define DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SLOT_CARDS(X) \
    X (juce::Label, rackHeading) X (juce::ToggleButton, useGlobalRackToggle) X (juce::ToggleButton, recallGlobalRackToggle)

#define DAZOD_SMART_FX_PAGE_SLOT_CARD_CONTROLS(X) \
    X (juce::Label, slotTitle1) X (juce::Label, slotTitle2) X (juce::Label, slotTitle3) X (juce::Label, slotTitle4) \
    X (juce::Label, slotStatus1) X (juce::Label, slotStatus2) X (juce::Label, slotStatus3) X (juce::Label, slotStatus4) \
    X (juce::ComboBox, slotChoice1) X (juce::ComboBox, slotChoice2) X (juce::ComboBox, slotChoice3) X (juce::ComboBox, slotChoice4)

#define DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SEND_ROWS(X) \
    X (juce::TextButton, advancedFxButton) X (juce::TextButton, viewFxSummaryButton) \
    X (juce::Label, smartVocalStatusLabel) X (juce::Label, rackStatusLabel) X (juce::Label, vocalProfileStatusLabel)

#define DAZOD_SMART_FX_PAGE_SEND_ROW_CONTROLS(X) \
    X (juce::Label, sendLabel1) X (juce::Label, sendLabel2) X (juce::Label, sendLabel3) X (juce::Label, sendLabel4) \
    X (juce::ToggleButton, sendUse1) X (juce::ToggleButton, sendUse2) X (juce::ToggleButton, sendUse3) X (juce::ToggleButton, sendUse4) \
    X (juce::Slider, sendSlider1) X (juce::Slider, sendSlider2) X (juce::Slider, sendSlider3) X (juce::Slider, sendSlider4)

#define DAZOD_SMART_FX_PAGE_CONTROLS_AFTER_SEND_ROWS(X) \
    X (juce::TextButton, autoSetFxSendsButton) X (juce::Slider, selectedSlotSendSlider) \
    X (juce::Viewport, fxParameterViewport) \
    X (juce::TextButton, designRackButton) X (juce::TextButton, applyFxSlotButton)

#define DAZOD_SMART_FX_PAGE_CONTROLS(X) \
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SLOT_CARDS (X) DAZOD_SMART_FX_PAGE_SLOT_CARD_CONTROLS (X) \
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SEND_ROWS (X) DAZOD_SMART_FX_PAGE_SEND_ROW_CONTROLS (X) DAZOD_SMART_FX_PAGE_CONTROLS_AFTER_SEND_ROWS (X)

// The SMART FX page: the song's effect rack (a slot card per rack slot), the selected singer's
// send rows, the Global FX section's knobs and the Advanced FX and FX summary windows. It covers
// the whole window (its controls sit where the window's layout puts them) and takes the mouse
// only on its own controls. Message thread only.
class SmartFxPage final : public juce::Component
{
public:
    // What the page asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // The window's settings into its controller before something is sent.
        virtual void pushMixerSettings() = 0;
        // Whether a control's feature is still to come (it then stays off).
        virtual bool isPending (const juce::Component& control) const = 0;
        // Every page's values as the window collects them.
        virtual MixerControlValues readControlValues() const = 0;
        // Selects a singer and rack slot and shows them everywhere.
        virtual void selectSingerAndFxSlot (int singerSlot, int fxSlot) = 0;
        // What the mixer kind enables changed (a rack toggle, the editor opened or closed).
        virtual void updateMixerKindEnablement() = 0;
        // The one-click design of the song, and the whole-song analysis the sends wait for.
        virtual void runSmartVocalForSong() = 0;
        virtual void requestWholeSongAnalysis() = 0;
        // What a rack or send design goes through: the rack's options for a mixer family (1 XR/MR,
        // 2 FLOW 8), the window's controller as the mixer, and the store without a mixer recall
        // (false when it failed; the failure is then on the SMART VOCAL line).
        virtual SmartVocalRackOptions rackDesignOptions (DazodExternalMixerKind kind) = 0;
        virtual SmartVocalCommandSink mixerCommandSink() = 0;
        virtual bool commitRackDesign() = 0;
        // The SMART VOCAL line says the first text until the mixer answers, then the second.
        virtual void showVocalSentUntilAnswered (const juce::String& sentText, const juce::String& appliedText) = 0;
        // The SMART VOCAL line says the text in green, or red if a send the action queued fails.
        virtual void showVocalDoneUnlessASendFails (const juce::String& text) = 0;
        // Whether a design waits for the mixer's answer on the SMART VOCAL status line.
        virtual bool isAwaitingVocalAnswer() const = 0;
        // The slot cards' choice lists were refilled for another mixer family.
        virtual void rackChoicesRebuilt() = 0;
        // The singer page: its set-up stored for the mixer model (with a commit when asked), its
        // controls loaded for the selected singer, and its rack values shown.
        virtual void storeSingerSetup (bool commit) = 0;
        virtual void loadSingerMixerSetupControls() = 0;
        virtual void showSingerRackValues (const MixerControlValues& values) = 0;
        // The singer page's choices the live effect sync follows: the rack slot 1-4 the
        // selected singer's send goes to, the mixer channel 1-16 that feeds it, and the
        // effect box's id (which the sync may set without a notification).
        virtual int getSelectedRackSlot() const = 0;
        virtual int getSendFeedChannel() const = 0;
        // Whether the singer's effects are fed in parallel (else directly from the channel).
        virtual bool isSendParallel() const = 0;
        virtual int getSmartEffectId() const = 0;
        virtual void showSmartEffectId (int id) = 0;
        // The page's knobs changed how many there are: the window lays its controls out again.
        virtual void fxParameterCountChanged() = 0;
        // The venue section's delivery lines from the song's sends and rack.
        virtual void showLiveDelivery() = 0;
    };

    SmartFxPage (MixerSession& session, DazodExternalMixerController& controller, MixerWindowState& state,
                 const MillisecondClock& clock, Frame& frame);
    ~SmartFxPage() override;

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);

    // The rack's values as the controls hold them, into what the window collects.
    void readValues (MixerControlValues& values) const;
    // What the mixer kind enables on this page.
    void showEnablement (const MixerKindEnablement& e);
    // The family's texts of the heading and the buttons (null: unchanged).
    void showSectionTexts (const MixerVisibility& v);

    // The slot cards from the working song: titles, choices and the rack toggles.
    void updateFxSlotEditButtons();
    // Each slot card's status line: the song's FLOW 8 preset, or the type the XR/MR reports.
    void updateFxSlotStatusLabels();
    // The slot cards' choice lists for the mixer family, refilled only when the family changed.
    void rebuildRackChoicesForKind();
    // The family the choice lists were last filled for (0 before the first fill).
    DazodExternalMixerKind getRackChoiceKind() const noexcept { return rackChoiceKind; }
    // The window timer's step: what the mixer reports of each slot.
    void runTimerStep() { updateFxSlotStatusLabels(); }

    // The Global FX section's knobs take the ranges and value texts of the effect box's type.
    void refreshFxParameterControls();
    // The Global FX section's controls (and the singer page's rack values) from the working song.
    void refreshFxRackControls();
    // The selected singer's send rows from the working song (XR/MR on the singer page: that
    // page's controls), and the delivery lines.
    void refreshFxSlotChoices();
    // The send rows as the singer page loaded them for the selected singer (XR/MR).
    void showSendRows (const MixerControlValues& values);
    // The song's rack toggles as the page shows them.
    bool isUsingGlobalRack() const { return useGlobalRackToggle.getToggleState(); }
    bool isRecallingGlobalRack() const { return recallGlobalRackToggle.getToggleState(); }
    // The Global FX section's send and knob values (the knobs in use for the effect's type).
    void showGlobalFxValues (float sendDb, const std::vector<float>& parameters);

    //==================================================================================
    // The rack's designs and the singer's sends
    // APPLY of a rack slot (0-based): designed for the song, sent and stored.
    void applySongFxRackSlot (int slotIndex);
    // The selected singer's sends as the rows hold them into the song, and to the mixer when asked.
    void sendSingerFxSendLive (bool sendNow);
    // AUTO SET THIS VOCAL'S FX SENDS: designed from the singer and the whole-song analysis
    // (asked for first when there is none; the sends then run as it arrives).
    void applyThisVocalFxSends();
    void runPendingVocalFxSends();

    // Whether a hand-chosen effect waits for APPLY (the knobs' edits then go into the design only).
    bool isFxEditStaged() const noexcept { return fxEditStaged; }
    // The rack slots this window delivered live (an undelivered slot's first edit sends it whole).
    const std::array<bool, 4>& getSlotsAppliedLive() const noexcept { return fxSlotAppliedLive; }
    // A design reached the mixer: its slots count as delivered, and a whole rack design ends
    // the staged edit.
    void designDelivered (const std::array<bool, 4>& slotsDelivered, bool rackDesigned);
    // The song went to the mixer: each slot in use counts as delivered, the others not.
    void songSentToMixer();
    // The Live Space went to the mixer: the sync leaves the singer's send just sent alone.
    void liveSpaceDelivered (const DazodExternalMixerController::LiveSpaceDelivery& delivery);
    // The vocal profile status line of the page.
    void showVocalProfileStatus (const juce::String& text) { vocalProfileStatusLabel.setText (text, juce::dontSendNotification); }

    // The SMART VOCAL status line, which the one-click run and the singer flows write too.
    juce::Label& getVocalStatusLine() noexcept { return smartVocalStatusLabel; }
    void showVocalStatus (const juce::String& text, juce::Colour colour);

    //==================================================================================
    // The live effect sync (XR/MR): what the mixer reports of the selected slot flows into the
    // send slider, the effect box and the knobs, except what this window just sent.
    void syncLiveFxControls();
    // The next sync reads the mixer afresh (another singer or slot was selected).
    void forgetLiveFxSyncReading() { liveFxSync.forgetLastReading(); }
    // An apply just delivered this space: the sync leaves what it sent alone for a while.
    void rememberLiveFxDelivery (const DazodSmartVocalSpaceState& space) { liveFxSync.rememberDelivery (space, session.liveSpace); }
    // The holds of the window's own deliveries and live edits, and the last reading.
    LiveFxSync& getLiveFxSync() noexcept { return liveFxSync; }
    const LiveFxSync& getLiveFxSync() const noexcept { return liveFxSync; }
    // For benchmarks: one live effect sync step and the delivery lines, as a tick and an edit run them.
    void runLiveSyncAndDeliveryText()
    {
        syncLiveFxControls();
        frame.showLiveDelivery();
    }

    //==================================================================================
    // The Advanced FX Tweaks editor and the FX summary window
    class AdvancedFxDocumentWindow;
    class AdvancedFxEditor;
    void openAdvancedFxEditor();
    void closeAdvancedFxEditor();
    bool isAdvancedFxEditorOpen() const noexcept { return advancedFxEditorOpen; }
    bool isAdvancedFxWindowVisible() const;
    // The Advanced FX editor's effect box of rack row 1-4 chose an id: the rack box takes it
    // and the choice is staged as one made on the page. The editor then refreshes itself.
    void applyAdvancedFxEditorChoice (int row, int choiceId);
    // The editor's knob of a parameter (0-based) of rack slot index 0-3: a live song edit.
    void applyAdvancedFxEditorKnob (int slotIndex, int parameterIndex, float value) { applyLiveSongFxEdit (slotIndex, parameterIndex, value); }
    void showFxSummaryWindow();

    // What the FX summary window reads while it is open: the caption and song state of its
    // row (the row is ignored: it shows this window's song) and the Live Space settings.
    struct FxSummaryProviders
    {
        std::function<juce::String (int)> caption;
        std::function<DazodExternalMixerSongState (int)> songState;
        std::function<DazodLiveSpaceSettings()> liveSpace;
    };
    FxSummaryProviders makeFxSummaryProviders();

    // For tests and pictures: the secondary windows, null until first opened.
    DazodSmartVocalFxSummaryDocumentWindow* getFxSummaryWindow() const noexcept { return fxSummaryWindow.get(); }
    AdvancedFxDocumentWindow* getAdvancedFxWindow() const noexcept { return advancedFxWindow.get(); }
    AdvancedFxEditor* getAdvancedFxEditor() const;

private:
    void showRackToggles (bool useGlobalRack, bool recallGlobalRack);
    void setUsable (juce::Component& control, bool usable);
    void installHandlers();
    LiveFxControls readLiveFxControls() const;
    void showLiveFxControlUpdates (const LiveFxControlUpdates& updates);

    // Hand edits of the song's rack: a slot's effect choice (0-based slot) is staged for APPLY,
    // while the Global FX section's knobs and send, and the Advanced FX editor's knobs, reach
    // the mixer at once, translated for tonight's venue, the song keeping its own values.
    void applyFxRackSlotChoice (int slotIndex);
    void applyLiveSongFxEdit (int slotIndex, int parameterIndex, float value);
    void applyLiveXAirSongFxEdit (int slotNumber, int parameterIndex, float value);
    void applyLiveFlow8SongFxEdit (int slotNumber, int parameterIndex, float value);
    // The send rows' and rack toggles' handlers (a row's tick after the row took it).
    void singerFxUseToggled();
    void useGlobalRackToggled();
    void recallGlobalRackToggled();
    // The singer's sends as the rows hold them, into the working song.
    void storeSingerSendControls();
    void sendGlobalFxParameterLive (int knob);
    void sendGlobalFxSendLive();
    // With an effect choice staged for APPLY, the edit goes into the design only (true): nothing is sent.
    bool keepGlobalFxEditStaged();
    juce::ComboBox& rackChoiceBox (int slotNumber);

    MixerSession& session;
    DazodExternalMixerController& controller;
    MixerWindowState& state;
    Frame& frame;

#define DAZOD_DECLARE_SMART_FX_PAGE_CONTROL(type, name) type name;
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SLOT_CARDS (DAZOD_DECLARE_SMART_FX_PAGE_CONTROL)
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SEND_ROWS (DAZOD_DECLARE_SMART_FX_PAGE_CONTROL)
    DAZOD_SMART_FX_PAGE_CONTROLS_AFTER_SEND_ROWS (DAZOD_DECLARE_SMART_FX_PAGE_CONTROL)
#undef DAZOD_DECLARE_SMART_FX_PAGE_CONTROL
    // The rack's slot cards 1-4 and the selected singer's send rows 1-4; their controls come
    // after the first and the second list above.
    std::array<RackSlotCard, 4> slotCards;
    std::array<FxSendRow, 4> sendRows;

    // The selected slot's effect parameters, in the viewport.
    juce::Component fxParameterContainer;
    std::array<juce::Slider, 16> fxParameterSliders;
    // The effect parameter sliders in use for the current slot's type.
    int fxParameterCount = 0;

    LiveFxSync liveFxSync;

    bool fxEditStaged = false;
    std::array<bool, 4> fxSlotAppliedLive {};
    // AUTO SET waits for the whole-song analysis.
    bool pendingVocalFxSends = false;

    bool advancedFxEditorOpen = false;
    DazodExternalMixerKind rackChoiceKind = DazodExternalMixerKind::none;
    std::unique_ptr<DazodSmartVocalFxSummaryDocumentWindow> fxSummaryWindow;
    std::unique_ptr<AdvancedFxDocumentWindow> advancedFxWindow;

    JUCE_DECLARE_NON_COPYABLE (SmartFxPage)
};
