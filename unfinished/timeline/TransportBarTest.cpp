/*
 * Tests the transport row outside any screen. The row is placed from layouts computed at 1400 by
 * 900, its hooks are recorded through direct onClick calls, and the state setters are checked
 * against the text, colours, enabled flag and tooltips they set. One bar is reused across layouts,
 * which catches bounds lingering from an earlier placement.
 */
#include <gtest/gtest.h>

#include "app/TransportBar.h"

// The transport row on its own: placed from the screen's layout, its presses recorded and
// its buttons showing the state it is handed.

namespace
{
// Uses a fixed screen size, so only the show-mode flag changes between layouts.
MainScreenLayout layoutFor (bool showMode)
{
    MainScreenLayoutInput in;
    in.width = 1400;
    in.height = 900;
    in.showMode = showMode;
    return computeMainScreenLayout (in);
}

TEST (TransportBar, ItsButtonsSitWhereTheLayoutPutsThem)
{
    TransportBar bar;
    const std::pair<ScreenControl, juce::Component*> buttons[] {
        { ScreenControl::playButton, &bar.getPlayButton() }, { ScreenControl::pauseButton, &bar.getPauseButton() },
        { ScreenControl::stopButton, &bar.getStopButton() }, { ScreenControl::moveUpButton, &bar.getMoveUpButton() },
        { ScreenControl::moveDownButton, &bar.getMoveDownButton() },
        { ScreenControl::undockVideoButton, &bar.getUndockVideoButton() },
        { ScreenControl::songNotesButton, &bar.getSongNotesButton() },
        { ScreenControl::liveExtendButton, &bar.getLiveExtendButton() },
    };

    // Going back to edit mode after show mode checks that a second place restores the first layout
    // instead of keeping the show-mode positions.
    for (bool showMode : { false, true, false })
    {
        const auto layout = layoutFor (showMode);
        bar.place (layout);
        bar.setShowMode (showMode);
        for (const auto& [control, button] : buttons)
        {
            const auto expected = layout[control];
            // A control the layout leaves empty must have an empty button. Placed ones are
            // compared in parent coordinates by adding the bar's position back.
            if (expected.isEmpty())
                EXPECT_TRUE (button->getBounds().isEmpty()) << button->getName();
            else
                EXPECT_EQ (button->getBounds() + bar.getPosition(), expected) << button->getName() << " show " << showMode;
        }
        EXPECT_EQ (bar.getLiveExtendButton().isVisible(), showMode);
        EXPECT_TRUE (bar.getPlayButton().isVisible());
    }

    // Between two buttons the press goes to what lies beneath the bar.
    const auto play = bar.getPlayButton().getBounds(), pause = bar.getPauseButton().getBounds();
    // The hit-test checks below need a gap between Play and Pause in this layout.
    ASSERT_LT (play.getRight(), pause.getX());
    // The bar refuses clicks itself but lets its children take them, so the gap misses while the
    // centre of Play hits.
    EXPECT_FALSE (bar.hitTest ((play.getRight() + pause.getX()) / 2, play.getCentreY()));
    EXPECT_TRUE (bar.hitTest (play.getCentreX(), play.getCentreY()));
}

TEST (TransportBar, PressesReachTheHooksAndTheButtonsShowTheState)
{
    TransportBar bar;
    juce::StringArray pressed;
    bar.onPlay = [&] { pressed.add ("play"); };
    bar.onPause = [&] { pressed.add ("pause"); };
    bar.onStop = [&] { pressed.add ("stop"); };
    bar.onMoveUp = [&] { pressed.add ("up"); };
    bar.onMoveDown = [&] { pressed.add ("down"); };
    bar.onUndockVideo = [&] { pressed.add ("undock"); };
    bar.onSongNotes = [&] { pressed.add ("notes"); };
    bar.onLiveExtend = [&] { pressed.add ("extend"); };

    // The hooks are set after construction, which the by-reference capture in the button wiring
    // supports. The order of the calls fixes the expected string.
    for (auto* button : { &bar.getPlayButton(), &bar.getPauseButton(), &bar.getStopButton(), &bar.getMoveUpButton(),
                          &bar.getMoveDownButton(), &bar.getUndockVideoButton(), &bar.getSongNotesButton(),
                          &bar.getLiveExtendButton() })
        button->onClick();
    EXPECT_EQ (pressed.joinIntoString (" "), "play pause stop up down undock notes extend");

    struct Case { bool resume, enabled; const char* text; juce::uint32 background; };
    // Resume shares Play's background; Pause keeps its own, and enabled is passed straight
    // through.
    for (auto c : { Case { true, true, "Resume", 0xff187a3c }, Case { false, false, "Pause", 0xff735a14 } })
    {
        bar.showPauseState (c.resume, c.enabled);
        EXPECT_EQ (bar.getPauseButton().getButtonText(), c.text);
        EXPECT_EQ (bar.getPauseButton().backgroundColour, juce::Colour (c.background));
        EXPECT_EQ (bar.getPauseButton().isEnabled(), c.enabled);
    }

    bar.showStopState (true);
    EXPECT_FALSE (bar.getStopButton().isEnabled());
    EXPECT_EQ (bar.getStopButton().getTooltip(), "Show Stop is disabled during Intermission Music. Use Stop Intermission.");
    bar.showStopState (false);
    EXPECT_TRUE (bar.getStopButton().isEnabled());
    EXPECT_EQ (bar.getStopButton().getTooltip(), "Stop");

    bar.showLiveExtendText ("Chorus +1");
    EXPECT_EQ (bar.getLiveExtendButton().getButtonText(), "Chorus +1");
}
} // namespace
