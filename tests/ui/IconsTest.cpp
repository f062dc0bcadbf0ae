/*
 * Checks the embedded icon set, the sizing and recolouring of IconTextButton, and the look and
 * feel's colours, font and faded drawing of disabled controls. Icons are drawn by render into a
 * transparent offscreen image and judged by countPixels, which counts the opaque pixels and those
 * among them that are off the expected colour. Button tests read pixels from component snapshots
 * at fixed points inside the face. Tests that set a look and feel on a component clear it again
 * before the local look and feel object is destroyed, so no component is left pointing at it.
 */
#include <gtest/gtest.h>
#include "ui/DazodLookAndFeel.h"
#include "ui/IconTextButton.h"
#include "ui/Icons.h"

#include <typeinfo>

namespace
{
// Every name the icon set is expected to hold; EveryIconIsEmbeddedAndDrawsWhite walks this list,
// so an icon left out of it is never checked.
const char* const allIcons[] { "chevron-down.svg", "chevron-up.svg", "circle.svg", "external-link.svg",
                               "folder-open.svg", "music.svg", "play.svg", "route.svg", "save.svg", "settings.svg",
                               "sliders-horizontal.svg", "spotlight.svg", "square.svg", "theater.svg",
                               "trash-2.svg", "upload.svg", "video.svg" };

// Draws the drawable scaled to fit and centred in a size x size ARGB image that starts cleared, so
// any pixel the drawable leaves unpainted keeps alpha 0 and countPixels skips it.
juce::Image render (juce::Drawable& drawable, int size = 48)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawable.drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

// Counts clearly drawn pixels and those among them that are not (near) the expected colour.
std::pair<int, int> countPixels (const juce::Image& image, juce::Colour expected)
{
    int drawn = 0, other = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Anti-aliased edges are partly transparent, so only pixels with alpha 250 or more are
            // judged; the tolerance of 8 per channel absorbs rounding in the opaque ones.
            if (c.getAlpha() < 250)
                continue;
            ++drawn;
            if (std::abs (c.getRed() - expected.getRed()) > 8 || std::abs (c.getGreen() - expected.getGreen()) > 8
                || std::abs (c.getBlue() - expected.getBlue()) > 8)
                ++other;
        }
    return { drawn, other };
}

// Each icon needs more than 100 bytes of embedded SVG and must draw more than 20 opaque pixels,
// none of them off white; an icon that drew nothing would pass the colour check alone, hence the
// count.
TEST (Icons, EveryIconIsEmbeddedAndDrawsWhite)
{
    for (auto* name : allIcons)
    {
        const auto svg = getIconSvgData (name);
        ASSERT_NE (svg.data, nullptr) << name;
        EXPECT_GT (svg.size, 100) << name;

        auto drawable = createIconDrawable (name);
        ASSERT_NE (drawable, nullptr) << name;
        const auto [drawn, other] = countPixels (render (*drawable), juce::Colours::white);
        EXPECT_GT (drawn, 20) << name;
        EXPECT_EQ (other, 0) << name;
    }

    // The notes pen is not in the named set, so only that it draws something is checked, not its
    // colour.
    auto pen = createSongNotesIconDrawable();
    ASSERT_NE (pen, nullptr);
    EXPECT_GT (countPixels (render (*pen), juce::Colours::white).first, 20);
}

TEST (Icons, UnknownNamesGiveNothing)
{
    // Lookup is exact: a near name, the empty name, the upper-case form of a real name and a name
    // without its extension each give a null pointer and size 0.
    for (auto* name : { "folder.svg", "", "PLAY.SVG", "play" })
    {
        EXPECT_EQ (getIconSvgData (name).data, nullptr) << name;
        EXPECT_EQ (getIconSvgData (name).size, 0) << name;
        EXPECT_EQ (createIconDrawable (name), nullptr) << name;
    }
}

TEST (Icons, LicenceTextIsKeptForTheLegalNotices)
{
    // The licence text must be embedded and recognisable by its heading and the icon set's name,
    // so it can be shown among the legal notices.
    const auto licence = getIconSetLicenceText();
    EXPECT_TRUE (licence.startsWith ("ISC License"));
    EXPECT_TRUE (licence.contains ("Lucide"));
}

TEST (IconTextButton, LabelShrinksInHalfStepsDownToNine)
{
    struct Case { const char* text; int width; float expected; };
    // 12 is the full size, reached when the label fits at 200 px; 9 is the floor, kept even though
    // the long text still overflows 60 px; -1 marks a case whose size lies between and is checked
    // by fit rather than by value.
    const Case cases[] { { "Play", 200, 12.0f }, { "Reset Key + Tempo", 120, -1.0f },
                         { "A label far too long for any small button", 60, 9.0f } };

    for (const auto& c : cases)
    {
        IconTextButton button (c.text);
        button.setSize (c.width, 30);
        const auto height = button.getLabelFontHeight();

        if (c.expected > 0.0f)
            EXPECT_FLOAT_EQ (height, c.expected) << c.text;
        else
        {
            EXPECT_LT (height, 12.0f) << c.text;
            EXPECT_GT (height, 9.0f) << c.text;
            // The height must be a whole number of half steps: for 11.5, doubling gives 23, which
            // rounding leaves unchanged.
            EXPECT_FLOAT_EQ (height * 2.0f, std::round (height * 2.0f)) << c.text;
            // The next half step up would not fit.
            const auto room = (float) (c.width - 10);
            // With room = width - 10, 110 px for the 120 px button, the chosen height fits and one
            // half step more does not, so it is the largest half step that fits.
            EXPECT_GT (juce::Font (height + 0.5f, juce::Font::bold).getStringWidthFloat (c.text), room);
            EXPECT_LE (juce::Font (height, juce::Font::bold).getStringWidthFloat (c.text), room);
        }
    }
}

bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 12 && std::abs (a.getGreen() - b.getGreen()) <= 12
        && std::abs (a.getBlue() - b.getBlue()) <= 12;
}

TEST (IconTextButton, RecolouringTwiceLeavesOneColour)
{
    IconTextButton button ({});
    button.setSize (40, 40);
    button.setIcon (createIconDrawable ("square.svg"));
    button.backgroundColour = juce::Colours::black;

    auto previous = juce::Colours::white;
    // The last two colours are equal, so the third pass checks that setting the same colour again
    // still draws it; previous == colour switches the old-colour count off for that pass.
    for (auto colour : { juce::Colour (0xffdc645a), juce::Colour (0xff8fd3ff), juce::Colour (0xff8fd3ff) })
    {
        button.iconColour = colour;
        const auto image = button.createComponentSnapshot (button.getLocalBounds());
        EXPECT_EQ (button.getCurrentIconColour(), colour);

        // The icon fills the 16 x 16 square in the middle of the button.
        int newColour = 0, oldColour = 0;
        // Scans x and y from 12 to 27, the 16 x 16 square where the icon sits in the 40 x 40
        // button, and requires more than 10 pixels of the new colour and none of the previous one.
        for (int y = 12; y < 28; ++y)
            for (int x = 12; x < 28; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                newColour += near (c, colour) ? 1 : 0;
                oldColour += (previous != colour && near (c, previous)) ? 1 : 0;
            }

        EXPECT_GT (newColour, 10);
        EXPECT_EQ (oldColour, 0);
        previous = colour;
    }
}

// A control that cannot be used is drawn faded: its face lies closer to what is behind it.
TEST (IconTextButton, ADisabledButtonIsDrawnFaded)
{
    DazodLookAndFeel lookAndFeel;
    IconTextButton icon ("Help");
    juce::TextButton text ("OK");
    juce::ComboBox box;
    box.addItem ("One", 1);
    box.setSelectedId (1);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &icon, &text, &box })
    {
        // The three controls would otherwise fail with identical messages; the trace adds each
        // one's name and dynamic type.
        SCOPED_TRACE (c->getName().toStdString() + " " + typeid (*c).name());
        c->setLookAndFeel (&lookAndFeel);
        c->setSize (120, 30);
        const auto brightness = [c]
        {
            // Summed over the whole face, on a black background.
            juce::Image image (juce::Image::ARGB, c->getWidth(), c->getHeight(), true);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            c->paintEntireComponent (g, false);
            double sum = 0.0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    sum += image.getPixelAt (x, y).getPerceivedBrightness();
            return sum;
        };
        const double enabled = brightness();
        c->setEnabled (false);
        const double disabled = brightness();
        // Disabled must give less than 85 % of the enabled brightness, summed over the face
        // painted on black, but more than zero so the control is still seen.
        EXPECT_LT (disabled, enabled * 0.85);
        EXPECT_GT (disabled, 0.0) << "still visible";
        // Cleared here because lookAndFeel is destroyed at the end of the test, after the
        // components that used it.
        c->setLookAndFeel (nullptr);
    }
}

// The look and feel paints text buttons in its own face colour whatever buttonColourId says, while
// a combo box shows its default face until backgroundColourId is set and then shows that colour;
// the pixel at (10, 15) lies inside the face, away from the border.
TEST (DazodLookAndFeel, TextButtonsIgnoreTheirOwnColourAndComboBoxesKeepTheirs)
{
    DazodLookAndFeel lookAndFeel;

    juce::TextButton button ("OK");
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setSize (100, 30);
    EXPECT_EQ (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (10, 15), juce::Colour (0xff20242c));

    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (200, 30);
    EXPECT_EQ (box.createComponentSnapshot (box.getLocalBounds()).getPixelAt (10, 15), juce::Colour (0xff151820));
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff402020));
    EXPECT_EQ (box.createComponentSnapshot (box.getLocalBounds()).getPixelAt (10, 15), juce::Colour (0xff402020));

    button.setLookAndFeel (nullptr);
    box.setLookAndFeel (nullptr);
}

TEST (DazodLookAndFeel, TextUsesTheInstalledFontFamily)
{
    DazodLookAndFeel lookAndFeel;
    // Without the font family installed a fallback typeface would be found, so the test stops here
    // rather than compare against it.
    ASSERT_TRUE (juce::Font::findAllTypefaceNames().contains (DazodLookAndFeel::fontFamily))
        << "install the fonts-dejavu-core package";
    // A plain 14 px font made with no family must resolve to the look and feel's family while the
    // look and feel exists.
    EXPECT_EQ (juce::Font (14.0f).getTypefacePtr()->getName(), DazodLookAndFeel::fontFamily);
}
} // namespace
