/*
 * Tests the expanded setlist window in three groups. The pure layout function fits the button
 * grid, list, drop hint and collapse button into a content size. The placement function picks the
 * window's bounds on the display that holds most of the main screen. With a live main component,
 * the playlist box moves into the window and back. The fixture adds three songs at paths that
 * don't exist and skips every test without a display, and windowButton finds the window's buttons
 * by their text.
 */
#include <gtest/gtest.h>

#include "setlist/SetlistEditorWindow.h"
#include "support/MessagePump.h"
#include "support/SetlistScreenTest.h"

// The expanded setlist window: its layout and placement, and the main screen's list moving
// into it and back.

namespace
{
//==============================================================================
// Layout

struct GridCase { int width; std::vector<int> buttonsPerRow; };

// A new count starts whenever a button's y differs from the one before, so this relies on the grid
// buttons being stored row by row.
std::vector<int> buttonsPerRow (const SetlistEditorLayout& layout)
{
    std::vector<int> rows;
    int rowY = -1;
    for (const auto& b : layout.gridButtons)
    {
        if (b.getY() != rowY)
            rows.push_back (0);
        rowY = b.getY();
        ++rows.back();
    }
    return rows;
}

TEST (SetlistEditorLayout, TheGridHasFewerColumnsInNarrowerWindows)
{
    // Content widths giving working widths 619, 620 and 900.
    for (const auto& c : { GridCase { 639, { 2, 2, 2, 2, 1 } }, GridCase { 640, { 4, 4, 1 } },
                           GridCase { 920, { 5, 4 } } })
    {
        const auto layout = computeSetlistEditorLayout (c.width, 800);
        // The working width is the content width less a 10-pixel margin on each side.
        const int w = c.width - 20;
        EXPECT_EQ (buttonsPerRow (layout), c.buttonsPerRow) << "width " << c.width;

        // Every row spreads its buttons over the full working width, gaps of 6.
        int first = 0;
        for (int n : c.buttonsPerRow)
        {
            // Integer division spreads the space left after the gaps: with w 620 and 4 buttons,
            // (620 - 18) / 4 = 150.
            const int each = (w - 6 * (n - 1)) / n;
            for (int i = 0; i < n; ++i)
            {
                const auto& b = layout.gridButtons[(size_t) (first + i)];
                EXPECT_EQ (b.getX(), 10 + i * (each + 6)) << "width " << c.width << ", button " << first + i;
                EXPECT_EQ (b.getWidth(), each) << "width " << c.width << ", button " << first + i;
                EXPECT_EQ (b.getHeight(), 38) << "width " << c.width << ", button " << first + i;
            }
            first += n;
        }

        EXPECT_EQ (layout.gridButtons.front().getY(), 58) << "under the header and its gap";
        const int rows = (int) c.buttonsPerRow.size();
        // Rows step by 44, a 38-high button plus a 6 gap, less the gap after the last row: three
        // rows end at 58 + 132 - 6 = 184, and the list then starts at 192 with height 800 - 10 -
        // 192 = 598.
        const int gridBottom = 58 + rows * 44 - 6;
        EXPECT_EQ (layout.gridButtons.back().getBottom(), gridBottom) << "width " << c.width;
        EXPECT_EQ (layout.list, juce::Rectangle<int> (10, gridBottom + 8, w, 800 - 10 - gridBottom - 8)) << "width " << c.width;
        EXPECT_EQ (layout.dropHint, layout.list.reduced (20));
        // The collapse button is w / 4 wide, held between 120 and 170 and right-aligned: for w 620
        // it is 155 wide at x 10 + 620 - 155 = 475.
        EXPECT_EQ (layout.collapseButton, juce::Rectangle<int> (10 + w - juce::jlimit (120, 170, w / 4), 12,
                                                                juce::jlimit (120, 170, w / 4), 36));
    }
}

TEST (SetlistEditorLayout, SmallContentsSqueezeTheGridAndTheListButNothingOverflows)
{
    // Sweeps sizes down to 0 x 0; every rectangle must have no negative side, and a non-empty one
    // must lie inside the content.
    for (int width : { 0, 5, 30, 200, 639, 920, 2400 })
        for (int height : { 0, 3, 30, 60, 100, 200, 400, 1800 })
        {
            const auto layout = computeSetlistEditorLayout (width, height);
            const juce::Rectangle<int> content (0, 0, width, height);
            const auto within = [&] (juce::Rectangle<int> r)
            {
                return r.getWidth() >= 0 && r.getHeight() >= 0
                       && (r.isEmpty() || content.contains (r));
            };
            const juce::String where = juce::String (width) + " x " + juce::String (height);
            EXPECT_TRUE (within (layout.collapseButton)) << where << ": " << layout.collapseButton.toString();
            EXPECT_TRUE (within (layout.list)) << where << ": " << layout.list.toString();
            for (const auto& b : layout.gridButtons)
                EXPECT_TRUE (within (b)) << where << ": " << b.toString();
            // Whenever the list gets any height, it reaches down to the 10-pixel bottom margin.
            if (layout.list.getHeight() > 0)
                EXPECT_EQ (layout.list.getBottom(), height - 10) << where << ": the list takes the rest";
        }
}

//==============================================================================
// Placement

TEST (SetlistEditorPlacement, OnTheDisplayThatHoldsMostOfTheMainScreen)
{
    const DisplayInfo left { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, true };
    const DisplayInfo right { { 1920, 0, 1280, 720 }, { 1920, 40, 1280, 680 }, false };

    // The main screen lies on the left display, so a 900 x 700 window is centred in its 1920 x
    // 1040 user area: x = (1920 - 900) / 2 = 510, y = (1040 - 700) / 2 = 170.
    EXPECT_EQ (placeSetlistEditorWindow ({ left, right }, { 100, 100, 1100, 750 }),
               juce::Rectangle<int> (510, 170, 900, 700));
    // Mostly on the smaller display: 900 x (680 - 60), centred in its user area.
    EXPECT_EQ (placeSetlistEditorWindow ({ left, right }, { 1800, 0, 1280, 720 }),
               juce::Rectangle<int> (1920 + 190, 70, 900, 620));
    // A display too small for the window's full size.
    const DisplayInfo small { { 0, 0, 640, 480 }, { 0, 0, 640, 480 }, true };
    // On a 640 x 480 display the window keeps a 30 margin on every side: 640 - 60 = 580 wide and
    // 480 - 60 = 420 high.
    EXPECT_EQ (placeSetlistEditorWindow ({ small }, { 0, 0, 640, 480 }), juce::Rectangle<int> (30, 30, 580, 420));
    // Nowhere on any display: the caller centres it.
    EXPECT_TRUE (placeSetlistEditorWindow ({ left }, { 5000, 5000, 100, 100 }).isEmpty());
    // An empty display list also gives an empty rectangle.
    EXPECT_TRUE (placeSetlistEditorWindow ({}, { 0, 0, 100, 100 }).isEmpty());
}

//==============================================================================
// The window on the main screen

juce::TextButton& windowButton (WindowManager& windows, const juce::String& text)
{
    auto* window = windows.getSetlistEditorWindow();
    EXPECT_NE (window, nullptr);
    auto& content = *window->getContent();
    // The button's index in buttonTexts is its index in the content; if no text matches, a failure
    // is recorded and button 0 is returned so the caller can go on.
    for (int i = 0; i < SetlistEditorContent::numButtons; ++i)
        if (text == SetlistEditorContent::buttonTexts[(size_t) i])
            return content.getButton (i);
    ADD_FAILURE() << "no button " << text;
    return content.getButton (0);
}

class SetlistEditorWindowTest : public SetlistScreenTest
{
protected:
    void SetUp() override
    {
        SetlistScreenTest::SetUp();
        // Skipping inside SetUp skips the test body too.
        if (! hasDisplay)
            GTEST_SKIP() << "needs an X display";
        for (auto* name : { "One", "Two", "Three" })
            harness.addSong (juce::File ("/nonexistent/shows").getChildFile (juce::String (name) + ".wav"));
    }

    WindowManager& windows() { return main.getWindows(); }
    SetlistPanel& panel() { return main.getSetlistPanel(); }
    void pressExpand() { panel().expandSetlistButton.onClick(); }

    // The docked row height depends on show mode, 36 normally and 58 in show mode, so each caller
    // passes the one it expects.
    void expectDocked (int rowHeight)
    {
        EXPECT_FALSE (windows().isSetlistExpanded());
        EXPECT_EQ (windows().getSetlistEditorWindow(), nullptr);
        EXPECT_EQ (main.getPlaylistBox().getParentComponent(), &panel());
        EXPECT_EQ (panel().dropHintLabel.getParentComponent(), &panel());
        EXPECT_TRUE (main.getPlaylistBox().isVisible());
        EXPECT_EQ (main.getPlaylistBox().getRowHeight(), rowHeight);
        EXPECT_FALSE (main.getPlaylistBox().getBounds().isEmpty()) << "laid out on the main screen again";
        EXPECT_EQ (panel().expandSetlistButton.getButtonText(), "Expand Setlist");
        EXPECT_EQ (panel().expandSetlistButton.backgroundColour, juce::Colour (0xff183b55));
        EXPECT_EQ (panel().expandSetlistButton.getTooltip(), "Expand the setlist into its own larger workspace");
    }
};

TEST_F (SetlistEditorWindowTest, ExpandMovesTheListIntoTheWindowAndBothCloseButtonsBringItBackLater)
{
    // The whole expand and collapse cycle runs twice, once for each way of closing, so the second
    // pass also shows that expanding works again after a collapse.
    for (const juce::String how : { "close button", "Collapse Setlist" })
    {
        main.getPlaylistBox().selectRow (1);
        pressExpand();
        ASSERT_TRUE (windows().isSetlistExpanded()) << how;
        auto* window = windows().getSetlistEditorWindow();
        ASSERT_NE (window, nullptr) << how;
        EXPECT_EQ (window->getName(), "Dazod - Setlist Editor");
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (window->isOnDesktop());

        // The same list, moved: selection and rows stay.
        auto* content = window->getContent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (main.getPlaylistBox().getParentComponent(), content);
        EXPECT_EQ (panel().dropHintLabel.getParentComponent(), content);
        EXPECT_EQ (main.getPlaylistBox().getSelectedRow(), 1);
        EXPECT_EQ (main.getPlaylistBox().getRowHeight(), 42);
        const auto layout = computeSetlistEditorLayout (content->getWidth(), content->getHeight());
        EXPECT_EQ (main.getPlaylistBox().getBounds(), layout.list);
        EXPECT_EQ (panel().dropHintLabel.getBounds(), layout.dropHint);

        EXPECT_EQ (panel().expandSetlistButton.getButtonText(), "Collapse Setlist");
        EXPECT_EQ (panel().expandSetlistButton.backgroundColour, juce::Colour (0xff0f6f5c));
        EXPECT_EQ (panel().expandSetlistButton.getTooltip(), "Collapse the expanded setlist back into the main Dazod layout");

        // The main screen is laid out again without the list; laying it out once more leaves
        // the window's list where the window put it.
        main.setSize (1200, 800);
        EXPECT_EQ (main.getPlaylistBox().getBounds(), layout.list);

        if (how == "close button")
            window->closeButtonPressed();
        else
            windowButton (windows(), "Collapse Setlist").triggerClick();
        // Either way of closing only queues the collapse, so the window still exists until
        // messages are pumped.
        EXPECT_EQ (windows().getSetlistEditorWindow(), window) << how << ": not deleted inside its own call";
        EXPECT_TRUE (pumpMessagesUntil ([this] { return windows().getSetlistEditorWindow() == nullptr; })) << how;
        expectDocked (36);
        EXPECT_EQ (main.getPlaylistBox().getSelectedRow(), 1) << how;
        main.setSize (1100, 750);
    }
}

TEST_F (SetlistEditorWindowTest, ShowModeNeverExpandsAndCollapsesFirst)
{
    // In show mode the expand button does nothing, and the docked list keeps the 58-pixel
    // show-mode rows.
    main.setShowMode (true);
    pressExpand();
    EXPECT_FALSE (windows().isSetlistExpanded());
    EXPECT_EQ (windows().getSetlistEditorWindow(), nullptr);
    EXPECT_EQ (main.getPlaylistBox().getRowHeight(), 58);

    main.setShowMode (false);
    pressExpand();
    ASSERT_NE (windows().getSetlistEditorWindow(), nullptr);
    // Entering show mode through the header button collapses the window at once, without any
    // message pumping.
    main.getHeaderBar().showModeButton.onClick();
    ASSERT_TRUE (main.getServices().show.isShowMode());
    expectDocked (58);

    // A collapse still queued from the window finds nothing to do.
    main.setShowMode (false);
    pressExpand();
    // The queued collapse outlives an immediate one; pumping afterwards lets it run, and the
    // docked state must be left as it was.
    windows().collapseSetlistLater();
    pressExpand();   // the main-screen button collapses at once
    expectDocked (36);
    pumpMessagesUntil ([] { return false; }, 50);
    expectDocked (36);
}

TEST_F (SetlistEditorWindowTest, TheWindowsButtonsPressTheMainScreenButtons)
{
    pressExpand();
    ASSERT_NE (windows().getSetlistEditorWindow(), nullptr);
    auto& songs = main.getPlaylist();
    // Joins the file names of the current playlist in order, giving a readable snapshot such as
    // "One,Two,Three".
    const auto names = [&songs]
    {
        juce::StringArray result;
        for (auto& s : songs)
            result.add (s.path.getFileNameWithoutExtension());
        return result.joinIntoString (",");
    };

    main.getPlaylistBox().selectRow (0);
    // Moving the selected song also moves the selection, so row 0 moved down leaves row 1
    // selected.
    windowButton (windows(), "Move Down").onClick();
    EXPECT_EQ (names(), "Two,One,Three");
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 1);

    windowButton (windows(), "Move Up").onClick();
    EXPECT_EQ (names(), "One,Two,Three");
    EXPECT_EQ (main.getServices().setlistModel.getSelectedRow(), 0);

    main.getPlaylistBox().selectRow (2);
    windowButton (windows(), "Remove Track").onClick();
    EXPECT_EQ (names(), "One,Two");

    windowButton (windows(), "Clear Setlist").onClick();
    // Clear Setlist only raises the main screen's question; the songs are not cleared here.
    EXPECT_NE (windows().getClearSetlistQuestion(), nullptr) << "the main screen's question";

    // A disabled main-screen button is not pressed through the window either.
    panel().removeTrackButton.setEnabled (false);
    windowButton (windows(), "Remove Track").onClick();
    EXPECT_EQ (names(), "One,Two");
    panel().removeTrackButton.setEnabled (true);

    // The main screen still reaches the list in the window.
    main.getPlaylistBox().selectRow (0);
    main.getTransportBar().moveDownButton.onClick();
    EXPECT_EQ (names(), "Two,One");
}

TEST_F (SetlistEditorWindowTest, OpensAtNineHundredBySixHundredTwentyOnASmallDisplay)
{
    main.setTopLeftPosition (0, 0);
    main.setSize (1280, 720);
    // A single 1280 x 720 display whose user area is 680 high: the window is 900 wide and 680 - 60
    // = 620 high, centred at x (1280 - 900) / 2 = 190 and y (680 - 620) / 2 = 30.
    windows().setDisplayList (std::make_unique<FixedDisplayList> (juce::Array<DisplayInfo> {
        DisplayInfo { { 0, 0, 1280, 720 }, { 0, 0, 1280, 680 }, true } }));
    pressExpand();
    auto* window = windows().getSetlistEditorWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 900);
    EXPECT_EQ (window->getHeight(), 620);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (190, 30, 900, 620));
}

TEST (SetlistEditorWindow, TheMainComponentGoesWithTheSetlistExpandedAndTakesTheWindowWithIt)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    // Desktop components are counted before the harness scope; when the scope ends and the main
    // component is destroyed, the count must fall back, so the window goes with it.
    const int desktopWindowsBefore = juce::Desktop::getInstance().getNumComponents();
    {
        PlaybackHarness harness;
        auto& main = harness.main();
        main.setSize (1100, 750);
        harness.addSong (juce::File ("/nonexistent/One.wav"));
        main.getSetlistPanel().expandSetlistButton.onClick();
        ASSERT_NE (main.getWindows().getSetlistEditorWindow(), nullptr);
        EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), desktopWindowsBefore);
        main.getWindows().collapseSetlistLater();   // still queued when the main component goes
    }
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindowsBefore);
    // Pumping afterwards lets the collapse queued inside the scope reach the message loop once the
    // main component is gone.
    pumpMessagesUntil ([] { return false; }, 50);
}
} // namespace
