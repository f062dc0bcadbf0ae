/*
 * Keeps one strip's live state in step with the mixer controller. load turns a recall into
 * controls and a gain section. Fader and knob moves clamp the value, mark their pacer pending and
 * try to send. tick retries pending sends, runs the meter logic, advances the gain check and lets
 * the controls follow what the mixer reports. Every send first calls pushSettings so the
 * controller has the window's current settings. recall(kind) is rebuilt from the controls each
 * time, so sends always carry the current channel mapping and gain mode.
 */
#include "mixersession/SourceStripLive.h"
#include "mixersession/MixerWorkingState.h"

#include "mixerlink/DazodExternalMixerController.h"

// Both pacers read the same clock; the fader and the gain keep separate send intervals.
SourceStripLive::SourceStripLive (DazodExternalMixerController& c, const MillisecondClock& k, std::function<void()> push)
    : controller (c), clock (k), pushSettings (std::move (push)),
      faderPacer (k, stripFaderSendIntervalMs), gainPacer (k, stripGainSendIntervalMs)
{
}

void SourceStripLive::load (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& r)
{
    controls = stripControlsFromRecall (kind, r);
    refreshGainSection (kind);
}

// Facts are asked of the controller for channel A, the channel whose headamp range and index the
// gain section uses.
StripMixerFacts SourceStripLive::mixerFacts() const
{
    StripMixerFacts facts;
    const int channel = controls.channelA();
    facts.model = controller.getDetectedModel();
    facts.lineInput = controller.getHeadampGainRange (channel, facts.headampMinDb, facts.headampMaxDb);
    facts.headampIndex = controller.xairHeadampIndexForChannel (channel);
    facts.hasUsbReturnTrim = controller.xairModelHasUsbReturnTrim();
    return facts;
}

const StripGainSection& SourceStripLive::refreshGainSection (DazodExternalMixerKind kind)
{
    // When nothing changed (no mixer kind), the previous section and the knob value are kept.
    const auto section = stripGainSection (kind, controls, mixerFacts());
    if (section.unchanged)
        return gainSection;
    gainSection = section;
    if (section.recallGainOff)
        controls.recallGain = false;
    if (section.flowStatus)
        status = StripStatus::flowUseEzGain();
    // The knob holds only what its range allows.
    controls.gainDb = juce::jlimit (section.knobMinDb, section.knobMaxDb, controls.gainDb);
    return gainSection;
}

juce::Result SourceStripLive::faderMoved (DazodExternalMixerKind kind, float db, bool dragEnded)
{
    controls.faderDb = juce::jlimit (controls.faderMinDb, controls.faderMaxDb, db);
    faderPacer.markPending();
    return sendFader (kind, dragEnded);
}

juce::Result SourceStripLive::gainMoved (DazodExternalMixerKind kind, float db, bool force)
{
    // The range is the last refreshed gain section, so refreshGainSection must run after a channel
    // or mode change for this clamp to be right.
    controls.gainDb = juce::jlimit (gainSection.knobMinDb, gainSection.knobMaxDb, db);
    gainPacer.markPending();
    return sendGain (kind, force);
}

juce::Result SourceStripLive::sendFader (DazodExternalMixerKind kind, bool force)
{
    // A skipped send returns ok and leaves the pacer pending, so tick tries again once the
    // interval allows.
    if (! controls.externalControl || ! faderPacer.maySend (force))
        return juce::Result::ok();
    pushSettings();
    const auto result = controller.setChannelFader (kind, recall (kind), controls.faderDb);
    // Only success clears pending; a failed fader send stays pending and is retried on a later
    // tick.
    if (result.wasOk())
        faderPacer.sent();
    return result;
}

juce::Result SourceStripLive::sendGain (DazodExternalMixerKind kind, bool force)
{
    if (! controls.externalControl || ! gainSection.visible || ! gainPacer.maySend (force))
        return juce::Result::ok();
    pushSettings();
    const auto r = recall (kind);
    // Gain control off: nothing is sent and no error is reported.
    if (r.gainMode == 0)
        return juce::Result::ok();
    const auto result = controller.setInputGain (kind, r, controls.gainDb);
    if (result.failed())
    {
        gainPacer.failed();   // tried again later, not at every tick
        readback = result.getErrorMessage();
        return result;
    }
    gainPacer.sent();
    readback = liveGainSentText (controls.gainDb);
    return result;
}

juce::Result SourceStripLive::muteClicked (DazodExternalMixerKind kind, bool muteOn)
{
    controls.muteOn = muteOn;
    // Without external control the new state is only held in the controls.
    if (! stripMuteClickSends (controls))
        return juce::Result::ok();
    pushSettings();
    return controller.setChannelMute (kind, recall (kind), muteOn);
}

void SourceStripLive::checkClicked (DazodExternalMixerKind kind)
{
    const auto click = gainCheckClick (kind, controls);
    readback = click.readback;
    // A check starts only on XR/MR with a mapped channel; otherwise the readback explains why.
    if (click.start)
        check.start (clock.now());
}

StripMixerReadings SourceStripLive::mixerReadings (DazodExternalMixerKind kind) const
{
    StripMixerReadings readings;
    const int a = controls.channelA();
    // Meters exist only on XR/MR; FLOW 8 and unmapped strips give empty readings.
    if (kind != DazodExternalMixerKind::xair || a <= 0)
        return readings;
    readings.hasMeterA = controller.hasChannelMeter (a);
    readings.meterADb = controller.getChannelMeterDb (a);
    if (const int b = controls.channelB(); b > 0)
    {
        readings.hasMeterB = controller.hasChannelMeter (b);
        readings.meterBDb = controller.getChannelMeterDb (b);
    }
    float db = 0.0f;
    bool muted = false;
    // Each optional reading is set only when the controller has a value, so the meter logic
    // follows nothing it has not heard.
    if (controller.getChannelFader (a, db))
        readings.faderDb = db;
    if (controller.getChannelMuted (a, muted))
        readings.muted = muted;
    const int gainMode = recall (kind).gainMode;
    if (gainMode != 0 && controller.getInputGainDb (a, gainMode, db))
        readings.inputGainDb = db;
    return readings;
}

juce::Result SourceStripLive::tick (DazodExternalMixerKind kind, bool faderHeld, bool knobHeld,
                                    bool multitrack, const DazodExternalMixerAnalysis& analysis)
{
    auto first = juce::Result::ok();
    // Every step still runs after a failure; only the first failure is returned.
    const auto keep = [&first] (const juce::Result& r) { if (first.wasOk() && r.failed()) first = r; };

    if (faderPacer.isPending())
        keep (sendFader (kind, false));
    if (gainPacer.isPending())
        keep (sendGain (kind, false));

    const auto t = stripMeterTick (kind, controls, mixerReadings (kind), ballistics, faderHeld, knobHeld);
    // Clamped to -100..10 dB, so a wild bar or hold value never reaches the drawing code.
    meterBar = clampMeterLevel (t.bar);
    meterHold = clampMeterLevel (t.hold);
    meterText = t.meterText;
    if (t.status.has_value())
        status = *t.status;
    // A gain held back because the mixer stays silent says so rather than waiting for a meter.
    if (kind == DazodExternalMixerKind::xair && gainPacer.isPending() && gainPacer.isBackingOff()
        && controller.isMonitorRunning() && ! controller.isMixerAnswering())
        status = StripStatus::mixerNotAnswering();

    if (check.isRunning())
    {
        // A channel whose meter stopped (or never came) still ends its check after 8 s, with
        // nothing heard; otherwise the strip would listen for ever.
        bool finished = false;
        // With no level this tick, -100 dB is tracked, which leaves the peak unchanged.
        readback = check.track (t.levelDb.value_or (-100.0f), clock.now(), finished);
        if (finished)
            keep (finishGainCheck (kind, multitrack, analysis));
    }

    if (t.followFaderDb.has_value())
        controls.faderDb = *t.followFaderDb;
    if (t.followMute.has_value())
        controls.muteOn = *t.followMute;
    // Followed gain is clamped to the knob's range, which stripMeterTick does not do.
    if (t.followGainDb.has_value())
        controls.gainDb = juce::jlimit (gainSection.knobMinDb, gainSection.knobMaxDb, *t.followGainDb);
    return first;
}

juce::Result SourceStripLive::finishGainCheck (DazodExternalMixerKind kind, bool multitrack, const DazodExternalMixerAnalysis& analysis)
{
    check.cancel();
    const float peak = check.getPeak();
    const float target = gainCheckTargetDb (multitrack, analysis);
    const auto r = recall (kind);
    // USB return trim (mode 2) uses a fixed -18..18 dB range; other modes ask the controller for
    // channel A's headamp range.
    float minimumDb = -18.0f, maximumDb = 18.0f;
    if (r.gainMode != 2)
        controller.getHeadampGainRange (r.channelA, minimumDb, maximumDb);

    const auto plan = planGainCheck (peak, target, r.gainMode, controls.gainDb, minimumDb, maximumDb);
    if (plan.outcome != GainCheckPlan::Outcome::setGain)
    {
        readback = plan.readback;
        if (plan.status.has_value())
            status = *plan.status;
        return juce::Result::ok();
    }

    // The knob takes the new gain before the send, so a failed send still leaves the strip showing
    // the planned value.
    controls.gainDb = plan.newGainDb;
    pushSettings();
    const auto result = controller.setInputGain (kind, recall (kind), plan.newGainDb);
    if (result.failed())
    {
        readback = gainCheckFailedText (result.getErrorMessage());
        return result;
    }
    readback = gainCheckSetText (plan, peak, target, multitrack, analysis);
    status = StripStatus::gainSetOk();
    return result;
}

// Pushes the settings, then acts on the monitor as monitorAfterPush decides: start or leave it on
// XR/MR, stop it on FLOW 8 and on no mixer.
void pushSettingsToController (DazodExternalMixerController& controller, const DazodExternalMixerGlobalSettings& working,
                               const juce::String& ipText, const juce::MidiDeviceInfo& flow8Output,
                               DazodExternalMixerKind kind, bool startMonitor)
{
    controller.setGlobalSettings (settingsToPush (working, ipText, flow8Output));
    switch (monitorAfterPush (kind, startMonitor))
    {
        case MonitorAfterPush::start: controller.startXAirMonitor(); break;
        case MonitorAfterPush::stop:  controller.stopXAirMonitor(); break;
        case MonitorAfterPush::leave: break;
    }
}
