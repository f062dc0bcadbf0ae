// What the window paints behind its controls: the header and footer panels of the frame, and the
// panels of a page's sections.
#include "mixerui/MixerWindowLook.h"
#include "mixerui/MixerWindowTestRig.h"

namespace
{
const juce::Colour frameFill { 0xff141b23 };

juce::Colour pixelOf (juce::Component& c, juce::Point<int> at)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (at.x, at.y);
}
} // namespace

TEST (MixerWindowPaint, TheFramePanelsTheirSizesAndTheAdvancedEqViewWithoutAHeader)
{
    struct Case { int width, height; bool header; };
    for (const auto& c : { Case { 1280, 760, true }, Case { 1000, 1400, true }, Case { 1280, 760, false }, Case { 30, 20, true } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.header ? " with header" : " without"));
        juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        juce::Graphics g (image);
        g.fillAll (MixerWindowLook::background);
        MixerWindowLook::paintFramePanels (g, { 0, 0, c.width, c.height }, c.header);

        if (c.width < 40)
        {
            // Too small for any panel: nothing but the background, and no fault.
            EXPECT_EQ (image.getPixelAt (c.width / 2, c.height / 2), MixerWindowLook::background);
            continue;
        }
        // Inside the header (12 in, at most 190 high), below it, and inside the footer (55 high).
        EXPECT_EQ (image.getPixelAt (c.width / 2, 100), c.header ? frameFill : MixerWindowLook::background);
        EXPECT_EQ (image.getPixelAt (c.width / 2, 12 + 190 + 20), MixerWindowLook::background);
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.height - 12 - 27), frameFill);
        EXPECT_EQ (image.getPixelAt (c.width / 2, c.height - 6), MixerWindowLook::background);
        EXPECT_EQ (image.getPixelAt (6, 100), MixerWindowLook::background);
    }
}

TEST (MixerWindowPaint, WhichPagesDrawTheirSectionPanels)
{
    using P = MixerPage;
    struct Case { P page; bool mixer, shown; };
    for (const auto& c : { Case { P::singerSetup, false, true }, Case { P::singerSetup, true, true },
                           Case { P::vocalProfileLibrary, false, true },
                           Case { P::smartFx, true, true }, Case { P::smartFx, false, false },
                           Case { P::singerOnSmartFx, true, true }, Case { P::singerOnSmartFx, false, false },
                           Case { P::backingEq, true, false }, Case { P::backingEq, false, false },
                           Case { P::mixer, true, false } })
        EXPECT_EQ (MixerWindowLook::pageShowsSectionPanels (c.page, c.mixer), c.shown) << (int) c.page << c.mixer;
}

TEST (MixerWindowPaint, TheSingerPagesSectionsAreDrawnOnTheirPanels)
{
    MixerWindowTestRig rig;
    auto window = rig.make (DazodExternalMixerKind::xair);
    window->setSize (1280, 760);
    press (*window, MixerControl::tabSingerSetup);

    const auto& layout = window->getLayout();
    ASSERT_FALSE (layout.singerPanel.isEmpty());
    ASSERT_FALSE (layout.secondPanel.isEmpty());
    // Inside each panel's margin, where no control lies.
    for (const auto& panel : { layout.singerPanel, layout.secondPanel })
        EXPECT_EQ (pixelOf (*window, { panel.getX() + 5, panel.getCentreY() }), MixerWindowLook::panelFill) << panel.toString();
    // The header panel behind the frame's rows.
    EXPECT_EQ (pixelOf (*window, { 14 + 2, 60 }), frameFill);

    // The MIXER page has no section panels.
    press (*window, MixerControl::tabMixer);
    EXPECT_TRUE (window->getLayout().singerPanel.isEmpty());
}
