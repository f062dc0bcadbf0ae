// The singer's level on the singer page: the AUTO VOCAL GAIN pass as the window timer runs it,
// its end, and the singer level status line.
#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/AutoVocalGain.h"
#include "mixerui/MixerWindowLook.h"
#include "mixerlink/XAirModelTables.h"
#include "smartvocal/VocalDynamicsDesign.h"

using namespace MixerWindowLook;

// Each timer tick builds a fresh AutoVocalGain over the shared window state, the mixer adapter and
// the clock. The pass's progress therefore lives in state, and the pass stops once autoGainActive
// is cleared.
void ExternalMixerSetupWindow::runAutoVocalGainStep()
{
    if (! state.autoGainActive)
        return;

    ControllerVocalGainMixer mixer (*controller);
    const auto step = AutoVocalGain (state, mixer, windowClock()).step (singerSetupPage.getMicInputId());
    if (step.phase == AutoVocalGain::Phase::finishing)
        finishAutoVocalGain (step.success);
    else
        dynamicsStatusLabel.setText (step.text, juce::dontSendNotification);   // keeps the start's amber
}

void ExternalMixerSetupWindow::finishAutoVocalGain (bool success)
{
    ControllerVocalGainMixer mixer (*controller);
    // Finishing builds a fresh AutoVocalGain over the same state, and its outcome's text and kind
    // drive the status label below.
    const auto outcome = AutoVocalGain (state, mixer, windowClock()).finish (success, singerSetupPage.getMicInputId(), session.working.settings);
    updateDynamicsEnablement();

    using Kind = AutoVocalGain::Outcome::Kind;
    dynamicsStatusLabel.setText (outcome.text, juce::dontSendNotification);
    // Only capture and write failures turn the text red. Other non-calibrated outcomes keep the
    // colour the label already has.
    if (outcome.kind == Kind::captureFailed || outcome.kind == Kind::writeFailed)
        dynamicsStatusLabel.setColour (juce::Label::textColourId, failure);
    if (outcome.kind != Kind::calibrated)
        return;

    // Only a calibrated run reaches this point: the singer's slot is made configured, the settings
    // are pushed and the line turns green.
    ensureSingerSlotConfigured (session.working.selectedSingerSlot);
    pushGlobalSettingsToController (false);
    singerSetupPage.updateGlobalSingerSetupHeader();
    dynamicsStatusLabel.setColour (juce::Label::textColourId, MixerWindowLook::success);
    singerSetupPage.updateVocalProfileStatus();
}

void ExternalMixerSetupWindow::updateSingerLevelStatus()
{
    if (state.autoGainActive)
        return;   // the run's own texts stay

    juce::String text;
    if (currentKind() == DazodExternalMixerKind::flow8)
    {
        // The strip is clamped to 1..7, where strip 7 is the USB/BT return and gets its own text.
        const int strip = juce::jlimit (1, 7, singerSetupPage.getSingerProfileId());
        if (strip == 7)
            text = "FLOW USB/BT: FX1/FX2 sends available; this strip has no compressor or analogue gain control.";
        else
            text = "FLOW Input " + juce::String (strip) + " | native compressor " + juce::String (collectVocalDynamicsState().compressorMixPercent)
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

        const auto dynamics = collectVocalDynamicsState();
        // Thresholds are computed only when the gate or the compressor is on, and each appears
        // only if the computed targets keep it enabled.
        if (dynamics.gateEnabled || dynamics.compressorEnabled)
        {
            const auto targets = computeVocalDynamicsTargets (dynamics, session.analysis, settings);
            if (targets.gateEnabled)
                text << " | Gate " << juce::String (targets.gateThresholdDb, 1) << " dB";
            if (targets.compressorEnabled)
                text << " | Comp " << juce::String (targets.compressorThresholdDb, 1) << " dB @ " << xairCompressorRatioName (targets.compressorRatioIndex);
        }
    }

    // Resets the colour, because a finished auto gain run may have left the label red or green.
    dynamicsStatusLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.78f));
    dynamicsStatusLabel.setText (text, juce::dontSendNotification);
}
