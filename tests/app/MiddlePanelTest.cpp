/*
 * Checks MiddlePanel against the screen layout it is given. A Frame puts the panel inside a parent
 * the size of the screen, passes computeMainScreenLayout the size, the mode and whether the panel
 * docks the video at that moment, and applies the result to the panel. The first test compares
 * each child's rectangle in screen coordinates with the layout's rectangle, at two screen sizes in
 * both modes. It then samples pixels of a snapshot to find the drawn frame, and checks that a
 * video moved to another parent keeps its own bounds. The second test compares title rows cut from
 * snapshots to tell a notes title from a media title.
 */
#include <gtest/gtest.h>
#include "app/MiddlePanel.h"

// The middle column on its own, in a frame the size of the screen: it hosts the video under
// the notes, places its children where the screen layout says, and draws its frame around them.

namespace
{
using C = ScreenControl;

// Owns the parent, a bare video component and the panel under test; the panel is added to the
// screen so that snapshots and coordinate conversions all go through one parent.
struct Frame
{
    juce::Component screen, video;
    MiddlePanel panel;

    Frame() { screen.addAndMakeVisible (panel); }

    // isHostingVideo is read before laying out, so the layout input matches whether the video is
    // docked at this moment; the screen is sized and the mode is set on the panel before
    // applyLayout runs.
    MainScreenLayout layOut (int w, int h, bool showMode)
    {
        MainScreenLayoutInput in;
        in.width = w;
        in.height = h;
        in.showMode = showMode;
        in.videoDocked = panel.isHostingVideo();
        screen.setSize (w, h);
        panel.setShowMode (showMode);
        const auto layout = computeMainScreenLayout (in);
        panel.applyLayout (layout);
        return layout;
    }

    // Converts c's bounds into screen coordinates, so nested children such as the notes editor
    // compare directly with the layout's rectangles.
    juce::Rectangle<int> onScreen (juce::Component& c) { return screen.getLocalArea (&c, c.getLocalBounds()); }
    // Snapshot of the whole screen with its children at scale 1, so image pixels line up with
    // screen coordinates.
    juce::Image snapshot() { return screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f); }
};

// The exact colour expected inside the frame's title band; it is compared for equality, so any
// change to the painted colour fails the test.
const juce::Colour titleBand { 0xff0d141c };

TEST (MiddlePanel, HostsTheVideoUnderTheNotesAndPlacesEverything)
{
    // Each size and mode gets a fresh Frame, so nothing laid out in one case carries into the
    // next.
    for (auto [w, h] : { std::pair { 1920, 1080 }, std::pair { 1100, 750 } })
        for (bool showMode : { false, true })
        {
            Frame frame;
            frame.panel.hostVideo (frame.video);
            ASSERT_TRUE (frame.panel.isHostingVideo());
            EXPECT_EQ (frame.panel.getIndexOfChildComponent (&frame.video), 0) << "the notes and the label lie over the video";

            const auto layout = frame.layOut (w, h, showMode);
            const auto what = juce::String (w) + "x" + juce::String (h) + (showMode ? " Show Mode" : " Edit Mode");
            EXPECT_EQ (frame.onScreen (frame.video), layout[C::videoComponent]) << what;
            EXPECT_EQ (frame.onScreen (frame.panel.songNotes), layout.notesPanelArea) << what;
            EXPECT_EQ (frame.onScreen (frame.panel.songNotes.songNotesEditor), layout[C::songNotesEditor]) << what;
            if (showMode)
                EXPECT_TRUE (frame.panel.selectedSongLabel.getBounds().isEmpty()) << what;
            else
                EXPECT_EQ (frame.onScreen (frame.panel.selectedSongLabel), layout[C::selectedSongLabel]) << what;
            // Placement and visibility are separate: the notes get their rectangle but stay hidden
            // until they are shown.
            EXPECT_FALSE (frame.panel.songNotes.isVisible()) << "the notes are shown with the notes";

            // The frame is drawn around the video: one pixel tighter on stage.
            const auto border = layout.notesPanelArea.expanded (showMode ? 4 : 5);
            // The point 3 pixels in and 20 down from the expanded border lies on the frame; one
            // pixel left of the border lies outside it and must stay transparent, since a plain
            // juce::Component paints nothing of its own.
            const auto image = frame.snapshot();
            EXPECT_EQ (image.getPixelAt (border.getX() + 3, border.getY() + 20), titleBand) << what;
            EXPECT_EQ (image.getPixelAt (border.getX() - 1, border.getY() + 20).getAlpha(), 0) << what;
        }

    // Taken elsewhere (undocked), the video is no longer the panel's to place.
    Frame frame;
    frame.panel.hostVideo (frame.video);
    // Adding the video to another parent takes it out of the panel, and isHostingVideo reports
    // that.
    juce::Component window;
    window.addAndMakeVisible (frame.video);
    EXPECT_FALSE (frame.panel.isHostingVideo());
    // Bounds set by hand must survive a later layout, which shows applyLayout leaves alone a video
    // the panel no longer holds.
    frame.video.setBounds (1, 2, 3, 4);
    frame.layOut (1920, 1080, false);
    EXPECT_EQ (frame.video.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (MiddlePanel, TheFrameIsTitledForTheNotesUnlessTheVideoIsShown)
{
    // The title row of the frame, as drawn.
    const auto titleRow = [] (Frame& frame, const MainScreenLayout& layout)
    {
        // The Edit Mode border (notes area grown by 5) and its top 25 pixels are taken as the
        // title row.
        const auto border = layout.notesPanelArea.expanded (5);
        return frame.snapshot().getClippedImage (border.withHeight (25));
    };
    // Pixel-by-pixel comparison; both images are cut from the same rectangle, so their sizes
    // match.
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    Frame withVideo, withoutVideo;
    withVideo.panel.hostVideo (withVideo.video);
    // Both frames are cut with the layout computed while the video is docked, so the two title
    // rows come from the same rectangle.
    const auto layout = withVideo.layOut (1920, 1080, false);
    withoutVideo.layOut (1920, 1080, false);

    const auto notesTitle = titleRow (withoutVideo, layout);
    const auto mediaTitle = titleRow (withVideo, layout);
    EXPECT_FALSE (same (notesTitle, mediaTitle)) << "a docked video titles the frame for the media";

    // Showing the notes over a docked video switches the title back to the notes title.
    withVideo.panel.setSongNotesShown (true);
    EXPECT_TRUE (same (titleRow (withVideo, layout), notesTitle)) << "the notes over the video title it for the notes";

    withoutVideo.panel.setSongNotesShown (true);
    EXPECT_TRUE (same (titleRow (withoutVideo, layout), notesTitle));
}
} // namespace
