#include <gtest/gtest.h>
#include "lyrics/LyricsScroll.h"
#include "lyrics/LyricsTextPicture.h"
#include "platform/WindowBlit.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"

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

// The words drawn from their pictures must look exactly as the editor draws them itself, at
// every place of the scroll, over an opaque background and over what shows through a
// see-through one.

namespace
{
juce::String pictureTestWords()
{
    juce::String text;
    const char* lines[] { "Under the lights we start again", "Every chord a road we know", "Hold the note and let it ring",
                          "Sing it louder, sing it slow" };
    for (int verse = 1; verse <= 8; ++verse)
    {
        text << "[Verse " << verse << "]\n";
        for (auto* line : lines)
            text << line << "\n";
        text << "\n";
    }
    return text;
}

// What lies under the notes on the main screen: a frame of one colour, or a gradient.
struct NotesBackdrop : juce::Component
{
    bool gradient = false;
    void paint (juce::Graphics& g) override
    {
        if (gradient)
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff090d12), 0.0f, juce::Colour (0xff3a4b64), (float) getHeight()));
        else
            g.setColour (juce::Colour (0xff101720));
        g.fillAll();
    }
};

// Pixels that differ by more than `tolerance` in any channel.
int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int most = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                         std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            if (most > tolerance)
                ++n;
        }
    return n;
}
} // namespace

TEST (LyricsTextPicture, TheWordsLookAsTheEditorDrawsThemAtEveryPlaceOfTheScroll)
{
    // Over a background that is not one colour the words are blended onto a copy of it, which
    // rounds an edge pixel's blend a level differently now and then.
    struct Case { const char* what; juce::Colour background; float height; bool bold; bool centred; bool gradient; int tolerance; };
    const Case cases[] {
        { "lyrics window", juce::Colours::black, 42.0f, true, true, false, 0 },
        { "notes over a plain frame", juce::Colour (0xff05070c).withAlpha (0.88f), 25.0f, true, false, false, 0 },
        { "notes over a gradient", juce::Colour (0xff05070c).withAlpha (0.88f), 25.0f, true, false, true, 2 },
    };

    for (const auto& c : cases)
    {
        NotesBackdrop backdrop;
        backdrop.gradient = c.gradient;
        backdrop.setSize (700, 500);
        juce::TextEditor editor;
        editor.setMultiLine (true, true);
        editor.setReadOnly (true);
        editor.setCaretVisible (false);
        editor.setScrollbarsShown (! c.centred);
        editor.setColour (juce::TextEditor::backgroundColourId, c.background);
        editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        if (c.centred)
            editor.setJustification (juce::Justification::centred);
        backdrop.addAndMakeVisible (editor);
        editor.setBounds (20, 30, 640, 420);
        editor.setText (pictureTestWords(), false);
        const juce::Font font (c.height, c.bold ? juce::Font::bold : juce::Font::plain);
        editor.setFont (font);
        editor.applyFontToAllText (font, true);
        LyricsTextPicture picture (editor);
        picture.textChanged();

        applyLyricsScroll (editor, 0.0, 60.0, 0, 100);   // lays the text out
        int steps = 0, shifted = 0;
        for (double position = 0.37; position < 60.0; position += 2.913)
        {
            ASSERT_TRUE (applyLyricsScroll (editor, position, 60.0, 0, 100)) << c.what;
            ASSERT_TRUE (picture.isDrawingTheText()) << c.what;
            const auto fromPictures = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);

            // Selecting text hands the drawing back to the editor.
            editor.setHighlightedRegion ({ 0, 0 });
            editor.setReadOnly (false);
            picture.update();
            ASSERT_FALSE (picture.isDrawingTheText()) << c.what;
            const auto byTheEditor = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);
            editor.setReadOnly (true);
            picture.update();

            EXPECT_EQ (countDifferingPixels (fromPictures, byTheEditor, c.tolerance), 0) << c.what << " at " << position << " s, view "
                                                                       << lyricsViewY (editor);
            ++steps;
            auto* viewport = findTextViewport (editor);
            if (! viewport->getViewedComponent()->getTransform().isIdentity())
                ++shifted;
        }
        EXPECT_GT (steps, 15);
        EXPECT_GT (shifted, 5) << "places between whole pixels were compared too";
        EXPECT_GT (lyricsViewY (editor), 300);
    }
}

TEST (LyricsTextPicture, ItStandsAtTheNearestWholePixelAndHandsTheDrawingBackForEditing)
{
    juce::TextEditor editor;
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (false);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.setJustification (juce::Justification::centred);
    editor.setSize (900, 400);
    editor.setText (pictureTestWords(), false);
    editor.setFont (juce::Font (30.0f, juce::Font::bold));
    editor.applyFontToAllText (juce::Font (30.0f, juce::Font::bold), true);
    LyricsTextPicture picture (editor);
    picture.textChanged();
    applyLyricsScroll (editor, 0.0, 60.0, 0, 100);

    // Moving the text by less than half a pixel leaves the picture as it is; the offset is
    // the whole pixel nearest to where the text stands.
    ASSERT_TRUE (applyLyricsScroll (editor, 20.0, 60.0, 0, 100));
    const auto* content = findTextViewport (editor)->getViewedComponent();
    const int before = picture.textRowOffset();
    EXPECT_EQ (before, content->getY() + juce::roundToInt (content->getTransform().getTranslationY()));

    // The text holder itself is hidden while the pictures draw it, and shown again for editing.
    EXPECT_FALSE (content->isVisible());
    editor.setReadOnly (false);
    picture.update();
    EXPECT_TRUE (content->isVisible());
    EXPECT_FALSE (picture.isVisible());
    editor.setReadOnly (true);
    picture.update();
    EXPECT_FALSE (content->isVisible());
    EXPECT_TRUE (picture.isVisible());

    // New words are drawn again.
    editor.setText ("Just one line", false);
    picture.textChanged();
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    editor.setReadOnly (false);
    picture.update();
    const auto own = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (countDifferingPixels (snapshot, own), 0);
}

namespace
{
// A translucent strip laid over the words, as the performer's drawer lies over the lyrics.
struct Overlay : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2563eb).withAlpha (0.5f)); }
};

// Lets the window's own repaints reach the server (the copies go out at once).
void settle (juce::Component& window)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (25);
    if (auto* peer = window.getPeer())
        peer->performAnyPendingRepaintsNow();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

// When the window system moves the words, what reaches the screen is, pixel for pixel, what the
// window would paint itself: at every step of a scroll by a pixel or two, after a jump, and under
// a see-through strip laid over the words.
TEST (LyricsTextPicture, WhatReachesTheScreenIsWhatTheWindowWouldPaint)
{
    NotesBackdrop window;
    window.setOpaque (true);
    window.setBounds (40, 40, 700, 500);
    juce::TextEditor editor;
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (false);
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setOpaque (true);
    window.addAndMakeVisible (editor);
    editor.setBounds (20, 30, 640, 440);
    Overlay overlay;
    window.addAndMakeVisible (overlay);
    overlay.setBounds (0, 420, 700, 50);
    editor.setText (pictureTestWords(), false);
    const juce::Font font (42.0f, juce::Font::bold);
    editor.setFont (font);
    editor.applyFontToAllText (font, true);
    LyricsTextPicture picture (editor);
    picture.textChanged();

    window.addToDesktop (0);
    window.setVisible (true);
    settle (window);
    applyLyricsScroll (editor, 0.0, 60.0, 0, 100);   // lays the text out
    settle (window);
    ASSERT_TRUE (picture.isDrawingTheText());
    ASSERT_TRUE (WindowBlit::canDrawInto (picture)) << "the window system takes the copies here";

    const auto compare = [&] (double position) -> ::testing::AssertionResult
    {
        if (! applyLyricsScroll (editor, position, 60.0, 0, 100))
            return ::testing::AssertionFailure() << "nothing to scroll at " << position;
        settle (window);
        const auto painted = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::RGB);
        // The tests share one screen: another test's window can lie over this one for a moment,
        // so the window is raised and read again before a difference counts.
        juce::Image onScreen;
        int differing = -1;
        for (int attempt = 0; attempt < 3 && differing != 0; ++attempt)
        {
            if (attempt > 0)
            {
                window.toFront (false);
                settle (window);
            }
            onScreen = WindowBlit::readBack (window, window.getLocalBounds());
            if (! onScreen.isValid())
                return ::testing::AssertionFailure() << "the screen could not be read";
            differing = countDifferingPixels (onScreen, painted);
        }
        if (differing != 0)
        {
            saveScreenshotIfAsked (onScreen, "lyrics-picture-on-screen-mismatch");
            saveScreenshotIfAsked (painted, "lyrics-picture-painted-mismatch");
            return ::testing::AssertionFailure() << differing << " pixels differ at " << position << " s, view " << lyricsViewY (editor);
        }
        return ::testing::AssertionSuccess();
    };

    int steps = 0;
    const int start = lyricsViewY (editor);
    for (double position = 10.0; position < 13.0; position += 0.031)   // a pixel or two a step
    {
        ASSERT_TRUE (compare (position));
        ++steps;
    }
    EXPECT_GT (lyricsViewY (editor) - start, 50);
    ASSERT_TRUE (compare (41.7));   // a jump past several strips
    ASSERT_TRUE (compare (41.75));
    ASSERT_TRUE (compare (5.2));    // and back
    EXPECT_GT (steps, 90);

    // The screen as the window system left it, and as the window paints itself: the same words
    // at the same place.
    saveScreenshotIfAsked (WindowBlit::readBack (window, window.getLocalBounds()), "lyrics-moved-by-the-window-system");
    saveScreenshotIfAsked (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "lyrics-painted-by-the-window");
    window.removeFromDesktop();
}
