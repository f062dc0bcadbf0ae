#pragma once

#include "common/JuceHeaders.h"
#include "mixersession/MixerSession.h"
#include "smartvocal/SongFxRackDesign.h"

#include <array>
#include <functional>

// The one-click smart vocal design over a session: the mixer family's checks, the singer the
// design is for, the whole-song analysis hand-off, the song FX rack, the vocal dynamics and the
// one store of them all. The mixer commands go to an optional sink (none: the design is only
// stored, as the Smart FX batch does); the status lines come back as texts in the result, for
// whoever shows them. Message thread only; the session outlives the run.
class SmartVocalRun
{
public:
    enum class Tone { amber, red, green, blue };
    struct Status
    {
        bool set = false;
        juce::String text;
        Tone tone = Tone::amber;
        // Sent to an XR/MR mixer: the text says SENT, and this (green) is what it becomes once
        // the mixer has answered after the send.
        juce::String appliedText;
    };

    // Where the mixer commands go when the design is applied live (each may be empty).
    struct MixerSink
    {
        SmartVocalCommandSink commands;                                                   // rack and sends
        std::function<juce::Result (const DazodSmartVocalDynamicsState&)> xairDynamics;   // XR/MR gate + compressor
        std::function<juce::Result (int input, float mixPercent)> flow8Compressor;        // FLOW 8 compressor
    };

    // The page the user must go to when the saved singer set-up is not complete.
    enum class PageToOpen { none, singerSetup, singerSetupFromSmartFx };

    struct Result
    {
        bool finished = false;          // false: it waits for the whole-song analysis
        bool askForAnalysis = false;    // waiting, and no analysis is on its way: the caller asks for one
        juce::Result outcome = juce::Result::ok();   // finished: ok when a rack slot was designed
        Status smartVocal, dynamics, connection;
        PageToOpen page = PageToOpen::none;
        std::array<bool, 4> slotDelivered {};       // rack slots whose design reached the sink
        bool rackDesigned = false;                  // the song FX rack design completed
    };

    explicit SmartVocalRun (MixerSession& session, MixerSink sink = {});

    // A press (or a batch song's start): designs now when the analysis is complete, else waits
    // for it, asking for a new one when none is on its way.
    Result start();
    // The session has taken the analysis the run waited for: designs with it, or ends the run
    // with why it could not be had (it does not ask again; the next press does).
    Result analysisDelivered();

    // The vocal dynamics design on its own, with the analysis already there (a FLOW 8 stores it).
    Result designDynamicsAlone();
    // Whether the dynamics can be designed from the chosen input and ticks; the hint when not.
    bool dynamicsUsable (Status& hint) const;

    static constexpr const char* analysisIncompleteText = "Dazod could not obtain the complete whole-song Smart Vocal analysis for this file.";

private:
    Result run (bool afterDelivery);
    void designRack (Result& r);
    void designDynamics (Result& r);
    void applyDynamics (Result& r);
    void fail (Result& r, const juce::String& text);

    MixerSession& session;
    MixerSink sink;
    bool failedEarly = false;
    juce::Result firstFailure = juce::Result::ok();
};
