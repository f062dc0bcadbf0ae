#pragma once

#include "mixersession/SourceStripLogic.h"

#include <functional>

class DazodExternalMixerController;

// The live side of one source strip: the values its controls hold, its meter and status, the
// gain check and the paced fader and gain sends, driven through the mixer window's own
// controller. The strip Component mirrors these values and forwards what the user does; the
// mixer kind is passed afresh to every operation, as the strip reads it from the session.
// Sends return the controller's result, which the window shows. Message thread only.
class SourceStripLive
{
public:
    // pushSettings hands the window's settings to the controller before every send.
    SourceStripLive (DazodExternalMixerController& controller, const MillisecondClock& clock, std::function<void()> pushSettings);

    // Loads a recall for the kind: controls, gain section, knob within its range.
    void load (DazodExternalMixerKind kind, const DazodExternalMixerChannelRecall& recall);
    DazodExternalMixerChannelRecall recall (DazodExternalMixerKind kind) const { return stripChannelRecall (controls, kind); }

    // "External control", a channel box or the gain mode changed: the gain section follows.
    const StripGainSection& refreshGainSection (DazodExternalMixerKind kind);

    // The fader moved (sent now unless a send went out within its interval; a drag end always sends).
    juce::Result faderMoved (DazodExternalMixerKind kind, float db, bool dragEnded);
    // The knob moved; forced by its drag end and by LIVE GAIN.
    juce::Result gainMoved (DazodExternalMixerKind kind, float db, bool force);
    juce::Result sendFader (DazodExternalMixerKind kind, bool force);
    juce::Result sendGain (DazodExternalMixerKind kind, bool force);
    // MUTE clicked: its state is the new one; sent only while the strip has external control.
    juce::Result muteClicked (DazodExternalMixerKind kind, bool muteOn);
    // CHECK & SET GAIN clicked.
    void checkClicked (DazodExternalMixerKind kind);

    // One window timer tick: pending sends (a gain whose send failed only once its wait is over),
    // then the meter, the status (a gain held back by a silent mixer says so), the gain check
    // (finished after its 8 s) and the controls following the mixer. Returns the first failure.
    juce::Result tick (DazodExternalMixerKind kind, bool faderHeld, bool knobHeld,
                       bool multitrack, const DazodExternalMixerAnalysis& analysis);

    bool isFaderPending() const noexcept { return faderPacer.isPending(); }
    bool isGainPending() const noexcept { return gainPacer.isPending(); }
    bool isCheckRunning() const noexcept { return check.isRunning(); }
    const StripGainSection& getGainSection() const noexcept { return gainSection; }

    // What the strip shows.
    SourceStripControls controls;
    juce::String readback;
    juce::String meterText { "Pre-fader peak: -" };
    StripStatus status = StripStatus::initial();
    float meterBar = -100.0f, meterHold = -100.0f;

private:
    StripMixerFacts mixerFacts() const;
    StripMixerReadings mixerReadings (DazodExternalMixerKind kind) const;
    juce::Result finishGainCheck (DazodExternalMixerKind kind, bool multitrack, const DazodExternalMixerAnalysis& analysis);

    DazodExternalMixerController& controller;
    const MillisecondClock& clock;
    std::function<void()> pushSettings;
    LiveSendPacer faderPacer, gainPacer;
    MeterBallistics ballistics;
    StripGainCheck check;
    StripGainSection gainSection;
};

// Hands the window's settings to its controller (the IP editor's host, the chosen FLOW 8 output,
// the stored port), then starts the XR/MR monitor when asked on XR/MR, stops it on the other
// kinds, and leaves it as it is on XR/MR otherwise.
void pushSettingsToController (DazodExternalMixerController& controller, const DazodExternalMixerGlobalSettings& working,
                               const juce::String& ipText, const juce::MidiDeviceInfo& flow8Output,
                               DazodExternalMixerKind kind, bool startMonitor);
