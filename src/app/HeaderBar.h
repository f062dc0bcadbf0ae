#pragma once

#include "ui/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"

// The header band: the wordmark, the current set's caption and time, the audio and MIDI
// status pills and the header buttons, and the Pre-Show Check banner under it. The root
// hands it what it shows through the setters; what its buttons do is an action the root wires.
class HeaderBar : public juce::Component
{
public:
    struct Actions
    {
        std::function<void()> showMode, help, settings, preShowCheck, intermission;
    };

    HeaderBar();

    Actions actions;

    // The band and the banner from the screen layout; the bar spans both.
    void applyLayout (const MainScreenLayout&);

    // The mode button names the other mode; Settings and Help are editing tools.
    void setShowMode (bool on);

    // The check's button and the banner under the header.
    void setPreShowCheckActive (bool active);
    bool isPreShowCheckActive() const noexcept { return preShowCheckActive; }

    // The set's caption and its time, drawn left of the pills.
    void setCaption (const juce::String& caption, const juce::String& setTime);
    const juce::String& getCaption() const noexcept { return caption; }
    const juce::String& getSetTime() const noexcept { return setTime; }

    // The pills: 0 off, 1 connected, 2 unavailable (audio) or missing (MIDI), 3 looking again
    // for an audio device (audio).
    void setAudioStatus (int status);
    void setMidiStatus (int status);
    int getAudioStatus() const noexcept { return audioStatus; }
    int getMidiStatus() const noexcept { return midiStatus; }
    // What a pill says, e.g. "Audio: Connected".
    static juce::String pillText (const juce::String& label, int status, const char* missingText);

    void paint (juce::Graphics&) override;

    IconTextButton showModeButton { "Show Mode" }, helpButton { "Help" }, settingsButton { "Audio / MIDI Settings" },
                   preShowCheckButton { "Pre-Show Check" }, intermissionButton { "Intermission Music" };

    // audioStatusLabel is the status text (kept empty); headerClickLabel is transparent and
    // keeps clicks on the title and caption from the screen behind.
    juce::Label audioStatusLabel, headerClickLabel;

private:
    juce::Rectangle<int> headerArea, captionArea, bannerArea;
    juce::Point<int> screenOrigin;   // where the bar sits on the main screen

    bool preShowCheckActive = false;
    juce::String caption, setTime;
    int audioStatus = 0, midiStatus = 0;

    void repaintOnScreen (juce::Rectangle<int> area);
    void drawHeader (juce::Graphics&);
    void drawHeaderStatusPill (juce::Graphics&, juce::Rectangle<int>& remaining, const juce::String& label, int status,
                               const char* missingText);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
