/*
 * Tests the bottom panel alone inside a screen-sized parent. The Frame helper builds a layout
 * input, sizes the parent and sets the panel's tab, then applies the computed layout and returns
 * it, so each test can compare a control's on-screen rectangle with the layout's entry for that
 * control. trackControls and midiControls pair every screen-control id with the panel component
 * that should fill it, so one loop covers either tab. The other tests drive visibility through
 * setTab and updateControlStates with no layout, check the onTabClicked callback, and apply a Show
 * Mode layout after a normal one.
 */
#include <gtest/gtest.h>
#include "app/BottomPanel.h"

// The bottom panel on its own, in a frame the size of the screen: its controls land on the
// rectangles the screen layout gives them, and the tabs and Show Mode decide what is shown.

namespace
{
using C = ScreenControl;

// A parent component the size of the screen, so the panel's nested controls can be converted into
// the same coordinates the layout uses.
struct Frame
{
    // Declared before the panel, so the language destroys it after the panel that it holds as a
    // child.
    juce::Component screen;
    BottomPanel panel;

    Frame() { screen.addAndMakeVisible (panel); }

    // Gives the tab to both the layout input and the panel itself, so the two always agree; the
    // tab is set before the layout is applied.
    MainScreenLayout layOut (int w, int h, BottomPanelTab tab)
    {
        MainScreenLayoutInput in;
        in.width = w;
        in.height = h;
        in.bottomPanelTab = tab;
        screen.setSize (w, h);
        panel.setTab (tab);
        const auto layout = computeMainScreenLayout (in);
        panel.applyLayout (layout);
        return layout;
    }

    // Converts the control's own bounds through every parent up to the screen, so a control inside
    // the track sub-panel compares directly with a layout rectangle.
    juce::Rectangle<int> onScreen (juce::Component& c) { return screen.getLocalArea (&c, c.getLocalBounds()); }
};

// Both lists end with the two tab buttons, because those sit on the panel itself and are placed
// under either tab.
std::vector<std::pair<C, juce::Component*>> trackControls (BottomPanel& p)
{
    auto& t = p.track;
    return { { C::volumeLabel, &t.volumeLabel }, { C::songGainSlider, &t.songGainSlider },
             { C::targetLufsLabel, &t.targetLufsLabel }, { C::targetLufsField, &t.targetLufsField },
             { C::analyseTrackButton, &t.analyseTrackButton }, { C::measuredLufsLabel, &t.measuredLufsLabel },
             { C::peakSafeLimiterToggle, &t.peakSafeLimiterToggle }, { C::analysePlaylistButton, &t.analysePlaylistButton },
             { C::keyLabel, &t.keyLabel }, { C::keyDownButton, &t.keyDownButton }, { C::keyResetButton, &t.keyResetButton },
             { C::keyUpButton, &t.keyUpButton }, { C::tempoLabel, &t.tempoLabel }, { C::tempoDownButton, &t.tempoDownButton },
             { C::tempoResetButton, &t.tempoResetButton }, { C::tempoUpButton, &t.tempoUpButton },
             { C::resetKeyTempoButton, &t.resetKeyTempoButton }, { C::startEndButton, &t.startEndButton },
             { C::sectionsButton, &t.sectionsButton }, { C::songColourButton, &t.songColourButton },
             { C::afterSongButton, &t.afterSongButton }, { C::multitrackRoutingButton, &t.multitrackRoutingButton },
             { C::editMultitrackButton, &t.editMultitrackButton }, { C::smartMixerButton, &t.smartMixerButton },
             { C::trackTabButton, &p.trackTabButton }, { C::midiLightingTabButton, &p.midiLightingTabButton } };
}

std::vector<std::pair<C, juce::Component*>> midiControls (BottomPanel& p)
{
    auto& m = p.midiLighting;
    return { { C::midiDestinationLabel, &m.midiDestinationLabel }, { C::midiDestinationSelector, &m.midiDestinationSelector },
             { C::programChangeField, &m.programChangeField }, { C::setProgramChangeButton, &m.setProgramChangeButton },
             { C::recordCcButton, &m.recordCcButton }, { C::recordNotesButton, &m.recordNotesButton },
             { C::lightingModeSelector, &m.lightingModeSelector }, { C::playbackToLabel, &m.playbackToLabel },
             { C::lightingRouteSelector, &m.lightingRouteSelector }, { C::lightingCueField, &m.lightingCueField },
             { C::setLightingButton, &m.setLightingButton },
             { C::trackTabButton, &p.trackTabButton }, { C::midiLightingTabButton, &p.midiLightingTabButton } };
}

TEST (BottomPanel, ControlsLandWhereTheScreenLayoutPutsThem)
{
    // Two screen sizes times two tabs gives four cases, each with a fresh Frame so no tab or size
    // carries over from the last one.
    for (auto [w, h] : { std::pair { 1920, 1080 }, std::pair { 1100, 750 } })
        for (auto tab : { BottomPanelTab::track, BottomPanelTab::midiLighting })
        {
            Frame frame;
            const auto layout = frame.layOut (w, h, tab);
            EXPECT_EQ (frame.panel.getBounds(), layout.bottomPanelArea.withTrimmedBottom (1)) << "its last row is the position strip's";
            // The track sub-panel takes the track area only on the track tab; on the MIDI/lighting
            // tab it must collapse to the empty rectangle at (0, 0).
            EXPECT_EQ (frame.onScreen (frame.panel.track), tab == BottomPanelTab::track ? layout.trackPanelArea : juce::Rectangle<int>());

            for (auto [id, control] : tab == BottomPanelTab::track ? trackControls (frame.panel) : midiControls (frame.panel))
            {
                // Checked before the layout is indexed by this id, and the failure stops the test
                // at the first control that has no place.
                ASSERT_TRUE (layout.isPlaced (id)) << (int) id;
                EXPECT_FALSE (layout[id].isEmpty()) << (int) id;
                EXPECT_EQ (frame.onScreen (*control), layout[id]) << w << "x" << h << " tab " << (int) tab << " control " << (int) id;
            }
        }
}

TEST (BottomPanel, TheTabAndShowModeDecideWhatIsShown)
{
    // tabs covers both tab buttons, gain covers the song gain slider and the key reset button, and
    // setLighting covers the set-lighting button and the record-from selector.
    struct Case { bool showMode; BottomPanelTab tab; bool tabs, gain, setLighting; };
    // In Edit Mode only the chosen tab's controls show; in Show Mode none of the checked controls
    // show, the tab buttons included.
    const Case cases[] {
        { false, BottomPanelTab::track, true, true, false },
        { false, BottomPanelTab::midiLighting, true, false, true },
        { true, BottomPanelTab::track, false, false, false },
        { true, BottomPanelTab::midiLighting, false, false, false },
    };

    for (const auto& c : cases)
    {
        // No layout is applied here, so what is visible follows from setTab and
        // updateControlStates alone.
        BottomPanel panel;
        panel.setTab (c.tab);
        panel.updateControlStates (c.showMode);
        const auto what = juce::String (c.showMode ? "Show Mode" : "Edit Mode") + " tab " + juce::String ((int) c.tab);

        EXPECT_EQ (panel.trackTabButton.isVisible(), c.tabs) << what;
        EXPECT_EQ (panel.midiLightingTabButton.isVisible(), c.tabs) << what;
        EXPECT_EQ (panel.track.songGainSlider.isVisible(), c.gain) << what;
        EXPECT_EQ (panel.track.keyResetButton.isVisible(), c.gain) << what;
        EXPECT_EQ (panel.midiLighting.setLightingButton.isVisible(), c.setLighting) << what;
        EXPECT_EQ (panel.midiLighting.recordFromSelector.isVisible(), c.setLighting) << what;
        EXPECT_FALSE (panel.midiLighting.maestroShowButton.isVisible()) << what << ": no OSC route, no show name";

        // Exactly one tab button carries this background in each case, the chosen tab's, and this
        // holds in Show Mode too, where both buttons are hidden.
        const auto chosen = juce::Colour (0xff0b6fa4);
        EXPECT_EQ (panel.trackTabButton.backgroundColour == chosen, c.tab == BottomPanelTab::track) << what;
        EXPECT_EQ (panel.midiLightingTabButton.backgroundColour == chosen, c.tab == BottomPanelTab::midiLighting) << what;
    }
}

TEST (BottomPanel, TabButtonsReportTheirTab)
{
    BottomPanel panel;
    // Called before onTabClicked is assigned, so the button must cope with an empty callback.
    panel.trackTabButton.onClick();   // nothing wired: nothing happens

    std::vector<BottomPanelTab> clicked;
    panel.onTabClicked = [&] (BottomPanelTab tab) { clicked.push_back (tab); };
    // Clicked in the opposite order to the tab list, so the recorded vector shows that order is
    // kept.
    panel.midiLightingTabButton.onClick();
    panel.trackTabButton.onClick();
    EXPECT_EQ (clicked, (std::vector<BottomPanelTab> { BottomPanelTab::midiLighting, BottomPanelTab::track }));
    EXPECT_EQ (panel.getTab(), BottomPanelTab::track) << "the root sets the tab, the button only reports";
}

TEST (BottomPanel, ShowModeLeavesNoBottomPanelOnScreen)
{
    Frame frame;
    // An Edit Mode layout first gives the panel a non-empty size, so the empty bounds below can
    // only come from the Show Mode layout.
    frame.layOut (1400, 900, BottomPanelTab::track);
    MainScreenLayoutInput in;
    in.width = 1400;
    in.height = 900;
    // Same size as before, with only Show Mode changed.
    in.showMode = true;
    frame.panel.applyLayout (computeMainScreenLayout (in));
    EXPECT_TRUE (frame.panel.getBounds().isEmpty());
}
} // namespace
