/*
 * Tests the header bar on its own by giving it fake sources and recording its actions, laying it
 * out through the real screen layout and reading pixels from a rendered snapshot. Each case builds
 * a fresh Header, so the source values set before layOut reach both the layout input and the
 * painted image. The pixel checks depend on the offsets and colours used by the header's paint
 * code, so a change there must be matched here.
 */
#include <gtest/gtest.h>
#include "app/HeaderBar.h"

// The header on its own: its buttons report their actions, it draws the status its sources
// give at the places the screen layout leaves, and Show Mode takes the editing tools away.

namespace
{
// Owns a bar wired to its own fields. The source lambdas capture this, so a Header must stay where
// it was built and is never copied.
struct Header
{
    HeaderBar bar;
    int audio = 0, midi = 0;
    bool preShow = false;
    MainScreenLayout layout;

    Header()
    {
        bar.sources.caption = [] { return juce::String ("Current Set: Friday Show"); };
        bar.sources.setTime = [] { return juce::String ("Set Time: 12:34"); };
        bar.sources.audioStatus = [this] { return audio; };
        bar.sources.midiStatus = [this] { return midi; };
        bar.sources.preShowCheckActive = [this] { return preShow; };
    }

    // Call after setting preShow: the layout reserves the banner only when its input says the
    // check is active, and applyLayout sizes the bar from that result.
    void layOut (int w, int h)
    {
        MainScreenLayoutInput in;
        in.width = w;
        in.height = h;
        in.preShowCheckActive = preShow;
        layout = computeMainScreenLayout (in);
        bar.applyLayout (layout, w, h);
    }

    // Renders the bar and its children at scale 1, so image coordinates equal bar coordinates.
    // Because the bar starts at the screen's origin, these are also screen coordinates.
    juce::Image snapshot() { return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f); }
};

// Expected dot colours for status 0, 1 and 2, in that order; they must match the colours the pill
// drawing uses.
const juce::Colour offDot { 0xff66717f }, connectedDot { 0xff22c55e }, missingDot { 0xffef4444 };

TEST (HeaderBar, PillsShowTheStatusTheSourcesGive)
{
    struct Case { int audio, midi; juce::Colour audioDot, midiDot; };
    const Case cases[] {
        { 0, 0, offDot, offDot },
        { 1, 2, connectedDot, missingDot },
        { 2, 1, missingDot, connectedDot },
    };

    for (const auto& c : cases)
    {
        Header header;
        header.audio = c.audio;
        header.midi = c.midi;
        header.layOut (1600, 900);
        const auto area = header.layout.headerCaptionArea;
        // Guards the pixel reads. The caption area must hold the caption, the set time, both pills
        // and some slack (495 px) before the fixed offsets below can land on the dots.
        ASSERT_GT (area.getWidth(), 150 + 8 + 126 + 8 + 128 + 75);

        // Caption 150, gap 8, set time 126, gap 8, then the pills of 128 with their dots 8 px in.
        const int audioDotX = area.getX() + 150 + 8 + 126 + 8 + 8;
        const auto image = header.snapshot();
        EXPECT_EQ (image.getPixelAt (audioDotX, area.getCentreY()), c.audioDot) << c.audio;
        EXPECT_EQ (image.getPixelAt (audioDotX + 128, area.getCentreY()), c.midiDot) << c.midi;
    }
}

TEST (HeaderBar, TheBannerIsDrawnOnlyDuringThePreShowCheck)
{
    for (bool active : { false, true })
    {
        Header header;
        header.preShow = active;
        header.layOut (1400, 900);
        const auto banner = header.layout.preShowBannerArea;
        EXPECT_EQ (banner.isEmpty(), ! active);
        // Without the banner the bar is only the 64 px band; with it, the bar reaches down to the
        // banner's bottom.
        EXPECT_EQ (header.bar.getHeight(), active ? banner.getBottom() : 64);

        if (active)
            EXPECT_EQ (header.snapshot().getPixelAt (banner.getX() + 4, banner.getCentreY()), juce::Colour (0xff6b4100));
    }
}

TEST (HeaderBar, ButtonsReportTheirActionsAndSitWhereTheLayoutSays)
{
    Header header;
    header.layOut (1400, 900);

    std::vector<juce::String> heard;
    auto& a = header.bar.actions;
    a.showMode = [&] { heard.push_back ("showMode"); };
    a.help = [&] { heard.push_back ("help"); };
    a.settings = [&] { heard.push_back ("settings"); };
    a.preShowCheck = [&] { heard.push_back ("preShowCheck"); };
    a.intermission = [&] { heard.push_back ("intermission"); };

    using C = ScreenControl;
    const std::tuple<const char*, C, juce::Button*> buttons[] {
        { "showMode", C::showModeButton, &header.bar.showModeButton }, { "help", C::helpButton, &header.bar.helpButton },
        { "settings", C::settingsButton, &header.bar.settingsButton },
        { "preShowCheck", C::preShowCheckButton, &header.bar.preShowCheckButton },
        { "intermission", C::intermissionButton, &header.bar.intermissionButton },
    };
    for (auto [name, id, button] : buttons)
    {
        heard.clear();
        // onClick is called directly, so this checks the wiring to the actions without a mouse
        // event; each press must report exactly its own name and nothing else.
        button->onClick();
        EXPECT_EQ (heard, std::vector<juce::String> { name });
        EXPECT_EQ (button->getBounds(), header.layout[id]) << name << ": the bar starts at the screen's origin";
    }
}

TEST (HeaderBar, ShowModeHidesSettingsAndHelpAndRenamesTheModeButton)
{
    // Needs no layout, because mode and banner state only change text and visibility.
    HeaderBar bar;
    for (bool on : { true, false })
    {
        bar.setShowMode (on);
        EXPECT_EQ (bar.showModeButton.getButtonText(), on ? "Edit Mode" : "Show Mode");
        EXPECT_EQ (bar.settingsButton.isVisible(), ! on);
        EXPECT_EQ (bar.helpButton.isVisible(), ! on);
        EXPECT_TRUE (bar.preShowCheckButton.isVisible());
        EXPECT_TRUE (bar.intermissionButton.isVisible());
    }

    bar.showPreShowCheck (true);
    EXPECT_EQ (bar.preShowCheckButton.getButtonText(), "Exit Check");
    bar.showPreShowCheck (false);
    EXPECT_EQ (bar.preShowCheckButton.getButtonText(), "Pre-Show Check");
}
} // namespace
