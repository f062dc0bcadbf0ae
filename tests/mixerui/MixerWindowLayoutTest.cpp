/*
 * Checks computeMixerWindowLayout, which maps a MixerLayoutInput (size, mixer kind, page, strip
 * count, routing, configured profiles, advanced EQ flag) to a MixerWindowLayout of control
 * rectangles plus panel, strip and library rectangles. Hand-worked tables fix exact rectangles at
 * the 1280 x 760 opening size, in a tall 1000 x 1400 window and at 800 x 600.
 * layoutVocalProfileLibraryRows is checked on its own. A final sweep over every page, kind,
 * routing and size compares each layout with controlsOf, an independent model of which controls
 * each page shows. Controls off the page must get empty rectangles, and controls on it must lie
 * inside the window.
 */
#include <gtest/gtest.h>
#include "mixerui/MixerWindowLayout.h"

#include <set>

namespace
{
using C = MixerControl;
using Rect = juce::Rectangle<int>;

// The pages as this file tells them apart. The order must match the pages array in inputFor, which
// is indexed by the enumerator's value.
enum class LayoutPage { mixer, smartVocal, smartVocalSinger, singer, library, eq, advancedEq };

// Used only in trace messages. "?" is returned only for a value outside the enumerators.
const char* pageName (LayoutPage p)
{
    switch (p)
    {
        case LayoutPage::mixer: return "MIXER";
        case LayoutPage::smartVocal: return "SMART VOCAL";
        case LayoutPage::smartVocalSinger: return "SMART VOCAL with singer panel";
        case LayoutPage::singer: return "singer setup";
        case LayoutPage::library: return "library view";
        case LayoutPage::eq: return "PERFORMANCE EQ";
        case LayoutPage::advancedEq: return "advanced EQ";
    }
    return "?";
}

// Defaults to the opening size and three strips; other fields keep MixerLayoutInput's defaults. eq
// and advancedEq both map to MixerPage::backingEq and differ only in advancedEqOpen.
MixerLayoutInput inputFor (LayoutPage page, DazodExternalMixerKind kind, int width = 1280, int height = 760)
{
    MixerLayoutInput in;
    in.width = width;
    in.height = height;
    in.mixerKind = kind;
    in.numStrips = 3;
    const MixerPage pages[] = { MixerPage::mixer, MixerPage::smartFx, MixerPage::singerOnSmartFx, MixerPage::singerSetup,
                                MixerPage::vocalProfileLibrary, MixerPage::backingEq, MixerPage::backingEq };
    in.page = pages[(int) page];
    in.advancedEqOpen = page == LayoutPage::advancedEq;
    return in;
}

// Prints a control as its number in failure messages.
int index (C c) { return (int) c; }

struct Expected
{
    C control;
    Rect rect;
};

// Builds one table entry from a control name and a rectangle.
#define AT(name, x, y, w, h) Expected { C::name, Rect (x, y, w, h) }

// Checks only the listed controls and leaves the rest unchecked. A control that must be hidden
// therefore has to appear in a table with an empty rectangle.
void expectAll (const MixerWindowLayout& layout, std::initializer_list<Expected> table)
{
    for (const auto& e : table)
        EXPECT_EQ (layout[e.control], e.rect) << "control " << index (e.control) << " is "
                                              << layout[e.control].toString() << ", expected " << e.rect.toString();
}

// The rectangles below were worked out by hand from the layout rules. At 1280 x 760 the content
// area is (18, 18, 1244, 724), the header ends at y 240, the footer is (18, 700, 1244, 42) and
// the page area is (18, 240, 1244, 460).

TEST (MixerWindowLayout, HeaderAndFooterFollowTheMixerKind)
{
    // Shared by all three kinds on the MIXER page. The right-hand header buttons run leftwards
    // from the content's right edge with 8 px gaps: STOP ends at 1184 + 78 = 1262 = 18 + 1244,
    // TEST PLAY ends at 1176, ANALYSE ends at 978. The audio label fills 18..823, 10 px short of
    // ANALYSE. The footer buttons sit 10 px apart from the left: 18..163, 173..378, 388..488.
    const std::initializer_list<Expected> common {
        AT (title, 18, 18, 1244, 30), AT (subtitle, 18, 48, 1244, 24),
        AT (mixerLabel, 18, 80, 60, 32), AT (mixerKindBox, 78, 80, 360, 32), AT (recallOnPlayToggle, 450, 80, 360, 32),
        AT (stopButton, 1184, 158, 78, 36), AT (testPlayButton, 986, 158, 190, 36),
        AT (analyseAudioButton, 833, 158, 145, 36), AT (audioIntelligenceLabel, 18, 158, 805, 36),
        AT (tabMixer, 18, 200, 135, 32), AT (tabSingerSetup, 160, 200, 245, 32),
        AT (tabSmartFx, 412, 200, 135, 32), AT (tabBackingEq, 554, 200, 205, 32),
        AT (saveSingerProfileButton, 0, 0, 0, 0),
        AT (saveCloseButton, 18, 700, 145, 42), AT (sendSongButton, 173, 700, 205, 42), AT (cancelButton, 388, 700, 100, 42),
        AT (stripViewport, 18, 240, 1244, 460) };

    // Off: the mode description takes the whole connection row.
    const auto off = computeMixerWindowLayout (inputFor (LayoutPage::mixer, DazodExternalMixerKind::none));
    expectAll (off, common);
    // With no mixer the connection controls get empty rectangles and the status label spans the
    // full content width at y 119.
    expectAll (off, { AT (connectionStatusLabel, 18, 119, 1244, 32), AT (mixerIpLabel, 0, 0, 0, 0),
                      AT (mixerIpEditor, 0, 0, 0, 0), AT (flow8MidiLabel, 0, 0, 0, 0),
                      AT (flow8OutputBox, 0, 0, 0, 0), AT (connectButton, 0, 0, 0, 0) });

    const auto xair = computeMixerWindowLayout (inputFor (LayoutPage::mixer, DazodExternalMixerKind::xair));
    expectAll (xair, common);
    // xair row: label 18..90 and editor 90..300, then a 10 px gap to CONNECT at 310..455, then a
    // 12 px gap to the status label, which runs 467..1262 to the content edge.
    expectAll (xair, { AT (mixerIpLabel, 18, 119, 72, 32), AT (mixerIpEditor, 90, 119, 210, 32),
                       AT (connectButton, 310, 119, 145, 32), AT (connectionStatusLabel, 467, 119, 795, 32),
                       AT (flow8MidiLabel, 0, 0, 0, 0), AT (flow8OutputBox, 0, 0, 0, 0) });

    const auto flow = computeMixerWindowLayout (inputFor (LayoutPage::mixer, DazodExternalMixerKind::flow8));
    expectAll (flow, common);
    // The flow8 row follows the same pattern: 18..118 label, 118..448 output box, 458..603
    // CONNECT, status 615..1262.
    expectAll (flow, { AT (flow8MidiLabel, 18, 119, 100, 32), AT (flow8OutputBox, 118, 119, 330, 32),
                       AT (connectButton, 458, 119, 145, 32), AT (connectionStatusLabel, 615, 119, 647, 32),
                       AT (mixerIpLabel, 0, 0, 0, 0), AT (mixerIpEditor, 0, 0, 0, 0) });

    // A kind cast from a number out of range is read within the kinds: below Off is Off, above FLOW 8 FLOW 8.
    expectAll (computeMixerWindowLayout (inputFor (LayoutPage::mixer, (DazodExternalMixerKind) -1)), { AT (connectionStatusLabel, 18, 119, 1244, 32),
                                                                        AT (connectButton, 0, 0, 0, 0) });
    expectAll (computeMixerWindowLayout (inputFor (LayoutPage::mixer, (DazodExternalMixerKind) 7)), { AT (flow8OutputBox, 118, 119, 330, 32) });
}

TEST (MixerWindowLayout, StripContainerGrowsToHoldEveryStrip)
{
    // Each case gives the expected strip viewport and strip container for one kind, size and strip
    // count.
    struct Case { DazodExternalMixerKind kind; int width, height, strips; Rect viewport, container; };
    // The expected values fit container = max(viewport - 12, content) on each axis, with content
    // 10 + 258·n wide and 494 high. At 1280 x 760: 1244 - 12 = 1232 against 784, so 1232, and 460
    // - 12 = 448 against 494, so 494. At 800 x 600 the page is 600 - 18 - 42 - 240 = 300 high and
    // 764 - 12 = 752 < 784, so the container scrolls.
    const Case cases[] {
        // The viewport is wider than three strips: the container fills it, less the scroll bar.
        { DazodExternalMixerKind::xair, 1280, 760, 3, { 18, 240, 1244, 460 }, { 0, 0, 1232, 494 } },
        // Narrower than three strips: the container is 3 x 258 + 10 wide and scrolls.
        { DazodExternalMixerKind::xair, 800, 600, 3, { 18, 240, 764, 300 }, { 0, 0, 784, 494 } },
        { DazodExternalMixerKind::flow8, 800, 600, 3, { 18, 240, 764, 300 }, { 0, 0, 784, 494 } },
        // A tall window: the height follows the viewport.
        { DazodExternalMixerKind::xair, 1000, 1400, 0, { 18, 240, 964, 1100 }, { 0, 0, 952, 1088 } },
        // Off: no strips and a one-pixel container, while the viewport keeps the page.
        { DazodExternalMixerKind::none, 1280, 760, 3, { 18, 240, 1244, 460 }, { 0, 0, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        auto in = inputFor (LayoutPage::mixer, c.kind, c.width, c.height);
        in.numStrips = c.strips;
        const auto layout = computeMixerWindowLayout (in);
        SCOPED_TRACE (testing::Message() << "kind " << (int) c.kind << " at " << c.width << " x " << c.height);

        EXPECT_EQ (layout[C::stripViewport], c.viewport);
        EXPECT_EQ (layout.stripContainer, c.container);

        // Off places no strips even when numStrips is 3.
        const size_t expectedStrips = c.kind == DazodExternalMixerKind::none ? 0 : (size_t) c.strips;
        ASSERT_EQ (layout.strips.size(), expectedStrips);
        for (size_t i = 0; i < expectedStrips; ++i)
            EXPECT_EQ (layout.strips[i], Rect (10 + 258 * (int) i, 4, 248, 486));
    }

    // The same rule spelled out for three strips: x 10, 268, 526.
    auto three = inputFor (LayoutPage::mixer, DazodExternalMixerKind::xair);
    three.numStrips = 3;
    const auto strips = computeMixerWindowLayout (three).strips;
    ASSERT_EQ (strips.size(), 3u);
    EXPECT_EQ (strips[0].getX(), 10);
    EXPECT_EQ (strips[1].getX(), 268);
    EXPECT_EQ (strips[2].getX(), 526);

    // The SMART VOCAL page without a mixer shows the strip area like the MIXER page.
    EXPECT_EQ (computeMixerWindowLayout (inputFor (LayoutPage::smartVocal, DazodExternalMixerKind::none))[C::stripViewport], Rect (18, 240, 1244, 460));
    EXPECT_EQ (computeMixerWindowLayout (inputFor (LayoutPage::smartVocalSinger, DazodExternalMixerKind::none))[C::stripViewport], Rect (18, 240, 1244, 460));
}

TEST (MixerWindowLayout, PerformanceEqPageInAWideAndATallWindow)
{
    // 1280 x 760: the EQ panel is (30, 246, 1220, 448), its inner area (44, 255, 1192, 430).
    const auto wide = computeMixerWindowLayout (inputFor (LayoutPage::eq, DazodExternalMixerKind::xair));
    // The panel is inset 12 from the content horizontally and 6 from the page top, ending 6 above
    // the footer. The inner area is inset 14 horizontally and 9 vertically: 1220 - 28 = 1192 wide,
    // and 448 - 18 = 430 high, ending at 685.
    EXPECT_EQ (wide.eqPanel, Rect (30, 246, 1220, 448));
    // Rows stack without gaps from 255 (heading to 280, description to 301) until the 304 control
    // row. The button row at 420 uses 6 px gaps, except the 12 px gap before ADVANCED TWEAKS (655
    // to 667). The graph ends at 492 + 193 = 685, the inner bottom.
    expectAll (wide, {
        AT (eqHeading, 44, 255, 1192, 25), AT (eqDescription, 44, 280, 1192, 21),
        AT (usePerformanceEqToggle, 44, 304, 250, 30), AT (processingModeLabel, 302, 304, 135, 30),
        AT (eqModeBox, 437, 304, 245, 30),
        AT (eqReadiness1, 44, 337, 1192, 19), AT (eqReadiness2, 44, 356, 1192, 19), AT (eqReadiness3, 44, 375, 1192, 19),
        AT (performanceEqStatusLabel, 44, 394, 1192, 22),
        AT (processSelectedSongButton, 44, 420, 205, 34), AT (processPlaylistButton, 255, 420, 175, 34),
        AT (abOptimisedButton, 436, 420, 135, 34), AT (resetEqButton, 577, 420, 78, 34),
        AT (advancedTweaksButton, 667, 420, 170, 34), AT (voiceVenueSetupButton, 0, 0, 0, 0),
        // layer buttons 112 wide (1192 / 7 = 170, at most 112)
        AT (eqLayerAll, 46, 461, 108, 27), AT (eqLayerBacking, 158, 461, 108, 27), AT (eqLayerFinal, 494, 461, 108, 27),
        // graph 59 % of 1192; legend column 1192 - 703 - 8 = 481 wide, rows of (193 - 24) / 4 = 42
        AT (eqGraphCaption, 755, 492, 481, 24), AT (eqLayerValueBacking, 755, 516, 481, 42),
        AT (eqLayerValueSinger, 755, 558, 481, 42), AT (eqLayerValueFinal, 755, 642, 481, 42),
        AT (eqAdvancedHeading, 0, 0, 0, 0), AT (eqStrengthSlider, 0, 0, 0, 0), AT (eqTrimSlider5, 0, 0, 0, 0),
        AT (eqSetupSummaryHeading, 0, 0, 0, 0), AT (eqSetupSingerLine, 0, 0, 0, 0), AT (eqSetupVenueLine, 0, 0, 0, 0),
        AT (stripViewport, 0, 0, 0, 0) });
    // 59 % of 1192 is 703.28, which gives 703.
    EXPECT_EQ (wide.eqGraph, Rect (44, 492, 703, 193));

    // 1000 x 1400, taller than wide: ADVANCED TWEAKS on a row of its own, right-aligned, 230 wide.
    const auto tall = computeMixerWindowLayout (inputFor (LayoutPage::eq, DazodExternalMixerKind::xair, 1000, 1400));
    // The panel is 1000 - 60 = 940 wide and reaches 1334, 6 above the footer at 1340.
    EXPECT_EQ (tall.eqPanel, Rect (30, 246, 940, 1088));
    // ADVANCED TWEAKS ends at 956, the inner right edge (30 + 940 - 14). Its own row pushes the
    // layer row down by 36. The legend becomes a column of four 193-high rows, and the graph is
    // 590 - 8 - 44 = 538 wide, 59 % of the 912 inner width, reaching the inner bottom at 528 + 797
    // = 1325.
    expectAll (tall, {
        AT (processSelectedSongButton, 44, 420, 205, 34), AT (resetEqButton, 577, 420, 78, 34),
        AT (advancedTweaksButton, 726, 458, 230, 32),
        AT (eqLayerAll, 46, 497, 108, 27), AT (eqLayerFinal, 494, 497, 108, 27),
        AT (eqGraphCaption, 590, 528, 366, 24),
        AT (eqLayerValueBacking, 590, 552, 366, 193), AT (eqLayerValueSinger, 590, 745, 366, 193),
        AT (eqLayerValueVenue, 590, 938, 366, 193), AT (eqLayerValueFinal, 590, 1131, 366, 193) });
    EXPECT_EQ (tall.eqGraph, Rect (44, 528, 538, 797));
}

TEST (MixerWindowLayout, AdvancedEqViewKeepsOnlyTheButtonTheGraphAndTheFooter)
{
    for (auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
    {
        const auto layout = computeMixerWindowLayout (inputFor (LayoutPage::advancedEq, kind));
        SCOPED_TRACE (testing::Message() << "kind " << (int) kind);

        // Only ADVANCED TWEAKS and the three footer buttons keep rectangles; every other control
        // is empty for all kinds.
        const std::set<C> kept { C::advancedTweaksButton, C::saveCloseButton, C::sendSongButton, C::cancelButton };
        for (int i = 0; i < numMixerControls; ++i)
            if (kept.count ((C) i) == 0)
                EXPECT_EQ (layout.bounds[(size_t) i], Rect()) << "control " << i;

        // The button sits at the top right, ending at 1077 + 185 = 1262. The panel spans 62..700,
        // down to the footer's top, and the graph is inset 10 horizontally and 8 vertically inside
        // it.
        expectAll (layout, { AT (advancedTweaksButton, 1077, 19, 185, 36),
                             AT (saveCloseButton, 18, 700, 145, 42), AT (sendSongButton, 173, 700, 205, 42),
                             AT (cancelButton, 388, 700, 100, 42) });
        EXPECT_EQ (layout.eqPanel, Rect (22, 62, 1236, 638));
        EXPECT_EQ (layout.eqGraph, Rect (32, 70, 1216, 622));
        EXPECT_TRUE (layout.rackPanel.isEmpty() && layout.singerPanel.isEmpty() && layout.secondPanel.isEmpty());
    }
}

TEST (MixerWindowLayout, SmartVocalRackHasFourSlotCardsOnXrAndTwoOnFlow8)
{
    // The rack panel is (30, 246, 1220, 190), its inner area (40, 253, 1200, 176).
    const auto xair = computeMixerWindowLayout (inputFor (LayoutPage::smartVocal, DazodExternalMixerKind::xair));
    // The second panel starts at 446, 10 below the rack's bottom at 436.
    EXPECT_EQ (xair.rackPanel, Rect (30, 246, 1220, 190));
    EXPECT_EQ (xair.secondPanel, Rect (30, 446, 1220, 135));
    // Rack inner area inset 10 and 7. On xair the four slot cards share its 1200 width, 300 each:
    // a 292 px card at 44, 344, 644, 944 with 8 px between. The bottom row runs from both ends:
    // USE GLOBAL 40..260 on the left, VIEW FX SUMMARY 1060..1240 and ADVANCED FX 837..1052 on the
    // right, and DESIGN RACK fills 268..829 in between.
    expectAll (xair, {
        AT (rackHeading, 40, 253, 330, 26), AT (recallGlobalRackToggle, 370, 253, 245, 26),
        AT (slotTitle1, 44, 279, 292, 14), AT (slotChoice1, 44, 293, 292, 27), AT (slotStatus1, 44, 320, 292, 18),
        AT (slotTitle2, 344, 279, 292, 14), AT (slotTitle3, 644, 279, 292, 14), AT (slotStatus4, 944, 320, 292, 18),
        AT (useGlobalRackToggle, 40, 343, 220, 34), AT (viewFxSummaryButton, 1060, 343, 180, 34),
        AT (advancedFxButton, 837, 343, 215, 34), AT (designRackButton, 268, 343, 561, 34),
        AT (smartVocalStatusLabel, 44, 381, 1192, 32),
        // venue box
        AT (venueHeading, 40, 453, 1200, 24), AT (liveDeliveryLabel, 44, 481, 1192, 28),
        AT (fxDeliveryLabel, 44, 510, 1192, 27), AT (liveSpaceStatusLabel, 44, 539, 1192, 35),
        // nothing of the strips, the singer panel, the slot editor or the full venue controls
        AT (stripViewport, 0, 0, 0, 0), AT (singerProfileBox, 0, 0, 0, 0), AT (sendSlider1, 0, 0, 0, 0),
        AT (fxRackSlotBox, 0, 0, 0, 0), AT (smartEffectBox, 0, 0, 0, 0), AT (fxParameterViewport, 0, 0, 0, 0),
        AT (applyFxSlotButton, 0, 0, 0, 0), AT (selectedSlotSendSlider, 0, 0, 0, 0),
        AT (venueSourceBox, 0, 0, 0, 0), AT (calibrateVenueButton, 0, 0, 0, 0), AT (useLiveSpaceToggle, 0, 0, 0, 0) });

    const auto flow = computeMixerWindowLayout (inputFor (LayoutPage::smartVocal, DazodExternalMixerKind::flow8));
    // flow8 has two cards of 600 each, 592 wide at 44 and 644. Slots 3 and 4 get empty rectangles.
    expectAll (flow, {
        AT (slotTitle1, 44, 279, 592, 14), AT (slotChoice1, 44, 293, 592, 27), AT (slotStatus1, 44, 320, 592, 18),
        AT (slotTitle2, 644, 279, 592, 14), AT (slotChoice2, 644, 293, 592, 27), AT (slotStatus2, 644, 320, 592, 18),
        AT (slotTitle3, 0, 0, 0, 0), AT (slotChoice3, 0, 0, 0, 0), AT (slotStatus3, 0, 0, 0, 0),
        AT (slotTitle4, 0, 0, 0, 0), AT (slotChoice4, 0, 0, 0, 0), AT (slotStatus4, 0, 0, 0, 0) });
}

TEST (MixerWindowLayout, SmartVocalSingerPanelReplacesTheRack)
{
    auto in = inputFor (LayoutPage::smartVocalSinger, DazodExternalMixerKind::xair);
    // Parallel routing is on, so the FX feed column is shown beside the routing column.
    in.parallelRouting = true;
    const auto xair = computeMixerWindowLayout (in);
    // The singer panel spans 246..482 and the singer FX panel starts 10 below. The rack panel and
    // second panel are not used on this view.
    EXPECT_EQ (xair.singerPanel, Rect (30, 246, 1220, 236));
    EXPECT_EQ (xair.singerFxPanel, Rect (30, 492, 1220, 110));
    EXPECT_TRUE (xair.rackPanel.isEmpty() && xair.secondPanel.isEmpty());
    expectAll (xair, {
        AT (singerSetupHeading, 40, 253, 1200, 24),
        AT (singerProfileLabel, 44, 277, 292, 14), AT (singerProfileBox, 44, 291, 292, 28),
        AT (micInputLabel, 350, 277, 252, 14), AT (micInputBox, 350, 291, 252, 28),
        AT (vocalChannelLabel, 616, 277, 292, 14), AT (vocalChannelBox, 616, 291, 292, 28),
        AT (routingLabel, 44, 325, 292, 14), AT (routingBox, 44, 339, 292, 28),
        AT (fxFeedLabel, 350, 325, 292, 14), AT (fxFeedBox, 350, 339, 292, 28),
        AT (singerUseGlobalRackToggle, 658, 335, 292, 24),
        AT (singerSetupSummaryLabel, 40, 369, 1200, 22),
        AT (createProfileButton, 44, 391, 198, 28), AT (importAcappellaButton, 247, 391, 198, 28),
        AT (autoVocalGainButton, 44, 423, 198, 28),
        AT (includeGateToggle, 454, 393, 146, 25), AT (includeCompressorToggle, 610, 393, 176, 25),
        AT (recallDynamicsToggle, 798, 393, 281, 25), AT (dynamicsStatusLabel, 454, 424, 786, 27),
        AT (designDynamicsButton, 0, 0, 0, 0), AT (autoSetFxSendsButton, 0, 0, 0, 0),
        AT (singerFxHeading, 40, 499, 1200, 20),
        AT (sendLabel1, 44, 519, 222, 22), AT (sendUse1, 266, 519, 70, 22), AT (sendSlider1, 44, 541, 292, 28),
        AT (sendLabel4, 944, 519, 222, 22),
        AT (rackHeading, 0, 0, 0, 0), AT (slotChoice1, 0, 0, 0, 0), AT (venueHeading, 0, 0, 0, 0),
        // The status line the smart vocal run writes to sits in the never-shown summary's row.
        AT (smartVocalStatusLabel, 44, 369, 1192, 22), AT (stripViewport, 0, 0, 0, 0) });

    // Without parallel routing the toggle follows the routing column directly.
    in.parallelRouting = false;
    // The toggle takes over the x the FX feed column had (658 moves to 350).
    expectAll (computeMixerWindowLayout (in), { AT (fxFeedLabel, 0, 0, 0, 0), AT (fxFeedBox, 0, 0, 0, 0),
                                                AT (singerUseGlobalRackToggle, 350, 335, 292, 24) });

    // FLOW 8: the vocal profile beside the singer, no routing row, two send columns.
    const auto flow = computeMixerWindowLayout (inputFor (LayoutPage::smartVocalSinger, DazodExternalMixerKind::flow8));
    // Two send columns of 600 each, as the flow8 rack cards. Without a routing row the summary
    // moves up from 369 to 325.
    expectAll (flow, {
        AT (vocalProfileLabel, 350, 277, 314, 14), AT (vocalProfileBox, 350, 291, 314, 28),
        AT (micInputBox, 0, 0, 0, 0), AT (routingBox, 0, 0, 0, 0), AT (singerUseGlobalRackToggle, 0, 0, 0, 0),
        AT (singerSetupSummaryLabel, 40, 325, 1200, 22),
        AT (sendLabel1, 44, 519, 522, 22), AT (sendSlider2, 644, 541, 592, 28),
        AT (sendLabel3, 0, 0, 0, 0), AT (sendUse3, 0, 0, 0, 0), AT (sendSlider3, 0, 0, 0, 0),
        AT (sendLabel4, 0, 0, 0, 0), AT (sendUse4, 0, 0, 0, 0), AT (sendSlider4, 0, 0, 0, 0) });
}

TEST (MixerWindowLayout, SingerSetupPageWithAnXrMixer)
{
    auto in = inputFor (LayoutPage::singer, DazodExternalMixerKind::xair);
    // Parallel routing on, so FX feed controls appear in the singer panel.
    in.parallelRouting = true;
    const auto layout = computeMixerWindowLayout (in);
    // Side by side: 549 + 10 + 661 = 1220, the same width a single panel has on the other pages.
    EXPECT_EQ (layout.singerPanel, Rect (30, 246, 549, 448));
    EXPECT_EQ (layout.secondPanel, Rect (589, 246, 661, 448));
    expectAll (layout, {
        AT (singerSetupHeading, 42, 254, 525, 26), AT (singerSetupSummaryLabel, 42, 284, 525, 38),
        AT (createProfileButton, 42, 322, 258, 34), AT (importAcappellaButton, 308, 322, 259, 34),
        AT (smartVocalStatusLabel, 42, 361, 525, 38),
        AT (singerProfileLabel, 45, 407, 214, 14), AT (singerProfileBox, 45, 421, 214, 28),
        AT (micInputBox, 271, 421, 143, 28), AT (vocalChannelBox, 420, 421, 144, 28),
        AT (routingBox, 45, 470, 256, 28), AT (fxFeedLabel, 313, 456, 251, 14),
        AT (autoVocalGainButton, 42, 505, 180, 34), AT (includeGateToggle, 228, 505, 125, 34),
        // 47 px would be left beside the compressor: the recall toggle gets a row of its own.
        AT (includeCompressorToggle, 359, 505, 155, 34), AT (recallDynamicsToggle, 42, 544, 285, 34),
        AT (dynamicsStatusLabel, 42, 583, 525, 30), AT (saveSingerProfileButton, 42, 619, 220, 34),
        AT (openLibraryButton, 0, 0, 0, 0), AT (libraryStatusLabel, 0, 0, 0, 0),
        AT (singerUseGlobalRackToggle, 0, 0, 0, 0), AT (sendSlider1, 0, 0, 0, 0), AT (singerFxHeading, 0, 0, 0, 0),
        AT (liveDeliveryLabel, 0, 0, 0, 0), AT (rackHeading, 0, 0, 0, 0),
        // venue panel, inner area (601, 254, 637, 432)
        AT (venueHeading, 601, 254, 230, 28), AT (useLiveSpaceToggle, 837, 254, 401, 28),
        AT (liveSpaceTrimLabel, 601, 285, 125, 30), AT (liveSpaceTrimSlider, 732, 285, 506, 30),
        AT (venueSourceLabel, 604, 319, 206, 14), AT (audienceBox, 816, 333, 206, 28), AT (furnishingBox, 1028, 333, 207, 28),
        AT (venueNameEditor, 604, 382, 261, 28), AT (calibrateVenueButton, 876, 375, 207, 30),
        AT (deleteVenueButton, 1092, 375, 144, 30),
        AT (measurementInputLabel, 604, 417, 206, 14), AT (micProfileBox, 816, 431, 206, 28), AT (wirelessBox, 1028, 431, 207, 28),
        AT (reverbWetEqLabel, 604, 466, 631, 14), AT (reverbWetEqBox, 604, 480, 631, 28),
        AT (liveSpaceStatusLabel, 601, 516, 637, 58) });

    // The measurement caption changes with the kind; no mixer shares flow8's caption.
    EXPECT_EQ (layout.measurementCaption, "MEASUREMENT MIXER CH");
    EXPECT_EQ (computeMixerWindowLayout (inputFor (LayoutPage::singer, DazodExternalMixerKind::flow8)).measurementCaption, "DEVICE INPUT CHANNEL");
    EXPECT_EQ (computeMixerWindowLayout (inputFor (LayoutPage::singer, DazodExternalMixerKind::none)).measurementCaption, "DEVICE INPUT CHANNEL");

    // FLOW 8 has no REVERB EQ row and no SAVE SINGER PROFILE; a tall window stacks the panels.
    expectAll (computeMixerWindowLayout (inputFor (LayoutPage::singer, DazodExternalMixerKind::flow8)),
               { AT (reverbWetEqBox, 0, 0, 0, 0), AT (saveSingerProfileButton, 0, 0, 0, 0), AT (routingBox, 0, 0, 0, 0) });
    // In the tall window the panels stack: the singer panel runs 246..746, and the venue panel
    // starts 10 below and runs to 1334.
    const auto tall = computeMixerWindowLayout (inputFor (LayoutPage::singer, DazodExternalMixerKind::xair, 1000, 1400));
    EXPECT_EQ (tall.singerPanel, Rect (30, 246, 940, 500));
    EXPECT_EQ (tall.secondPanel, Rect (30, 756, 940, 578));
}

TEST (MixerWindowLayout, LibraryViewWithoutAMixer)
{
    auto in = inputFor (LayoutPage::library, DazodExternalMixerKind::none);
    // Five configured profiles (indices 0, 2, 3, 9, 63), so five rows of 37 make the 185 px
    // container.
    in.profileConfigured[0] = in.profileConfigured[2] = in.profileConfigured[3] = true;
    in.profileConfigured[9] = in.profileConfigured[63] = true;
    const auto layout = computeMixerWindowLayout (in);

    EXPECT_EQ (layout.singerPanel, Rect (30, 246, 1220, 448));
    EXPECT_TRUE (layout.secondPanel.isEmpty());
    expectAll (layout, {
        AT (libraryHeading, 42, 254, 946, 36), AT (backToSingerButton, 996, 254, 242, 36),
        AT (libraryViewport, 42, 296, 1196, 312),
        AT (newProfileButton, 42, 613, 430, 34), AT (renameProfileButton, 480, 613, 379, 34),
        AT (deleteProfileButton, 867, 613, 371, 34), AT (libraryStatusLabel, 42, 651, 1196, 30),
        AT (singerSetupHeading, 0, 0, 0, 0), AT (createProfileButton, 0, 0, 0, 0), AT (openLibraryButton, 0, 0, 0, 0),
        AT (venueHeading, 0, 0, 0, 0), AT (smartVocalStatusLabel, 0, 0, 0, 0) });

    // The container is the 1196 viewport width less 12. Names start at x 34 and fill the remaining
    // 1150.
    EXPECT_EQ (layout.libraryContainer, Rect (0, 0, 1184, 185));
    EXPECT_EQ (layout.libraryNames[0], Rect (34, 1, 1150, 32));
    EXPECT_EQ (layout.libraryTicks[0], Rect (3, 2, 28, 30));
    // Profile index 9 is the fourth configured profile, so its row is at 1 + 3·37 = 112. Rows
    // follow configured order, not profile number.
    EXPECT_EQ (layout.libraryNames[9], Rect (34, 112, 1150, 32));

    // With a mixer the library flag leaves the normal singer view in place.
    const auto withMixer = computeMixerWindowLayout (inputFor (LayoutPage::library, DazodExternalMixerKind::xair));
    EXPECT_TRUE (withMixer[C::libraryViewport].isEmpty());
    EXPECT_FALSE (withMixer[C::singerProfileBox].isEmpty());

    // Without a mixer and the library closed: the library button and status under the hint.
    expectAll (computeMixerWindowLayout (inputFor (LayoutPage::singer, DazodExternalMixerKind::none)), {
        AT (smartVocalStatusLabel, 42, 361, 525, 38), AT (openLibraryButton, 42, 407, 525, 36),
        AT (libraryStatusLabel, 42, 448, 525, 30), AT (singerProfileBox, 0, 0, 0, 0),
        AT (dynamicsStatusLabel, 0, 0, 0, 0), AT (libraryViewport, 0, 0, 0, 0) });
}

TEST (MixerWindowLayout, LibraryRowsStackConfiguredProfilesOnly)
{
    // Configured entries are 1-based profile numbers. Row width and container height are what the
    // rows should produce for the given area width.
    struct Case { std::vector<int> configured; int areaWidth; int rowWidth; std::vector<int> rowTops; int containerHeight; };
    // Rows are 37 apart starting at y 1. Row width is max(areaWidth - 12, 280): 500 gives 488, 100
    // gives 280. The container is 37 high per row, and 34 high when no profile is configured.
    const Case cases[] {
        { { 1, 3, 4, 10, 64 }, 500, 488, { 1, 38, 75, 112, 149 }, 185 },
        { { 2, 3, 4, 5, 6 }, 500, 488, { 1, 38, 75, 112, 149 }, 185 },
        // No profile: an empty container of one row's height.
        { {}, 500, 488, {}, 34 },
        // A narrow area still gets 280 px rows.
        { { 7 }, 100, 280, { 1 }, 37 },
    };

    for (const auto& c : cases)
    {
        std::array<bool, 64> configured {};
        for (int p : c.configured)
            configured[(size_t) p - 1] = true;

        MixerWindowLayout layout;
        // Profile 21 is configured in no case, so these stale rectangles must be cleared by the
        // call.
        layout.libraryTicks[20] = layout.libraryNames[20] = { 5, 5, 5, 5 };   // from an earlier pass
        layoutVocalProfileLibraryRows (layout, c.areaWidth, configured);

        EXPECT_EQ (layout.libraryContainer, Rect (0, 0, c.rowWidth, c.containerHeight));
        size_t shown = 0;
        for (size_t i = 0; i < 64; ++i)
        {
            if (! configured[i])
            {
                EXPECT_EQ (layout.libraryTicks[i], Rect()) << "profile " << i + 1;
                EXPECT_EQ (layout.libraryNames[i], Rect()) << "profile " << i + 1;
                continue;
            }

            const int y = c.rowTops[shown++];
            // Within each row the tick is inset 3 from the left and 1 from the row top. The name
            // starts at 34 and is 32 high.
            EXPECT_EQ (layout.libraryTicks[i], Rect (3, y + 1, 28, 30)) << "profile " << i + 1;
            EXPECT_EQ (layout.libraryNames[i], Rect (34, y, c.rowWidth - 34, 32)) << "profile " << i + 1;
        }
        // Every expected row top was used, so the number of visible rows matches the number of
        // configured profiles.
        EXPECT_EQ (shown, c.rowTops.size());
    }
}

// Which controls each page places, by the page's rules.
std::set<C> controlsOf (LayoutPage page, DazodExternalMixerKind kind, bool parallel)
{
    const bool mixer = kind == DazodExternalMixerKind::xair || kind == DazodExternalMixerKind::flow8;
    // The footer buttons are on every page, the advanced EQ view included.
    std::set<C> s { C::saveCloseButton, C::sendSongButton, C::cancelButton };
    auto add = [&s] (std::initializer_list<C> cs) { s.insert (cs); };
    // Adds n consecutive controls starting at first, for numbered slot and send controls.
    auto addSlots = [&s] (C first, int n) { for (int i = 0; i < n; ++i) s.insert (mixerControlAt (first, i)); };

    // The advanced EQ view keeps only its button and the footer; the header and tabs are not
    // placed.
    if (page == LayoutPage::advancedEq)
    {
        add ({ C::advancedTweaksButton });
        return s;
    }

    add ({ C::title, C::subtitle, C::mixerLabel, C::mixerKindBox, C::recallOnPlayToggle, C::connectionStatusLabel,
           C::audioIntelligenceLabel, C::analyseAudioButton, C::testPlayButton, C::stopButton,
           C::tabMixer, C::tabSingerSetup, C::tabSmartFx, C::tabBackingEq });
    if (kind == DazodExternalMixerKind::xair) add ({ C::mixerIpLabel, C::mixerIpEditor, C::connectButton });
    if (kind == DazodExternalMixerKind::flow8) add ({ C::flow8MidiLabel, C::flow8OutputBox, C::connectButton });

    // flow8 gets two slot and send columns, xair four. The no-mixer value is never used, because
    // those branches require a mixer.
    const int slots = kind == DazodExternalMixerKind::flow8 ? 2 : 4;

    switch (page)
    {
        case LayoutPage::eq:
            add ({ C::eqHeading, C::eqDescription, C::usePerformanceEqToggle, C::processingModeLabel, C::eqModeBox,
                   C::eqReadiness1, C::eqReadiness2, C::eqReadiness3, C::performanceEqStatusLabel,
                   C::processSelectedSongButton, C::processPlaylistButton, C::abOptimisedButton, C::resetEqButton,
                   C::advancedTweaksButton, C::eqGraphCaption, C::eqLayerValueBacking, C::eqLayerValueSinger,
                   C::eqLayerValueVenue, C::eqLayerValueFinal, C::eqLayerAll, C::eqLayerBacking, C::eqLayerSinger,
                   C::eqLayerVenue, C::eqLayerFinal });
            break;

        case LayoutPage::smartVocal:
        case LayoutPage::smartVocalSinger:
            // Without a mixer the SMART VOCAL pages show the strip area, as the MIXER page does.
            if (! mixer)
            {
                add ({ C::stripViewport });
                break;
            }
            if (page == LayoutPage::smartVocal)
            {
                add ({ C::rackHeading, C::recallGlobalRackToggle, C::useGlobalRackToggle, C::viewFxSummaryButton,
                       C::advancedFxButton, C::designRackButton, C::smartVocalStatusLabel,
                       C::venueHeading, C::liveDeliveryLabel, C::fxDeliveryLabel, C::liveSpaceStatusLabel });
                addSlots (C::slotTitle1, slots);
                addSlots (C::slotChoice1, slots);
                addSlots (C::slotStatus1, slots);
                break;
            }
            add ({ C::singerSetupHeading, C::singerProfileLabel, C::singerProfileBox, C::singerSetupSummaryLabel,
                   C::createProfileButton, C::importAcappellaButton, C::autoVocalGainButton, C::includeGateToggle,
                   C::includeCompressorToggle, C::recallDynamicsToggle, C::dynamicsStatusLabel, C::singerFxHeading,
                   C::smartVocalStatusLabel });
            if (kind == DazodExternalMixerKind::xair)
                add ({ C::micInputLabel, C::micInputBox, C::vocalChannelLabel, C::vocalChannelBox,
                       C::routingLabel, C::routingBox, C::singerUseGlobalRackToggle });
            if (kind == DazodExternalMixerKind::xair && parallel) add ({ C::fxFeedLabel, C::fxFeedBox });
            if (kind == DazodExternalMixerKind::flow8) add ({ C::vocalProfileLabel, C::vocalProfileBox });
            addSlots (C::sendLabel1, slots);
            addSlots (C::sendUse1, slots);
            addSlots (C::sendSlider1, slots);
            break;

        case LayoutPage::library:
        case LayoutPage::singer:
            // The library view replaces the singer page only when no mixer is chosen. With a mixer
            // the library flag leaves the singer page as is.
            if (page == LayoutPage::library && ! mixer)
            {
                add ({ C::libraryHeading, C::backToSingerButton, C::libraryViewport, C::newProfileButton,
                       C::renameProfileButton, C::deleteProfileButton, C::libraryStatusLabel });
                break;
            }
            add ({ C::singerSetupHeading, C::singerSetupSummaryLabel, C::vocalProfileStatusLabel, C::createProfileButton,
                   C::importAcappellaButton, C::smartVocalStatusLabel,
                   C::venueHeading, C::useLiveSpaceToggle, C::liveSpaceTrimLabel, C::liveSpaceTrimSlider,
                   C::venueSourceLabel, C::venueSourceBox, C::audienceLabel, C::audienceBox, C::furnishingLabel,
                   C::furnishingBox, C::venueNameLabel, C::venueNameEditor, C::calibrateVenueButton,
                   C::deleteVenueButton, C::measurementInputLabel, C::measurementInputBox, C::micProfileLabel,
                   C::micProfileBox, C::wirelessLabel, C::wirelessBox, C::liveSpaceStatusLabel });
            if (! mixer) add ({ C::openLibraryButton, C::libraryStatusLabel });
            if (mixer) add ({ C::singerProfileLabel, C::singerProfileBox, C::includeCompressorToggle,
                              C::recallDynamicsToggle, C::dynamicsStatusLabel });
            if (kind == DazodExternalMixerKind::xair)
                add ({ C::micInputLabel, C::micInputBox, C::vocalChannelLabel, C::vocalChannelBox, C::routingLabel,
                       C::routingBox, C::autoVocalGainButton, C::includeGateToggle, C::saveSingerProfileButton,
                       C::reverbWetEqLabel, C::reverbWetEqBox });
            if (kind == DazodExternalMixerKind::xair && parallel) add ({ C::fxFeedLabel, C::fxFeedBox });
            if (kind == DazodExternalMixerKind::flow8) add ({ C::vocalProfileLabel, C::vocalProfileBox });
            break;

        case LayoutPage::mixer:
        // Never reached, since advancedEq returns early above.
        case LayoutPage::advancedEq:
            add ({ C::stripViewport });
            break;
    }

    return s;
}

TEST (MixerWindowLayout, EveryPageKindAndSizePlacesOnlyItsOwnControlsInsideTheWindow)
{
    // Seven pages, three kinds, two routings and three sizes give 126 layouts.
    const LayoutPage pages[] { LayoutPage::mixer, LayoutPage::smartVocal, LayoutPage::smartVocalSinger, LayoutPage::singer,
                         LayoutPage::library, LayoutPage::eq, LayoutPage::advancedEq };
    const std::pair<int, int> sizes[] { { 1280, 760 }, { 1000, 1400 }, { 800, 600 } };

    for (auto page : pages)
        for (auto kind : { DazodExternalMixerKind::none, DazodExternalMixerKind::xair, DazodExternalMixerKind::flow8 })
            for (bool parallel : { false, true })
                for (auto [w, h] : sizes)
                {
                    auto in = inputFor (page, kind, w, h);
                    in.parallelRouting = parallel;
                    // Two configured profiles give the library view rows, so its container is
                    // non-empty where it is shown.
                    in.profileConfigured[4] = in.profileConfigured[40] = true;
                    const auto layout = computeMixerWindowLayout (in);
                    const auto expected = controlsOf (page, kind, parallel);
                    const Rect window (0, 0, w, h);
                    SCOPED_TRACE (testing::Message() << pageName (page) << ", kind " << (int) kind
                                                     << (parallel ? ", parallel" : "") << ", " << w << " x " << h);

                    for (int i = 0; i < numMixerControls; ++i)
                    {
                        const auto r = layout.bounds[(size_t) i];
                        if (expected.count ((C) i) == 0)
                        {
                            EXPECT_EQ (r, Rect()) << "control " << i << " is not on this page";
                            continue;
                        }

                        // Every placed control must fit the window at every size. Below the
                        // opening size a control may shrink to nothing, but never to a negative
                        // width or height.
                        EXPECT_TRUE (window.contains (r)) << "control " << i << " at " << r.toString();
                        EXPECT_GE (r.getWidth(), 0);
                        EXPECT_GE (r.getHeight(), 0);
                        // At the opening size every control of the page gets room.
                        if (w == 1280)
                            EXPECT_FALSE (r.isEmpty()) << "control " << i << " gets no room";
                    }

                    // Which panels each page uses. The rack needs a mixer, the singer FX panel
                    // appears only in the SMART VOCAL singer view with a mixer, and the library
                    // view has no second panel.
                    const bool eqPage = page == LayoutPage::eq || page == LayoutPage::advancedEq;
                    const bool rackView = page == LayoutPage::smartVocal && kind != DazodExternalMixerKind::none;
                    const bool singerPanel = page == LayoutPage::smartVocalSinger && kind != DazodExternalMixerKind::none;
                    const bool singerPage = page == LayoutPage::singer || page == LayoutPage::library;
                    const bool libraryView = page == LayoutPage::library && kind == DazodExternalMixerKind::none;

                    EXPECT_EQ (! layout.eqPanel.isEmpty(), eqPage);
                    EXPECT_EQ (! layout.eqGraph.isEmpty(), eqPage);
                    EXPECT_EQ (! layout.rackPanel.isEmpty(), rackView);
                    EXPECT_EQ (! layout.singerFxPanel.isEmpty(), singerPanel);
                    EXPECT_EQ (! layout.singerPanel.isEmpty(), singerPanel || singerPage);
                    EXPECT_EQ (! layout.secondPanel.isEmpty(), rackView || (singerPage && ! libraryView));
                    EXPECT_EQ (! layout.libraryContainer.isEmpty(), libraryView);

                    for (auto panel : { layout.eqPanel, layout.eqGraph, layout.rackPanel, layout.singerPanel,
                                        layout.singerFxPanel, layout.secondPanel })
                        EXPECT_TRUE (window.contains (panel)) << panel.toString();

                    // The strip rectangles depend only on the kind, not the page: three for a
                    // mixer and none for Off, whose container stays 1 x 1.
                    EXPECT_EQ (layout.strips.size(), kind == DazodExternalMixerKind::none ? 0u : 3u);
                    if (kind == DazodExternalMixerKind::none)
                        EXPECT_EQ (layout.stripContainer, Rect (0, 0, 1, 1));
                }
}
} // namespace
