// Smart vocal design from the window: the one-click run (and the vocal dynamics section's
// design) go through SmartVocalRun over the window's session, with the window's controller as
// their mixer, which the SMART FX page's rack slot and send designs use too. The designs
// themselves are plain functions; the window shows their status lines.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerlink/XAirMonitor.h"

#include <utility>

namespace
{
const juce::Colour amber { 0xffffcc4d }, red { 0xffff4d5a }, green { 0xff37d67a }, blue { 0xff49b6ff };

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
    smartFxPage.designDelivered (r.slotDelivered, r.rackDesigned);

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

    smartFxPage.runPendingVocalFxSends();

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
