// The SMART FX page: its controls' texts and looks, their handlers, what the window reads from
// them, the rack slot and send designs, and the Advanced FX and FX summary windows it opens.
#include "mixerui/SmartFxPage.h"
#include "mixerui/AdvancedFxEditor.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerui/SmartVocalFxSummaryWindow.h"
#include "mixersession/LiveFxDelivery.h"
#include "mixersession/MixerValueText.h"
#include "mixersession/MixerWorkingState.h"
#include "mixersession/RackEdits.h"
#include "smartvocal/Flow8FxCatalogue.h"
#include "smartvocal/LiveSpaceTranslation.h"
#include "song/XAirFxCatalogue.h"

namespace
{
// Sets a label's text without notifying its listeners, so a text shown by the page never triggers
// a label handler.
void setSmartFxText (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); }

// Sets only the button's background colour. The text colour stays as the window's look gives it.
void colourSmartFxButton (juce::TextButton& b, juce::Colour c) { b.setColour (juce::TextButton::buttonColourId, c); }

// A card's or row's control stays off while its feature is still to come, as the window's frame says.
std::function<bool (const juce::Component&)> pendingInFrame (const SmartFxPage::Frame& frame)
{
    // The lambda holds the frame by reference, so the frame must outlive every card and row that
    // keeps this function. Because the frame is asked again on every check, a control's pending
    // state is read when it is checked, not fixed when the page is built.
    return [&frame] (const juce::Component& control) { return frame.isPending (control); };
}
} // namespace

// Each slot card and send row is numbered 1 to 4, and each asks the frame whether its controls are
// pending. Each send row is also handed the window state's refreshingControls. Texts, looks and
// first values are all set before installHandlers runs, and toggles are set without notification,
// so no handler fires while the page is being built.
SmartFxPage::SmartFxPage (MixerSession& s, DazodExternalMixerController& c, MixerWindowState& windowState,
                          const MillisecondClock& clock, Frame& f)
    : session (s), controller (c), state (windowState), frame (f),
      slotCards { { { 1, pendingInFrame (f) }, { 2, pendingInFrame (f) }, { 3, pendingInFrame (f) }, { 4, pendingInFrame (f) } } },
      sendRows { { { 1, windowState.refreshingControls, pendingInFrame (f) }, { 2, windowState.refreshingControls, pendingInFrame (f) },
                   { 3, windowState.refreshingControls, pendingInFrame (f) }, { 4, windowState.refreshingControls, pendingInFrame (f) } } },
      liveFxSync (clock)
{
    using namespace MixerWindowLook;

    // First texts
    setSmartFxText (rackHeading, "SONG FX RACK - GLOBAL (PER SONG)");
    useGlobalRackToggle.setButtonText ("Use Global FX Rack for this song");
    recallGlobalRackToggle.setButtonText ("Recall with song");
    advancedFxButton.setButtonText ("ADVANCED FX TWEAKS...");
    viewFxSummaryButton.setButtonText ("VIEW FX SUMMARY...");
    setSmartFxText (smartVocalStatusLabel, "Global rack: choose which physical FX1-FX4 this song uses. Singer send amounts are set separately below.");
    autoSetFxSendsButton.setButtonText ("AUTO SET THIS VOCAL'S FX SENDS");
    designRackButton.setButtonText ("DESIGN + APPLY GLOBAL FX RACK");
    applyFxSlotButton.setButtonText ("APPLY CURRENT FX SLOT");

    // Looks, choices and first values
    styleSetupLabel (rackHeading, accent, 15.0f, true);
    // Both toggles start from the working song's space (enabled and recallOnPlay). No notification
    // is sent, so useGlobalRackToggled and recallGlobalRackToggled do not run and rewrite every
    // configured slot during construction.
    useGlobalRackToggle.setToggleState (session.working.song.space.enabled, juce::dontSendNotification);
    recallGlobalRackToggle.setToggleState (session.working.song.space.recallOnPlay, juce::dontSendNotification);
    recallGlobalRackToggle.setButtonText ("Recall Global FX Rack with song");
    colourSmartFxButton (advancedFxButton, neutralButton);
    advancedFxButton.setTooltip ("Show all four per-song FX slots and their real mixer plugin controls together.");
    colourSmartFxButton (viewFxSummaryButton, secondaryButton);
    viewFxSummaryButton.setTooltip ("Read-only: show the actual Smart Vocal FX chosen for this song and the current Live Space mixer-delivery values.");
    styleSetupLabel (smartVocalStatusLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, true);
    styleSetupLabel (vocalProfileStatusLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, false);
    vocalProfileStatusLabel.setMinimumHorizontalScale (0.62f);
    styleSetupLabel (rackStatusLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, false);
    rackStatusLabel.setMinimumHorizontalScale (0.65f);
    colourSmartFxButton (autoSetFxSendsButton, secondaryButton);
    autoSetFxSendsButton.setTooltip ("Use this singer's saved calibration plus whole-song analysis to set only their enabled FX sends.");
    // The send slider spans -60 to 0 dB in 0.1 dB steps. The page also uses -60 dB as the value
    // for a send that is not used, in refreshFxSlotChoices and sendSingerFxSendLive.
    setupRotarySlider (selectedSlotSendSlider, -60.0, 0.0, 0.1, " dB SEND");
    // The knobs start on a neutral 0-1 range. refreshFxParameterControls later gives each visible
    // knob the range, skew and value text of the current effect type.
    for (auto& knob : fxParameterSliders)
        setupRotarySlider (knob, 0.0, 1.0, 0.01, {});
    colourSmartFxButton (designRackButton, secondaryButton);
    designRackButton.setTooltip ("One click: use the saved global singer setup, analyse this song, design/apply its Gate/Compressor settings, design/apply the song FX rack, and auto-design enabled vocal FX sends.");
    colourSmartFxButton (applyFxSlotButton, positiveButton);

    // The viewport does not own the container (false). This is why the destructor detaches it
    // before the members are destroyed. Only the horizontal scroll bar is allowed, because the
    // knobs sit side by side.
    fxParameterViewport.setViewedComponent (&fxParameterContainer, false);
    fxParameterViewport.setScrollBarsShown (false, true);
    fxParameterViewport.setScrollBarThickness (10);
    styleScrollBars (fxParameterViewport);

    // Children, in the window's control order (the cards' titles, then their status lines, then
    // their boxes; the rows' labels, then their toggles, then their sliders); the page itself
    // takes no mouse.
#define DAZOD_ADD_SMART_FX_PAGE_CONTROL(type, name) addAndMakeVisible (name);
    // The three macro lists are added around the card and row loops. Together they keep the
    // children in the window's control order, which is also the order addAndMakeVisible stacks
    // them in.
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SLOT_CARDS (DAZOD_ADD_SMART_FX_PAGE_CONTROL)
    for (auto& card : slotCards)
        addAndMakeVisible (card.title);
    for (auto& card : slotCards)
        addAndMakeVisible (card.status);
    for (auto& card : slotCards)
        addAndMakeVisible (card.choice);
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SEND_ROWS (DAZOD_ADD_SMART_FX_PAGE_CONTROL)
    for (auto& row : sendRows)
        addAndMakeVisible (row.label);
    for (auto& row : sendRows)
        addAndMakeVisible (row.use);
    for (auto& row : sendRows)
        addAndMakeVisible (row.slider);
    DAZOD_SMART_FX_PAGE_CONTROLS_AFTER_SEND_ROWS (DAZOD_ADD_SMART_FX_PAGE_CONTROL)
#undef DAZOD_ADD_SMART_FX_PAGE_CONTROL
    for (auto& slider : fxParameterSliders)
        fxParameterContainer.addAndMakeVisible (slider);
    // The page passes clicks through to its children and takes none itself. A page that covers the
    // whole window therefore does not block controls that belong to other pages.
    setInterceptsMouseClicks (false, true);

    // Handlers are installed last, once every control they touch exists and holds its first value.
    installHandlers();
}

SmartFxPage::~SmartFxPage()
{
    // A window that is still modal leaves its modal state before it is destroyed, so the modal
    // loop never refers to a deleted component.
    if (advancedFxWindow != nullptr && advancedFxWindow->isCurrentlyModal())
        advancedFxWindow->exitModalState (0);
    advancedFxWindow.reset();
    // The viewport does not own the container, so it is detached here before either member is
    // destroyed.
    fxParameterViewport.setViewedComponent (nullptr, false);
}

// Named controls go to the table entry of the MixerControl enumerator with the same name. Card and
// row controls are placed relative to the first entry of their run. For example, card 3's choice
// box goes to mixerControlAt (slotChoice1, 2).
void SmartFxPage::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
#define DAZOD_SMART_FX_PAGE_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SLOT_CARDS (DAZOD_SMART_FX_PAGE_CONTROL_ENTRY)
    DAZOD_SMART_FX_PAGE_CONTROLS_BEFORE_SEND_ROWS (DAZOD_SMART_FX_PAGE_CONTROL_ENTRY)
    DAZOD_SMART_FX_PAGE_CONTROLS_AFTER_SEND_ROWS (DAZOD_SMART_FX_PAGE_CONTROL_ENTRY)
#undef DAZOD_SMART_FX_PAGE_CONTROL_ENTRY
    for (auto& card : slotCards)
    {
        const int k = card.getNumber() - 1;
        table[(size_t) mixerControlAt (MixerControl::slotTitle1, k)] = &card.title;
        table[(size_t) mixerControlAt (MixerControl::slotStatus1, k)] = &card.status;
        table[(size_t) mixerControlAt (MixerControl::slotChoice1, k)] = &card.choice;
    }
    for (auto& row : sendRows)
    {
        const int k = row.getNumber() - 1;
        table[(size_t) mixerControlAt (MixerControl::sendLabel1, k)] = &row.label;
        table[(size_t) mixerControlAt (MixerControl::sendUse1, k)] = &row.use;
        table[(size_t) mixerControlAt (MixerControl::sendSlider1, k)] = &row.slider;
    }
}

// A control is enabled only when the mixer kind allows it and the frame does not report it as
// pending. For example, usable true combined with pending true still leaves it off.
void SmartFxPage::setUsable (juce::Component& control, bool usable)
{
    control.setEnabled (usable && ! frame.isPending (control));
}

// The slot number is clamped to 1-4, so 0 maps to card 1 and 7 maps to card 4. The index never
// leaves the array.
juce::ComboBox& SmartFxPage::rackChoiceBox (int slotNumber)
{
    return slotCards[(size_t) juce::jlimit (1, 4, slotNumber) - 1].choice;
}

//==============================================================================
// Each control's own handler.
void SmartFxPage::installHandlers()
{
    // The slot is captured by value for each card. A choice on card n applies zero-based index
    // n-1. A moved send sends at once, while a toggled Use first goes through singerFxUseToggled.
    for (int slot = 1; slot <= 4; ++slot)
    {
        slotCards[(size_t) slot - 1].onChosen = [this, slot] { applyFxRackSlotChoice (slot - 1); };
        auto& row = sendRows[(size_t) slot - 1];
        row.onUseToggled = [this] { singerFxUseToggled(); };
        row.onSendMoved = [this] { sendSingerFxSendLive (true); };
    }
    useGlobalRackToggle.onClick = [this] { useGlobalRackToggled(); };
    recallGlobalRackToggle.onClick = [this] { recallGlobalRackToggled(); };
    selectedSlotSendSlider.onValueChange = [this] { sendGlobalFxSendLive(); };
    // Each knob's index is captured, so sendGlobalFxParameterLive knows which parameter moved.
    for (int knob = 0; knob < (int) fxParameterSliders.size(); ++knob)
        fxParameterSliders[(size_t) knob].onValueChange = [this, knob] { sendGlobalFxParameterLive (knob); };

    advancedFxButton.onClick = [this] { openAdvancedFxEditor(); };
    // The summary opens only for XR/MR and FLOW 8. The singer's sends are stored and the selection
    // re-shown first, so the summary's song state reads the controls as they stand now.
    viewFxSummaryButton.onClick = [this]
    {
        if (session.getKind() == DazodExternalMixerKind::xair || session.getKind() == DazodExternalMixerKind::flow8)
        {
            storeSingerSendControls();
            frame.selectSingerAndFxSlot (session.working.selectedSingerSlot, session.working.selectedFxSlot);
            showFxSummaryWindow();
        }
    };
    autoSetFxSendsButton.onClick = [this] { applyThisVocalFxSends(); };
    designRackButton.onClick = [this] { frame.runSmartVocalForSong(); };
}

//==============================================================================
// What the window reads and shows of the page.
void SmartFxPage::readValues (MixerControlValues& v) const
{
    // The four send rows, the two toggles, the four rack choice ids and the send level are read.
    // Then only the first fxParameterCount knob values are appended to what v already holds;
    // hidden knobs are not read.
    for (size_t k = 0; k < 4; ++k)
        sendRows[k].readValues (v.sendRows[k]);
    v.useGlobalRack = useGlobalRackToggle.getToggleState();
    v.recallGlobalRack = recallGlobalRackToggle.getToggleState();
    for (size_t k = 0; k < 4; ++k)
        v.slotChoiceIds[k] = slotCards[k].choice.getSelectedId();
    v.sendDb = (float) selectedSlotSendSlider.getValue();
    for (int i = 0; i < fxParameterCount; ++i)
        v.fxParameters.push_back ((float) fxParameterSliders[(size_t) i].getValue());
}

// Every control goes through setUsable, so a pending feature stays off even where the mixer kind
// enables it. Slot cards apply the same rule through their own showUsable.
void SmartFxPage::showEnablement (const MixerKindEnablement& e)
{
    setUsable (useGlobalRackToggle, e.useGlobalRackToggle);
    setUsable (advancedFxButton, e.advancedFxButton);
    setUsable (viewFxSummaryButton, e.viewFxSummaryButton);
    setUsable (recallGlobalRackToggle, e.recallGlobalRackToggle);
    for (size_t k = 0; k < 4; ++k)
        slotCards[k].showUsable (e.slotChoiceBoxes[k]);
    for (auto& knob : fxParameterSliders)
        setUsable (knob, e.fxParameterSliders);
    setUsable (applyFxSlotButton, e.applyCurrentFxSlot);
    setUsable (selectedSlotSendSlider, e.sendSlider);
    setUsable (designRackButton, e.designGlobalRack);
    setUsable (autoSetFxSendsButton, e.autoSetSends);
}

// A null text leaves the current heading or button text as it is. A non-null one replaces it.
void SmartFxPage::showSectionTexts (const MixerVisibility& v)
{
    if (v.rackHeadingText != nullptr)
        rackHeading.setText (v.rackHeadingText, juce::dontSendNotification);
    if (v.designRackButtonText != nullptr)
        designRackButton.setButtonText (v.designRackButtonText);
    if (v.advancedFxButtonText != nullptr)
        advancedFxButton.setButtonText (v.advancedFxButtonText);
}

void SmartFxPage::showVocalStatus (const juce::String& text, juce::Colour colour)
{
    smartVocalStatusLabel.setText (text, juce::dontSendNotification);
    smartVocalStatusLabel.setColour (juce::Label::textColourId, colour);
}

//==============================================================================
// The slot cards
void SmartFxPage::updateFxSlotEditButtons()
{
    // The guard holds state.refreshingControls for this scope. That is the flag
    // applyFxRackSlotChoice and the live send handlers check before acting, so toggles shown here
    // do not send anything.
    RefreshingControls loading (state.refreshingControls);
    const auto& rack = session.working.song.fxSlots;

    // Only the kind's rackSlotCount slots are counted. Use Global turns on if any slot is in use.
    // Recall stays on only if every slot in use recalls on play, and it stays on when no slot is
    // used. For example, slots 1 and 3 in use, with only slot 1 recalling, gives Use on and Recall
    // off.
    bool anyUsed = false, allRecall = true;
    for (int n = 1; n <= session.rackSlotCount(); ++n)
    {
        const auto& slot = rack[(size_t) n - 1];
        // Each card shows its song slot and is highlighted when its number is the working selected
        // FX slot.
        slotCards[(size_t) n - 1].showSongSlot (slot, session.getKind(), n == session.working.selectedFxSlot);

        const bool used = isFxSlotInUse (slot);
        anyUsed = anyUsed || used;
        if (used)
            allRecall = allRecall && slot.recallOnPlay;
    }
    useGlobalRackToggle.setToggleState (anyUsed, juce::dontSendNotification);
    recallGlobalRackToggle.setToggleState (allRecall, juce::dontSendNotification);
    updateFxSlotStatusLabels();
}

// The status lines cover all four cards, not only the kind's rackSlotCount. The controller is
// passed so each card can reflect the mixer's state.
void SmartFxPage::updateFxSlotStatusLabels()
{
    for (size_t k = 0; k < slotCards.size(); ++k)
        slotCards[k].showStatus (session.working.song.fxSlots[k], session.getKind(), controller);
}

// The rack choice lists are rebuilt only when the mixer kind differs from the kind they were last
// filled for, so repeated calls with the same kind do nothing.
void SmartFxPage::rebuildRackChoicesForKind()
{
    const auto kind = session.getKind();
    if (kind == rackChoiceKind)
        return;

    RefreshingControls loading (state.refreshingControls);
    rackChoiceKind = kind;
    for (auto& card : slotCards)
        card.fillChoices (session.getKind());

    // FLOW 8 fixes seven singer slots. XR/MR takes the mixer's channel count clamped to 1-16, so
    // 18 channels give 16 and 0 gives 1. Any other kind keeps its count.
    if (kind == DazodExternalMixerKind::flow8)
        session.working.singerSlotCount = 7;
    else if (kind == DazodExternalMixerKind::xair)
        session.working.singerSlotCount = juce::jlimit (1, 16, controller.xairChannelCount());

    updateFxSlotEditButtons();
    refreshFxSlotChoices();
    frame.rackChoicesRebuilt();
}

//==============================================================================
// The Advanced FX Tweaks editor

SmartFxPage::AdvancedFxEditor* SmartFxPage::getAdvancedFxEditor() const
{
    // Returns null until the window is first created, and after that whenever it has no editor.
    return advancedFxWindow != nullptr ? advancedFxWindow->getEditor() : nullptr;
}

bool SmartFxPage::isAdvancedFxWindowVisible() const
{
    return advancedFxWindow != nullptr && advancedFxWindow->isVisible();
}

// A mixer kind of none opens nothing. FLOW 8 clamps the selected slot to 1 or 2 before the editor
// reads it. The sends are stored and the selection re-shown first, so the editor's refreshFromSong
// sees current values.
void SmartFxPage::openAdvancedFxEditor()
{
    const auto kind = session.getKind();
    if (kind == DazodExternalMixerKind::none)
        return;
    if (kind == DazodExternalMixerKind::flow8)
        session.working.selectedFxSlot = juce::jlimit (1, 2, session.working.selectedFxSlot);

    storeSingerSendControls();
    frame.selectSingerAndFxSlot (session.working.selectedSingerSlot, session.working.selectedFxSlot);

    if (advancedFxWindow == nullptr)
        advancedFxWindow = std::make_unique<AdvancedFxDocumentWindow> (*this);

    advancedFxEditorOpen = true;
    advancedFxButton.setButtonText ("EDIT SELECTED SONG FX - OPEN");
    if (auto* editor = advancedFxWindow->getEditor())
        editor->refreshFromSong();

    // A window that is already modal is brought to the front instead of entering its modal state a
    // second time.
    if (advancedFxWindow->isCurrentlyModal())
        advancedFxWindow->toFront (true);
    else
        advancedFxWindow->enterModalState (true, nullptr, false);

    frame.updateMixerKindEnablement();
}

// The window is hidden, not destroyed, so the next open reuses it. Enablement is updated because
// advancedFxEditorOpen has changed.
void SmartFxPage::closeAdvancedFxEditor()
{
    if (advancedFxWindow != nullptr)
    {
        if (advancedFxWindow->isCurrentlyModal())
            advancedFxWindow->exitModalState (0);
        advancedFxWindow->setVisible (false);
    }
    advancedFxEditorOpen = false;
    advancedFxButton.setButtonText ("EDIT SELECTED SONG FX...");
    frame.updateMixerKindEnablement();
}

// Rows outside 1-4 are ignored. The box is set without notification and then applied once here
// through applyFxRackSlotChoice with the zero-based index.
void SmartFxPage::applyAdvancedFxEditorChoice (int row, int choiceId)
{
    if (row < 1 || row > 4)
        return;
    rackChoiceBox (row).setSelectedId (choiceId, juce::dontSendNotification);
    applyFxRackSlotChoice (row - 1);
}

//==============================================================================
// The FX summary: one row, the window's working song, always on top.

void SmartFxPage::showFxSummaryWindow()
{
    // The summary window is built once with its providers. Later calls only show it again and
    // bring it to the front.
    if (fxSummaryWindow == nullptr)
    {
        auto providers = makeFxSummaryProviders();
        fxSummaryWindow = std::make_unique<DazodSmartVocalFxSummaryDocumentWindow> (
            1, 0, std::move (providers.caption), std::move (providers.songState), std::move (providers.liveSpace), nullptr);
    }
    fxSummaryWindow->setVisible (true);
    fxSummaryWindow->toFront (true);
}

SmartFxPage::FxSummaryProviders SmartFxPage::makeFxSummaryProviders()
{
    // The providers can outlive the page. Each one checks this safe pointer and returns an empty
    // or default value once the page is gone.
    juce::Component::SafePointer<SmartFxPage> page (this);
    FxSummaryProviders providers;
    // The caption is the trimmed first source name when the analysis is not multitrack and that
    // name is not empty. For example, a single file named with trailing spaces shows without them.
    // Otherwise the caption is "Current selected song".
    providers.caption = [page] (int) -> juce::String
    {
        auto* p = page.getComponent();
        if (p == nullptr)
            return {};
        const auto first = p->session.sourceNames.isEmpty() ? juce::String() : p->session.sourceNames[0].trim();
        if (! p->session.analysis.multitrack && first.isNotEmpty())
            return first;
        return "Current selected song";
    };
    providers.songState = [page] (int) -> DazodExternalMixerSongState
    {
        auto* p = page.getComponent();
        if (p == nullptr)
            return {};
        // The singer's sends as the rows hold them go in first.
        p->storeSingerSendControls();
        // The song state is collected from the working song and the window's current control
        // values for the session's mixer kind.
        return ::collectSongState (p->session.working, p->frame.readControlValues(), p->session.getKind());
    };
    providers.liveSpace = [page]() -> DazodLiveSpaceSettings
    {
        auto* p = page.getComponent();
        return p != nullptr ? p->session.liveSpace : DazodLiveSpaceSettings();
    };
    return providers;
}

//==============================================================================
// The live effect sync: the rules are plain code (LiveFxSync); here values only move between
// it and the controls.
namespace
{
// JUCE reports -1 when no thumb of the slider is being dragged.
bool isSmartFxSliderDragged (const juce::Slider& slider) { return slider.getThumbBeingDragged() >= 0; }
} // namespace

// This is a snapshot of the controls for the live sync. rackSlot is 1-4 and indexes the
// applied-live flags minus one. The singer index is clamped and made zero-based, so selected slot
// 0 gives index 0.
LiveFxControls SmartFxPage::readLiveFxControls() const
{
    LiveFxControls c;
    // The sync is told whether the kind is XR/MR and whether a rack edit is still staged, and so
    // not yet delivered.
    c.kindIsXAir = session.getKind() == DazodExternalMixerKind::xair;
    c.editStaged = fxEditStaged;
    c.rackSlot = frame.getSelectedRackSlot();
    c.rackSlotAppliedLive = fxSlotAppliedLive[(size_t) c.rackSlot - 1];
    c.feedChannel = frame.getSendFeedChannel();
    c.singerIndex = juce::jlimit (1, smartVocalNumSingers, session.working.selectedSingerSlot) - 1;
    c.sendSliderDb = (float) selectedSlotSendSlider.getValue();
    c.sendSliderDragging = isSmartFxSliderDragged (selectedSlotSendSlider);
    c.effectBoxId = frame.getSmartEffectId();
    for (size_t i = 0; i < fxParameterSliders.size(); ++i)
    {
        c.parameterSliders[i] = (float) fxParameterSliders[i].getValue();
        c.parameterDragging[i] = isSmartFxSliderDragged (fxParameterSliders[i]);
    }
    return c;
}

// Each optional update is applied only when present, and always without notification inside a
// refresh guard, so the values shown are not sent back to the mixer.
void SmartFxPage::showLiveFxControlUpdates (const LiveFxControlUpdates& updates)
{
    {
        RefreshingControls loading (state.refreshingControls);
        if (updates.sendSliderDb.has_value())
            selectedSlotSendSlider.setValue (*updates.sendSliderDb, juce::dontSendNotification);
        if (updates.effectBoxId.has_value())
            frame.showSmartEffectId (*updates.effectBoxId);
    }
    // The knobs take the reported type's ranges before they take its values.
    if (updates.refreshParameterControls)
        refreshFxParameterControls();
    {
        RefreshingControls loading (state.refreshingControls);
        for (size_t i = 0; i < fxParameterSliders.size(); ++i)
            if (updates.parameterSliders[i].has_value())
                fxParameterSliders[i].setValue (*updates.parameterSliders[i], juce::dontSendNotification);
    }
    // A design waiting for the mixer's answer keeps its line: this reading is that answer.
    if (updates.statusText.has_value() && ! frame.isAwaitingVocalAnswer())
    {
        smartVocalStatusLabel.setText (*updates.statusText, juce::dontSendNotification);
        smartVocalStatusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff49b6ff));
    }
    // The send line shows the song's sends, which the mixer may just have changed.
    if (updates.songChanged)
        frame.showLiveDelivery();
}

// Only XR/MR is read live. The mixer is read through ControllerFxReadout and compared with the
// controls, the live space and the working song. Whatever the sync decides is shown.
void SmartFxPage::syncLiveFxControls()
{
    if (session.getKind() != DazodExternalMixerKind::xair)
        return;
    const ControllerFxReadout mixer (controller);
    showLiveFxControlUpdates (liveFxSync.sync (mixer, readLiveFxControls(), session.liveSpace, session.working.song));
}

//==============================================================================
// Hand edits of the song's effect rack; the rules are plain code (RackEdits).
void SmartFxPage::applyFxRackSlotChoice (int slotIndex)
{
    // Choices are ignored while controls are being refreshed, and for indices at or beyond the
    // kind's rack slot count.
    if (state.refreshingControls || slotIndex < 0 || slotIndex >= session.rackSlotCount())
        return;

    storeSingerSendControls();
    const int n = slotIndex + 1;
    auto& w = session.working;
    // The song tempo is passed only when the analysis found a valid tempo; otherwise the choice is
    // applied without one.
    std::optional<float> songTempo;
    if (session.analysis.tempoValid)
        songTempo = session.analysis.bpm;

    // When applyRackChoice reports true, the Use Global toggle is turned on quietly, without
    // running useGlobalRackToggled.
    if (applyRackChoice (w.song.fxSlots[(size_t) slotIndex], session.getKind(), n, rackChoiceBox (n).getSelectedId(),
                         recallGlobalRackToggle.getToggleState(), songTempo))
        useGlobalRackToggle.setToggleState (true, juce::dontSendNotification);

    // A staged edit makes later knob and send moves in the Global FX section store into the song
    // instead of sending, through keepGlobalFxEditStaged. It stays staged until designDelivered
    // reports a designed rack.
    fxEditStaged = true;
    // The slot chosen becomes the selected one both in the working state and in the song, and the
    // selected singer is re-selected with it.
    w.selectedFxSlot = n;
    w.song.selectedFxSlot = n;
    ::selectSingerSlot (w, w.selectedSingerSlot, n);
    updateFxSlotEditButtons();
    refreshFxSlotChoices();
    frame.updateMixerKindEnablement();

    showVocalStatus (session.getKind() == DazodExternalMixerKind::flow8 ? RackEditText::flow8RackReady : RackEditText::xairRackReady,
                     MixerWindowLook::accent);
}

//==============================================================================
// The Global FX section (XR/MR)

bool SmartFxPage::keepGlobalFxEditStaged()
{
    // While an edit is staged, the section's values go into the song's space and the status says
    // the design was edited. True tells the caller to send nothing.
    if (! fxEditStaged)
        return false;
    session.working.song.space = ::collectVocalSpaceState (session.working, frame.readControlValues());
    showVocalStatus (RackEditText::designEdited, MixerWindowLook::accent);
    return true;
}

void SmartFxPage::sendGlobalFxParameterLive (int knob)
{
    // Parameter edits are sent only on XR/MR with the global rack in use, never during a refresh,
    // and only for a knob within the current count.
    if (state.refreshingControls || session.getKind() != DazodExternalMixerKind::xair || ! useGlobalRackToggle.getToggleState()
        || knob < 0 || knob >= fxParameterCount)
        return;

    if (keepGlobalFxEditStaged())
        return;

    auto& w = session.working;
    const auto space = ::collectVocalSpaceState (session.working, frame.readControlValues());
    // The catalogue of the collected space's algorithm decides which knobs exist; a knob beyond
    // its definitions sends nothing.
    const auto definitions = buildXAirFxParameterCatalogue (space.algorithm);
    if (knob >= definitions.size())
        return;

    frame.pushMixerSettings();
    const int m = juce::jlimit (1, 4, space.fxSlot);
    // The song keeps the saved, untranslated value. The mixer gets the value translated for the
    // live space. The two can differ whenever the live space changes parameters.
    const float saved = space.effectParam[(size_t) knob];
    const float live = translateFxParametersForLiveSpace (session.liveSpace, space.algorithm, definitions, space.effectParam)[(size_t) knob];
    const auto& definition = definitions.getReference (knob);
    const auto result = controller.setXAirFxParameter (m, knob + 1, definition, live);
    // On failure, nothing is stored: the song's space and slot stay as they were, and the error
    // shows on the status line.
    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    w.song.space = space;
    storeGlobalFxParameterEdit (w.song.fxSlots[(size_t) m - 1], m, space.algorithm, knob, saved);
    // The sync is told the value just sent, which it is given as a live edit.
    getLiveFxSync().rememberLiveParameterEdit (knob + 1, live);
    showVocalStatus (RackEditText::liveParameterSent (m, definition.name), MixerWindowLook::success);
}

void SmartFxPage::sendGlobalFxSendLive()
{
    // Global send moves are sent only on XR/MR with the global rack in use and outside a refresh.
    // A staged edit stores them instead.
    if (state.refreshingControls || session.getKind() != DazodExternalMixerKind::xair || ! useGlobalRackToggle.getToggleState())
        return;

    if (keepGlobalFxEditStaged())
        return;

    auto& w = session.working;
    frame.pushMixerSettings();
    const int m = frame.getSelectedRackSlot();
    const bool parallel = frame.isSendParallel();
    const int channel = frame.getSendFeedChannel();
    const float songDb = (float) selectedSlotSendSlider.getValue();
    // The slider's song level is adjusted for the live space and the selected slot's algorithm.
    // Only the adjusted level is sent, while song.space.sendDb keeps the slider's value.
    const float liveDb = liveSpaceAdjustedXAirSendDb (session.liveSpace, w.song.fxSlots[(size_t) m - 1].algorithm, songDb);
    const auto result = controller.applyXAirFxSends (channel, m, liveDb,
                                                      parallel ? DazodVocalRouting::parallel : DazodVocalRouting::direct);
    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    w.song.space.sendDb = songDb;
    // The sync is told the adjusted level that reached the mixer.
    getLiveFxSync().rememberLiveSendEdit (liveDb);
    showVocalStatus (RackEditText::liveSendSent (channel, m, songDb, liveDb), MixerWindowLook::success);
}

//==============================================================================
// The Advanced FX editor's knobs: one parameter of one rack slot, stored in the song and sent.

void SmartFxPage::applyLiveSongFxEdit (int slotIndex, int parameterIndex, float value)
{
    const auto kind = session.getKind();
    // Only XR/MR and FLOW 8 take these edits, and only for a slot within the kind's rack slot
    // count.
    if ((kind != DazodExternalMixerKind::xair && kind != DazodExternalMixerKind::flow8) || slotIndex < 0 || slotIndex >= session.rackSlotCount())
        return;
    // XR/MR allows smartVocalNumFxParams parameters and FLOW 8 allows two. A slot not in use takes
    // no edit.
    if (parameterIndex < 0 || parameterIndex >= (kind == DazodExternalMixerKind::xair ? smartVocalNumFxParams : 2))
        return;
    if (! isFxSlotInUse (session.working.song.fxSlots[(size_t) slotIndex]))
        return;

    if (kind == DazodExternalMixerKind::xair)
        applyLiveXAirSongFxEdit (slotIndex + 1, parameterIndex, value);
    else
        applyLiveFlow8SongFxEdit (slotIndex + 1, parameterIndex, value);
}

void SmartFxPage::applyLiveXAirSongFxEdit (int n, int i, float value)
{
    auto& w = session.working;
    auto& slot = w.song.fxSlots[(size_t) n - 1];
    const auto definitions = buildXAirFxParameterCatalogue (slot.algorithm);
    // When storeLiveXAirParameter returns no value, nothing is sent or shown.
    if (! storeLiveXAirParameter (slot, i, value).has_value())
        return;

    // The slot's box shows the slot's algorithm offset by the XR/MR type base, set quietly.
    rackChoiceBox (n).setSelectedId (slot.algorithm + RackChoiceId::xairTypeBase, juce::dontSendNotification);
    frame.pushMixerSettings();
    const auto translated = translateFxParametersForLiveSpace (session.liveSpace, slot.algorithm, definitions, slot.effectParam);

    // A slot this window has not delivered yet may run another effect on the mixer: all of it goes.
    juce::Result result = juce::Result::ok();
    // This is a reference into the applied-live flags, so a successful whole-slot send marks the
    // slot delivered for the next edit.
    auto& delivered = fxSlotAppliedLive[(size_t) n - 1];
    if (! delivered)
    {
        auto whole = slot;
        whole.effectParam = translated;
        result = controller.applySmartVocalFx (whole);
        delivered = result.wasOk();
    }
    else
    {
        // Once the slot is delivered, only the edited parameter goes, as its translated value,
        // with its number made one-based.
        result = controller.setXAirFxParameter (n, i + 1, definitions.getReference (i), translated[(size_t) i]);
    }

    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    // Only an edit of the selected slot reloads the rack controls and tells the sync. Other slots
    // only refresh their cards.
    if (n == w.selectedFxSlot)
    {
        ::selectSingerSlot (w, w.selectedSingerSlot, n);
        refreshFxRackControls();
        getLiveFxSync().rememberLiveParameterEdit (i + 1, translated[(size_t) i]);
    }
    updateFxSlotEditButtons();
    showVocalStatus (RackEditText::liveSongEdit (n, definitions.getReference (i).name), MixerWindowLook::success);
}

void SmartFxPage::applyLiveFlow8SongFxEdit (int n, int i, float value)
{
    // The slot is made hand-set before anything is sent. If the first send fails, the change stays
    // in the working song even though nothing reached the mixer.
    auto& slot = session.working.song.fxSlots[(size_t) n - 1];
    makeSlotHandSet (slot);
    frame.pushMixerSettings();

    juce::Result result = juce::Result::ok();
    auto& delivered = fxSlotAppliedLive[(size_t) n - 1];
    if (! delivered)
    {
        // The slot as stored goes first (its preset, then its parameters), then this edit.
        result = controller.applyFlow8FxSlot (slot);
        delivered = result.wasOk();
    }

    // The edit is sent only if the slot's delivery, when one was needed, succeeded. Index 0 sets
    // parameter 1 as a percentage; any other index sets parameter 2.
    if (result.wasOk())
    {
        if (i == 0)
        {
            slot.flow8Parameter1Percent = flow8LiveParameter1 (value);
            result = controller.sendFlow8FxParameter1 (n, slot.flow8Parameter1Percent);
        }
        else
        {
            slot.flow8Parameter2B = flow8LiveParameter2 (value);
            result = controller.sendFlow8FxParameter2 (n, slot.flow8Parameter2B);
        }
    }

    if (result.failed())
    {
        showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        return;
    }

    // The box shows the preset base plus the slot's preset clamped to 1-16, so preset 0 shows as
    // preset 1.
    rackChoiceBox (n).setSelectedId (RackChoiceId::flow8PresetBase + juce::jlimit (1, 16, slot.flow8Preset), juce::dontSendNotification);
    updateFxSlotEditButtons();
    showVocalStatus (RackEditText::liveFlow8SongEdit (n, i), MixerWindowLook::success);
}

//==============================================================================
// The Global FX section's values and knobs
void SmartFxPage::showRackToggles (bool useGlobalRack, bool recallGlobalRack)
{
    useGlobalRackToggle.setToggleState (useGlobalRack, juce::dontSendNotification);
    recallGlobalRackToggle.setToggleState (recallGlobalRack, juce::dontSendNotification);
}

// Values beyond the current knob count or beyond the list given are ignored. Hidden knobs keep
// their old values.
void SmartFxPage::showGlobalFxValues (float sendDb, const std::vector<float>& parameters)
{
    selectedSlotSendSlider.setValue (sendDb, juce::dontSendNotification);
    for (int i = 0; i < fxParameterCount && i < (int) parameters.size(); ++i)
        fxParameterSliders[(size_t) i].setValue (parameters[(size_t) i], juce::dontSendNotification);
}

// The effect type comes from the song's space and the effect box, and decides how many knobs show
// and how each is scaled. Knobs past that count are hidden and left untouched.
void SmartFxPage::refreshFxParameterControls()
{
    RefreshingControls loading (state.refreshingControls);
    const int type = fxParameterType (session.working.song.space, frame.getSmartEffectId());
    const auto sliders = ::fxParameterSliders (type);
    const auto definitions = buildXAirFxParameterCatalogue (type);
    fxParameterCount = (int) sliders.size();

    for (int i = 0; i < (int) fxParameterSliders.size(); ++i)
    {
        auto& knob = fxParameterSliders[(size_t) i];
        knob.setVisible (i < fxParameterCount);
        if (i >= fxParameterCount)
            continue;

        const auto& s = sliders[(size_t) i];
        const double previous = knob.getValue();
        knob.setTextValueSuffix ({});
        knob.setRange (s.minimum, s.maximum, s.interval);
        // A given midpoint skews the knob around it; without one the knob is reset to linear, so a
        // skew from the previous type does not carry over.
        if (s.skewMidPoint.has_value())
            knob.setSkewFactorFromMidPoint (*s.skewMidPoint);
        else
            knob.setSkewFactor (1.0);
        knob.textFromValueFunction = makeFxParameterValueText (definitions.getReference (i));
        knob.setTooltip (s.tooltip);
        // The previous value is clamped into the new range. For example, 0.5 on a new 2-20 range
        // becomes 2.
        knob.setValue (juce::jlimit (s.minimum, s.maximum, previous), juce::dontSendNotification);
        // The shown text is rebuilt with the new value-to-text function.
        knob.updateText();
    }
    // The frame is told the count, which may have changed the section's layout.
    frame.fxParameterCountChanged();
}

//==============================================================================
// The send rows and the Global FX section from the working song
void SmartFxPage::refreshFxRackControls()
{
    // This starts from the window's current values and then overwrites the rack part from the
    // working song. The parameter ranges are refreshed before their values are shown.
    auto v = frame.readControlValues();
    ::loadFxRackControls (session.working, v);
    showRackToggles (v.useGlobalRack, v.recallGlobalRack);
    frame.showSingerRackValues (v);
    refreshFxParameterControls();
    showGlobalFxValues (v.sendDb, v.fxParameters);
}

void SmartFxPage::showSendRows (const MixerControlValues& v)
{
    // Rows are shown under the refresh guard, so a change in a row's toggle or slider does not
    // send to the mixer.
    RefreshingControls loading (state.refreshingControls);
    for (size_t k = 0; k < 4; ++k)
        sendRows[k].showSingerRow (v.sendRows[k]);
}

void SmartFxPage::refreshFxSlotChoices()
{
    const auto kind = session.getKind();
    auto& w = session.working;
    // While an XR/MR singer set-up page shows, the frame reloads the singer's set-up controls
    // instead of the rows here.
    if (kind == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
    {
        frame.loadSingerMixerSetupControls();
        frame.showLiveDelivery();
        return;
    }

    // FLOW 8 clamps the singer to 1-7; other kinds clamp to at least one slot. For example, a
    // singer slot count of 0 with singer 5 selected gives singer 1.
    const int g = juce::jlimit (1, kind == DazodExternalMixerKind::flow8 ? 7 : juce::jmax (1, w.singerSlotCount), w.selectedSingerSlot);
    const auto& singer = w.song.singers[(size_t) g - 1];
    RefreshingControls loading (state.refreshingControls);

    for (auto& row : sendRows)
        row.showRangeForKind (kind);

    // Only the kind's rack slots get a send shown. An unconfigured singer shows -60 dB on every
    // row and on the selected slot's slider.
    const int slots = session.rackSlotCount();
    for (int n = 1; n <= slots; ++n)
        sendRows[(size_t) n - 1].showSongSend (w.song.fxSlots[(size_t) n - 1], kind, singer.configured ? singer.fxSend[(size_t) n - 1] : -60.0f);

    const int selected = juce::jlimit (1, slots, w.selectedFxSlot);
    selectedSlotSendSlider.setValue (singer.configured ? singer.fxSend[(size_t) selected - 1] : -60.0f, juce::dontSendNotification);
    frame.showLiveDelivery();
}

//==============================================================================
// What the window tells the page of deliveries to the mixer
void SmartFxPage::designDelivered (const std::array<bool, 4>& slotsDelivered, bool rackDesigned)
{
    // Delivery only ever sets these flags. A slot not delivered this time keeps whatever flag it
    // had.
    for (size_t n = 0; n < slotsDelivered.size(); ++n)
        if (slotsDelivered[n])
            fxSlotAppliedLive[n] = true;
    if (rackDesigned)
        fxEditStaged = false;
}

// After a whole song send, each slot counts as delivered exactly when it is configured and
// enabled. Any other slot's next knob edit sends the whole slot first.
void SmartFxPage::songSentToMixer()
{
    const auto kind = session.getKind();
    if (kind != DazodExternalMixerKind::xair && kind != DazodExternalMixerKind::flow8)
        return;
    // XR/MR has four slots and FLOW 8 two; kinds other than these two return above without
    // touching the flags.
    const int slots = kind == DazodExternalMixerKind::xair ? 4 : 2;
    for (int slot = 1; slot <= slots; ++slot)
    {
        const auto& fx = session.working.song.fxSlots[(size_t) slot - 1];
        fxSlotAppliedLive[(size_t) slot - 1] = fx.configured && fx.enabled;
    }
}

void SmartFxPage::liveSpaceDelivered (const DazodExternalMixerController::LiveSpaceDelivery& delivery)
{
    for (size_t k = 0; k < delivery.slotsApplied.size(); ++k)
        if (delivery.slotsApplied[k])
            fxSlotAppliedLive[k] = true;

    // Until the mixer reports the send just delivered, its older reading must not flow back
    // into the song as if the singer's send had been moved at the desk.
    const int m = frame.getSelectedRackSlot();
    // The singer index is clamped before indexing. The send is remembered only on XR/MR, when the
    // selected slot was applied, the delivery succeeded and the singer is configured.
    const auto& singer = session.working.song.singers[(size_t) juce::jlimit (1, smartVocalNumSingers, session.working.selectedSingerSlot) - 1];
    if (session.getKind() == DazodExternalMixerKind::xair && delivery.slotsApplied[(size_t) m - 1] && delivery.result.wasOk() && singer.configured)
        liveFxSync.rememberLiveSendEdit (liveSpaceAdjustedXAirSendDb (session.liveSpace, session.working.song.fxSlots[(size_t) m - 1].algorithm,
                                                                      singer.fxSend[(size_t) m - 1]));
}

//==============================================================================
// The song FX rack's designs
namespace
{
// This note is appended only to the "sent" status line of an XR/MR delivery, which shows until the
// mixer answers.
const juce::String mixerNotAnsweredNote { "the mixer has not answered yet: check its IP address and CONNECT / TEST" };
} // namespace

void SmartFxPage::applySongFxRackSlot (int index)
{
    const auto kind = session.getKind();
    // Only XR/MR and FLOW 8 designs run, and only for an index below the kind's slot limit.
    if ((kind != DazodExternalMixerKind::xair && kind != DazodExternalMixerKind::flow8) || index < 0 || index >= fxSlotLimit (kind))
        return;
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    frame.pushMixerSettings();
    const int n = index + 1;
    auto& w = session.working;

    // A slot that is off or unused is not designed. The status says so and nothing is sent.
    if (! isRackSlotInUse (w.song.fxSlots[(size_t) index]))
    {
        showVocalStatus ("FX" + juce::String (n) + " is Off / unused for this song.", MixerWindowLook::waiting);
        return;
    }

    const auto outcome = designSongFxRackSlot (w.song, n, session.analysis, w.settings, session.liveSpace,
                                               frame.rackDesignOptions (kind), frame.mixerCommandSink());
    if (! outcome.completed)
    {
        showVocalStatus (outcome.error, MixerWindowLook::failure);
        return;
    }
    // Only a slot the design reports as delivered is marked applied live.
    if (outcome.slotDelivered[(size_t) index])
        fxSlotAppliedLive[(size_t) index] = true;

    // FLOW 8 commits the design first and refreshes the cards only if the commit succeeds. Its
    // status is final unless a send fails.
    if (flow8)
    {
        if (! frame.commitRackDesign())
            return;
        updateFxSlotEditButtons();
        updateFxSlotStatusLabels();
        frame.showVocalDoneUnlessASendFails ("FLOW FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged");
        return;
    }

    // On XR/MR, only the selected slot reloads its controls, and what was just sent is given to
    // the sync.
    if (n == w.selectedFxSlot)
    {
        ::selectSingerSlot (w, w.selectedSingerSlot, n);
        refreshFxRackControls();
        if (outcome.slotDelivered[(size_t) index])
            rememberLiveFxDelivery (w.song.space);   // the sync leaves what was just sent alone
    }
    updateFxSlotEditButtons();
    updateFxSlotStatusLabels();
    // XR/MR refreshes the cards before the commit. If the commit fails, the status lines below are
    // not shown.
    if (! frame.commitRackDesign())
        return;

    // Two texts are given: the first shows while the mixer has not answered, the second once it
    // has.
    frame.showVocalSentUntilAnswered ("GLOBAL FX" + juce::String (n) + " SENT FOR THIS SONG - " + outcome.summary + " | singer sends unchanged | " + mixerNotAnsweredNote,
                                      "GLOBAL FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged");
}

//==============================================================================
// The selected singer's effect sends
void SmartFxPage::storeSingerSendControls()
{
    ::storeSingerSendControls (session.working, frame.readControlValues());
}

void SmartFxPage::sendSingerFxSendLive (bool sendNow)
{
    // Moves made while controls are being refreshed are ignored, so values shown by the page are
    // never sent back.
    if (state.refreshingControls)
        return;

    auto& w = session.working;
    const auto kind = session.getKind();
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    // On XR/MR with the singer set-up page showing, the singer's set-up is stored without a commit
    // first, because the sends below read its Use flags from the settings.
    if (! flow8 && showsSingerSetup (session.getPage()))
        frame.storeSingerSetup (false);

    // The rows go into the song by the session's rules, as a design stores them; what the
    // singer uses is then sent, translated for tonight's venue.
    session.controls = frame.readControlValues();
    // The rows go into the song through the session's rules before anything is sent, so the sends
    // use the stored values.
    session.storeSingerSendRows();

    const int g = juce::jlimit (1, flow8 ? 7 : juce::jmax (1, w.singerSlotCount), w.selectedSingerSlot);
    const auto& singer = w.song.singers[(size_t) g - 1];
    if (sendNow)
    {
        const DazodSingerMixerSetup* setup = flow8 ? nullptr : &::currentModelMixerSetup (w.settings.singers[(size_t) g - 1], ::currentMixerModelIndex (w));
        // The feed is the singer's parallel channel when it routes in parallel, otherwise its own
        // channel, clamped to the singer slot count. For example, channel 20 with 16 slots feeds
        // 16.
        const int feed = juce::jlimit (1, juce::jmax (1, w.singerSlotCount),
                                       singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
        for (int n = 1; n <= (flow8 ? 2 : 4); ++n)
        {
            // FLOW 8 reads the row's Use tick. XR/MR needs both the set-up's global rack
            // participation and that slot's Use flag.
            const bool uses = flow8 ? session.controls.sendRows[(size_t) n - 1].use : (setup->useGlobalFxRack && setup->fxUse[(size_t) n - 1]);
            const auto& slot = w.song.fxSlots[(size_t) n - 1];
            const bool isDelay = flow8 ? n == 2 : isXAirDelayEffectType (slot.algorithm);
            // An unused send, or a slot not in use, is sent as -60 dB. Otherwise the singer's
            // level is adjusted for the live space, with the delay flag set for FLOW 8 slot 2 or
            // an XR/MR delay type.
            const float value = (! uses || ! isRackSlotInUse (slot)) ? -60.0f : liveSendLevelDb (session.liveSpace, isDelay, singer.fxSend[(size_t) n - 1]);

            juce::Result result = juce::Result::ok();
            if (flow8)
                result = controller.sendFlow8FxSend (g, n, value);
            else if (kind == DazodExternalMixerKind::xair)
                result = controller.applyXAirFxSends (feed, n, value, singer.routingMode);
            // A failed send shows its error but does not stop the loop, so the status ends on the
            // last failure.
            if (result.failed())
                showVocalStatus (result.getErrorMessage(), MixerWindowLook::failure);
        }
    }

    // The slider is set quietly from the song space's level, which may differ from the value the
    // user moved.
    selectedSlotSendSlider.setValue (w.song.space.sendDb, juce::dontSendNotification);
    frame.showLiveDelivery();
}

void SmartFxPage::runPendingVocalFxSends()
{
    // The flag is cleared before running, so each waiting request applies the sends once.
    if (! pendingVocalFxSends)
        return;
    pendingVocalFxSends = false;
    applyThisVocalFxSends();
}

void SmartFxPage::applyThisVocalFxSends()
{
    const auto kind = session.getKind();
    if (kind != DazodExternalMixerKind::xair && kind != DazodExternalMixerKind::flow8)
        return;

    // While analysis runs, the request waits and runPendingVocalFxSends applies it later. If
    // analysis is incomplete and not yet requested, it is requested and the request waits the same
    // way.
    if (session.analysisRunning)
    {
        pendingVocalFxSends = true;
        showVocalStatus ("Waiting for whole-song analysis - this vocal's FX sends will apply automatically.", MixerWindowLook::waiting);
        return;
    }
    if (! isAnalysisComplete (session.analysis) && ! session.analysisRequested)
    {
        pendingVocalFxSends = true;
        frame.requestWholeSongAnalysis();
        showVocalStatus ("Analysing the whole song - this vocal's FX sends will apply automatically.", MixerWindowLook::waiting);
        return;
    }

    // The rows are stored first without sending, since the design below sends them.
    sendSingerFxSendLive (false);

    auto& w = session.working;
    const bool flow8 = kind == DazodExternalMixerKind::flow8;
    const int count = flow8 ? 7 : juce::jmax (1, w.singerSlotCount);
    const int g = juce::jlimit (1, count, w.selectedSingerSlot);
    const DazodSingerProfile* profile = nullptr;
    const DazodSingerMixerSetup* setup = nullptr;
    int feed = g;

    // FLOW 8 takes the profile for the singer's slot. XR/MR uses the singer's own settings, after
    // a default mixer set-up is made, and feeds from the routed channel.
    if (flow8)
    {
        profile = ::singerProfileForSlot (w, kind, g);
    }
    else
    {
        auto& own = w.settings.singers[(size_t) g - 1];
        ::makeDefaultSingerMixerSetup (own, g, w.song);
        setup = &::currentModelMixerSetup (own, ::currentMixerModelIndex (w));
        profile = &own;
        const auto& singer = w.song.singers[(size_t) g - 1];
        feed = juce::jlimit (1, count, singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
    }

    // FLOW 8 passes 2 where XR/MR passes 1.
    const auto outcome = designSingerFxSends (w.song, g, profile, setup, feed, session.analysis, w.settings, session.liveSpace,
                                              flow8 ? 2 : 1, frame.mixerCommandSink());
    if (! outcome.completed)
    {
        showVocalStatus (outcome.error, MixerWindowLook::failure);
        return;
    }

    // Both families store what reached the mixer, so closing the window keeps it.
    if (! outcome.entries.isEmpty() && ! frame.commitRackDesign())
        return;

    refreshFxSlotChoices();
    // An empty design means no slot had Use ticked, and the status asks for one.
    if (outcome.entries.isEmpty())
        showVocalStatus ("This vocal has no FX sends enabled. Tick Use beside the rack slots you want first.", MixerWindowLook::waiting);
    else if (! flow8)
        frame.showVocalSentUntilAnswered ("THIS VOCAL'S FX SENDS SENT - " + outcome.summary + " | " + mixerNotAnsweredNote,
                                          "THIS VOCAL'S FX SENDS APPLIED - " + outcome.summary);
    else
        frame.showVocalDoneUnlessASendFails ("THIS VOCAL'S FX SENDS APPLIED - " + outcome.summary);
}

void SmartFxPage::singerFxUseToggled()
{
    // On XR/MR with the set-up page showing, the new Use flag is stored first so the sends read
    // it, then sent, then stored with a commit.
    if (session.getKind() == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
    {
        frame.storeSingerSetup (false);
        sendSingerFxSendLive (true);
        frame.storeSingerSetup (true);
    }
    else
    {
        sendSingerFxSendLive (true);
    }
    // The rows are reloaded afterwards from the working song or the singer's set-up.
    refreshFxSlotChoices();
}

void SmartFxPage::useGlobalRackToggled()
{
    // Turning Use Global off disables every configured slot but keeps its configuration. Turning
    // it on changes no slot.
    if (! isUsingGlobalRack())
    {
        storeSingerSendControls();
        for (auto& slot : session.working.song.fxSlots)
            if (slot.configured)
                slot.enabled = false;
        updateFxSlotEditButtons();
    }
    // Enablement follows the toggle in both directions.
    frame.updateMixerKindEnablement();
}

void SmartFxPage::recallGlobalRackToggled()
{
    // Every configured slot takes the toggle's recall state. Unconfigured slots keep theirs.
    const bool recall = isRecallingGlobalRack();
    for (auto& slot : session.working.song.fxSlots)
        if (slot.configured)
            slot.recallOnPlay = recall;
    storeSingerSendControls();
}
