// The singer's level and dynamics: the toggles and the vocal lead, the design of the dynamics
// alone, the AUTO VOCAL GAIN pass as the window's timer steps it, its end, and the singer level
// line.
#include "mixerui/VocalDynamicsSection.h"
#include "mixerlink/XAirModelTables.h"
#include "mixerui/MixerWindowLook.h"
#include "smartvocal/SongFxRackDesign.h"
#include "smartvocal/VocalDynamicsDesign.h"

// Sets the texts, looks and first values, then adds the children and installs the handlers last.
// Every value here is set without notification, so building the section stores nothing. The
// toggles start from the working song's dynamics and the lead slider from the working settings.
VocalDynamicsSection::VocalDynamicsSection (MixerSession& s, DazodExternalMixerController& mixer, const MillisecondClock& windowClock,
                                            Frame& f)
    : session (s), controller (mixer), clock (windowClock), frame (f)
{
    using namespace MixerWindowLook;

    // First texts
    dynamicsHeading.setText ("SMART MIXER - VOCAL GAIN + DYNAMICS", juce::dontSendNotification);
    autoVocalGainButton.setButtonText ("AUTO VOCAL GAIN - 10s");
    designDynamicsButton.setButtonText ("DESIGN + APPLY VOCAL DYNAMICS");
    includeGateToggle.setButtonText ("Include Smart Gate");
    includeCompressorToggle.setButtonText ("Include Smart Compressor");
    recallDynamicsToggle.setButtonText ("Recall dynamics with song");

    // Looks and first values
    styleSetupLabel (dynamicsHeading, accent, 13.0f, true);
    autoVocalGainButton.setColour (juce::TextButton::buttonColourId, positiveButton);
    designDynamicsButton.setColour (juce::TextButton::buttonColourId, secondaryButton);
    designDynamicsButton.setTooltip ("Optional per-song override: redesign and apply only this song's enabled Gate/Compressor settings. The global singer defaults are unchanged.");
    // The toggles start from the song's stored dynamics, not from the window's control values;
    // showValues later replaces them from those values.
    const auto& dynamics = session.working.song.dynamics;
    includeGateToggle.setToggleState (dynamics.gateEnabled, juce::dontSendNotification);
    includeCompressorToggle.setToggleState (dynamics.compressorEnabled, juce::dontSendNotification);
    recallDynamicsToggle.setToggleState (dynamics.recallOnPlay, juce::dontSendNotification);
    // LEAD runs from 0 to 10 dB in 0.5 dB steps.
    setupRotarySlider (vocalLeadSlider, 0.0, 10.0, 0.5, " dB LEAD");
    vocalLeadSlider.setValue (session.working.settings.preferredVocalLeadDb, juce::dontSendNotification);
    vocalLeadSlider.setTooltip ("Reserved for a future processed-vocal balance calibration; FIX7 does not move the track fader from an 8-second sample.");
    styleSetupLabel (dynamicsStatusLabel, juce::Colours::white.withAlpha (0.78f), 10.5f, false);

    // Children, in the window's control order; the section itself takes no mouse of its own.
#define DAZOD_ADD_DYNAMICS_CONTROL(type, name) addAndMakeVisible (name);
    // Each control in the list is added in list order, so later controls sit above earlier ones.
    DAZOD_VOCAL_DYNAMICS_SECTION_CONTROLS (DAZOD_ADD_DYNAMICS_CONTROL)
#undef DAZOD_ADD_DYNAMICS_CONTROL
    setInterceptsMouseClicks (false, true);

    // Installed after the first values, so no handler runs during construction.
    installHandlers();
}

// Puts each control at the table slot of the MixerControl enumerator with the same name, so that
// enum needs an entry for every name in the list.
void VocalDynamicsSection::addToControlTable (std::array<juce::Component*, numMixerControls>& table)
{
#define DAZOD_DYNAMICS_CONTROL_ENTRY(type, name) table[(size_t) MixerControl::name] = &name;
    DAZOD_VOCAL_DYNAMICS_SECTION_CONTROLS (DAZOD_DYNAMICS_CONTROL_ENTRY)
#undef DAZOD_DYNAMICS_CONTROL_ENTRY
}

void VocalDynamicsSection::installHandlers()
{
    // The toggles store even while the window refills them: their state is the singer's.
    includeGateToggle.onClick = [this] { dynamicsToggled (true); };
    // Gate and compressor pass true because they change which other controls may be used; the
    // recall toggle changes only what is stored.
    includeCompressorToggle.onClick = [this] { dynamicsToggled (true); };
    recallDynamicsToggle.onClick = [this] { dynamicsToggled (false); };
    // Writes the lead straight into the working settings; nothing is stored or sent from here.
    vocalLeadSlider.onValueChange = [this] { session.working.settings.preferredVocalLeadDb = (float) vocalLeadSlider.getValue(); };
    autoVocalGainButton.onClick = [this] { startAutoVocalGain(); };
    designDynamicsButton.onClick = [this] { designAndApplyVocalDynamics(); };
}

void VocalDynamicsSection::setUsable (juce::Component& control, bool usable)
{
    // A control the frame reports as pending stays disabled even when its rules allow it.
    control.setEnabled (usable && ! frame.isPending (control));
}

void VocalDynamicsSection::showStatus (const juce::String& text, juce::Colour colour)
{
    dynamicsStatusLabel.setText (text, juce::dontSendNotification);
    dynamicsStatusLabel.setColour (juce::Label::textColourId, colour);
}

//==============================================================================
// Values

void VocalDynamicsSection::readValues (MixerControlValues& v) const
{
    // Only the three toggle fields of v are written; the rest keep whatever the caller put there.
    v.includeGate = includeGateToggle.getToggleState();
    v.includeCompressor = includeCompressorToggle.getToggleState();
    v.recallDynamics = recallDynamicsToggle.getToggleState();
}

void VocalDynamicsSection::showValues (const MixerControlValues& v)
{
    includeGateToggle.setToggleState (v.includeGate, juce::dontSendNotification);
    includeCompressorToggle.setToggleState (v.includeCompressor, juce::dontSendNotification);
    recallDynamicsToggle.setToggleState (v.recallDynamics, juce::dontSendNotification);
}

void VocalDynamicsSection::loadDynamicsControls()
{
    // Starts from the window's current values; the global ::loadDynamicsControls then fills them
    // from the working song for the mixer kind before the toggles show them.
    auto v = frame.readControlValues();
    ::loadDynamicsControls (session.working, session.getKind(), v);
    // Only the XR/MR family shows the vocal channel through the frame.
    if (session.getKind() == DazodExternalMixerKind::xair)
        frame.showVocalChannelId (v.vocalChannelId);
    showValues (v);
    vocalLeadSlider.setValue (session.working.settings.preferredVocalLeadDb, juce::dontSendNotification);
}

void VocalDynamicsSection::dynamicsToggled (bool gateOrCompressor)
{
    // The toggles go into the session's controls before the frame stores them, so the store sees
    // the new state.
    readValues (session.controls);
    frame.storeDynamicsOnSingerPage();
    if (gateOrCompressor)
        updateEnablement();
    updateSingerLevelStatus();
}

void VocalDynamicsSection::updateEnablement()
{
    // The rules use the window's values plus whether an AUTO VOCAL GAIN run is active, so a run
    // can switch controls off.
    const auto e = dynamicsEnablement (frame.readControlValues(), autoGain.autoGainActive);
    setUsable (includeGateToggle, e.gate);
    setUsable (vocalLeadSlider, e.vocalLead);
    setUsable (includeCompressorToggle, e.compressor);
    setUsable (recallDynamicsToggle, e.recallDynamics);
    setUsable (designDynamicsButton, e.designDynamics);
    setUsable (autoVocalGainButton, e.autoVocalGain);
    // The frame hears of the change only after all six controls are set.
    frame.dynamicsEnablementChanged();
}

void VocalDynamicsSection::updateSingerLevelStatus()
{
    if (autoGain.autoGainActive)
        return;   // the run's own texts stay

    juce::String text;
    const auto values = frame.readControlValues();
    const auto dynamics = ::collectVocalDynamicsState (session.working, values);
    if (session.getKind() == DazodExternalMixerKind::flow8)
    {
        // The profile id is clamped to a FLOW strip from 1 to 7: 0 becomes 1 and 9 becomes 7.
        // Strip 7 gets the USB/BT text, every other strip the compressor text.
        const int strip = juce::jlimit (1, 7, values.singerProfileId);
        if (strip == 7)
            text = "FLOW USB/BT: FX1/FX2 sends available; this strip has no compressor or analogue gain control.";
        else
            text = "FLOW Input " + juce::String (strip) + " | native compressor " + juce::String (dynamics.compressorMixPercent)
                 + "% | input gain is left to FLOW EZ-GAIN; Dazod does not overwrite it.";
    }
    else
    {
        const auto& settings = session.working.settings;
        if (settings.levelProfileValid)
            text = "Singer level ready: peak " + formatVocalLevelDb (settings.performancePeakDb) + " | RMS " + formatVocalLevelDb (settings.performanceRmsDb)
                 + " | noise " + formatVocalLevelDb (settings.noiseFloorDb);
        else
            text = "Singer level not calibrated - AUTO VOCAL GAIN measures the real mic input once.";

        // Targets are computed only when the gate or the compressor is on, and each one is shown
        // only if the targets keep it enabled.
        if (dynamics.gateEnabled || dynamics.compressorEnabled)
        {
            const auto targets = computeVocalDynamicsTargets (dynamics, session.analysis, settings);
            if (targets.gateEnabled)
                text << " | Gate " << juce::String (targets.gateThresholdDb, 1) << " dB";
            if (targets.compressorEnabled)
                text << " | Comp " << juce::String (targets.compressorThresholdDb, 1) << " dB @ " << xairCompressorRatioName (targets.compressorRatioIndex);
        }
    }

    showStatus (text, juce::Colours::white.withAlpha (0.78f));
}

//==============================================================================
// AUTO VOCAL GAIN

void VocalDynamicsSection::startAutoVocalGain()
{
    // Only the XR/MR family runs it; for any other mixer the click does nothing.
    if (session.getKind() != DazodExternalMixerKind::xair)
        return;

    // The settings reach the controller before a meter is read, and the monitor starts if it is
    // not already running.
    frame.pushMixerSettings();
    if (! controller.isMonitorRunning())
        controller.startXAirMonitor();

    // The run's times come from the window's clock, as its timer steps read them.
    ControllerVocalGainMixer mixer (controller);
    // The pass is a short-lived view over the autoGain member: the run's state lives there, so
    // each timer step builds a fresh pass over the same state.
    AutoVocalGain pass (autoGain, mixer, clock);
    // Without a meter for the chosen mic input nothing starts and the button stays as it was.
    if (pass.hasMeter (frame.readControlValues().micInputId))
    {
        pass.start();
        // The button is disabled here directly; updateEnablement at the finish gives it back.
        autoVocalGainButton.setEnabled (false);
        showStatus ("AUTO VOCAL GAIN: stay quiet for 2 seconds, then sing a loud normal chorus phrase.", MixerWindowLook::waiting);
        frame.autoGainRunChanged();
    }
    else
    {
        showStatus ("Waiting for live vocal meter telemetry - CONNECT / TEST, then try again.", MixerWindowLook::waiting);
    }
}

void VocalDynamicsSection::runTimerStep()
{
    if (! autoGain.autoGainActive)
        return;

    ControllerVocalGainMixer mixer (controller);
    // One step per timer tick. The finishing phase ends the run with its success flag, and any
    // other phase only replaces the text.
    const auto step = AutoVocalGain (autoGain, mixer, clock).step (frame.readControlValues().micInputId);
    if (step.phase == AutoVocalGain::Phase::finishing)
        finishAutoVocalGain (step.success);
    else
        dynamicsStatusLabel.setText (step.text, juce::dontSendNotification);   // keeps the start's amber
}

void VocalDynamicsSection::finishAutoVocalGain (bool success)
{
    ControllerVocalGainMixer mixer (controller);
    // The finish may write into the working settings. Enablement is refreshed after it because the
    // run is then no longer active.
    const auto outcome = AutoVocalGain (autoGain, mixer, clock).finish (success, frame.readControlValues().micInputId, session.working.settings);
    updateEnablement();
    frame.autoGainRunChanged();

    using Kind = AutoVocalGain::Outcome::Kind;
    dynamicsStatusLabel.setText (outcome.text, juce::dontSendNotification);
    // Only a capture or write failure turns red; any other outcome keeps the current colour, which
    // is the amber set at the start.
    if (outcome.kind == Kind::captureFailed || outcome.kind == Kind::writeFailed)
        dynamicsStatusLabel.setColour (juce::Label::textColourId, MixerWindowLook::failure);
    // Only a calibrated outcome configures the singer slot, pushes the settings again and turns
    // the line green.
    if (outcome.kind != Kind::calibrated)
        return;

    ::ensureSingerSlotConfigured (session.working, session.working.selectedSingerSlot);
    frame.pushMixerSettings();
    frame.showSingerHeader();
    dynamicsStatusLabel.setColour (juce::Label::textColourId, MixerWindowLook::success);
    frame.showVocalProfileStatus();
}

//==============================================================================
// DESIGN + APPLY VOCAL DYNAMICS

void VocalDynamicsSection::designAndApplyVocalDynamics()
{
    // The controls go into the session first, so the usability check sees what the window shows.
    frame.takeControlsIntoSession();
    SmartVocalRun::Status hint;
    // dynamicsUsable fills hint, and the frame shows it when the design cannot run.
    if (! frame.smartVocal().dynamicsUsable (hint))
    {
        frame.showDynamicsRunStatus (hint);
        return;
    }

    // While analysis runs the design is deferred; analysisDelivered runs it again once the result
    // arrives.
    if (session.analysisRunning)
    {
        pendingDesign = true;
        showStatus ("Waiting for whole-song analysis - Vocal Dynamics will apply automatically when ready.", MixerWindowLook::waiting);
        return;
    }
    // Analysis is requested only if it is incomplete and not already asked for. If it is
    // incomplete but was requested and is not running, the design goes ahead.
    if (! isAnalysisComplete (session.analysis) && ! session.analysisRequested)
    {
        pendingDesign = true;
        frame.requestWholeSongAnalysis();
        showStatus ("Analysing the whole song - Vocal Dynamics will apply automatically when ready.", MixerWindowLook::waiting);
        return;
    }

    frame.showRunResult (frame.smartVocal().designDynamicsAlone());
}

void VocalDynamicsSection::analysisDelivered()
{
    if (! pendingDesign)
        return;
    // The flag is cleared before the rerun so that the rerun can set it again if the analysis is
    // still missing.
    pendingDesign = false;
    designAndApplyVocalDynamics();
}
