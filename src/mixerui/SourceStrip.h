#pragma once

#include "common/JuceHeaders.h"
#include "common/MillisecondClock.h"
#include "mixersession/MixerSession.h"
#include "mixersession/SourceStripLive.h"
#include "mixerui/SourceStripMeter.h"

class DazodExternalMixerController;

// One source of the song (the backing track or a stem) on the MIXER page: its mixer channel,
// its gain handling, its meter and status, and live fader, mute and gain. It reads the mixer
// kind, the song's analysis and whether it is a multitrack from the session, sends through the
// controller it is given, and wires its own controls. Message thread only.
class SourceStrip final : public juce::Component
{
public:
    // What a strip asks of the window it sits in.
    struct Frame
    {
        virtual ~Frame() = default;
        // Hands the window's settings to the controller; every send goes out after it.
        virtual void pushMixerSettings() = 0;
        // A send or a tick failed: the connection line says why.
        virtual void showConnectionStatus (const juce::String& text, juce::Colour colour) = 0;
    };

    SourceStrip (const juce::String& sourceName, const MixerSession& session, DazodExternalMixerController& controller,
                 const MillisecondClock& clock, Frame& frame);

    // Loads a channel recall under the session's kind: the channel boxes' items, the controls,
    // the gain section.
    void load (const DazodExternalMixerChannelRecall& recall);
    // What the controls hold; the controls are what the user sees, the live side may be a tick behind.
    SourceStripControls readControls() const;
    // The gain section and its read-back again (the mixer may have told its model meanwhile).
    void refreshGainSection();
    // One window timer tick: pending sends, the meter, the status, the gain check, the controls
    // following the mixer.
    void runTimerStep();
    const SourceStripLive& getLive() const noexcept { return live; }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Label titleLabel;
    juce::ToggleButton externalControlToggle { "External control" };
    juce::Label channelLabel;
    juce::ComboBox channelABox, channelBBox;
    juce::Label gainLabel;
    juce::ComboBox gainModeBox;
    juce::Slider gainKnob;
    juce::TextButton liveGainButton { "LIVE GAIN" };
    juce::TextButton checkGainButton { "CHECK & SET GAIN - 8s" };
    juce::Label gainReadbackLabel;
    SourceStripMeter meter;
    juce::Label meterTextLabel;
    juce::Label statusLabel;
    juce::Slider fader;
    juce::Label faderLabel;
    juce::TextButton muteButton { "MUTE" };
    juce::ToggleButton recallFaderToggle { "Recall fader" }, recallMuteToggle { "Recall mute" }, recallGainToggle { "Recall gain" };

private:
    DazodExternalMixerKind kind() const noexcept { return session.getKind(); }
    void installHandlers();
    void fillChannelBox (juce::ComboBox& box, int which, const DazodExternalMixerChannelRecall& recall);
    // The controls' values into the live side, and the live side back into the controls.
    void pullControls();
    void showLive (DazodExternalMixerKind shownKind);
    // A send's or a tick's failure goes to the connection line.
    void showResult (const juce::Result& result);
    void sendFader (bool force);
    void sendGain (bool force);
    void sendMute();
    void checkGain();

    const MixerSession& session;
    Frame& frame;
    // What the controls stand for, the meter, the status, the gain check and the paced sends.
    SourceStripLive live;

    JUCE_DECLARE_NON_COPYABLE (SourceStrip)
};
