#include <gtest/gtest.h>
#include "app/SetTime.h"
#include "setlist/TrackInfoPanel.h"
#include "support/MainScreenTestAccess.h"
#include "support/SongEdits.h"

namespace
{
TEST (SetTime, FormatsMinutesAndHoursRoundingHalvesToEven)
{
    const std::pair<double, const char*> cases[] {
        { 0.0, "0:00" }, { 725.0, "12:05" }, { 3.0 * 3600 + 2 * 60 + 9, "3:02:09" }, { 3599.5, "1:00:00" },
        { 59.5, "1:00" }, { 58.5, "0:58" }, { 0.4, "0:00" }, { -12.0, "0:00" },
        { std::numeric_limits<double>::quiet_NaN(), "0:00" }, { std::numeric_limits<double>::infinity(), "0:00" },
    };

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (formatSetTime (seconds), juce::String (text)) << seconds;
}

TEST (MainScreenPaint, MeterIsEmptyAtSilenceAndFullRedAtZeroDecibels)
{
    const juce::Rectangle<int> meter (0, 0, 20, 100);

    auto paintMeter = [&] (float level)
    {
        juce::Image image (juce::Image::ARGB, 20, 100, true);
        juce::Graphics g (image);
        TrackInfoPanel::drawLevelMeter (g, meter, level);
        return image;
    };

    const auto silent = paintMeter (0.0f);
    EXPECT_EQ (silent.getPixelAt (10, 95), juce::Colour (0xff080c10));

    const auto full = paintMeter (1.0f);
    for (int y : { 5, 50, 95 })
        EXPECT_EQ (full.getPixelAt (10, y), juce::Colour (0xffef4444)) << y;

    const auto minus6 = paintMeter (0.5f); // -6 dB: yellow, filled 90 % up
    EXPECT_EQ (minus6.getPixelAt (10, 95), juce::Colour (0xfffacc15));
    EXPECT_EQ (minus6.getPixelAt (10, 5), juce::Colour (0xff080c10));
}

// With a caption area of 250 px the Audio pill starts at the area's left edge; at 251 px the
// caption text takes that place.
TEST (MainScreenPaint, CaptionNeedsMoreThanTwoHundredFiftyPixels)
{
    MainComponent main;
    // No device opened: the Audio pill's dot is amber while the program looks again for one.
    const juce::Colour audioDot { 0xffffb020 };
    ASSERT_TRUE (main.getServices().audioDevices.isLookingAgain());

    // At these widths the header buttons leave a caption area of 250 and 251 px from x = 196.
    main.setSize (1297, 800);
    auto image = main.createComponentSnapshot (main.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (196 + 8, 32), audioDot);

    main.setSize (1298, 800);
    image = main.createComponentSnapshot (main.getLocalBounds());
    EXPECT_NE (image.getPixelAt (196 + 8, 32), audioDot);
    // Only 93 px are left after the caption: no set time, the Audio pill follows at once.
    EXPECT_EQ (image.getPixelAt (196 + 150 + 8 + 8, 32), audioDot);
}

juce::Colour barPixel (MainComponent& main, MainScreenTestAccess& access, int dx)
{
    const auto bar = main.getPositionStrip().getBarArea();
    const auto image = main.createComponentSnapshot (main.getLocalBounds());
    const int x = dx >= 0 ? bar.getX() + dx : bar.getRight() + dx;
    return image.getPixelAt (x, bar.getCentreY());
}

const juce::Colour emptyBar { 0xff1b2530 }, playedBar { 0xff3b82f6 };

// In Show Mode the bar spans the playing song's START to END.
TEST (MainScreenPaint, ShowModeProgressRunsFromStartToEndMarker)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });
    access.showPlaying (1); // trims 6 s and (duration - 12 s), sections at 30, 75 and 140 s
    main.setShowMode (true);

    const auto& item = main.getPlaylist()[1];
    main.getServices().showPlayer.setPlayedSeconds (item.trimStart);
    EXPECT_EQ (barPixel (main, access, 3), emptyBar);

    main.getServices().showPlayer.setPlayedSeconds (item.trimEnd);
    EXPECT_EQ (barPixel (main, access, -3), playedBar);

    // Half-way through the played range the bar is half full.
    main.getServices().showPlayer.setPlayedSeconds ((item.trimStart + item.trimEnd) / 2);
    const auto width = main.getPositionStrip().getBarArea().getWidth();
    EXPECT_EQ (barPixel (main, access, width / 2 - 6), playedBar);
    EXPECT_EQ (barPixel (main, access, width / 2 + 6), emptyBar);
}

// The screen tells the window it is opaque, so the window skips painting behind a repaint:
// its own painting must then leave no pixel uncovered, at any size and in either mode.
TEST (MainScreenPaint, TheScreenCoversEveryPixelItPaints)
{
    MainComponent main;
    ASSERT_TRUE (main.isOpaque());

    for (const auto& [size, showMode] : { std::pair { juce::Point<int> (1920, 1080), false }, std::pair { juce::Point<int> (1920, 1080), true },
                                          std::pair { juce::Point<int> (1100, 750), false }, std::pair { juce::Point<int> (600, 500), true } })
    {
        main.setSize (size.x, size.y);
        main.setShowMode (showMode);
        juce::Image image (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (image);
            main.paint (g);
        }

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int uncovered = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                uncovered += pixels.getPixelColour (x, y).getAlpha() != 0xff ? 1 : 0;
        EXPECT_EQ (uncovered, 0) << size.x << " x " << size.y << (showMode ? " in Show Mode" : "");
    }
}

// A section at 0 s sits on the bar's left edge; one beyond the song's length on its right edge.
TEST (MainScreenPaint, SectionMarkersAreClampedToTheBar)
{
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);
    access.loadSetlist ({ juce::File ("/nonexistent/One.wav") });
    access.showPlaying (0);
    main.getServices().showPlayer.setPlayedSeconds (0.0);

    ::giveSong (main.getServices().setlistModel, 0, [] (PlaylistItem& item)
    {
        item.trimStart = 0.0;
        item.trimEnd = 0.0;
        item.sections.clear();
    });
    const auto& item = main.getPlaylist().getReference (0);
    EXPECT_EQ (barPixel (main, access, 0), emptyBar);
    EXPECT_EQ (barPixel (main, access, -1), emptyBar);

    PlaylistSection atStart, beyondEnd;
    beyondEnd.timeSeconds = item.durationSeconds + 50.0;
    ::giveSong (main.getServices().setlistModel, 0, [&] (PlaylistItem& s)
    {
        s.sections.add (atStart);
        s.sections.add (beyondEnd);
    });
    EXPECT_NE (barPixel (main, access, 0), emptyBar);
    EXPECT_NE (barPixel (main, access, -1), emptyBar);
    EXPECT_EQ (barPixel (main, access, 40), emptyBar);
}
} // namespace
