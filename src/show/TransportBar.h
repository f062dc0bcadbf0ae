#pragma once

#include "ui/IconTextButton.h"
#include "common/JuceHeaders.h"
#include "ui/MainScreenLayout.h"

#include <functional>

// The transport row of the main screen: Play, Pause, Stop, Move Up, Move Down, Undock Video,
// Song Notes and, in Show Mode, Live Extend. It shows the state the root hands it and reports
// presses through its actions; it knows nothing of playback. Message thread.
class TransportBar : public juce::Component
{
public:
    struct Actions
    {
        std::function<void()> play, pause, stop, moveUp, moveDown, undockVideo, songNotes, liveExtend;
    };

    TransportBar();

    Actions actions;

    // Places the buttons from the screen layout; the bar covers the ones it shows.
    void applyLayout (const MainScreenLayout&);

    // Live Extend is a stage control; the other buttons are always shown.
    void setShowMode (bool showMode);

    // Pause reads Resume while the song or the intermission music is paused.
    void showPauseState (bool resume, bool enabled);
    // Stop is for the show: disabled while the intermission music plays.
    void showStopState (bool intermissionActive);
    // The armed section's label, or the button's own name when nothing is armed.
    void showLiveExtendLabel (const juce::String& label);
    // Song Notes is lit while the notes are shown.
    void showSongNotesShown (bool shown);

    IconTextButton playButton { "Play" }, pauseButton { "Pause" }, stopButton { "Stop" },
                   moveUpButton { "Move Up" }, moveDownButton { "Move Down" },
                   undockVideoButton { "Undock Video Window" }, songNotesButton { "Song Notes" },
                   liveExtendButton { "Live Extend" };

private:
    // Where the layout put each button, in screen coordinates: a button the layout leaves
    // alone keeps its place on the screen when the bar itself moves.
    struct Slot { ScreenControl control; IconTextButton* button; juce::Rectangle<int> onScreen; };
    std::vector<Slot> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBar)
};
