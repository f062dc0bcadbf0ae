#pragma once

#include "common/JuceHeaders.h"
#include "app/MainScreenLayout.h"

// The selected song's notes and how they scroll, over the middle column. The panel is shown
// with the notes; what its controls change is an action the root wires, and the root writes
// the selected song's values into the controls.
class SongNotesPanel : public juce::Component
{
public:
    struct Actions
    {
        std::function<void (const juce::String& notes)> notesEdited;
        std::function<void (bool on)> autoScrollToggled;
        std::function<void (int percent)> scrollSpeedChanged, textSizeChanged;
        std::function<void (int seconds)> scrollDelayChanged;
        std::function<void()> backToTop, findLyrics;
    };

    SongNotesPanel();

    Actions actions;

    // Places the controls from the screen layout; the panel's own bounds are set by its parent.
    void applyLayout (const MainScreenLayout&);

    juce::TextEditor songNotesEditor;
    juce::ToggleButton autoScrollToggle { "Auto Scroll" };
    juce::Label scrollSpeedLabel, scrollDelayLabel, notesTextSizeLabel;
    juce::Slider scrollSpeedSlider, scrollDelaySlider, notesTextSizeSlider;
    juce::TextButton notesTopButton { "Top" }, findLyricsButton { "Find Lyrics" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongNotesPanel)
};
