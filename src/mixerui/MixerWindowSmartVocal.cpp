// Smart vocal design from the window: the one-click run (and the vocal dynamics section's
// design) go through SmartVocalRun over the window's session, with the window's controller as
// their mixer; the single rack slot and a singer's effect sends are designed here. The designs
// themselves are plain functions; the window shows their status lines.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"

#include <utility>

namespace
{
const juce::Colour amber { 0xffffcc4d }, red { 0xffff4d5a }, green { 0xff37d67a }, blue { 0xff49b6ff };

const juce::String notAnsweredNote { "the mixer has not answered yet: check its IP address and CONNECT / TEST" };

juce::Colour colourOf (SmartVocalRun::Tone tone)
{
    switch (tone)
    {
        case SmartVocalRun::Tone::red:   return red;
        case SmartVocalRun::Tone::green: return green;
        case SmartVocalRun::Tone::blue:  return blue;
        case SmartVocalRun::Tone::amber: break;
    }
    return amber;
}
} // namespace

//==============================================================================
// Shared pieces

void ExternalMixerSetupWindow::showStatus (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}

void ExternalMixerSetupWindow::showRunStatus (juce::Label& label, const SmartVocalRun::Status& status)
{
    if (! status.set)
        return;
    showStatus (label, status.text, colourOf (status.tone));
    if (status.appliedText.isNotEmpty())
        showSentUntilAnswered (label, status.text, status.appliedText);
}

void ExternalMixerSetupWindow::showSentUntilAnswered (juce::Label& label, const juce::String& sentText, const juce::String& appliedText)
{
    showStatus (label, sentText, amber);
    answerWatch.watch (&label == &vocalDynamicsSection.getStatusLine() ? MixerAnswerWatch::Line::dynamics : MixerAnswerWatch::Line::smartVocal,
                       sentText, appliedText);
}

void ExternalMixerSetupWindow::runAnswerWatch()
{
    const auto* monitor = controller->getMonitor();
    for (const auto& upgrade : answerWatch.tick (controller->isSendQueueIdle(), monitor != nullptr ? monitor->getAcceptedDatagrams() : -1))
    {
        auto& label = upgrade.line == MixerAnswerWatch::Line::dynamics ? vocalDynamicsSection.getStatusLine() : smartFxPage.getVocalStatusLine();
        if (label.getText() == upgrade.sentText)
            showStatus (label, upgrade.appliedText, green);
    }
}

SmartVocalRackOptions ExternalMixerSetupWindow::makeRackOptions (int kind)
{
    SmartVocalRackOptions options;
    options.kind = kind;
    options.singerSlotCount = session.working.singerSlotCount;
    options.recallWithSong = smartFxPage.isRecallingGlobalRack();
    if (kind == 2)
        for (int j = 1; j <= 7; ++j)
            options.flow8Profiles[(size_t) j - 1] = singerProfileForSlot (j);
    return options;
}

SmartVocalCommandSink ExternalMixerSetupWindow::makeMixerCommandSink()
{
    auto* mixer = controller.get();
    return [mixer] (const SmartVocalMixerCommand& c) -> juce::Result
    {
        using Type = SmartVocalMixerCommand::Type;
        switch (c.type)
        {
            case Type::xairFxSlot:      return mixer->applySmartVocalFx (c.fx);
            case Type::xairFxSend:      return mixer->applyXAirFxSends (c.channel, c.slot, c.db, c.routing);
            case Type::flow8FxSlot:     return mixer->applyFlow8FxSlot (c.fx);
            case Type::flow8FxBusLevel: return mixer->sendFlow8FxBusLevel (c.slot, c.db);
            case Type::flow8FxSend:     return mixer->sendFlow8FxSend (c.channel, c.slot, c.db);
            case Type::flow8FxMute:     return mixer->sendFlow8FxMute (c.muted);
        }
        return juce::Result::ok();
    };
}

bool ExternalMixerSetupWindow::commitDesign (juce::Label& statusLabel)
{
    if (state.callbacks.commitSongState == nullptr)
        return true;

    const auto result = commitWithSend (false);
    if (result.failed())
    {
        showStatus (statusLabel, result.getErrorMessage(), red);
        return false;
    }
    return true;
}

//==============================================================================
// The run over the window's session

SmartVocalRun& ExternalMixerSetupWindow::smartVocal()
{
    if (smartVocalRun == nullptr)
    {
        SmartVocalRun::MixerSink sink;
        sink.commands = makeMixerCommandSink();
        auto* mixer = controller.get();
        sink.xairDynamics = [mixer] (const DazodSmartVocalDynamicsState& d) { return mixer->applyXAirVocalDynamics (d); };
        sink.flow8Compressor = [mixer] (int input, float mixPercent) { return mixer->sendFlow8CompressorAmount (input, mixPercent); };
        smartVocalRun = std::make_unique<SmartVocalRun> (session, std::move (sink));
    }
    return *smartVocalRun;
}

void ExternalMixerSetupWindow::takeControlsIntoSession()
{
    // The controls are what the user sees: the design starts from them.
    if (currentKind() == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
        singerSetupPage.storeSingerSetup (false);
    session.controls = readControlValues();
    if (currentKind() != DazodExternalMixerKind::none)
        connectionPanel.pushSettings (false);
}

void ExternalMixerSetupWindow::showRunResult (const SmartVocalRun::Result& r)
{
    for (size_t n = 0; n < r.slotDelivered.size(); ++n)
        if (r.slotDelivered[n])
            state.fxSlotAppliedLive[n] = true;
    if (r.rackDesigned)
        state.fxEditStaged = false;

    // What the run changed in the song and the selection, shown.
    if (currentKind() != DazodExternalMixerKind::none)
    {
        reloadSelectionControls();
        smartFxPage.updateFxSlotStatusLabels();
    }

    showRunStatus (smartFxPage.getVocalStatusLine(), r.smartVocal);
    showRunStatus (vocalDynamicsSection.getStatusLine(), r.dynamics);
    if (r.connection.set)
        connectionPanel.showStatus (r.connection.text, colourOf (r.connection.tone));
    if (r.page != SmartVocalRun::PageToOpen::none)
        updateVoiceSectionTexts();
}

//==============================================================================
// The analysis hand-off and the one-click run

void ExternalMixerSetupWindow::runPendingDesignSteps()
{
    if (pendingSmartVocalRun)
    {
        pendingSmartVocalRun = false;
        vocalDynamicsSection.dropPendingDesign();
        takeControlsIntoSession();
        const auto result = smartVocal().analysisDelivered();
        pendingSmartVocalRun = ! result.finished;
        showRunResult (result);
        if (result.askForAnalysis)
            requestWholeSongAnalysis();
    }
    else
    {
        vocalDynamicsSection.analysisDelivered();
    }

    if (pendingVocalFxSends)
    {
        pendingVocalFxSends = false;
        applyThisVocalFxSends();
    }

    backingEqPage.analysisDelivered();
}

void ExternalMixerSetupWindow::runSmartVocalForSong()
{
    takeControlsIntoSession();
    const auto result = smartVocal().start();
    pendingSmartVocalRun = ! result.finished;
    if (pendingSmartVocalRun)
        vocalDynamicsSection.dropPendingDesign();
    showRunResult (result);
    if (result.askForAnalysis)
        requestWholeSongAnalysis();
}

//==============================================================================
// The song FX rack

void ExternalMixerSetupWindow::applySongFxRackSlot (int index)
{
    const int kind = getMixerKindIndex();
    if ((kind != 1 && kind != 2) || index < 0 || index >= rackSizeForKind (kind))
        return;
    const bool flow8 = kind == 2;
    connectionPanel.pushSettings (false);
    const int n = index + 1;
    auto& w = session.working;

    if (! isRackSlotInUse (w.song.fxSlots[(size_t) index]))
    {
        showStatus (smartFxPage.getVocalStatusLine(), "FX" + juce::String (n) + " is Off / unused for this song.", amber);
        return;
    }

    const auto outcome = designSongFxRackSlot (w.song, n, session.analysis, w.settings, session.liveSpace,
                                               makeRackOptions (kind), makeMixerCommandSink());
    if (! outcome.completed)
    {
        showStatus (smartFxPage.getVocalStatusLine(), outcome.error, red);
        return;
    }
    if (outcome.slotDelivered[(size_t) index])
        state.fxSlotAppliedLive[(size_t) index] = true;

    if (flow8)
    {
        if (! commitDesign (smartFxPage.getVocalStatusLine()))
            return;
        smartFxPage.updateFxSlotEditButtons();
        smartFxPage.updateFxSlotStatusLabels();
        showStatus (smartFxPage.getVocalStatusLine(), "FLOW FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged", green);
        return;
    }

    if (n == w.selectedFxSlot)
    {
        selectSingerSlot (w.selectedSingerSlot, n);
        refreshFxRackControls();
        if (outcome.slotDelivered[(size_t) index])
            smartFxPage.rememberLiveFxDelivery (w.song.space);   // the sync leaves what was just sent alone
    }
    smartFxPage.updateFxSlotEditButtons();
    smartFxPage.updateFxSlotStatusLabels();
    if (! commitDesign (smartFxPage.getVocalStatusLine()))
        return;

    showSentUntilAnswered (smartFxPage.getVocalStatusLine(),
                           "GLOBAL FX" + juce::String (n) + " SENT FOR THIS SONG - " + outcome.summary + " | singer sends unchanged | " + notAnsweredNote,
                           "GLOBAL FX" + juce::String (n) + " APPLIED FOR THIS SONG - " + outcome.summary + " | singer sends unchanged");
}

//==============================================================================
// A singer's effect sends

void ExternalMixerSetupWindow::sendSingerFxSendLive (bool sendNow)
{
    if (state.refreshingControls)
        return;

    auto& w = session.working;
    const int kindId = mixerKindBoxId (currentKind());
    const bool flow8 = kindId == 3;
    if (! flow8 && showsSingerSetup (session.getPage()))
        singerSetupPage.storeSingerSetup (false);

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
        if (singer.channel <= 0)
        {
            const int id = singerSetupPage.getVocalChannelId();
            singer.channel = juce::jlimit (1, count, id > 0 ? id : g);
        }
        auto& profile = w.settings.singers[(size_t) g - 1];
        makeDefaultSingerMixerSetup (profile, g);
        setup = &currentModelMixerSetup (profile);
        profileConfigured = profile.configured;
    }

    auto& singer = w.song.singers[(size_t) g - 1];
    const int rackSize = flow8 ? 2 : 4;
    const int feed = juce::jlimit (1, juce::jmax (1, w.singerSlotCount),
                                   singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
    bool anyUsed = false;

    for (int n = 1; n <= rackSize; ++n)
    {
        const auto& use = *static_cast<juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, n - 1)]);
        const bool uses = flow8 ? use.getToggleState() : (setup->useGlobalFxRack && setup->fxUse[(size_t) n - 1]);
        float send = singer.fxSend[(size_t) n - 1];
        if (uses)
        {
            const float v = (float) smartFxPage.getSendSlider (n).getValue();
            send = v <= smartVocalSendOffDb ? -18.0f : juce::jmin (0.0f, v);
        }
        if (flow8 || uses)
            singer.fxSend[(size_t) n - 1] = send;
        anyUsed = anyUsed || uses;

        const auto& slot = w.song.fxSlots[(size_t) n - 1];
        const bool isDelay = flow8 ? n == 2 : isXAirDelayEffectType (slot.algorithm);
        const float value = (! uses || ! isRackSlotInUse (slot)) ? -60.0f : liveSendLevelDb (session.liveSpace, isDelay, send);

        if (! sendNow)
            continue;
        juce::Result result = juce::Result::ok();
        if (flow8)
            result = controller->sendFlow8FxSend (g, n, value);
        else if (kindId == 2)
            result = controller->applyXAirFxSends (feed, n, value, singer.routingMode);
        if (result.failed())
            showStatus (smartFxPage.getVocalStatusLine(), result.getErrorMessage(), red);
    }

    singer.configured = singer.configured || anyUsed || profileConfigured || singer.dynamics.enabled;

    w.song.selectedVocalChannel = g;
    const int fx = juce::jlimit (1, rackSize, w.selectedFxSlot);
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

    if (session.analysisRunning)
    {
        pendingVocalFxSends = true;
        showStatus (smartFxPage.getVocalStatusLine(), "Waiting for whole-song analysis - this vocal's FX sends will apply automatically.", amber);
        return;
    }
    if (! isAnalysisComplete (session.analysis) && ! session.analysisRequested)
    {
        pendingVocalFxSends = true;
        requestWholeSongAnalysis();
        showStatus (smartFxPage.getVocalStatusLine(), "Analysing the whole song - this vocal's FX sends will apply automatically.", amber);
        return;
    }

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
        feed = juce::jlimit (1, count, singer.routingMode == DazodVocalRouting::parallel ? singer.parallelChannel : singer.channel);
    }

    const auto outcome = designSingerFxSends (w.song, g, profile, setup, feed, session.analysis, w.settings, session.liveSpace,
                                              flow8 ? 2 : 1, makeMixerCommandSink());
    if (! outcome.completed)
    {
        showStatus (smartFxPage.getVocalStatusLine(), outcome.error, red);
        return;
    }

    // Both families store what reached the mixer, so closing the window keeps it.
    if (! outcome.entries.isEmpty() && ! commitDesign (smartFxPage.getVocalStatusLine()))
        return;

    refreshFxSlotChoices();
    if (outcome.entries.isEmpty())
        showStatus (smartFxPage.getVocalStatusLine(), "This vocal has no FX sends enabled. Tick Use beside the rack slots you want first.", amber);
    else if (! flow8)
        showSentUntilAnswered (smartFxPage.getVocalStatusLine(), "THIS VOCAL'S FX SENDS SENT - " + outcome.summary + " | " + notAnsweredNote,
                               "THIS VOCAL'S FX SENDS APPLIED - " + outcome.summary);
    else
        showStatus (smartFxPage.getVocalStatusLine(), "THIS VOCAL'S FX SENDS APPLIED - " + outcome.summary, green);
}

void ExternalMixerSetupWindow::singerFxUseToggled (int row)
{
    if (state.refreshingControls || row < 1 || row > 4)
        return;

    const auto& use = *static_cast<juce::Button*> (controlTable[(size_t) mixerControlAt (MixerControl::sendUse1, row - 1)]);
    auto& slider = smartFxPage.getSendSlider (row);
    if (use.getToggleState() && slider.getValue() <= smartVocalSendOffDb)
        slider.setValue (-18.0, juce::dontSendNotification);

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
    for (auto& slot : session.working.song.fxSlots)
        if (slot.configured)
            slot.recallOnPlay = recall;
    storeSingerSendControls();
}
