#pragma once

#include "ui/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"

// The TRACK tab of the bottom panel: the selected song's level and loudness, its key and
// tempo, and its options. The panel only shows and reports; what a control does is an
// action the root wires, and the root writes the selected song's values into the controls.
class TrackPanel : public juce::Component
{
public:
    struct Actions
    {
        std::function<void()> keyDown, keyReset, keyUp, tempoDown, tempoReset, tempoUp, resetKeyTempo,
                              startEnd, sections, songColour, afterSong,
                              multitrackRouting, editMultitrack, smartMixer, analyseTrack, analysePlaylist;
        std::function<void (double gainDb)> gainChanged;
        std::function<void (float targetLufs)> targetLufsTyped;
        std::function<void (bool on)> limiterToggled;
    };

    TrackPanel();

    Actions actions;

    // Places the controls from the screen layout; the panel's own bounds are set by its parent.
    void applyLayout (const MainScreenLayout&);
    void setControlsVisible (bool visible);
    void repaintPerformanceAdjustments() { repaint (performanceAdjustmentsCardArea); }

    void paint (juce::Graphics&) override;

    // Performance adjustments
    juce::Label keyLabel, tempoLabel;
    IconTextButton keyDownButton { "-" }, keyResetButton { "0 st" }, keyUpButton { "+" },
                   tempoDownButton { "-" }, tempoResetButton { "100%" }, tempoUpButton { "+" },
                   resetKeyTempoButton { "Reset Key + Tempo" }, startEndButton { "Start / End" },
                   sectionsButton { "Sections" };

    // Track options
    IconTextButton songColourButton { "Song Colour: None" }, afterSongButton { "After Song: STOP" },
                   multitrackRoutingButton { "Multitrack Routing" }, editMultitrackButton { "Edit Multitrack" },
                   smartMixerButton { "Smart Mixer" };

    // Audio and loudness
    juce::Label volumeLabel, targetLufsLabel;
    juce::Slider songGainSlider;
    juce::TextEditor targetLufsField;
    juce::TextButton analyseTrackButton { "Analyse Track" }, analysePlaylistButton { "Analyse Playlist" };
    juce::ToggleButton peakSafeLimiterToggle { "Peak Safe Limiter" };
    juce::Label measuredLufsLabel;

private:
    juce::Rectangle<int> audioLoudnessCardArea, performanceAdjustmentsCardArea, trackOptionsCardArea;
    juce::Point<int> screenOrigin;   // where the panel sits on the main screen

    std::vector<juce::Component*> allControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackPanel)
};
