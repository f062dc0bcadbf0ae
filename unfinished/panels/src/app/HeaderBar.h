#pragma once

#include "app/IconTextButton.h"
#include "app/JuceHeaders.h"
#include "app/MainScreenLayout.h"

// The header band: the wordmark, the current set's caption and time, the audio and MIDI
// status pills and the header buttons, and the Pre-Show Check banner under it. What it
// shows is read through the sources the root wires when it paints; what its buttons do is
// an action the root wires.
class HeaderBar : public juce::Component
{
public:
    struct Actions
    {
        std::function<void()> showMode, help, settings, preShowCheck, intermission;
    };

    // Status values: 0 off, 1 connected, 2 missing.
    struct Sources
    {
        std::function<juce::String()> caption, setTime;
        std::function<int()> audioStatus, midiStatus;
        std::function<bool()> preShowCheckActive;
    };

    HeaderBar();

    Actions actions;
    Sources sources;

    // Takes the header band and the banner from the screen layout; the header starts at the
    // screen's origin, so the screen's rectangles are the bar's own.
    void applyLayout (const MainScreenLayout&, int screenWidth, int screenHeight);

    // The mode button names the other mode; Settings and Help are editing tools.
    void setShowMode (bool on);
    void showPreShowCheck (bool active);
    void repaintCaption() { repaint (captionArea); }

    void paint (juce::Graphics&) override;

    IconTextButton showModeButton { "Show Mode" }, helpButton { "Help" }, settingsButton { "Audio / MIDI Settings" },
                   preShowCheckButton { "Pre-Show Check" }, intermissionButton { "Intermission Music" };

    // audioStatusLabel is the status text (kept empty); clickLabel is transparent and keeps
    // clicks on the caption from reaching the screen behind.
    juce::Label audioStatusLabel, clickLabel;

private:
    juce::Rectangle<int> captionArea, bannerArea;
    int bandHeight = 0;

    void drawHeader (juce::Graphics&);
    void drawStatusPill (juce::Graphics&, juce::Rectangle<int>& remaining, const juce::String& label, int status,
                         const char* missingText);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
