/*
 * Tests how PresentationController moves the video between a host component and a
 * FloatingVideoWindow. VideoRig builds the controller over a fixed display list and hosts the
 * video in a plain screen component. It answers readShowState from a field the test sets and
 * counts the dock, undock and main-screen callbacks. The placement helpers are checked as plain
 * functions, followed by the undock, place and dock sequence, the deferred close, hiding on a
 * single display, and the window's bottom drawer.
 */
#include <gtest/gtest.h>

#include "lyrics/PresentationController.h"
#include "lyrics/PresentationPlacement.h"
#include "support/MessagePump.h"
#include "support/ScreenDriving.h"

// The video in its own window: undock and dock, placement Half and Full on the chosen display,
// the video button, and stepping aside for the main screen on a single display.

namespace
{
juce::Array<DisplayInfo> twoVideoDisplays()
{
    // Two side-by-side 1920x1080 displays. The second starts at x = 1920, which is where its Full
    // and Half placements land.
    return { testDisplay (0, 0, 1920, 1080, true), testDisplay (1920, 0, 1920, 1080, false) };
}

// The controller as the root sets it up: the video hosted by a screen, the show's state
// supplied by the test, and the reports counted.
struct VideoRig
{
    explicit VideoRig (juce::Array<DisplayInfo> displays)
    {
        // A fixed list replaces the real displays, so placement does not depend on the machine
        // running the test.
        presentation.setDisplayList (std::make_unique<FixedDisplayList> (std::move (displays)));
        presentation.createVideoAndTransport();
        screen.setSize (800, 600);
        screen.addAndMakeVisible (*presentation.getVideo());
        presentation.readShowState = [this] { return state; };
        // Docking hands back the video; this callback puts it on the screen again, which the later
        // isParentOf checks rely on.
        presentation.onVideoDocked = [this]
        {
            ++docked;
            screen.addAndMakeVisible (*presentation.getVideo());
        };
        presentation.onVideoUndocked = [this] { ++undocked; };
        presentation.onMainScreenForward = [this] { ++forwarded; };
    }

    // Destroys any window still open while the controller is intact.
    ~VideoRig() { presentation.destroyFloatingWindows(); }

    juce::String buttonText() const { return presentation.getVideoButtonLook().text; }
    FloatingVideoWindow* window() const { return presentation.getFloatingVideoWindow(); }

    PresentationController presentation;
    juce::Component screen;
    PresentationController::ShowState state;
    int docked = 0, undocked = 0, forwarded = 0;
};
} // namespace

TEST (PresentationPlacement, HalfIsTheRightHalfInLandscapeAndTheLowerHalfInPortrait)
{
    struct Case { juce::Rectangle<int> user, half; };
    // Landscape takes the right half and portrait the lower half; an odd size gives the extra
    // pixel to that half. Width 1001 gives 501 starting at 0 + 1001 - 501 = 500, and height 9
    // gives 5 starting at 9 - 5 = 4. Width 1 gives a 1-wide area at 10 + 1 - 1 = 11.
    for (const auto& c : { Case { { 0, 0, 1920, 1080 }, { 960, 0, 960, 1080 } },
                           Case { { 1920, 40, 1080, 1920 }, { 1920, 1000, 1080, 960 } },
                           Case { { 0, 0, 1001, 1001 }, { 500, 0, 501, 1001 } },     // square counts as landscape
                           Case { { 10, 0, 1, 1 }, { 11, 0, 1, 1 } },                // width 1 still gives 1
                           Case { { 10, 0, 1, 9 }, { 10, 4, 1, 5 } } })
        EXPECT_EQ (halfPresentationArea (c.user), c.half) << c.user.toString();
}

TEST (PresentationPlacement, TheStoredDisplayIsClampedToTheDisplaysPresent)
{
    // The index is clamped into 0 to count - 1, so 5 becomes the last index 1 and -3 becomes 0.
    // With no displays the answer is -1.
    EXPECT_EQ (choosePresentationDisplay (2, 1), 1);
    EXPECT_EQ (choosePresentationDisplay (2, 5), 1);
    EXPECT_EQ (choosePresentationDisplay (2, -3), 0);
    EXPECT_EQ (choosePresentationDisplay (0, 0), -1);
}

TEST (VideoPresentation, UndockingPresentsTheVideoFullOrHalfOnTheChosenDisplayAndDockingBringsItBack)
{
    VideoRig rig (twoVideoDisplays());
    auto& p = rig.presentation;
    auto* video = p.getVideo();
    // Display 1 in Full, so undocking should cover 1920, 0, 1920, 1080.
    p.setVideoOutputDisplayIndex (1);
    p.setVideoPresentationMode (PresentationMode::full);
    EXPECT_EQ (rig.buttonText(), "Undock Video Window");

    p.videoButtonPressed();
    ASSERT_TRUE (p.isVideoUndocked());
    ASSERT_NE (rig.window(), nullptr);
    EXPECT_EQ (rig.window()->getName(), "Dazod Video");
    EXPECT_EQ (rig.undocked, 1);
    // The video is moved, not duplicated: it becomes the window's content and is no longer a child
    // of the screen.
    EXPECT_EQ (video->getParentComponent(), rig.window());
    EXPECT_EQ (rig.window()->getContentComponent(), video);
    EXPECT_FALSE (rig.screen.isParentOf (video));
    EXPECT_TRUE (rig.window()->isVisible());
    EXPECT_TRUE (rig.window()->isFullScreen());
    EXPECT_EQ (rig.window()->getBounds(), juce::Rectangle<int> (1920, 0, 1920, 1080));
    EXPECT_EQ (rig.buttonText(), "Dock Video");
    EXPECT_EQ (p.getVideoButtonLook().tooltip, "Return video to the main Dazod window");

    // Half on the same display: its right half, out of full screen.
    p.setVideoPresentationMode (PresentationMode::half);
    // Each mode change is followed by placeFloatingVideoWindow to apply it. Half on display 1
    // starts at 1920 + 960 = 2880 and is 960 wide.
    p.placeFloatingVideoWindow();
    EXPECT_FALSE (rig.window()->isFullScreen());
    EXPECT_EQ (rig.window()->getBounds(), juce::Rectangle<int> (2880, 0, 960, 1080));

    // Full again after the display choice moved to the first display.
    p.setVideoOutputDisplayIndex (0);
    p.setVideoPresentationMode (PresentationMode::full);
    p.placeFloatingVideoWindow();
    EXPECT_TRUE (rig.window()->isFullScreen());
    EXPECT_EQ (rig.window()->getBounds(), juce::Rectangle<int> (0, 0, 1920, 1080));
    p.placeFloatingVideoWindow();   // already full screen there: left alone
    EXPECT_TRUE (rig.window()->isFullScreen());
    EXPECT_EQ (rig.window()->getBounds(), juce::Rectangle<int> (0, 0, 1920, 1080));

    // Disabled hides the window; the video stays in it until docked.
    p.setVideoPresentationMode (PresentationMode::disabled);
    p.placeFloatingVideoWindow();
    EXPECT_FALSE (rig.window()->isVisible());
    EXPECT_TRUE (p.isVideoUndocked());

    // The second press docks: the window is deleted and the docked callback fires once.
    p.videoButtonPressed();
    EXPECT_FALSE (p.isVideoUndocked());
    EXPECT_EQ (rig.window(), nullptr);
    EXPECT_EQ (rig.docked, 1);
    EXPECT_TRUE (rig.screen.isParentOf (video)) << "the video survives its window";
    EXPECT_EQ (rig.buttonText(), "Undock Video Window");
    EXPECT_EQ (p.getVideoButtonLook().tooltip, "Open video in its presentation window");

    // Twice more: out and back again.
    p.videoButtonPressed();
    EXPECT_EQ (rig.buttonText(), "Dock Video");
    p.videoButtonPressed();
    EXPECT_EQ (rig.buttonText(), "Undock Video Window");
    EXPECT_EQ (rig.docked, 2);
}

TEST (VideoPresentation, AStoredDisplayBeyondTheListUsesTheLastAndWithNoDisplayTheWindowIsCentred)
{
    {
        VideoRig rig (twoVideoDisplays());
        // Index 7 is past the two displays, so the last one is used; Half there is 2880, 0, 960,
        // 1080.
        rig.presentation.setVideoOutputDisplayIndex (7);
        rig.presentation.setVideoPresentationMode (PresentationMode::half);
        rig.presentation.undockVideo();
        ASSERT_NE (rig.window(), nullptr);
        EXPECT_EQ (rig.window()->getBounds(), juce::Rectangle<int> (2880, 0, 960, 1080));
    }
    {
        // With no displays the window keeps its default size.
        VideoRig rig (juce::Array<DisplayInfo> {});
        rig.presentation.setVideoPresentationMode (PresentationMode::full);
        rig.presentation.undockVideo();
        ASSERT_NE (rig.window(), nullptr);
        EXPECT_EQ (rig.window()->getWidth(), FloatingVideoWindow::defaultWidth);
        EXPECT_EQ (rig.window()->getHeight(), FloatingVideoWindow::defaultHeight);
        EXPECT_FALSE (rig.window()->isFullScreen()) << "with no display, placement changes nothing";
    }
}

TEST (VideoPresentation, TheCloseButtonDocksFromTheMessageLoopAndAStopDocksToo)
{
    VideoRig rig (twoVideoDisplays());
    auto& p = rig.presentation;
    p.undockVideo();
    ASSERT_NE (rig.window(), nullptr);

    // closeButtonPressed only schedules the dock, so the window is still alive when it returns;
    // the loop is pumped until the dock has happened.
    rig.window()->closeButtonPressed();
    EXPECT_TRUE (p.isVideoUndocked()) << "never deleted inside its own call";
    ASSERT_TRUE (pumpMessagesUntil ([&p] { return ! p.isVideoUndocked(); }));
    EXPECT_EQ (rig.window(), nullptr);
    EXPECT_TRUE (rig.screen.isParentOf (p.getVideo()));

    p.undockVideo();
    // closeVideoAndLyricsPresentation docks without any pumping, bringing the docked count to 2.
    p.closeVideoAndLyricsPresentation();
    EXPECT_FALSE (p.isVideoUndocked());
    EXPECT_EQ (rig.window(), nullptr);
    EXPECT_EQ (rig.docked, 2);
}

TEST (VideoPresentation, OnASingleDisplayTheShowCanHideThePresentationAndTheVideoButtonBringsItBack)
{
    VideoRig rig (juce::Array<DisplayInfo> { testDisplay (0, 0, 1366, 768, true) });
    auto& p = rig.presentation;
    // Show mode and an active song, the first two ShowState fields. One display with Full video
    // lets the video window stand over the main screen.
    rig.state = { true, true, true, false };
    p.setVideoPresentationMode (PresentationMode::full);
    p.undockVideo();
    ASSERT_NE (rig.window(), nullptr);
    ASSERT_TRUE (rig.window()->isVisible());
    EXPECT_TRUE (p.shouldPresentVideoOverMainWindow());

    // hidePresentation (true) hides the video side and returns whether hiding was allowed; the
    // main screen is brought forward once.
    ASSERT_TRUE (p.hidePresentation (true));
    EXPECT_FALSE (rig.window()->isVisible());
    EXPECT_EQ (rig.forwarded, 1);
    EXPECT_EQ (rig.buttonText(), "Show Video");
    EXPECT_EQ (p.getVideoButtonLook().tooltip, "Restore the temporarily hidden lyrics/video presentation");

    // In Show Mode the press restores instead of docking, and records that the single display now
    // prefers the video.
    p.videoButtonPressed();
    EXPECT_TRUE (p.isVideoUndocked()) << "restoring does not dock";
    EXPECT_TRUE (rig.window()->isVisible());
    EXPECT_TRUE (p.isSingleDisplayPreferringVideo());
    EXPECT_FALSE (p.isHidden());
    EXPECT_EQ (rig.buttonText(), "Dock Video");

    // Hidden lyrics read "Show Lyrics"; out of the show the button docks as usual.
    ASSERT_TRUE (p.hidePresentation (false));
    EXPECT_EQ (rig.buttonText(), "Show Lyrics");
    // The label changes without any call to the controller, because it is worked out from
    // readShowState each time it is asked for.
    rig.state.showMode = false;
    EXPECT_EQ (rig.buttonText(), "Dock Video");
    p.videoButtonPressed();
    EXPECT_TRUE (p.isVideoUndocked()) << "a hidden presentation outside the show: the press does nothing";
    p.clearHidden();
    p.videoButtonPressed();
    EXPECT_FALSE (p.isVideoUndocked());
}

TEST (VideoPresentation, HidingIsOnlyForTheShowOnASingleDisplayWithThatPresentationOn)
{
    constexpr auto full = PresentationMode::full, off = PresentationMode::disabled;
    struct Case { int numDisplays; bool showMode, songActive; PresentationMode videoMode; bool allowed; };
    // Only the first case is allowed. Each other case breaks one condition: a second display, Edit
    // Mode, no active song, or video disabled.
    for (const auto& c : { Case { 1, true, true, full, true }, Case { 2, true, true, full, false }, Case { 1, false, true, full, false },
                           Case { 1, true, false, full, false }, Case { 1, true, true, off, false } })
    {
        juce::Array<DisplayInfo> displays;
        for (int i = 0; i < c.numDisplays; ++i)
            displays.add (testDisplay (i * 1920, 0, 1920, 1080, i == 0));
        VideoRig rig (displays);
        rig.state = { c.showMode, c.songActive, true, false };
        rig.presentation.setVideoPresentationMode (c.videoMode);
        rig.presentation.undockVideo();
        EXPECT_EQ (rig.presentation.hidePresentation (true), c.allowed) << c.numDisplays << c.showMode << c.songActive << (int) c.videoMode;
        EXPECT_EQ (rig.presentation.isHidden(), c.allowed);
        // The main screen is brought forward only when hiding happened.
        EXPECT_EQ (rig.forwarded, c.allowed ? 1 : 0);
    }
}

TEST (VideoPresentation, WhenTheLyricsOwnTheOnlyDisplayTheUndockedWindowWaitsHidden)
{
    for (const bool prefersVideo : { false, true })
    {
        VideoRig rig (juce::Array<DisplayInfo> { testDisplay (0, 0, 1366, 768, true) });
        // Lyrics Full on the only display. Undocking still creates the window, but it is visible
        // only when the single display prefers video.
        rig.state = { true, true, true, true };
        rig.presentation.setLyricsPresentationMode (PresentationMode::full);
        rig.presentation.setSingleDisplayPrefersVideo (prefersVideo);
        rig.presentation.undockVideo();
        ASSERT_NE (rig.window(), nullptr);
        EXPECT_EQ (rig.window()->isVisible(), prefersVideo);
        EXPECT_EQ (rig.buttonText(), "Dock Video");
    }
}

TEST (VideoPresentation, TheDrawerRunsAlongTheBottomOnASingleDisplayOnly)
{
    float fraction = 0.0f;
    int displays = 1;
    // The display count is read through the lambda, so the test can change it. resized is called
    // by hand after each change, since nothing else lays the window out again.
    FloatingVideoWindow window ([&displays] { return displays; }, nullptr);
    window.setDrawer (std::make_unique<juce::Component>(), [&fraction] { return fraction; });
    window.setSize (900, 500);
    auto* drawer = window.getDrawer();
    ASSERT_NE (drawer, nullptr);
    // Fraction 0 gives a 32-pixel strip across the full width at the bottom.
    EXPECT_EQ (drawer->getBounds(), juce::Rectangle<int> (0, 500 - 32, 900, 32));
    EXPECT_TRUE (drawer->isVisible());

    fraction = 1.0f;
    window.resized();
    // Fraction 1 raises it to 94 pixels, still anchored to the bottom edge.
    EXPECT_EQ (drawer->getBounds(), juce::Rectangle<int> (0, 500 - 94, 900, 94));

    displays = 2;
    window.resized();
    // With two displays the drawer is hidden and given empty bounds.
    EXPECT_FALSE (drawer->isVisible());
    EXPECT_TRUE (drawer->getBounds().isEmpty());
}
