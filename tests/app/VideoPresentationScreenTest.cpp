/*
 * Plays an MP4 that FFmpeg makes in a temporary folder through the main screen with two injected
 * displays. The Undock Video button moves the picture between the middle panel and a floating
 * window, and the test checks window bounds and takes sampled snapshots for colour and motion.
 * Pictures are judged by sampled pixels rather than exact images, so the checks hold for any frame
 * of the moving test source. The second test moves the same floating window from the
 * DisplaySettingsPage combos and its refresh button.
 */
#include <gtest/gtest.h>
#include "app/DisplaySettingsPage.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/Screenshots.h"
#include "support/TestJackServer.h"
#include "support/ScreenDriving.h"

// The main screen with two displays injected: an MP4 song plays on the JACK dummy device, the
// video button moves its picture to the second display, Full and then Half, and back into the
// main screen. With DAZOD_SCREENSHOT_DIR set the pictures are saved there.

namespace
{
// Renders 30 s of a 640x360, 25 fps test pattern with a 330 Hz sine as AAC. If FFmpeg fails, it
// returns a path that does not exist, so the test's existsAsFile assertion stops it.
juce::File makeVideoSong (const juce::File& folder)
{
    const auto file = folder.getChildFile ("Video Song.mp4");
    const bool made = runFfmpeg ({ "-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=30", "-f", "lavfi", "-i",
                                   "sine=frequency=330:sample_rate=44100:duration=30", "-c:v", "libx264", "-preset", "ultrafast",
                                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "file:" + file.getFullPathName() });
    return made ? file : folder.getChildFile ("not made.mp4");
}

// How many pixels of two pictures of the same size differ.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Samples every fourth pixel in each direction. On 1920x1080 that is 480 x 270 = 129600
    // points, of which the test needs more than 100 to differ. b is read at a's coordinates, so it
    // must be at least as large.
    int n = 0;
    for (int y = 0; y < a.getHeight(); y += 4)
        for (int x = 0; x < a.getWidth(); x += 4)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

// Samples every eighth pixel for a saturation above 0.5. The 0xff303030 grey fill and black have
// none, so true means coloured video was drawn.
bool hasColour (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); y += 8)
        for (int x = 0; x < image.getWidth(); x += 8)
            if (image.getPixelAt (x, y).getSaturation() > 0.5f)
                return true;
    return false;
}

// The second display as the audience sees it: the window drawn at its place on it.
juce::Image pictureOfDisplay (const DisplayInfo& d, juce::Component& window)
{
    // An image the size of the display, filled with grey, with the window's snapshot drawn at its
    // offset from the display's origin. For example, a window at x 2880 on a display starting at
    // 1920 lands at x 960, leaving x 0 to 959 grey.
    juce::Image image (juce::Image::RGB, d.totalArea.getWidth(), d.totalArea.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff303030));
    const auto at = window.getScreenBounds().getPosition() - d.totalArea.getPosition();
    g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), at.x, at.y);
    return image;
}

// Waits until the video has played on by `seconds` of media.
bool videoPlaysOn (FFmpegVideoComponent& video, double seconds)
{
    // Measures from the position at the time of the call and waits up to 60 s for it to pass from
    // + seconds, so each call requires new playback.
    const double from = video.getCurrentPositionSeconds();
    return pumpMessagesUntil ([&] { return video.getCurrentPositionSeconds() > from + seconds; }, 60000);
}
} // namespace

TEST (VideoPresentationScreen, AnMp4PlaysFullAndHalfOnTheChosenDisplayAndDocksBack)
{
    DAZOD_USE_TEST_JACK_SERVER();
    ScopedTempFolder folder;
    const auto song = makeVideoSong (folder.getFolder());
    ASSERT_TRUE (song.existsAsFile());

    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1920, 1080);
    auto& presentation = main.getServices().presentation;
    // Two 1920x1080 displays side by side, the second starting at x 1920; index 1 picks the second
    // one for video.
    const juce::Array<DisplayInfo> displays { testDisplay (0, 0, 1920, 1080, true), testDisplay (1920, 0, 1920, 1080, false) };
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (displays));
    presentation.setVideoOutputDisplayIndex (1);
    presentation.setVideoPresentationMode (PresentationMode::full);

    access.loadSetlist ({ song });
    // An empty string back means playback started; any other text appears in the failure.
    ASSERT_EQ (access.playOnTheDevice (0, 1.0), juce::String());
    ASSERT_TRUE (main.getServices().showPlayer.isVideoEngineActive());
    auto& video = *presentation.getVideo();
    auto& button = main.getTransportBar().undockVideoButton;
    ASSERT_TRUE (button.isEnabled());
    EXPECT_EQ (button.getButtonText(), "Undock Video Window");
    EXPECT_TRUE (main.getMiddlePanel().isHostingVideo());

    // Full on the second display.
    button.onClick();
    auto* window = presentation.getFloatingVideoWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (main.getMiddlePanel().isHostingVideo());
    EXPECT_EQ (button.getButtonText(), "Dock Video");
    EXPECT_TRUE (window->isFullScreen());
    // In Full mode the window covers the second display's whole area, (1920, 0, 1920, 1080).
    EXPECT_EQ (window->getScreenBounds(), displays[1].totalArea);
    EXPECT_EQ (video.getBounds(), window->getLocalBounds()) << "the picture fills the window";

    ASSERT_TRUE (videoPlaysOn (video, 0.3));
    const auto full = pictureOfDisplay (displays[1], *window);
    ASSERT_TRUE (videoPlaysOn (video, 0.5));
    const auto fullLater = pictureOfDisplay (displays[1], *window);
    EXPECT_TRUE (hasColour (full)) << "the video's picture is shown";
    // The two snapshots are taken at least 0.5 s of media apart and must differ at more than 100
    // sampled points.
    EXPECT_GT (differingPixels (full, fullLater), 100) << "and moves while the song plays";
    saveScreenshotIfAsked (full, "video-display2-full");

    // Half: the right half of the second display.
    presentation.setVideoPresentationMode (PresentationMode::half);
    presentation.placeFloatingVideoWindow();
    EXPECT_FALSE (window->isFullScreen());
    // In Half mode the window takes the right half of the second display: x 1920 + 960 = 2880,
    // width 960, full height.
    EXPECT_EQ (window->getScreenBounds(), juce::Rectangle<int> (2880, 0, 960, 1080));
    ASSERT_TRUE (videoPlaysOn (video, 0.3));
    const auto half = pictureOfDisplay (displays[1], *window);
    EXPECT_TRUE (hasColour (half));
    // The point (400, 540) lies in the display's left half, which only the grey fill covers.
    EXPECT_EQ (half.getPixelAt (400, 540), juce::Colour (0xff303030)) << "the left half stays free";
    saveScreenshotIfAsked (half, "video-display2-half");

    // Docked back into the main screen, still playing.
    button.onClick();
    EXPECT_EQ (presentation.getFloatingVideoWindow(), nullptr);
    EXPECT_TRUE (main.getMiddlePanel().isHostingVideo());
    EXPECT_EQ (button.getButtonText(), "Undock Video Window");
    EXPECT_FALSE (video.getBounds().isEmpty());
    EXPECT_TRUE (main.getServices().showPlayer.isPlaying());
    ASSERT_TRUE (videoPlaysOn (video, 0.3));
    const auto docked = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);
    // Converts the video's bounds into main's coordinates to pick the part of the snapshot tested
    // for colour.
    const auto videoArea = main.getLocalArea (&video, video.getLocalBounds());
    EXPECT_TRUE (hasColour (docked.getClippedImage (videoArea)));
    saveScreenshotIfAsked (docked, "video-docked-main-screen");

    // A stop docks an undocked video too.
    button.onClick();
    // Undocked again, then stopping playback must close the floating window and return the video
    // to the middle panel.
    ASSERT_NE (presentation.getFloatingVideoWindow(), nullptr);
    main.stopPlayback();
    EXPECT_EQ (presentation.getFloatingVideoWindow(), nullptr);
    EXPECT_TRUE (main.getMiddlePanel().isHostingVideo());
}

TEST (VideoPresentationScreen, TheDisplaysPageMovesTheUndockedVideo)
{
    MainComponent main;
    auto& services = main.getServices();
    auto& presentation = services.presentation;
    presentation.setDisplayList (std::make_unique<FixedDisplayList> (
        juce::Array<DisplayInfo> { testDisplay (0, 0, 1920, 1080, true), testDisplay (1920, 0, 1280, 720, false) }));
    // Video output starts on the first display, so the undocked window covers (0, 0, 1920, 1080).
    presentation.setVideoOutputDisplayIndex (0);
    presentation.setVideoPresentationMode (PresentationMode::full);
    main.getTransportBar().undockVideoButton.onClick();
    auto* window = presentation.getFloatingVideoWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getScreenBounds(), juce::Rectangle<int> (0, 0, 1920, 1080));

    DisplaySettingsPage page (presentation, services.show, services.setlistModel);
    // Id 2 picks the second display. The synchronous notification moves the window before the next
    // line checks it.
    page.videoDisplayCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (window->getScreenBounds(), juce::Rectangle<int> (1920, 0, 1280, 720));
    EXPECT_TRUE (window->isFullScreen());

    page.videoModeCombo.setSelectedId (2, juce::sendNotificationSync);   // Half screen
    // The second display is 1280x720 here, so Half gives x 1920 + 640 = 2560 and width 640.
    EXPECT_EQ (window->getScreenBounds(), juce::Rectangle<int> (2560, 0, 640, 720));
    EXPECT_FALSE (window->isFullScreen());

    page.videoModeCombo.setSelectedId (1, juce::sendNotificationSync);   // Disabled
    // The window is hidden but still exists, since the same pointer is used below.
    EXPECT_FALSE (window->isVisible());

    // The mode is set on the presentation directly, not through the page. After refreshButton
    // runs, the window is visible and full screen on the second display again.
    presentation.setVideoPresentationMode (PresentationMode::full);
    page.refreshButton.onClick();
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isFullScreen());
    EXPECT_EQ (window->getScreenBounds(), juce::Rectangle<int> (1920, 0, 1280, 720));
}
