// Smart vocal design from the window: the one-click run is the smart vocal desk's; the single
// rack slot and a singer's effect sends are designed here, through the desk's mixer sink, store
// and status lines. The designs themselves are plain functions.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerlink/XAirModelTables.h"

namespace
{
// Status colours for waiting or unused (amber), failure (red) and applied (green).
const juce::Colour amber { 0xffffcc4d }, red { 0xffff4d5a }, green { 0xff37d67a };

// Added to the "sent" texts that showSentUntilAnswered shows until the mixer replies.
const juce::String notAnsweredNote { "the mixer has not answered yet: check its IP address and CONNECT / TEST" };
} // namespace

// What a smart vocal design changed in the song and the selection, shown on every page.
void ExternalMixerSetupWindow::showRunChanges()
{
    reloadSelectionControls();
    smartFxPage.updateFxSlotStatusLabels();
}

//==============================================================================
// The song FX rack

void ExternalMixerSetupWindow::applySongFxRackSlot (int index)
{
    // Only kinds 1 and 2 have a song rack, and the index must fit that kind's rack size.
    const int kind = getMixerKindIndex();
    if ((kind != 1 && kind != 2) || index < 0 || index >= rackSizeForKind (kind))
        return;
    const bool flow8 = kind == 2;
    connectionPanel.pushSettings (false);
    const int n = index + 1;
    auto& w = session.working;

    // Nothing is designed for an Off / unused slot. Only the amber note is shown.
    if (! isRackSlotInUse (w.song.fxSlots[(size_t) index]))
    {
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), "FX" + juce::String (n) + " is Off / unused for this song.", amber);
        return;
    }

    // The design works from the analysis, the settings and the venue, and it sends its commands
    // through the desk's mixer sink.
    const auto outcome = designSongFxRackSlot (w.song, n, session.analysis, w.settings, session.liveSpace,
                                               smartVocalDesk.makeRackOptions (kind, smartFxPage.isRecallingGlobalRack()), smartVocalDesk.makeMixerCommandSink());
    // On failure the red error is shown and the delivery flags and song are left alone.
    if (! outcome.completed)
    {
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), outcome.error, red);
        return;
    }
    // Once the slot is marked delivered, later knob edits in applyLiveXAirSongFxEdit send only the
    // changed parameter instead of the whole slot.
    if (outcome.slotDelivered[(size_t) index])
        state.fxSlotAppliedLive[(size_t) index] = true;

    // FLOW commits and shows green straight away, without the wait for the mixer's answer used
    // below.
    if (flow8)
    {
        if (! smartVocalDesk.commitDesign (smartFxPage.getVocalStatusLine()))
            return;
        smartFxPage.updateFxSlotEditButtons();
        smartFxPage.updateFxSlotStatusLabels();
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), "FLOW FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged", green);
        return;
    }

    // Only when the designed slot is the selected one are the Global FX controls reloaded and the
    // delivery remembered by the sync.
    if (n == w.selectedFxSlot)
    {
        selectSingerSlot (w.selectedSingerSlot, n);
        refreshFxRackControls();
        if (outcome.slotDelivered[(size_t) index])
            smartFxPage.rememberLiveFxDelivery (w.song.space);   // the sync leaves what was just sent alone
    }
    smartFxPage.updateFxSlotEditButtons();
    smartFxPage.updateFxSlotStatusLabels();
    // When commitDesign returns false, the method stops before any sent or applied line is shown.
    if (! smartVocalDesk.commitDesign (smartFxPage.getVocalStatusLine()))
        return;

    // Takes two texts: the first, with the not-answered note, is shown until the mixer answers,
    // and the second replaces it after.
    smartVocalDesk.showSentUntilAnswered (smartFxPage.getVocalStatusLine(),
                           "GLOBAL FX" + juce::String (n) + " SENT FOR THIS SONG - " + outcome.summary + " | singer sends unchanged | " + notAnsweredNote,
                           "GLOBAL FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged");
}

//==============================================================================
// A singer's effect sends

void ExternalMixerSetupWindow::sendSingerFxSendLive (bool sendNow)
{
    // Skips calls that come from the window filling its own controls.
    if (state.refreshingControls)
        return;

    auto& w = session.working;
    const int kindId = mixerKindBoxId (currentKind());
    const bool flow8 = kindId == 3;
    // For mixers other than FLOW on the singer page, the singer setup is stored first, so the code
    // below reads its current values.
    if (! flow8 && showsSingerSetup (session.getPage()))
        singerSetupPage.storeSingerSetup (false);

    // FLOW always offers 7 singer slots. Other kinds use the working slot count, with a minimum of
    // 1.
    const int count = flow8 ? 7 : juce::jmax (1, w.singerSlotCount);
    const int g = juce::jlimit (1, count, w.selectedSingerSlot);
    const DazodSingerMixerSetup* setup = nullptr;
    bool profileConfigured = false;

    if (flow8)
    {
        w.song.singers[(size_t) g - 1].channel = g;
        const auto* profile = singerProfileForSlot (g);
        profileConfigured = profile != nullptr && profile->configured;
    }
    else
    {
        applySingerMixerSetup (g);
        auto& singer = w.song.singers[(size_t) g - 1];
        singer.profileSourceChannel = g;
        // A missing channel (0 or below) comes from the vocal channel box, or the slot number when
        // that box is unset, clamped to the count. Example: count 4, box id 0, g 3 gives channel
        // 3.
        if (singer.channel <= 0)
        {
            const int id = singerSetupPage.getVocalChannelId();
            singer.channel = juce::jlimit (1, count, id > 0 ? id : g);
        }
        auto& profile = w.settings.singers[(size_t) g - 1];
        // Makes sure the profile has a mixer setup, so setup is non-null for every kind except
        // FLOW, the only case where it is read below.
        makeDefaultSingerMixerSetup (profile, g);
        setup = &currentModelMixerSetup (profile);
        profileConfigured = profile.configured;
    }

    auto& singer = w.song.singers[(size_t) g - 1];
    const int rackSize = flow8 ? 2 : 4;
    // With parallel routing the singer's parallel channel feeds the effects, otherwise its own
    // channel does. Either is clamped to 1..singerSlotCount.
    const int feed = juce::jlimit (1, juce::jmax (1, w.singerSlotCount),
                                   singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
    bool anyUsed = false;

    for (int n = 1; n <= rackSize; ++n)
    {
        const auto& use = *static_cast<juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, n - 1)]);
        // FLOW uses the row's Use toggle. Other kinds need both the setup's global rack flag and
        // that slot's fxUse.
        const bool uses = flow8 ? use.getToggleState() : (setup->useGlobalFxRack && setup->fxUse[(size_t) n - 1]);
        float send = singer.fxSend[(size_t) n - 1];
        if (uses)
        {
            const float v = (float) smartFxPage.getSendSlider (n).getValue();
            // A used send whose slider sits at or below the off level becomes -18 dB, and any
            // other value is capped at 0 dB. Example: a slider at +4 gives 0.
            send = v <= smartVocalSendOffDb ? -18.0f : juce::jmin (0.0f, v);
        }
        // FLOW writes every slot, and an unused slot keeps its earlier value. Other kinds write
        // only the slots in use.
        if (flow8 || uses)
            singer.fxSend[(size_t) n - 1] = send;
        anyUsed = anyUsed || uses;

        const auto& slot = w.song.fxSlots[(size_t) n - 1];
        const bool isDelay = flow8 ? n == 2 : isXAirDelayEffectType (slot.algorithm);
        // Unused sends and Off slots go out as -60 dB. The rest are adjusted for the venue, with
        // FLOW slot 2 treated as the delay.
        const float value = (! uses || ! isRackSlotInUse (slot)) ? -60.0f : liveSendLevelDb (session.liveSpace, isDelay, send);

        // With sendNow false, the loop only stores the sends in the song.
        if (! sendNow)
            continue;
        juce::Result result = juce::Result::ok();
        if (flow8)
            result = controller->sendFlow8FxSend (g, n, value);
        else if (kindId == 2)
            result = controller->applyXAirFxSends (feed, n, value, singer.routingMode);
        // A failed send shows red, but the loop goes on with the remaining slots.
        if (result.failed())
            SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), result.getErrorMessage(), red);
    }

    // Once set, configured stays set, because the new value is ORed with the old one.
    singer.configured = singer.configured || anyUsed || profileConfigured || singer.dynamics.enabled;

    w.song.selectedVocalChannel = g;
    const int fx = juce::jlimit (1, rackSize, w.selectedFxSlot);
    // song.space follows the selected slot's send, clamped to this rack's size.
    w.song.space.sendDb = singer.fxSend[(size_t) fx - 1];
    if (! flow8)
    {
        w.song.space.routingMode = singer.routingMode;
        w.song.space.parallelChannel = singer.parallelChannel;
    }

    smartFxPage.getSelectedSlotSendSlider().setValue (w.song.space.sendDb, juce::dontSendNotification);
    updateLiveDeliveryText();
}

void ExternalMixerSetupWindow::applyThisVocalFxSends()
{
    const int kindId = mixerKindBoxId (currentKind());
    if (kindId != 2 && kindId != 3)
        return;

    // A running analysis defers the send to the desk, which applies it when the analysis ends.
    if (session.analysisRunning)
    {
        smartVocalDesk.sendVocalFxAfterAnalysis();
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), "Waiting for whole-song analysis - this vocal's FX sends will apply automatically.", amber);
        return;
    }
    // With no complete analysis and none requested, the send is queued and a whole-song analysis
    // is started.
    if (! isAnalysisComplete (session.analysis) && ! session.analysisRequested)
    {
        smartVocalDesk.sendVocalFxAfterAnalysis();
        requestWholeSongAnalysis();
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), "Analysing the whole song - this vocal's FX sends will apply automatically.", amber);
        return;
    }

    // Stores the send controls into the song without sending, so the design starts from what the
    // page shows.
    sendSingerFxSendLive (false);

    auto& w = session.working;
    const bool flow8 = kindId == 3;
    const int count = flow8 ? 7 : juce::jmax (1, w.singerSlotCount);
    const int g = juce::jlimit (1, count, w.selectedSingerSlot);
    const DazodSingerProfile* profile = nullptr;
    const DazodSingerMixerSetup* setup = nullptr;
    int feed = g;

    if (flow8)
    {
        profile = singerProfileForSlot (g);
    }
    else
    {
        auto& own = w.settings.singers[(size_t) g - 1];
        makeDefaultSingerMixerSetup (own, g);
        setup = &currentModelMixerSetup (own);
        profile = &own;
        const auto& singer = w.song.singers[(size_t) g - 1];
        // Same feed rule as in sendSingerFxSendLive, here clamped to the singer count.
        feed = juce::jlimit (1, count, singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
    }

    const auto outcome = designSingerFxSends (w.song, g, profile, setup, feed, session.analysis, w.settings, session.liveSpace,
                                              flow8 ? 2 : 1, smartVocalDesk.makeMixerCommandSink());
    if (! outcome.completed)
    {
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), outcome.error, red);
        return;
    }

    // Both families store what reached the mixer, so closing the window keeps it.
    if (! outcome.entries.isEmpty() && ! smartVocalDesk.commitDesign (smartFxPage.getVocalStatusLine()))
        return;

    refreshFxSlotChoices();
    if (outcome.entries.isEmpty())
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), "This vocal has no FX sends enabled. Tick Use beside the rack slots you want first.", amber);
    else if (! flow8)
        smartVocalDesk.showSentUntilAnswered (smartFxPage.getVocalStatusLine(), "THIS VOCAL'S FX SENDS SENT - " + outcome.summary + " | " + notAnsweredNote,
                               "THIS VOCAL'S FX SENDS APPLIED - " + outcome.summary);
    else
        SmartVocalDesk::showStatus (smartFxPage.getVocalStatusLine(), "THIS VOCAL'S FX SENDS APPLIED - " + outcome.summary, green);
}

void ExternalMixerSetupWindow::singerFxUseToggled (int row)
{
    if (state.refreshingControls || row < 1 || row > 4)
        return;

    const auto& use = *static_cast<juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, row - 1)]);
    auto& slider = smartFxPage.getSendSlider (row);
    // Ticking Use on a slider that is at the off level sets it to -18 dB, so the send does not go
    // out as off.
    if (use.getToggleState() && slider.getValue() <= smartVocalSendOffDb)
        slider.setValue (-18.0, juce::dontSendNotification);

    // For X Air on the singer page, the setup is stored on both sides of the send, with false
    // before it and true after it.
    if (currentKind() == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
    {
        singerSetupPage.storeSingerSetup (false);
        sendSingerFxSendLive (true);
        singerSetupPage.storeSingerSetup (true);
    }
    else
    {
        sendSingerFxSendLive (true);
    }
    refreshFxSlotChoices();
}

void ExternalMixerSetupWindow::useGlobalRackToggled()
{
    if (! smartFxPage.isUsingGlobalRack())
    {
        // Switching the global rack off stores the sends, then disables every configured slot of
        // the song.
        storeSingerSendControls();
        for (auto& slot : session.working.song.fxSlots)
            if (slot.configured)
                slot.enabled = false;
        smartFxPage.updateFxSlotEditButtons();
    }
    updateMixerKindEnablement();
}

void ExternalMixerSetupWindow::recallGlobalRackToggled()
{
    const bool recall = smartFxPage.isRecallingGlobalRack();
    // Only configured slots take the recall flag, and the singer sends are stored after.
    for (auto& slot : session.working.song.fxSlots)
        if (slot.configured)
            slot.recallOnPlay = recall;
    storeSingerSendControls();
}
