/*
 * Tests the transport row of buttons on its own. The first test puts the bar inside a bare parent
 * component and applies a layout computed for a given screen size and mode. It then checks each
 * button's rectangle, its visibility and the bar's vertical extent against that layout. The second
 * test wires every action to a recorder and presses the buttons in table order. The third test
 * hands the bar pause, stop and live-extend state, then reads back the text, colours, enabled
 * flags and tooltips.
 */
#include <gtest/gtest.h>
#include "show/TransportBar.h"

// The transport row on its own: placed from the screen's layout, its presses reported through
// its actions and its buttons showing the state it is handed.

namespace
{
using C = ScreenControl;

// Only width, height and mode are set, so the expected layout and the one applied to the bar come
// from the same computation with everything else at its defaults.
MainScreenLayout layoutFor (int w, int h, bool showMode)
{
    MainScreenLayoutInput in;
    in.width = w;
    in.height = h;
    in.showMode = showMode;
    return computeMainScreenLayout (in);
}

// This order is also the order the press test expects in its recorded names, so reordering one
// means reordering the other.
std::vector<std::pair<C, IconTextButton*>> buttons (TransportBar& bar)
{
    return { { C::playButton, &bar.playButton }, { C::pauseButton, &bar.pauseButton }, { C::stopButton, &bar.stopButton },
             { C::moveUpButton, &bar.moveUpButton }, { C::moveDownButton, &bar.moveDownButton },
             { C::undockVideoButton, &bar.undockVideoButton }, { C::songNotesButton, &bar.songNotesButton },
             { C::liveExtendButton, &bar.liveExtendButton } };
}

TEST (TransportBar, ButtonsSitWhereTheLayoutPutsThemInEitherMode)
{
    juce::Component screen;
    TransportBar bar;
    screen.addAndMakeVisible (bar);

    struct Case { int w, h; bool showMode; };
    // The two 1100x750 cases differ only by mode, so any change between them comes from Show Mode
    // alone.
    for (const auto c : { Case { 1920, 1080, false }, Case { 1100, 750, true }, Case { 1100, 750, false } })
    {
        screen.setSize (c.w, c.h);
        const auto layout = layoutFor (c.w, c.h, c.showMode);
        bar.applyLayout (layout);
        bar.setShowMode (c.showMode);
        const auto what = juce::String (c.w) + "x" + juce::String (c.h) + (c.showMode ? " Show Mode" : " Edit Mode");

        for (const auto& [control, button] : buttons (bar))
        {
            ASSERT_TRUE (layout.isPlaced (control)) << what << " " << button->getName();
            // An empty slot must leave the button with empty bounds. Otherwise the button's area,
            // mapped into the screen's coordinates, must equal the slot, so the bar's own offset
            // is included.
            const auto expected = layout[control];
            if (expected.isEmpty())
                EXPECT_TRUE (button->getBounds().isEmpty()) << what << " " << button->getName();
            else
                EXPECT_EQ (screen.getLocalArea (button, button->getLocalBounds()), expected) << what << " " << button->getName();
            // Only the live extend button is hidden outside Show Mode; every other button stays
            // visible in all three cases.
            EXPECT_EQ (button->isVisible(), button != &bar.liveExtendButton || c.showMode) << what << " " << button->getName();
        }
        EXPECT_EQ (bar.getBounds().getY(), layout[C::playButton].getY()) << what;
        EXPECT_EQ (bar.getBounds().getHeight(), layout[C::playButton].getHeight()) << what;
    }

    // Between two buttons a press goes to what lies beneath the bar.
    const auto play = bar.playButton.getBounds(), pause = bar.pauseButton.getBounds();
    // Asserting a gap first keeps the midpoint probe from landing on either button.
    ASSERT_LT (play.getRight(), pause.getX());
    EXPECT_FALSE (bar.hitTest ((play.getRight() + pause.getX()) / 2, play.getCentreY()));
    EXPECT_TRUE (bar.hitTest (play.getCentreX(), play.getCentreY()));
}

TEST (TransportBar, PressesReachTheirActions)
{
    TransportBar bar;
    for (const auto& [control, button] : buttons (bar))
        button->onClick();   // nothing wired: nothing happens

    std::vector<juce::String> pressed;
    // The string literal's pointer outlives the closure, so capturing it by value is enough.
    const auto note = [&pressed] (const char* name) { return [&pressed, name] { pressed.push_back (name); }; };
    auto& a = bar.actions;
    a.play = note ("play");
    a.pause = note ("pause");
    a.stop = note ("stop");
    a.moveUp = note ("up");
    a.moveDown = note ("down");
    a.undockVideo = note ("undock");
    a.songNotes = note ("notes");
    a.liveExtend = note ("extend");

    for (const auto& [control, button] : buttons (bar))
        button->onClick();
    // Since the expected names follow the order of buttons(), each press reached its own action
    // and no other.
    EXPECT_EQ (pressed, (std::vector<juce::String> { "play", "pause", "stop", "up", "down", "undock", "notes", "extend" }));
}

TEST (TransportBar, ButtonsShowTheStateTheyAreHanded)
{
    TransportBar bar;

    struct PauseCase { bool resume, enabled; const char* text; juce::uint32 background; };
    // Resume changes both the text and the background. The enabled flag changes neither; it only
    // enables or disables the button. The icon colour is the same in every case.
    for (const auto c : { PauseCase { true, true, "Resume", 0xff187a3c }, PauseCase { false, false, "Pause", 0xff735a14 },
                          PauseCase { false, true, "Pause", 0xff735a14 } })
    {
        bar.showPauseState (c.resume, c.enabled);
        EXPECT_EQ (bar.pauseButton.getButtonText(), c.text);
        EXPECT_EQ (bar.pauseButton.backgroundColour, juce::Colour (c.background));
        EXPECT_EQ (bar.pauseButton.iconColour, juce::Colour (0xffffe18c));
        EXPECT_EQ (bar.pauseButton.isEnabled(), c.enabled);
    }

    bar.showStopState (true);
    EXPECT_FALSE (bar.stopButton.isEnabled());
    EXPECT_EQ (bar.stopButton.getTooltip(), "Show Stop is disabled during Intermission Music. Use Stop Intermission.");
    bar.showStopState (false);
    EXPECT_TRUE (bar.stopButton.isEnabled());
    EXPECT_EQ (bar.stopButton.getTooltip(), "Stop");

    bar.showLiveExtendLabel ("Chorus +1");
    EXPECT_EQ (bar.liveExtendButton.getButtonText(), "Chorus +1");
    // An empty label falls back to the button's own name.
    bar.showLiveExtendLabel ({});
    EXPECT_EQ (bar.liveExtendButton.getButtonText(), "Live Extend") << "nothing armed: the button's own name";
}
} // namespace
