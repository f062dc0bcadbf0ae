/*
 * Builds the transport buttons and a slot table that ties each button to its ScreenControl entry.
 * applyLayout sets the bar to the union of the buttons' screen rectangles and places each button
 * relative to that union. The other methods change only a button's text, colours, tooltip, enabled
 * state or visibility from values the caller passes in.
 */
#include "show/TransportBar.h"
#include "ui/ControlSetup.h"
#include "ui/Icons.h"

using namespace ControlSetup;

TransportBar::TransportBar()
{
    // Between the buttons the row belongs to whatever lies beneath.
    setInterceptsMouseClicks (false, true);

    const auto white = juce::Colours::white;
    setUpIconButton (undockVideoButton, "external-link.svg", "Undock Video", white, darkBlueBackground,
                     [this] { call (actions.undockVideo); });
    setUpIconButton (playButton, "play.svg", "Play Selected / Resume paused playback",
                     juce::Colour (0xffe1ffeb), juce::Colour (0xff187a3c), [this] { call (actions.play); });
    setUpIconButton (pauseButton, nullptr, "Pause / Resume without resetting playback, MIDI, lighting or video",
                     juce::Colour (0xffffe18c), juce::Colour (0xff735a14), [this] { call (actions.pause); });
    setUpIconButton (stopButton, "square.svg", "Stop", juce::Colour (0xffe66e5a), defaultButtonBackground,
                     [this] { call (actions.stop); });
    setUpIconButton (moveUpButton, "chevron-up.svg", "Move Up", white, darkBlueBackground, [this] { call (actions.moveUp); });
    setUpIconButton (moveDownButton, "chevron-down.svg", "Move Down", white, darkBlueBackground,
                     [this] { call (actions.moveDown); });
    setUpIconButton (songNotesButton, nullptr, "Show Song Notes for the selected song", white, darkBlueBackground,
                     [this] { call (actions.songNotes); });
    songNotesButton.setIcon (createSongNotesIconDrawable());
    setUpIconButton (liveExtendButton, nullptr,
                     "Arm one extra repeat of the current live-extend section. The jump occurs at the section boundary.",
                     white, defaultButtonBackground, [this] { call (actions.liveExtend); });

    using C = ScreenControl;
    // Each slot starts with an empty rectangle until applyLayout places it.
    slots = { { C::playButton, &playButton, {} }, { C::pauseButton, &pauseButton, {} },
              { C::stopButton, &stopButton, {} }, { C::moveUpButton, &moveUpButton, {} },
              { C::moveDownButton, &moveDownButton, {} }, { C::undockVideoButton, &undockVideoButton, {} },
              { C::songNotesButton, &songNotesButton, {} }, { C::liveExtendButton, &liveExtendButton, {} } };

    for (const auto& slot : slots)
        addAndMakeVisible (slot.button);
}

void TransportBar::applyLayout (const MainScreenLayout& layout)
{
    juce::Rectangle<int> area;
    // A control the layout does not place keeps its last rectangle. Empty rectangles leave the
    // union unchanged, so a button that was never placed does not widen the bar.
    for (auto& slot : slots)
    {
        if (layout.isPlaced (slot.control))
            slot.onScreen = layout[slot.control];
        area = area.getUnion (slot.onScreen);
    }

    // For example, Play at (100, 600, 80, 30) and Stop at (300, 600, 80, 30) give a bar of (100,
    // 600, 280, 30), with Stop at local (200, 0).
    setBounds (area);
    for (const auto& slot : slots)
        slot.button->setBounds (slot.onScreen.isEmpty() ? slot.onScreen : slot.onScreen - area.getPosition());
}

void TransportBar::setShowMode (bool showMode)
{
    // Every button but Live Extend is visible; Live Extend is visible only in show mode.
    for (const auto& slot : slots)
        slot.button->setVisible (slot.button != &liveExtendButton || showMode);
}

void TransportBar::showPauseState (bool resume, bool enabled)
{
    pauseButton.setText (resume ? "Resume" : "Pause");
    pauseButton.setColours (juce::Colour (0xffffe18c), juce::Colour (resume ? 0xff187a3c : 0xff735a14));
    pauseButton.setEnabled (enabled);
}

void TransportBar::showStopState (bool intermissionActive)
{
    stopButton.setEnabled (! intermissionActive);
    stopButton.setTooltip (intermissionActive ? "Show Stop is disabled during Intermission Music. Use Stop Intermission."
                                              : "Stop");
}

void TransportBar::showLiveExtendLabel (const juce::String& label)
{
    // An empty label falls back to the button's own name.
    liveExtendButton.setText (label.isEmpty() ? juce::String ("Live Extend") : label);
}

void TransportBar::showSongNotesShown (bool shown)
{
    songNotesButton.setColours (juce::Colours::white, shown ? juce::Colour (0xff2563eb) : ControlSetup::darkBlueBackground);
}
