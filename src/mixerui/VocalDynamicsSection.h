#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixersession/AutoVocalGain.h"
#include "mixersession/MixerSession.h"
#include "mixersession/SmartVocalRun.h"
#include "mixerui/MixerWindowLayout.h"

#include <array>

// The vocal dynamics section's controls as (type, member name), in the window's control order.
#define DAZOD_VOCAL_DYNAMICS_SECTION_CONTROLS(X) \
    X (juce::Label, dynamicsHeading) X (juce::TextButton, autoVocalGainButton) X (juce::TextButton, designDynamicsButton) \
    X (juce::ToggleButton, includeGateToggle) X (juce::ToggleButton, includeCompressorToggle) \
    X (juce::ToggleButton, recallDynamicsToggle) X (juce::Slider, vocalLeadSlider) X (juce::Label, dynamicsStatusLabel)

// The singer page's level and dynamics: the Smart Gate and Smart Compressor toggles and their
// recall, the vocal lead, DESIGN + APPLY VOCAL DYNAMICS, the one-pass AUTO VOCAL GAIN (XR/MR)
// stepped by the window's timer, and the singer level line. It covers the window and takes the
// mouse only on its own controls. Message thread only.
class VocalDynamicsSection final : public juce::Component
{
public:
    // What the section asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // Whether a control's feature is still to come (it then stays off).
        virtual bool isPending (const juce::Component& control) const = 0;
        // Every control's value as the window shows it: the section reads the singer page's
        // choices there (the mic input the auto vocal gain measures, the singer or FLOW 8 strip,
        // the live vocal channel the dynamics go to), and its own through readValues.
        virtual MixerControlValues readControlValues() const = 0;
        // XR/MR: the vocal channel the song's dynamics are on, shown on the singer page.
        virtual void showVocalChannelId (int id) = 0;
        // A dynamics toggle changed: the singer set-up is stored while the singer page is open.
        virtual void storeDynamicsOnSingerPage() = 0;
        // The level profile changed: the singer header and the vocal profile line show it.
        virtual void showSingerHeader() = 0;
        virtual void showVocalProfileStatus() = 0;
        // The window's settings into its controller before something is sent.
        virtual void pushMixerSettings() = 0;
        // The section's enablement changed: the window lays its controls out again.
        virtual void dynamicsEnablementChanged() = 0;
        // AUTO VOCAL GAIN started or ended: what the other measurements may do changed.
        virtual void autoGainRunChanged() = 0;
        // The design of the dynamics alone runs on the window's smart vocal run: the controls'
        // values go into the session first, and the run's outcome is shown by the window.
        virtual void takeControlsIntoSession() = 0;
        virtual SmartVocalRun& smartVocal() = 0;
        virtual void showRunResult (const SmartVocalRun::Result& result) = 0;
        // A run's status on this section's line (a SENT line waits for the mixer's answer).
        virtual void showDynamicsRunStatus (const SmartVocalRun::Status& status) = 0;
        // Asks for the whole-song analysis (when none is asked for or on its way).
        virtual void requestWholeSongAnalysis() = 0;
    };

    VocalDynamicsSection (MixerSession& session, DazodExternalMixerController& controller, const MillisecondClock& clock, Frame& frame);

    // The controls' places in the window's table.
    void addToControlTable (std::array<juce::Component*, numMixerControls>& table);

    // The toggles as they stand, into what the window collects.
    void readValues (MixerControlValues& values) const;
    // The toggles of a singer's set-up as the window loads it.
    void showValues (const MixerControlValues& values);
    // The toggles, the vocal lead and (XR/MR) the vocal channel from the working song.
    void loadDynamicsControls();
    // What the kind, the singer and the toggles let be used.
    void updateEnablement();
    // The singer level line: the FLOW 8 strip's, or the XR/MR level profile with the dynamics
    // targets it gives (a running auto vocal gain keeps its own texts).
    void updateSingerLevelStatus();

    // The auto vocal gain's step at each tick of the window's timer.
    void runTimerStep();
    bool isAutoGainRunning() const noexcept { return autoGain.autoGainActive; }
    // For tests: the run between its ticks.
    const AutoVocalGainRun& getAutoGainRun() const noexcept { return autoGain; }

    // The whole-song analysis arrived: a design waiting for it runs.
    void analysisDelivered();
    // The one-click run took over: a design waiting for the analysis is dropped.
    void dropPendingDesign() noexcept { pendingDesign = false; }

    // The line the dynamics design and the auto vocal gain write to.
    juce::Label& getStatusLine() noexcept { return dynamicsStatusLabel; }

private:
    void installHandlers();
    void setUsable (juce::Component& control, bool usable);
    void dynamicsToggled (bool gateOrCompressor);
    void showStatus (const juce::String& text, juce::Colour colour);

    void startAutoVocalGain();
    void finishAutoVocalGain (bool success);
    void designAndApplyVocalDynamics();

    MixerSession& session;
    DazodExternalMixerController& controller;
    const MillisecondClock& clock;
    Frame& frame;

#define DAZOD_DECLARE_DYNAMICS_CONTROL(type, name) type name;
    DAZOD_VOCAL_DYNAMICS_SECTION_CONTROLS (DAZOD_DECLARE_DYNAMICS_CONTROL)
#undef DAZOD_DECLARE_DYNAMICS_CONTROL

    // The auto vocal gain run: started by its button, advanced by the window's timer.
    AutoVocalGainRun autoGain;
    // DESIGN + APPLY waits for the whole-song analysis.
    bool pendingDesign = false;

    JUCE_DECLARE_NON_COPYABLE (VocalDynamicsSection)
};
