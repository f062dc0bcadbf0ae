#pragma once

#include "common/JuceHeaders.h"

#include <functional>

// The performer's strip along the bottom of a presentation window: closed, the song's progress
// with its section marks and a Controls button; opened, a panel slides up with the transport,
// Live Extend, the swap between lyrics and video on a single display, Hide and (lyrics kind)
// the playing song's scroll settings. It reads what it shows through readState 30 times a
// second and asks for everything through its actions; clicks outside its controls go through.
// Message thread.
class PerformanceControlDrawer : public juce::Component, private juce::Timer
{
public:
    enum class Kind { video = 0, lyrics = 1 };

    struct Section
    {
        double mediaSeconds = 0.0;
        bool liveExtend = false;
    };

    struct State
    {
        bool showMode = false, playing = false, paused = false;
        int numDisplays = 1;
        bool presentationOn = false;          // this kind's presentation mode is not Disabled
        double positionSeconds = 0.0, lengthSeconds = 0.0;   // played seconds
        double startSeconds = 0.0, endSeconds = 0.0;          // played seconds
        double tempoRatio = 1.0;
        juce::Array<Section> sections;        // the playing song's, in media seconds
        juce::String liveExtendText { "Live Extend" };
        bool swapOffered = false;
        bool hasTargetSong = false;           // the playing song, else the selected one
        bool autoScroll = false;
        int speedPercent = 100, delaySeconds = 0, sizePercent = 100;
    };

    struct Actions
    {
        std::function<void()> play, pause, stop, liveExtend, swap, hide, top;
        std::function<void (bool)> autoScroll;
        // save is false while a slider moves and true once the gesture ends.
        std::function<void (int, bool save)> speed, delay, size;
    };

    explicit PerformanceControlDrawer (Kind kind);
    ~PerformanceControlDrawer() override;

    std::function<State()> readState;
    Actions actions;

    Kind getKind() const noexcept { return kind; }
    float getRevealProgress() const noexcept { return revealProgress; }
    bool areControlsShown() const noexcept { return controlsShown; }

    // Its height at the window's bottom edge: the strip plus the panel as far as it is open.
    int preferredHeight() const noexcept { return heightFor (kind, revealProgress); }
    static int heightFor (Kind kind, float reveal) noexcept
    {
        return 32 + juce::roundToInt ((kind == Kind::lyrics ? 150.0f : 62.0f) * reveal);
    }
    // The width of each transport button for n buttons in a row of the inner width.
    static int buttonWidth (int innerWidth, int n) noexcept { return juce::jmax ((innerWidth - 8 * n + 8) / juce::jmax (n, 1), 62); }
    // One step of the opening or closing animation towards its target.
    static float nextReveal (float current, bool open) noexcept;

    // Texts, enablement and the scroll settings from the state; the timer runs it every tick.
    void updateButtonStates();
    // One animation tick (the timer's work, reachable from tests).
    void tick();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton controlsButton { "Controls" }, playButton { "Play" }, pauseButton { "Pause" }, stopButton { "Stop" },
        liveExtendButton { "Live Extend" }, swapPresentationButton, hidePresentationButton, topButton { "Top" };
    juce::ToggleButton autoScrollToggle { "Auto Scroll" };
    juce::Label speedLabel, delayLabel, sizeLabel;
    juce::Slider speedSlider, delaySlider, sizeSlider;

private:
    void timerCallback() override { tick(); }
    bool hideAllowed (const State&) const noexcept;
    bool stripShown (const State&) const noexcept;
    void paintStrip (juce::Graphics&, const State&);

    const Kind kind;
    bool controlsShown = false, swapButtonShown = false;
    float revealProgress = 0.0f;
    State lastState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceControlDrawer)
};
