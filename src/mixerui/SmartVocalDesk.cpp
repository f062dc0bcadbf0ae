/*
 * Drives the mixer window's smart vocal design and its two status lines. run() builds one
 * SmartVocalRun on first use, whose sinks send commands and dynamics through the controller inside
 * a MixerDelivery::Scope on the matching line's delivery. runForSong and analysisDelivered copy
 * the controls into the session, start or resume that run, and show its result. A status with an
 * applied text is shown as sent and handed to answerWatch together with the line's delivery;
 * runTimerStep then rewrites the line in green, or in red when a queued send failed. pendingRun
 * decides whether a delivered analysis resumes the run or goes to the dynamics section's own
 * design.
 */
#include "mixerui/SmartVocalDesk.h"
#include "mixerui/MixerWindowLook.h"
#include "mixersession/MixerWorkingState.h"
#include "mixerlink/XAirMonitor.h"

#include <utility>

namespace
{
// Amber, and any tone not listed, falls through to the waiting colour.
juce::Colour colourOf (SmartVocalRun::Tone tone)
{
    switch (tone)
    {
        case SmartVocalRun::Tone::red:   return MixerWindowLook::failure;
        case SmartVocalRun::Tone::green: return MixerWindowLook::success;
        case SmartVocalRun::Tone::blue:  return MixerWindowLook::accent;
        case SmartVocalRun::Tone::amber: break;
    }
    return MixerWindowLook::waiting;
}
} // namespace

// Only references are held, so the session, controller, state, labels and frame must outlive the
// desk.
SmartVocalDesk::SmartVocalDesk (MixerSession& s, DazodExternalMixerController& c, MixerWindowState& st,
                                juce::Label& vocalLine, juce::Label& dynLine, Frame& f)
    : session (s), controller (c), state (st), smartVocalLine (vocalLine), dynamicsLine (dynLine), frame (f)
{
}

//==============================================================================
// The status lines

void SmartVocalDesk::showStatus (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}

std::shared_ptr<MixerDelivery>& SmartVocalDesk::sendsOf (const juce::Label& label)
{
    // The dynamics label picks dynamicsSends, and any other label picks vocalSends. An empty slot
    // is refilled with a fresh delivery, so a line always has one to collect into.
    auto& sends = &label == &dynamicsLine ? dynamicsSends : vocalSends;
    if (sends == nullptr)
        sends = std::make_shared<MixerDelivery>();
    return sends;
}

std::shared_ptr<MixerDelivery> SmartVocalDesk::takeSendsOf (const juce::Label& label)
{
    // Hands the line's delivery to the caller and leaves the slot null. The next send through
    // sendsOf then starts a new delivery, and the watched one keeps only this action's sends.
    return std::exchange (sendsOf (label), nullptr);
}

void SmartVocalDesk::showRunStatus (juce::Label& label, const SmartVocalRun::Status& status)
{
    // An unset status leaves the line exactly as it was.
    if (! status.set)
        return;
    showStatus (label, status.text, colourOf (status.tone));
    // With an applied text the line waits for the mixer's answer. A green status without one is
    // final unless a send fails. Any other tone is only shown.
    if (status.appliedText.isNotEmpty())
    {
        showSentUntilAnswered (label, status.text, status.appliedText);
    }
    else if (status.tone == SmartVocalRun::Tone::green)
    {
        showDoneUnlessASendFails (label, status.text);
    }
}

void SmartVocalDesk::showDoneUnlessASendFails (juce::Label& label, const juce::String& text)
{
    // Watched even when all is out already: one of its sends may have failed, and the delivery
    // is this action's, never the next one's.
    showStatus (label, text, MixerWindowLook::success);
    // The same text goes in as both the sent and the applied text, so a later non-failed upgrade
    // rewrites the line with its own words in green.
    answerWatch.watch (&label == &dynamicsLine ? MixerAnswerWatch::Line::dynamics : MixerAnswerWatch::Line::smartVocal,
                       text, text, takeSendsOf (label), false);
}

void SmartVocalDesk::showSentUntilAnswered (juce::Label& label, const juce::String& sentText, const juce::String& appliedText)
{
    // runTimerStep later compares the label's text with this sent text before it shows the applied
    // one.
    showStatus (label, sentText, MixerWindowLook::waiting);
    answerWatch.watch (&label == &dynamicsLine ? MixerAnswerWatch::Line::dynamics : MixerAnswerWatch::Line::smartVocal,
                       sentText, appliedText, takeSendsOf (label));
}

void SmartVocalDesk::runTimerStep()
{
    // With no monitor, the watch's tick is given -1 as the accepted datagram count.
    const auto* monitor = controller.getMonitor();
    for (const auto& upgrade : answerWatch.tick (controller.isSendQueueIdle(), monitor != nullptr ? monitor->getAcceptedDatagrams() : -1))
    {
        // Each upgrade names its line; anything other than dynamics lands on the SMART VOCAL line.
        auto& label = upgrade.line == MixerAnswerWatch::Line::dynamics ? dynamicsLine : smartVocalLine;
        // A failed queued send is shown whatever the line says now: the mixer did not get it.
        if (upgrade.failed)
            showStatus (label, upgrade.appliedText, MixerWindowLook::failure);
        // A line written over since the send is left alone.
        else if (label.getText() == upgrade.sentText)
            showStatus (label, upgrade.appliedText, MixerWindowLook::success);
    }
}

//==============================================================================
// The designs

SmartVocalRackOptions SmartVocalDesk::makeRackOptions (DazodExternalMixerKind kind, bool recallWithSong) const
{
    SmartVocalRackOptions options;
    options.kind = rackDesignKind (kind);
    options.singerSlotCount = session.working.singerSlotCount;
    options.recallWithSong = recallWithSong;
    // FLOW 8 only: slots 1 to 7 fill profile indices 0 to 6, so slot 3 goes to flow8Profiles[2].
    if (kind == DazodExternalMixerKind::flow8)
        for (int j = 1; j <= 7; ++j)
            options.flow8Profiles[(size_t) j - 1] = singerProfileForSlot (session.working, session.getKind(), j);
    return options;
}

SmartVocalCommandSink SmartVocalDesk::makeMixerCommandSink()
{
    // The sink captures the desk through this and the controller by pointer, so it must not
    // outlive either of them.
    auto* mixer = &controller;
    return [this, mixer] (const SmartVocalMixerCommand& c) -> juce::Result
    {
        // The scope lasts for this one command and is built on the SMART VOCAL line's delivery.
        // sendsOf makes a fresh delivery if a watch took the last one.
        const MixerDelivery::Scope toTheLine (sendsOf (smartVocalLine));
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
        // A type outside the switch returns ok without calling the mixer.
        return juce::Result::ok();
    };
}

bool SmartVocalDesk::commitDesign (juce::Label& statusLabel)
{
    // With no commit callback the design stays in the window (commitDesignedSong says ok).
    const auto result = frame.commitDesignedSong();
    if (result.failed())
    {
        // The error message replaces the label's text in the failure colour, and the call returns
        // false.
        showStatus (statusLabel, result.getErrorMessage(), MixerWindowLook::failure);
        return false;
    }
    return true;
}

SmartVocalRun& SmartVocalDesk::run()
{
    // The run is built once; later calls reuse the same run and its sinks.
    if (smartVocalRun == nullptr)
    {
        SmartVocalRun::MixerSink sink;
        sink.commands = makeMixerCommandSink();
        auto* mixer = &controller;
        sink.xairDynamics = [this, mixer] (const DazodSmartVocalDynamicsState& d)
        {
            // Dynamics report to the dynamics line's delivery, not to the SMART VOCAL line's.
            const MixerDelivery::Scope toTheLine (sendsOf (dynamicsLine));
            return mixer->applyXAirVocalDynamics (d);
        };
        sink.flow8Compressor = [this, mixer] (int input, float mixPercent)
        {
            const MixerDelivery::Scope toTheLine (sendsOf (dynamicsLine));
            return mixer->sendFlow8CompressorAmount (input, mixPercent);
        };
        // The sink is moved into the run, and its lambdas keep pointing back at this desk.
        smartVocalRun = std::make_unique<SmartVocalRun> (session, std::move (sink));
    }
    return *smartVocalRun;
}

void SmartVocalDesk::takeControlsIntoSession()
{
    // The controls are what the user sees: the design starts from them.
    if (session.getKind() == DazodExternalMixerKind::xair && showsSingerSetup (session.getPage()))
        frame.storeSingerSetupControls();
    // This is read after the singer set-up is stored, and it is pushed to the controller only when
    // a mixer kind is chosen.
    session.controls = frame.readControlValues();
    if (session.getKind() != DazodExternalMixerKind::none)
        frame.pushMixerSettings();
}

void SmartVocalDesk::showRunResult (const SmartVocalRun::Result& r)
{
    frame.rackDesignDelivered (r.slotDelivered, r.rackDesigned);

    if (session.getKind() != DazodExternalMixerKind::none)
        frame.showRunChanges();

    // Each line changes only if the run set its status.
    showRunStatus (smartVocalLine, r.smartVocal);
    showRunStatus (dynamicsLine, r.dynamics);
    if (r.connection.set)
        frame.showConnectionStatus (r.connection.text, colourOf (r.connection.tone));
    if (r.page != SmartVocalRun::PageToOpen::none)
        frame.showRunPage();
}

//==============================================================================
// The one-click run and the analysis hand-off

void SmartVocalDesk::runForSong()
{
    // The controls go in first so that the run designs from what the window shows.
    takeControlsIntoSession();
    const auto result = run().start();
    // An unfinished run waits for the analysis. The dynamics section's own pending design is
    // dropped, so that analysisDelivered resumes only the run.
    pendingRun = ! result.finished;
    if (pendingRun)
        frame.dropPendingDynamicsDesign();
    showRunResult (result);
    if (result.askForAnalysis)
        frame.requestWholeSongAnalysis();
}

void SmartVocalDesk::analysisDelivered()
{
    if (pendingRun)
    {
        // The flag is cleared before resuming and set again from the result, so a run that is
        // still unfinished keeps waiting for another analysis.
        pendingRun = false;
        frame.dropPendingDynamicsDesign();
        takeControlsIntoSession();
        const auto result = run().analysisDelivered();
        pendingRun = ! result.finished;
        showRunResult (result);
        if (result.askForAnalysis)
            frame.requestWholeSongAnalysis();
    }
    else
    {
        // When no run is waiting, the analysis goes to the dynamics section's own design.
        frame.dynamicsAnalysisDelivered();
    }

    // This runs in both branches, after the run or the dynamics design.
    frame.runPendingVocalFxSends();
}
