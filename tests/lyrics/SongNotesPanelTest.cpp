/*
 * Tests SongNotesPanel apart from the main screen. Every control's callback goes to a member of
 * panel.actions. The first test hooks each one to a shared log and checks that a single change
 * fires exactly one action carrying the control's current value. The second test lays the panel
 * out with computeMainScreenLayout and compares each control's place, in screen coordinates, with
 * the layout's rectangle.
 */
#include <gtest/gtest.h>
#include "lyrics/SongNotesPanel.h"

// The song notes panel on its own: each control reports its own action with the value it
// shows, an unwired panel stays quiet, and the controls land on the screen layout's places.

namespace
{
using C = ScreenControl;

TEST (SongNotesPanel, EachControlReportsItsOwnActionWithItsValue)
{
    SongNotesPanel panel;
    std::vector<juce::String> heard;
    auto& a = panel.actions;
    a.notesEdited = [&] (const juce::String& text) { heard.push_back ("notes " + text); };
    a.autoScrollToggled = [&] (bool on) { heard.push_back (on ? "autoScroll on" : "autoScroll off"); };
    a.scrollSpeedChanged = [&] (int percent) { heard.push_back ("speed " + juce::String (percent)); };
    a.scrollDelayChanged = [&] (int seconds) { heard.push_back ("delay " + juce::String (seconds)); };
    a.textSizeChanged = [&] (int percent) { heard.push_back ("size " + juce::String (percent)); };
    a.backToTop = [&] { heard.push_back ("top"); };
    a.findLyrics = [&] { heard.push_back ("findLyrics"); };

    // sendNotificationSync runs each handler inside the action, so the log can be checked right
    // after. setText with false sends no change message, which is why onTextChange is called by
    // hand.
    const std::pair<std::function<void()>, const char*> cases[] {
        // The editor posts its change message; the handler it runs reads what the editor holds.
        { [&] { panel.songNotesEditor.setText ("Verse one", false); panel.songNotesEditor.onTextChange(); }, "notes Verse one" },
        { [&] { panel.autoScrollToggle.setToggleState (true, juce::sendNotificationSync); }, "autoScroll on" },
        { [&] { panel.autoScrollToggle.setToggleState (false, juce::sendNotificationSync); }, "autoScroll off" },
        { [&] { panel.scrollSpeedSlider.setValue (150.0, juce::sendNotificationSync); }, "speed 150" },
        { [&] { panel.scrollDelaySlider.setValue (12.0, juce::sendNotificationSync); }, "delay 12" },
        { [&] { panel.notesTextSizeSlider.setValue (80.0, juce::sendNotificationSync); }, "size 80" },
        { [&] { panel.notesTopButton.onClick(); }, "top" },
        { [&] { panel.findLyricsButton.onClick(); }, "findLyrics" },
    };

    for (const auto& [act, expected] : cases)
    {
        // Cleared per case, so a control that fired two actions, or none, fails the comparison.
        heard.clear();
        act();
        EXPECT_EQ (heard, std::vector<juce::String> { expected });
    }

    // The sliders keep to their ranges.
    panel.scrollSpeedSlider.setValue (1000.0, juce::sendNotificationSync);
    // 1000 is clamped to the speed maximum of 300, and the clamped value is the one reported.
    EXPECT_EQ (heard.back(), "speed 300");
    panel.notesTextSizeSlider.setValue (0.0, juce::sendNotificationSync);
    // 0 is raised to the text-size minimum of 60.
    EXPECT_EQ (heard.back(), "size 60");

    // Unwired, nothing happens.
    SongNotesPanel quiet;
    // The actions are left empty, so these calls pass only if the panel checks for an unset action
    // before calling it.
    quiet.songNotesEditor.setText ("x", false);
    quiet.songNotesEditor.onTextChange();
    quiet.autoScrollToggle.setToggleState (true, juce::sendNotificationSync);
    quiet.scrollDelaySlider.setValue (5.0, juce::sendNotificationSync);
    quiet.notesTopButton.onClick();
    quiet.findLyricsButton.onClick();
}

TEST (SongNotesPanel, ControlsLandWhereTheScreenLayoutPutsThem)
{
    // Two screen sizes in both modes give four layouts.
    for (auto [w, h] : { std::pair { 1920, 1080 }, std::pair { 1100, 750 } })
        for (bool showMode : { false, true })
        {
            MainScreenLayoutInput in;
            in.width = w;
            in.height = h;
            in.showMode = showMode;
            const auto layout = computeMainScreenLayout (in);

            juce::Component screen;
            screen.setSize (w, h);
            SongNotesPanel panel;
            screen.addAndMakeVisible (panel);
            // The panel sits at its layout area; applyLayout then places the children inside it.
            panel.setBounds (layout.notesPanelArea);
            panel.applyLayout (layout);

            const std::pair<C, juce::Component*> controls[] {
                { C::songNotesEditor, &panel.songNotesEditor }, { C::autoScrollToggle, &panel.autoScrollToggle },
                { C::findLyricsButton, &panel.findLyricsButton }, { C::notesTopButton, &panel.notesTopButton },
                { C::notesTextSizeLabel, &panel.notesTextSizeLabel }, { C::notesTextSizeSlider, &panel.notesTextSizeSlider },
                { C::scrollSpeedLabel, &panel.scrollSpeedLabel }, { C::scrollSpeedSlider, &panel.scrollSpeedSlider },
                { C::scrollDelayLabel, &panel.scrollDelayLabel }, { C::scrollDelaySlider, &panel.scrollDelaySlider },
            };

            const auto what = juce::String (w) + "x" + juce::String (h) + (showMode ? " Show Mode" : " Edit Mode");
            for (auto [id, control] : controls)
            {
                // Every control must have a place in each layout, even when that place is empty.
                ASSERT_TRUE (layout.isPlaced (id)) << what << " " << (int) id;
                // getLocalArea turns the control's bounds into screen coordinates, which the
                // layout's rectangles use.
                const auto expected = layout[id];
                // An empty rectangle means the layout hides that control, so only emptiness is
                // checked.
                if (expected.isEmpty())
                    EXPECT_TRUE (control->getBounds().isEmpty()) << what << " " << (int) id;
                else
                    EXPECT_EQ (screen.getLocalArea (control, control->getLocalBounds()), expected) << what << " " << (int) id;
            }

            // The Find Lyrics button gets no room in Show Mode and some room in Edit Mode.
            EXPECT_EQ (panel.findLyricsButton.getBounds().isEmpty(), showMode) << what << ": no lyrics search on stage";
        }
}
} // namespace
