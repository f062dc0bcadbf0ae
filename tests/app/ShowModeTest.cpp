/*
 * Drives the main screen through the Show Mode button and checks each named control's visibility
 * in both modes, matching the table expectedVisibility by name against
 * MainScreenTestAccess::modeControls. The first test loads three songs, selects one and chooses
 * the MIDI / OSC Lighting tab before switching, so the table's edit-mode column describes that
 * tab. It then checks the button's text and colours, the playlist row height, and that Remove
 * Track changes the playlist only in edit mode. The second test needs an X display and checks that
 * a switch in either direction hides the intermission window.
 */
#include <gtest/gtest.h>

#include "support/MainScreenTestAccess.h"
#include "support/BareXServer.h"
#include "support/ScreenDriving.h"

// The Show Mode button: what the switch shows, hides and refuses, and that the way back
// restores the editing screen with the bottom tab that was chosen before.

namespace
{

// One row of the expected table: the control's name as modeControls reports it, and whether it
// should be visible in edit mode and in show mode. A row with both false, such as Volume, stays
// hidden on this tab in either mode.
struct ModeVisibility { const char* control; bool inEditMode, inShowMode; };

// With the MIDI / OSC Lighting tab chosen.
const ModeVisibility expectedVisibility[] {
    { "Save Setlist", true, false }, { "Settings", true, false }, { "Help", true, false },
    { "Track tab", true, false }, { "MIDI tab", true, false }, { "Volume", false, false },
    { "Song Colour", false, false }, { "Set PC", true, false },
    { "Play", true, true }, { "Pause", true, true }, { "Stop", true, true }, { "Live Extend", false, true },
    { "Move Up", true, true }, { "Move Down", true, true }, { "Undock Video", true, true }, { "Setlist", true, true },
    { "Position", true, true }, { "Length", true, true }, { "Songs & Setlists", true, true },
    { "Clear Setlist", true, true }, { "Remove Track", true, false }, { "Show Mode", true, true },
    { "Expand Setlist", true, false }, { "Pre-Show Check", true, true }, { "Intermission", true, true },
};

// First checks that the access lists exactly as many controls as the table has rows. Then, for
// each row, it finds the control by name and compares its visibility with the column that showMode
// picks. An ASSERT here only returns from this helper, so the calling test carries on after a
// failure.
void expectVisibility (MainScreenTestAccess& access, bool showMode)
{
    const auto controls = access.modeControls();
    ASSERT_EQ (controls.size(), std::size (expectedVisibility));
    for (const auto& expected : expectedVisibility)
    {
        const auto it = std::find_if (controls.begin(), controls.end(),
                                      [&] (const auto& c) { return c.first == expected.control; });
        ASSERT_NE (it, controls.end()) << expected.control;
        EXPECT_EQ (it->second->isVisible(), showMode ? expected.inShowMode : expected.inEditMode)
            << expected.control << (showMode ? " in Show Mode" : " in Edit Mode");
    }
}

TEST (ShowMode, TheButtonSwitchesWhatIsShownAndBack)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    // Gives the screen a size so its children get laid out, which the Live Extend bounds check
    // below depends on.
    main.setSize (1400, 900);
    access.loadSetlist ({ juce::File ("/shows/One.wav"), juce::File ("/shows/Two.wav"), juce::File ("/shows/Three.wav") });
    // Selects the second of the three songs. The Remove Track presses below are judged only by the
    // playlist size: 3 after the press in show mode and 2 after the press in edit mode.
    main.getPlaylistBox().selectRow (1);
    // Chooses the tab whose edit-mode visibility the table describes; the check after the switch
    // back expects this same tab again.
    press (main.getBottomPanel().midiLightingTabButton);

    auto& button = main.getHeaderBar().showModeButton;
    EXPECT_FALSE (main.getServices().show.isShowMode());
    EXPECT_EQ (button.getButtonText(), "Show Mode");
    EXPECT_EQ (button.iconColour, juce::Colours::white);
    // 36 is the edit-mode row height; show mode changes it to 58.
    EXPECT_EQ (main.getPlaylistBox().getRowHeight(), 36);

    press (button);
    EXPECT_TRUE (main.getServices().show.isShowMode());
    EXPECT_EQ (button.getButtonText(), "Edit Mode");
    EXPECT_EQ (button.iconColour, juce::Colours::white);
    EXPECT_EQ (button.backgroundColour, juce::Colour (0xff0b6fa4));
    EXPECT_EQ (main.getPlaylistBox().getRowHeight(), 58);
    // Reads an actual row component, not just the box's setting, so the rows must really have been
    // laid out again at the new height.
    EXPECT_EQ (main.getPlaylistBox().getComponentForRowNumber (0)->getHeight(), 58) << "rows are laid out again";
    expectVisibility (access, true);
    // Live Extend is hidden in edit mode, so in show mode it must also get non-empty bounds, not
    // merely be visible.
    for (const auto& [name, control] : access.modeControls())
        if (name == "Live Extend")
            EXPECT_FALSE (control->getBounds().isEmpty()) << "Live Extend has its place";

    // Remove Track is refused on stage.
    press (main.getSetlistPanel().removeTrackButton);
    // Still three songs: the press in show mode removed nothing.
    EXPECT_EQ (main.getPlaylist().size(), 3);

    press (button);
    EXPECT_FALSE (main.getServices().show.isShowMode());
    EXPECT_EQ (button.getButtonText(), "Show Mode");
    // After the round trip the icon is the blue 0xff50aaf0, not the white it had before the first
    // switch; the test holds this difference in place.
    EXPECT_EQ (button.iconColour, juce::Colour (0xff50aaf0)) << "the way back leaves the icon blue";
    EXPECT_EQ (main.getPlaylistBox().getRowHeight(), 36);
    expectVisibility (access, false);   // the MIDI / OSC Lighting tab again

    press (main.getSetlistPanel().removeTrackButton);
    // The same press in edit mode removes one song, so the refusal depended only on the mode.
    EXPECT_EQ (main.getPlaylist().size(), 2);
}

TEST (ShowMode, EnteringShowModeHidesTheIntermissionWindow)
{
    // Skips instead of failing when no X display can be prepared for the visible DocumentWindow.
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    MainComponent main;
    main.setSize (1100, 750);

    auto window = std::make_unique<juce::DocumentWindow> ("Intermission Music", juce::Colours::black, 0);
    window->setSize (300, 200);
    window->setVisible (true);
    // The window manager takes ownership of the window; from here on the test reaches it only
    // through getIntermissionWindow.
    main.getWindows().setIntermissionWindow (std::move (window));

    press (main.getHeaderBar().showModeButton);
    EXPECT_FALSE (main.getWindows().getIntermissionWindow()->isVisible());

    // Shown again by hand so the second press can be seen to hide it as well.
    main.getWindows().getIntermissionWindow()->setVisible (true);
    press (main.getHeaderBar().showModeButton);
    EXPECT_FALSE (main.getWindows().getIntermissionWindow()->isVisible()) << "switching back hides it too";
    EXPECT_FALSE (main.getServices().show.isShowMode()) << "two switches end in the mode of the start";
}
} // namespace
