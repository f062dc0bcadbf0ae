#pragma once

#include "app/IconTextButton.h"
#include "app/MainScreenLayout.h"

#include <array>
#include <functional>

// The transport row of the main screen: Play, Pause, Stop, Move Up, Move Down, Undock Video,
// Song Notes and Live Extend. It shows the state the root hands it and reports presses
// through the hooks; it knows nothing of playback. Message thread.
class TransportBar : public juce::Component
{
public:
    TransportBar();

    // Set by the root.
    std::function<void()> onPlay, onPause, onStop, onMoveUp, onMoveDown, onUndockVideo, onSongNotes, onLiveExtend;

    // Places the bar and its buttons from the screen's layout (parent coordinates). A button
    // the layout leaves alone keeps its place; the bar covers all of them.
    void place (const MainScreenLayout& layout);

    // Show Mode shows Live Extend; the other buttons are always shown.
    void setShowMode (bool on);

    // Pause reads Resume while the song or the intermission music is paused.
    void showPauseState (bool resume, bool enabled);
    // Stop is for the show; it is disabled while the intermission music plays.
    void showStopState (bool intermissionActive);
    void showLiveExtendText (const juce::String& text);

    IconTextButton& getPlayButton() noexcept { return playButton; }
    IconTextButton& getPauseButton() noexcept { return pauseButton; }
    IconTextButton& getStopButton() noexcept { return stopButton; }
    IconTextButton& getMoveUpButton() noexcept { return moveUpButton; }
    IconTextButton& getMoveDownButton() noexcept { return moveDownButton; }
    IconTextButton& getUndockVideoButton() noexcept { return undockVideoButton; }
    IconTextButton& getSongNotesButton() noexcept { return songNotesButton; }
    IconTextButton& getLiveExtendButton() noexcept { return liveExtendButton; }

private:
    IconTextButton playButton { "Play" }, pauseButton { "Pause" }, stopButton { "Stop" },
                   moveUpButton { "Move Up" }, moveDownButton { "Move Down" },
                   undockVideoButton { "Undock Video Window" }, songNotesButton { "Song Notes" },
                   liveExtendButton { "Live Extend" };

    struct Slot
    {
        ScreenControl control;
        IconTextButton* button;
        juce::Rectangle<int> bounds;   // parent coordinates
    };
    std::array<Slot, 8> slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportBar)
};
