#pragma once

#include "common/JuceHeaders.h"
#include "mixerlink/DazodExternalMixerController.h"
#include "mixersession/MixerAnswerWatch.h"
#include "mixersession/MixerSession.h"
#include "mixersession/SmartVocalRun.h"
#include "mixerui/MixerWindowState.h"
#include "smartvocal/SongFxRackDesign.h"

#include <array>
#include <memory>

// The mixer window's side of the smart vocal design: the one-click run over the window's session
// with the window's controller as its mixer, the analysis it waits for, the design's store, and
// the SMART VOCAL and vocal dynamics status lines (an XR/MR line says SENT until the mixer has
// answered after the sends went out, the window's timer looks; what a line's sends queued on the
// send thread reports to that line, a failure in red). Message thread only.
class SmartVocalDesk
{
public:
    // What the desk asks of the window it works for.
    struct Frame
    {
        virtual ~Frame() = default;
        // Every control's value as the window shows it, and its settings into its controller.
        virtual MixerControlValues readControlValues() const = 0;
        virtual void pushMixerSettings() = 0;
        // XR/MR with the singer page open: its set-up as the controls hold it, into the working state.
        virtual void storeSingerSetupControls() = 0;
        // Collects the song and settings and stores them with no mixer recall.
        virtual juce::Result commitDesignedSong() = 0;
        // What a run changed in the song and the selection, shown on every page; the page it
        // opened, shown.
        virtual void showRunChanges() = 0;
        virtual void showRunPage() = 0;
        virtual void showConnectionStatus (const juce::String& text, juce::Colour colour) = 0;
        // Asks for the whole-song analysis (when none is asked for or on its way).
        virtual void requestWholeSongAnalysis() = 0;
        // The vocal dynamics section's own design waiting for the analysis: dropped when the
        // one-click run takes over, else run when the analysis arrives.
        virtual void dropPendingDynamicsDesign() = 0;
        virtual void dynamicsAnalysisDelivered() = 0;
        // A run's rack slots that reached the mixer, and whether it designed the whole rack.
        virtual void rackDesignDelivered (const std::array<bool, 4>& slotsDelivered, bool rackDesigned) = 0;
        // The selected singer's FX sends that waited for the analysis, sent.
        virtual void runPendingVocalFxSends() = 0;
    };

    // The two status lines are the SMART FX page's and the vocal dynamics section's.
    SmartVocalDesk (MixerSession& session, DazodExternalMixerController& controller, MixerWindowState& state,
                    juce::Label& smartVocalLine, juce::Label& dynamicsLine, Frame& frame);

    //==================================================================================
    // The status lines
    static void showStatus (juce::Label& label, const juce::String& text, juce::Colour colour);
    // A run's status in its tone; one with an applied text says SENT until the mixer answers.
    void showRunStatus (juce::Label& label, const SmartVocalRun::Status& status);
    void showSentUntilAnswered (juce::Label& label, const juce::String& sentText, const juce::String& appliedText);
    // Done as far as the line can tell (a FLOW 8 answers nothing): green, unless a send the
    // action queued fails, which turns the line red.
    void showDoneUnlessASendFails (juce::Label& label, const juce::String& text);
    bool isAwaitingVocalAnswer() const noexcept { return answerWatch.isWatching (MixerAnswerWatch::Line::smartVocal); }
    // The window timer's step: a line whose mixer answered shows what was applied.
    void runTimerStep();

    //==================================================================================
    // The designs
    SmartVocalRackOptions makeRackOptions (DazodExternalMixerKind kind, bool recallWithSong) const;
    // The window's controller runs the design's mixer commands; what they queue on its send
    // thread reports to the SMART VOCAL line.
    SmartVocalCommandSink makeMixerCommandSink();
    // Stores a design without a mixer recall; a failure is shown red in the label.
    bool commitDesign (juce::Label& statusLabel);

    // The run over the session, with the window's controller as its mixer (made on first use).
    SmartVocalRun& run();
    // The controls' values into the session before a design, and the run's outcome shown after.
    void takeControlsIntoSession();
    void showRunResult (const SmartVocalRun::Result& result);

    // SMART VOCAL - DESIGN THIS SONG: designs now, or waits for the whole-song analysis.
    void runForSong();
    bool isRunWaitingForAnalysis() const noexcept { return pendingRun; }
    // The session has the analysis: the waiting run (or the dynamics design), then the sends.
    void analysisDelivered();

private:
    MixerSession& session;
    DazodExternalMixerController& controller;
    MixerWindowState& state;
    juce::Label& smartVocalLine;
    juce::Label& dynamicsLine;
    Frame& frame;

    // What each line's sends queued on the send thread since its last watch began.
    std::shared_ptr<MixerDelivery>& sendsOf (const juce::Label& label);
    std::shared_ptr<MixerDelivery> takeSendsOf (const juce::Label& label);

    MixerAnswerWatch answerWatch;
    std::shared_ptr<MixerDelivery> vocalSends, dynamicsSends;
    std::unique_ptr<SmartVocalRun> smartVocalRun;
    bool pendingRun = false;

    JUCE_DECLARE_NON_COPYABLE (SmartVocalDesk)
};
