#pragma once

#include "mixerui/ExternalMixerSetupWindow.h"
#include "mixersession/SourceStripLive.h"

// A pre-fader level meter: 22 segments over -60..0 dB and a hold line.
class ExternalMixerSetupWindow::MeterComponent final : public juce::Component
{
public:
    // Each level is kept within -100..+10 dB.
    void setLevels (float barDb, float holdDb);
    float getBarDb() const noexcept { return bar; }
    float getHoldDb() const noexcept { return hold; }
    void paint (juce::Graphics&) override;

private:
    float bar = -100.0f, hold = -100.0f;
};

// One source of the song (the backing track or a stem) on the MIXER page: its mixer channel,
// its gain handling, its meter and status, and live fader, mute and gain.
class ExternalMixerSetupWindow::SourceStrip final : public juce::Component
{
public:
    SourceStrip (const juce::String& sourceName, DazodExternalMixerController& controller, const MillisecondClock& clock,
                 std::function<void()> pushSettings);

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
    MeterComponent meter;
    juce::Label meterTextLabel;
    juce::Label statusLabel;
    juce::Slider fader;
    juce::Label faderLabel;
    juce::TextButton muteButton { "MUTE" };
    juce::ToggleButton recallFaderToggle { "Recall fader" }, recallMuteToggle { "Recall mute" }, recallGainToggle { "Recall gain" };

    // What the controls stand for, the meter, the status, the gain check and the paced sends.
    SourceStripLive live;

    // The controls' values into the live side, and the live side back into the controls.
    void pullControls();
    void showLive (DazodExternalMixerKind kind);
};
