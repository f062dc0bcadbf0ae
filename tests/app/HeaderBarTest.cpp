/*
 * Tests the header bar alone, plus two free functions it relies on: the set-time text built from a
 * setlist and the logo image built from a source picture. The Header helper computes a screen
 * layout, applies it to the bar and keeps it, so tests can read control rectangles and the caption
 * area from the same layout. Drawing is checked by snapshotting the bar and sampling pixels at
 * offsets derived from that caption area. Status texts come from the static pillText, and the logo
 * tests trace the glow formula and the triangle geometry pixel by pixel.
 */
#include <gtest/gtest.h>
#include "app/HeaderBar.h"
#include "app/HeaderLogo.h"
#include "app/SetTime.h"
#include "setlist/SetlistModel.h"

// The header on its own: its buttons report their actions and sit where the screen layout
// puts them, it draws the statuses and the banner it was handed, and Show Mode takes the
// editing tools away. The set time text it is handed follows the setlist.

namespace
{
// Keeps the layout it last applied, so tests can compare the bar's controls with the rectangles
// the layout gave them.
struct Header
{
    HeaderBar bar;
    MainScreenLayout layout;

    // preShowCheck only changes the layout input, which makes room for the banner; it does not
    // make the check active, which the banner test sets separately.
    void layOut (int w, int h, bool preShowCheck = false)
    {
        MainScreenLayoutInput in;
        in.width = w;
        in.height = h;
        in.preShowCheckActive = preShowCheck;
        layout = computeMainScreenLayout (in);
        bar.applyLayout (layout);
    }

    // The bar starts at the screen's top left corner: its pixels are the screen's.
    juce::Image snapshot() { return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f); }
};

// From the cases below: status 0 gives offDot, 1 connectedDot, 2 missingDot and 3 lookingDot.
const juce::Colour offDot { 0xff66717f }, connectedDot { 0xff22c55e }, missingDot { 0xffef4444 }, lookingDot { 0xffffb020 };

TEST (HeaderBar, PillsShowTheStatusesItIsHanded)
{
    // Status numbers handed to the bar and the dot colour each should draw.
    struct Case { int audio, midi; juce::Colour audioDot, midiDot; };
    const Case cases[] {
        { 0, 0, offDot, offDot },
        { 1, 2, connectedDot, missingDot },
        { 2, 1, missingDot, connectedDot },
        { 3, 0, lookingDot, offDot },   // no audio device yet: looking again by itself
    };

    for (const auto& c : cases)
    {
        Header header;
        // 1600 px wide, so the caption area is wide enough for the run of widths asserted below.
        header.layOut (1600, 900);
        header.bar.setCaption ("Current Set: Friday Show", "Set Time: 12:34");
        header.bar.setAudioStatus (c.audio);
        header.bar.setMidiStatus (c.midi);
        EXPECT_EQ (header.bar.getAudioStatus(), c.audio);
        EXPECT_EQ (header.bar.getMidiStatus(), c.midi);

        const auto area = header.layout.headerCaptionArea;
        // 150 + 8 + 126 + 8 + 128 + 75 = 495 px; the MIDI dot sampled at 300 + 8 + 128 = 436 px in
        // therefore lies inside the area.
        ASSERT_GT (area.getWidth(), 150 + 8 + 126 + 8 + 128 + 75);

        // Caption 150, gap 8, set time 126, gap 8, then the pills of 128 with their dots 8 px in.
        const int audioDotX = area.getX() + 150 + 8 + 126 + 8 + 8;
        // The snapshot is taken after both statuses are set; the MIDI dot is one pill width, 128
        // px, right of the audio dot, on the same centre row.
        const auto image = header.snapshot();
        EXPECT_EQ (image.getPixelAt (audioDotX, area.getCentreY()), c.audioDot) << c.audio;
        EXPECT_EQ (image.getPixelAt (audioDotX + 128, area.getCentreY()), c.midiDot) << c.midi;
        // A point near the top middle, away from the pills, must show the band colour whatever the
        // statuses are.
        EXPECT_EQ (image.getPixelAt (800, 4), juce::Colour (0xff0d131a)) << "the band";
    }

    // Statuses 1, 2 and 3 map to "Connected", the text handed in and "Looking again"; status 0
    // gives "Off" and ignores the text it was handed.
    EXPECT_EQ (HeaderBar::pillText ("Audio", 1, "Unavailable"), "Audio: Connected");
    EXPECT_EQ (HeaderBar::pillText ("Audio", 2, "Unavailable"), "Audio: Unavailable");
    EXPECT_EQ (HeaderBar::pillText ("Audio", 3, "Unavailable"), "Audio: Looking again");
    EXPECT_EQ (HeaderBar::pillText ("MIDI", 0, "Missing"), "MIDI: Off");
}

TEST (HeaderBar, TheBannerIsDrawnOnlyWhileTheCheckIsActive)
{
    // laidOutWithBanner only feeds the layout and active only feeds the bar, so the third case has
    // room for a banner but no active check.
    struct Case { bool laidOutWithBanner, active; };
    for (const auto& c : { Case { false, false }, Case { true, true }, Case { true, false } })
    {
        Header header;
        header.layOut (1400, 900, c.laidOutWithBanner);
        header.bar.setPreShowCheckActive (c.active);
        EXPECT_EQ (header.bar.isPreShowCheckActive(), c.active);
        EXPECT_EQ (header.bar.preShowCheckButton.getButtonText(), c.active ? "Exit Check" : "Pre-Show Check");

        const auto banner = header.layout.preShowBannerArea;
        EXPECT_EQ (banner.isEmpty(), ! c.laidOutWithBanner);
        // Without a banner the bar is 64 px tall; with one it reaches down to the banner's bottom
        // edge, always at the full 1400 px width.
        EXPECT_EQ (header.bar.getBounds(), juce::Rectangle<int> (0, 0, 1400, c.laidOutWithBanner ? banner.getBottom() : 64));

        // Sampled 4 px into the banner on its centre row: a laid-out but inactive banner leaves
        // the pixel transparent.
        if (c.laidOutWithBanner)
            EXPECT_EQ (header.snapshot().getPixelAt (banner.getX() + 4, banner.getCentreY()),
                       c.active ? juce::Colour (0xff6b4100) : juce::Colour (juce::Colours::transparentBlack))
                << "active " << c.active;
    }
}

TEST (HeaderBar, ButtonsReportTheirActionsAndSitWhereTheLayoutSays)
{
    Header header;
    header.layOut (1400, 900);

    // Each action pushes its own name, so a click that fires the wrong action or two actions shows
    // in the vector.
    std::vector<juce::String> heard;
    auto& a = header.bar.actions;
    a.showMode = [&] { heard.push_back ("showMode"); };
    a.help = [&] { heard.push_back ("help"); };
    a.settings = [&] { heard.push_back ("settings"); };
    a.preShowCheck = [&] { heard.push_back ("preShowCheck"); };
    a.intermission = [&] { heard.push_back ("intermission"); };

    using C = ScreenControl;
    // Name, layout id and button together, so one loop checks both the callback and the placement
    // of each button.
    const std::tuple<const char*, C, juce::Button*> buttons[] {
        { "showMode", C::showModeButton, &header.bar.showModeButton }, { "help", C::helpButton, &header.bar.helpButton },
        { "settings", C::settingsButton, &header.bar.settingsButton },
        { "preShowCheck", C::preShowCheckButton, &header.bar.preShowCheckButton },
        { "intermission", C::intermissionButton, &header.bar.intermissionButton },
    };
    for (auto [name, id, button] : buttons)
    {
        // Cleared before each click, so the vector must hold exactly the one name of the button
        // just clicked.
        heard.clear();
        button->onClick();
        EXPECT_EQ (heard, std::vector<juce::String> { name });
        EXPECT_EQ (button->getBounds(), header.layout[id]) << name;
    }
    EXPECT_EQ (header.bar.headerClickLabel.getBounds(), header.layout[C::headerClickLabel]);

    // Unwired, a click does nothing.
    HeaderBar quiet;
    quiet.showModeButton.onClick();
}

TEST (HeaderBar, ShowModeHidesSettingsAndHelpAndRenamesTheModeButton)
{
    HeaderBar bar;
    // On first, then off, so the second pass also checks that leaving Show Mode restores Settings
    // and Help.
    for (bool on : { true, false })
    {
        bar.setShowMode (on);
        EXPECT_EQ (bar.showModeButton.getButtonText(), on ? "Edit Mode" : "Show Mode");
        EXPECT_EQ (bar.showModeButton.iconColour, on ? juce::Colours::white : juce::Colour (0xff50aaf0));
        EXPECT_EQ (bar.settingsButton.isVisible(), ! on);
        EXPECT_EQ (bar.helpButton.isVisible(), ! on);
        // The pre-show check and intermission buttons stay visible in both modes.
        EXPECT_TRUE (bar.preShowCheckButton.isVisible());
        EXPECT_TRUE (bar.intermissionButton.isVisible());
    }
}

TEST (HeaderBar, TheCaptionIsDrawnWhereTheLayoutLeavesRoom)
{
    Header header;
    header.layOut (1600, 900);
    const auto area = header.layout.headerCaptionArea;
    // 150 + 8 + 126 = 284 px from the caption area's left edge: the caption and the set time,
    // stopping before the pills.
    const auto captionPart = area.withWidth (150 + 8 + 126);

    // Taken before any caption is set, so any pixel that differs afterwards was drawn by
    // setCaption.
    const auto before = header.snapshot().getClippedImage (captionPart);
    header.bar.setCaption ("Current Set: Friday Show", "Set Time: 12:34");
    EXPECT_EQ (header.bar.getCaption(), "Current Set: Friday Show");
    EXPECT_EQ (header.bar.getSetTime(), "Set Time: 12:34");
    const auto after = header.snapshot().getClippedImage (captionPart);

    bool differs = false;
    // Both loops stop at the first pixel that differs.
    for (int y = 0; y < captionPart.getHeight() && ! differs; ++y)
        for (int x = 0; x < captionPart.getWidth() && ! differs; ++x)
            differs = before.getPixelAt (x, y) != after.getPixelAt (x, y);
    EXPECT_TRUE (differs) << "the caption and the set time are drawn left of the pills";
}

TEST (HeaderBar, SetTimeTextFollowsTheSetlist)
{
    // Builds a setlist entry whose duration is the only value the cases vary; the path points at a
    // file that does not exist.
    const auto song = [] (double seconds)
    {
        PlaylistItem item;
        item.path = juce::File ("/nonexistent/song.wav");
        item.durationSeconds = seconds;
        return item;
    };

    // Expected texts, traced: 200 + 100 = 300 s gives 5:00; a length of -1 drops out and adds "+"
    // to 200 s, 3:20+; 3605 s gains an hours field, 1:00:05; a running scan shows Calculating...
    // only when there are songs.
    struct Case { std::vector<double> lengths; bool scanRunning; const char* text; };
    const Case cases[] {
        { {}, false, "Set Time: 0:00" },
        { {}, true, "Set Time: 0:00" },
        { { 200.0, 100.0 }, false, "Set Time: 5:00" },
        { { 200.0, 100.0 }, true, "Set Time: Calculating..." },
        { { 200.0, -1.0 }, false, "Set Time: 3:20+" },
        { { 3600.0, 5.0 }, false, "Set Time: 1:00:05" },
    };

    for (const auto& c : cases)
    {
        SetlistModel setlist;
        for (double seconds : c.lengths)
            setlist.addSong (song (seconds));
        EXPECT_EQ (describeSetTime (setlist, c.scanRunning), juce::String (c.text)) << c.text;
    }
}
} // namespace

// The logo's bright parts become a blue glow: alpha 3 x (brightest channel - 125), limited to
// 255, over the logo's pixels from (170, 145) to (870, 560); a white play triangle goes on top.
TEST (HeaderLogo, BrightPixelsBecomeABlueGlowUnderAPlayTriangle)
{
    // Created cleared, so every pixel not set below is black, which is below the threshold and
    // gives alpha 0.
    juce::Image logo (juce::Image::RGB, 1024, 1024, true);
    struct Case { int x, y; juce::Colour source; int alpha; };
    // Worked alphas: max 125 gives 3 x 0 = 0; max 200 gives 3 x 75 = 225; max 250 gives 375,
    // limited to 255; max 160 gives 105; max 126 gives 3.
    const Case cases[] {
        { 170, 145, juce::Colour (125, 125, 125), 0 },   // first pixel, at the threshold
        { 171, 145, juce::Colour (10, 200, 30), 225 },   // the brightest channel counts
        { 172, 145, juce::Colour (250, 0, 0), 255 },     // limited to opaque
        { 869, 559, juce::Colour (160, 160, 160), 105 }, // last pixel
        { 300, 300, juce::Colour (126, 20, 20), 3 },
    };
    for (const auto& c : cases)
        logo.setPixelAt (c.x, c.y, c.source);
    // Just left of the first column and just past the last corner, so these white pixels must not
    // reach the glow.
    logo.setPixelAt (169, 145, juce::Colours::white);   // outside the part used
    logo.setPixelAt (870, 560, juce::Colours::white);

    const auto glow = createHeaderLogoImage (logo);
    ASSERT_TRUE (glow.isValid());
    // 870 - 170 = 700 columns and 560 - 145 = 415 rows.
    EXPECT_EQ (glow.getWidth(), 700);
    EXPECT_EQ (glow.getHeight(), 415);
    EXPECT_TRUE (glow.hasAlphaChannel());

    for (const auto& c : cases)
    {
        // Glow coordinates are the source's minus (170, 145); for example (869, 559) becomes (699,
        // 414), the last pixel.
        const auto p = glow.getPixelAt (c.x - 170, c.y - 145);
        EXPECT_NEAR (p.getAlpha(), c.alpha, 1) << c.x << "," << c.y;
        // The colour is compared exactly only at full alpha; partly transparent pixels are checked
        // by alpha alone.
        if (c.alpha == 255)
            EXPECT_EQ (p, juce::Colour (0xff49b6ff));
    }
    // (0, 1) comes from source (170, 146), which stayed black.
    EXPECT_EQ (glow.getPixelAt (0, 1).getAlpha(), 0);

    // The triangle: (0.395 w, 0.185 h), (0.395 w, 0.815 h), (0.675 w, 0.5 h), white at alpha 0.98.
    const auto inside = glow.getPixelAt (350, 207);
    // At 700 x 415 the triangle spans x 276.5 to its tip at 472.5 and y 76.8 to 338.2, so (350,
    // 207) lies inside; 0.98 x 255 is about 250.
    EXPECT_NEAR (inside.getAlpha(), 250, 1);
    EXPECT_GT (inside.getBrightness(), 0.97f);
    // 270 < 276.5, 480 > 472.5 and 60 < 76.8, so these three points fall outside the triangle.
    EXPECT_EQ (glow.getPixelAt (270, 207).getAlpha(), 0) << "left of the triangle";
    EXPECT_EQ (glow.getPixelAt (480, 207).getAlpha(), 0) << "right of its tip";
    EXPECT_EQ (glow.getPixelAt (300, 60).getAlpha(), 0) << "above it";
}

TEST (HeaderLogo, AnUnreadableLogoGivesNoImageAndTheEmbeddedOneGivesTheGlow)
{
    // An invalid source image gives an invalid result rather than an empty glow.
    EXPECT_FALSE (createHeaderLogoImage (juce::Image()).isValid());
    // With no argument the embedded logo is used, and it gives the same 700 x 415 glow with the
    // triangle at its centre.
    const auto glow = createHeaderLogoImage();
    ASSERT_TRUE (glow.isValid());
    EXPECT_EQ (glow.getBounds(), juce::Rectangle<int> (0, 0, 700, 415));
    EXPECT_GT (glow.getPixelAt (350, 207).getBrightness(), 0.97f);
    // Both calls return the same object, so the image is built once and kept.
    EXPECT_EQ (&getHeaderLogoImage(), &getHeaderLogoImage());
}

// The logo fits in (20, 9, 54, 44) of the header, and the wordmark starts after it.
TEST (HeaderBar, TheLogoComesBeforeTheWordmark)
{
    // Laid out at 1600 px wide, like the caption tests above.
    Header header;
    header.layOut (1600, 900);
    const auto image = header.snapshot();

    // Scaled to 54 x 32 and centred: the triangle's middle is near (49, 31).
    EXPECT_GT (image.getPixelAt (48, 31).getBrightness(), 0.9f);
    // Between the logo's box and the wordmark's start (18 + 58 + 7 = 83) lies the bare band.
    for (int x = 75; x < 83; ++x)
        EXPECT_EQ (image.getPixelAt (x, 31), juce::Colour (0xff0d131a)) << x;
    // Looks for any bright pixel in x 83 to 99 and y 15 to 47, where the wordmark's first letter
    // should start.
    bool textAfter = false;
    for (int x = 83; x < 100 && ! textAfter; ++x)
        for (int y = 15; y < 48 && ! textAfter; ++y)
            textAfter = image.getPixelAt (x, y).getBrightness() > 0.8f;
    EXPECT_TRUE (textAfter) << "the wordmark's first letter";
}
