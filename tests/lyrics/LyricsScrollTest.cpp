#include <gtest/gtest.h>
#include "lyrics/LyricsScroll.h"
#include "support/MessagePump.h"

// Where song notes stand in time with the song, and how large they are drawn.

TEST (LyricsScroll, TheOffsetFollowsTimeSpeedAndDelay)
{
    struct Case { double position, length; int delay, speed, range; bool hold, fits; double target; int y; float shift; };
    const Case cases[] {
        // Before and at the delay the text stays at the top.
        { 5.0, 190.0, 10, 100, 900, true, false, 0.0, 0, 0.0f },
        { 10.0, 190.0, 10, 100, 900, true, false, 0.0, 0, 0.0f },
        // 100 %: halfway through the time after the delay is halfway down.
        { 100.0, 190.0, 10, 100, 900, false, false, 450.0, 450, 0.0f },
        { 101.0, 190.0, 10, 100, 900, false, false, 455.0, 455, 0.0f },
        { 190.0, 190.0, 10, 100, 900, false, false, 900.0, 900, 0.0f },
        { 250.0, 190.0, 10, 100, 900, false, false, 900.0, 900, 0.0f },   // past the end: stays at the end
        // A delay close to the length divides by at least one second.
        { 17.5, 20.0, 15, 100, 1000, false, false, 500.0, 500, 0.0f },
        { 19.0, 10.0, 15, 100, 1000, false, false, 1000.0, 1000, 0.0f },
        // 300 % reaches the end after a third of the time and stays; 50 % only gets halfway.
        { 70.0, 190.0, 10, 300, 900, false, false, 900.0, 900, 0.0f },
        { 130.0, 190.0, 10, 300, 900, false, false, 900.0, 900, 0.0f },
        { 190.0, 190.0, 10, 50, 900, false, false, 450.0, 450, 0.0f },
        // No delay: the sub-pixel rest is a shift.
        { 20.0, 100.0, 0, 100, 602, false, false, 120.4, 120, 0.4f },
        // Stored values beyond their ranges are read as the range's ends.
        { 70.0, 190.0, -5, 1000, 900, false, false, 900.0, 900, 0.0f },   // delay 0, speed 300
        { 59.0, 190.0, 90, 10, 900, true, false, 0.0, 0, 0.0f },          // delay 60 holds
        // Text that fits moves nothing.
        { 100.0, 190.0, 0, 100, 0, false, true, 0.0, 0, 0.0f },
        { 100.0, 190.0, 0, 100, -50, false, true, 0.0, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto step = computeLyricsScroll (c.position, c.length, c.delay, c.speed, c.range);
        const auto what = juce::String::formatted ("t %.2f len %.1f delay %d speed %d range %d", c.position, c.length, c.delay,
                                                   c.speed, c.range);
        EXPECT_EQ (step.holdAtTop, c.hold) << what;
        EXPECT_EQ (step.textFits, c.fits) << what;
        EXPECT_NEAR (step.target, c.target, 1e-6) << what;
        EXPECT_EQ (step.viewY, c.y) << what;
        EXPECT_NEAR (step.shift, c.shift, 1e-4) << what;
    }

    // 120.00005 px is a whole pixel: no shift.
    const auto nearlyWhole = computeLyricsScroll (50.0, 100.0, 0, 100, 240);
    EXPECT_EQ (nearlyWhole.viewY, 120);
    const auto tiny = computeLyricsScroll (50.0000125, 100.0, 0, 100, 240);
    EXPECT_EQ (tiny.viewY, 120);
    EXPECT_EQ (tiny.shift, 0.0f);
}

TEST (LyricsScroll, FontHeightsFollowTheTextSizeTheModeAndTheDisplay)
{
    struct Case { int percent; bool showMode; float height; };
    for (const auto& c : { Case { 100, true, 25.0f }, Case { 180, true, 45.0f }, Case { 200, true, 45.0f },
                           Case { 100, false, 17.0f }, Case { 60, false, 10.2f }, Case { 10, false, 10.2f } })
        EXPECT_FLOAT_EQ (songNotesFontHeight (c.percent, c.showMode), c.height) << c.percent << c.showMode;

    struct WindowCase { int percent, displayHeight; float height; };
    for (const auto& c : { WindowCase { 100, 1080, 42.0f }, WindowCase { 180, 1080, 75.6f }, WindowCase { 60, 1080, 25.2f },
                           WindowCase { 100, 720, 34.0f }, WindowCase { 100, 880, 40.0f }, WindowCase { 180, 2160, 75.6f } })
        EXPECT_FLOAT_EQ (lyricsWindowFontHeight (c.percent, c.displayHeight), c.height) << c.percent << " " << c.displayHeight;
}

TEST (LyricsScroll, AnEditorScrollsByWholePixelsAndShiftsTheRest)
{
    juce::TextEditor editor;
    editor.setMultiLine (true, true);
    editor.setScrollbarsShown (false);
    editor.setFont (juce::Font (20.0f));
    editor.setSize (300, 200);
    juce::String text;
    for (int i = 0; i < 60; ++i)
        text << "Line " << i << "\n";
    editor.setText (text, false);

    auto* viewport = findTextViewport (editor);
    ASSERT_NE (viewport, nullptr);
    auto* content = viewport->getViewedComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_FALSE (applyLyricsScroll (editor, 10.0, 0.0, 0, 100)) << "no length yet";
    EXPECT_EQ (lyricsViewY (editor), 0);

    // A third of the way: the view stands at the whole pixels, the text is shifted by the rest.
    // (The editor lays its text out lazily: the range is read after its first step.)
    const double position = 100.0 / 3.0;
    ASSERT_TRUE (applyLyricsScroll (editor, position, 100.0, 0, 100));
    ASSERT_TRUE (applyLyricsScroll (editor, position, 100.0, 0, 100));
    const int range = content->getHeight() - viewport->getViewHeight();
    ASSERT_GT (range, 500);
    const auto step = computeLyricsScroll (position, 100.0, 0, 100, range);
    EXPECT_EQ (lyricsViewY (editor), step.viewY);
    EXPECT_EQ (content->getTransform(), step.shift > 0.0f ? juce::AffineTransform::translation (0.0f, -step.shift) : juce::AffineTransform());

    // Within the delay it goes back to the top; Top does the same.
    ASSERT_TRUE (applyLyricsScroll (editor, 3.0, 100.0, 5, 100));
    EXPECT_EQ (lyricsViewY (editor), 0);
    EXPECT_TRUE (content->getTransform().isIdentity());
    applyLyricsScroll (editor, 80.0, 100.0, 0, 100);
    ASSERT_GT (lyricsViewY (editor), 0);
    resetLyricsScroll (editor);
    EXPECT_EQ (lyricsViewY (editor), 0);
    EXPECT_TRUE (content->getTransform().isIdentity());

    // Text that fits is left alone.
    editor.setText ("One line", false);
    EXPECT_FALSE (applyLyricsScroll (editor, 80.0, 100.0, 0, 100));
}
