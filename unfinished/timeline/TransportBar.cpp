/*
 * Builds the transport row's buttons, lays them out from the screen layout and updates their text,
 * colours, enabled state and visibility on request. Each button's click is wired once in the
 * constructor to a hook member that the root may assign later. slots ties each screen control to
 * its button and the last bounds it was given. This lets place convert those bounds to bar
 * coordinates and lets setShowMode walk the whole set.
 */
#include "app/TransportBar.h"
#include "app/Icons.h"

namespace
{
const juce::Colour defaultButtonBackground { 0xff20242c };
const juce::Colour darkBlueBackground { 0xff1f2937 };

// A null iconName leaves the icon as it is, so a caller with a custom icon sets it after this
// call.
void setUp (IconTextButton& button, const char* iconName, const juce::String& tooltip, juce::Colour iconColour,
            juce::Colour background, const std::function<void()>& hook)
{
    if (iconName != nullptr)
        button.setIcon (createIconDrawable (iconName));
    button.iconColour = iconColour;
    button.backgroundColour = background;
    button.setTooltip (tooltip);
    // Captures the hook by reference, so the click reads the member std::function at press time. A
    // hook assigned after construction still fires, and an unassigned one makes the press do
    // nothing.
    button.onClick = [&hook]
    {
        if (hook != nullptr)
            hook();
    };
}
} // namespace

TransportBar::TransportBar()
    : slots { { { ScreenControl::playButton, &playButton, {} }, { ScreenControl::pauseButton, &pauseButton, {} },
                { ScreenControl::stopButton, &stopButton, {} }, { ScreenControl::moveUpButton, &moveUpButton, {} },
                { ScreenControl::moveDownButton, &moveDownButton, {} },
                { ScreenControl::undockVideoButton, &undockVideoButton, {} },
                { ScreenControl::songNotesButton, &songNotesButton, {} },
                { ScreenControl::liveExtendButton, &liveExtendButton, {} } } }
{
    const auto white = juce::Colours::white;
    setUp (undockVideoButton, "external-link.svg", "Undock Video", white, darkBlueBackground, onUndockVideo);
    setUp (playButton, "play.svg", "Play Selected / Resume paused playback",
           juce::Colour (0xffe1ffeb), juce::Colour (0xff187a3c), onPlay);
    setUp (pauseButton, nullptr, "Pause / Resume without resetting playback, MIDI, lighting or video",
           juce::Colour (0xffffe18c), juce::Colour (0xff735a14), onPause);
    setUp (stopButton, "square.svg", "Stop", juce::Colour (0xffe66e5a), defaultButtonBackground, onStop);
    setUp (moveUpButton, "chevron-up.svg", "Move Up", white, darkBlueBackground, onMoveUp);
    setUp (moveDownButton, "chevron-down.svg", "Move Down", white, darkBlueBackground, onMoveDown);
    setUp (songNotesButton, nullptr, "Show Song Notes for the selected song", white, darkBlueBackground, onSongNotes);
    songNotesButton.setIcon (createSongNotesIconDrawable());
    setUp (liveExtendButton, nullptr,
           "Arm one extra repeat of the current live-extend section. The jump occurs at the section boundary.",
           white, defaultButtonBackground, onLiveExtend);

    for (auto& slot : slots)
        addAndMakeVisible (slot.button);

    // Between the buttons the row belongs to whatever lies beneath.
    setInterceptsMouseClicks (false, true);
}

void TransportBar::place (const MainScreenLayout& layout)
{
    // Starts empty and grows to the union of every remembered slot rectangle, including ones the
    // current layout did not place.
    juce::Rectangle<int> area;
    for (auto& slot : slots)
    {
        // A control the layout does not place keeps the rectangle from an earlier call; one that
        // was never placed stays empty.
        if (layout.isPlaced (slot.control))
            slot.bounds = layout[slot.control];
        area = area.getUnion (slot.bounds);
    }

    setBounds (area);
    for (auto& slot : slots)
        slot.button->setBounds (slot.bounds.isEmpty() ? juce::Rectangle<int>() : slot.bounds - area.getPosition());
}

void TransportBar::setShowMode (bool on)
{
    for (auto& slot : slots)
        slot.button->setVisible (slot.button != &liveExtendButton || on);
}

void TransportBar::showPauseState (bool resume, bool enabled)
{
    pauseButton.setText (resume ? "Resume" : "Pause");
    // Only the background depends on resume: it takes Play's background while resume is true and
    // the constructor's Pause background otherwise.
    pauseButton.setColours (juce::Colour (0xffffe18c), juce::Colour (resume ? 0xff187a3c : 0xff735a14));
    pauseButton.setEnabled (enabled);
}

void TransportBar::showStopState (bool intermissionActive)
{
    stopButton.setEnabled (! intermissionActive);
    stopButton.setTooltip (intermissionActive ? "Show Stop is disabled during Intermission Music. Use Stop Intermission."
                                              : "Stop");
}

void TransportBar::showLiveExtendText (const juce::String& text)
{
    liveExtendButton.setText (text);
}
