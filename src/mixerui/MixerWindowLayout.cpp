/*
 * Computes the pixel rectangle of every control of the mixer window from a plain description:
 * window size, page, mixer kind, strip count, routing and which vocal profiles are configured.
 * computeMixerWindowLayout brings the kind into range and insets the window by 18 px. It then lays
 * out either the advanced EQ view alone, or the header, footer and one page body, and always the
 * channel strips last. Each helper carves rows and columns off a working rectangle with top, left,
 * right and bottom, which shrink that rectangle in place, so the order of the calls decides every
 * position. Placer writes each rectangle into the layout by control id.
 */
#include "mixerui/MixerWindowLayout.h"
#include "mixersession/MixerWorkingState.h"

#include <algorithm>

// Helpers live in a named namespace: the sources are compiled in batches, and another layout
// file of the batch has slicing helpers of the same names.
namespace mixerlayout
{
namespace
{
using Rect = juce::Rectangle<int>;
using C = MixerControl;

// Slices never take more than is left, and never a negative amount.
Rect top (Rect& r, int n)    { return r.removeFromTop (std::max (n, 0)); }
// bottom and right take their strip from the far edge, so the rectangle that remains keeps its
// top-left corner.
Rect bottom (Rect& r, int n) { return r.removeFromBottom (std::max (n, 0)); }
Rect left (Rect& r, int n)   { return r.removeFromLeft (std::max (n, 0)); }
Rect right (Rect& r, int n)  { return r.removeFromRight (std::max (n, 0)); }

// Shrinks by dx on the left and right and dy on top and bottom. A side too small for its
// inset collapses to nothing in its middle, so the result never leaves the rectangle.
Rect inset (Rect r, int dx, int dy)
{
    // Example: a 30 px wide rectangle asked for dx 20 clamps dx to 15 and comes back 0 px wide at
    // its old x plus 15, never with a negative width.
    dx = std::clamp (dx, 0, r.getWidth() / 2);
    dy = std::clamp (dy, 0, r.getHeight() / 2);
    return { r.getX() + dx, r.getY() + dy, r.getWidth() - 2 * dx, r.getHeight() - 2 * dy };
}

Rect insetX (Rect r, int dx) { return inset (r, dx, 0); }

// A rectangle given by position and size, clipped to the area it belongs to.
Rect within (Rect area, int x, int y, int w, int h)
{
    // Negative sizes are raised to zero first, so arithmetic that went below zero gives an empty
    // rectangle rather than a flipped one; the intersection then trims whatever lies outside the
    // area.
    return Rect (x, y, std::max (w, 0), std::max (h, 0)).getIntersection (area);
}

int atLeast (int v, int lo) { return std::max (v, lo); }

// The narrowest "Recall dynamics with song" toggle whose words the look fits on one line.
constexpr int minRecallDynamicsWidth = 160;

// A later placement of the same control replaces its earlier rectangle, so where two helpers place
// one control, the one called last wins.
struct Placer
{
    MixerWindowLayout& out;

    void operator() (C c, Rect r) { out[c] = r; }

    // A 14 px caption above a 28 px box in the same column.
    void labelBox (Rect column, C label, C box)
    {
        // The column arrives by value, so slicing it here leaves the caller's column whole; a
        // column under 42 px tall leaves the box only what remains.
        out[label] = top (column, 14);
        out[box] = top (column, 28);
    }
};

void layoutFooter (Placer& place, Rect footer)
{
    // The footer buttons need 145 + 10 + 205 + 10 + 100 = 470 px; in a narrower footer the later
    // buttons get only what is left.
    place (C::saveCloseButton, left (footer, 145));
    left (footer, 10);
    place (C::sendSongButton, left (footer, 205));
    left (footer, 10);
    place (C::cancelButton, left (footer, 100));
}

// Title, kind and connection rows, the audio intelligence row and the tabs. Returns the page
// area between the header and the footer.
Rect layoutHeaderAndFooter (Placer& place, const MixerLayoutInput& in, Rect area)
{
    // Before the page gets any room, the header rows and gaps take 222 px and the footer 42 px,
    // 264 px in all.
    place (C::title, top (area, 30));
    place (C::subtitle, top (area, 24));
    top (area, 8);

    auto kindRow = top (area, 32);
    place (C::mixerLabel, left (kindRow, 60));
    place (C::mixerKindBox, left (kindRow, 360));
    left (kindRow, 12);
    place (C::recallOnPlayToggle, left (kindRow, 360));

    top (area, 7);
    auto connection = top (area, 32);

    // Only xair and flow8 get an address or MIDI output field and a connect button; for other
    // kinds the status label takes the whole row.
    if (in.mixerKind == DazodExternalMixerKind::xair || in.mixerKind == DazodExternalMixerKind::flow8)
    {
        const bool xair = in.mixerKind == DazodExternalMixerKind::xair;
        // xair takes a 72 px label and a 210 px editor, flow8 a 100 px label and a 330 px box.
        place (xair ? C::mixerIpLabel : C::flow8MidiLabel, left (connection, xair ? 72 : 100));
        place (xair ? C::mixerIpEditor : C::flow8OutputBox, left (connection, xair ? 210 : 330));
        left (connection, 10);
        place (C::connectButton, left (connection, 145));
        left (connection, 12);
    }

    place (C::connectionStatusLabel, connection);

    top (area, 7);
    auto audioRow = top (area, 36);
    // The audio row fills from the right, stop, test play, then analyse, so the intelligence label
    // on the left absorbs any change of width.
    place (C::stopButton, right (audioRow, 78));
    right (audioRow, 8);
    place (C::testPlayButton, right (audioRow, 190));
    right (audioRow, 8);
    place (C::analyseAudioButton, right (audioRow, 145));
    right (audioRow, 10);
    place (C::audioIntelligenceLabel, audioRow);

    top (area, 6);
    auto tabs = top (area, 32);
    place (C::tabMixer, left (tabs, 135));
    left (tabs, 7);
    place (C::tabSingerSetup, left (tabs, 245));
    left (tabs, 7);
    place (C::tabSmartFx, left (tabs, 135));
    left (tabs, 7);
    place (C::tabBackingEq, left (tabs, 205));

    top (area, 8);
    // The footer is cut from the bottom only after the header, so what is returned is exactly the
    // band between them.
    layoutFooter (place, bottom (area, 42));
    return area;
}

void layoutStrips (MixerWindowLayout& out, const MixerLayoutInput& in)
{
    // The strip list is rebuilt from nothing on every call.
    out.strips.clear();

    // Without a mixer there are no strips and the container shrinks to a pixel.
    if (in.mixerKind != DazodExternalMixerKind::xair && in.mixerKind != DazodExternalMixerKind::flow8)
    {
        out.stripContainer = { 0, 0, 1, 1 };
        return;
    }

    // A negative strip count is treated as no strips.
    const int n = std::max (in.numStrips, 0);
    // Reads the rectangle the page layout gave the strip viewport, so this must run after the page
    // layout.
    const auto viewport = out[C::stripViewport];
    const int thickness = std::max (in.stripScrollBarThickness, 0);
    // Strips stand at a 258 px pitch, 248 px wide, from x 10. Example: 8 strips need 8 * 258 + 10
    // = 2074 px, so a 1200 px viewport with a 12 px scroll bar gets a 2074 px container and
    // scrolls. The height is at least 494, the strip's 486 plus 4 above and below.
    out.stripContainer = { 0, 0, std::max (viewport.getWidth() - thickness, n * 258 + 10),
                           std::max (viewport.getHeight() - thickness, 494) };

    out.strips.reserve ((size_t) n);
    for (int i = 0; i < n; ++i)
        out.strips.push_back ({ 10 + 258 * i, 4, 248, 486 });
}

void layoutAdvancedEq (Placer& place, MixerWindowLayout& out, Rect content)
{
    // The advanced EQ view has no header: the footer and a button row take their room from the
    // whole content, and the EQ panel the rest.
    layoutFooter (place, bottom (content, 42));

    auto buttonRow = top (content, 38);
    // The button's width is capped at both 185 px and the row's width, then it is inset 1 px top
    // and bottom inside the 38 px row.
    place (C::advancedTweaksButton, inset (right (buttonRow, std::min (buttonRow.getWidth(), 185)), 0, 1));
    top (content, 6);

    // The panel and the graph cover the same remaining area; the graph sits 14 px and 8 px inside
    // it.
    out.eqPanel = insetX (content, 4);
    out.eqGraph = inset (content, 14, 8);
}

void layoutEqPage (Placer& place, MixerWindowLayout& out, const MixerLayoutInput& in, Rect pageArea)
{
    out.eqPanel = inset (pageArea, 12, 6);
    auto a = inset (out.eqPanel, 14, 9);

    place (C::eqHeading, top (a, 25));
    place (C::eqDescription, top (a, 21));
    top (a, 3);

    auto modeRow = top (a, 30);
    place (C::usePerformanceEqToggle, left (modeRow, 250));
    left (modeRow, 8);
    place (C::processingModeLabel, left (modeRow, 135));
    place (C::eqModeBox, left (modeRow, 245));

    top (a, 3);
    place (C::eqReadiness1, top (a, 19));
    place (C::eqReadiness2, top (a, 19));
    place (C::eqReadiness3, top (a, 19));
    place (C::performanceEqStatusLabel, top (a, 22));
    top (a, 4);

    auto actions = top (a, 34);
    place (C::processSelectedSongButton, left (actions, 205));
    left (actions, 6);
    place (C::processPlaylistButton, left (actions, 175));
    left (actions, 6);
    place (C::abOptimisedButton, left (actions, 135));
    left (actions, 6);
    place (C::resetEqButton, left (actions, 78));

    // A tall window has no room beside the four buttons: ADVANCED TWEAKS gets a row of its own.
    if (in.width < in.height)
    {
        top (a, 4);
        auto advancedRow = top (a, 32);
        place (C::advancedTweaksButton, right (advancedRow, 230));
    }
    else
    {
        left (actions, 12);
        place (C::advancedTweaksButton, left (actions, 170));
    }

    top (a, 6);
    auto layers = top (a, 29);
    // Example: a 700 px layer row gives 100 px per button, 900 px is capped at 112 and 400 px is
    // raised to 78; five buttons at 78 px overrun a narrow row, and the last ones get only what
    // remains.
    const int layerWidth = atLeast (std::min (layers.getWidth() / 7, 112), 78);
    for (auto c : { C::eqLayerAll, C::eqLayerBacking, C::eqLayerSinger, C::eqLayerVenue, C::eqLayerFinal })
        place (c, inset (left (layers, layerWidth), 2, 1));
    top (a, 3);

    // The graph takes 59 percent of the width left; after an 8 px gap the caption and legend fill
    // the column beside it.
    out.eqGraph = left (a, a.getWidth() * 59 / 100);
    left (a, 8);

    place (C::eqGraphCaption, top (a, 24));
    // Each of the four legend entries takes a quarter of the column's height, at least 16 px, so
    // together they fill the column below the caption.
    const int legendHeight = atLeast (a.getHeight() / 4, 16);
    for (auto c : { C::eqLayerValueBacking, C::eqLayerValueSinger, C::eqLayerValueVenue, C::eqLayerValueFinal })
        place (c, top (a, legendHeight));
}

void layoutRackPanel (Placer& place, DazodExternalMixerKind kind, Rect panel)
{
    auto r = inset (panel, 10, 7);

    auto titleRow = top (r, 26);
    place (C::rackHeading, left (titleRow, 330));
    place (C::recallGlobalRackToggle, left (titleRow, 245));

    // flow8 shows two slot cards and every other kind four; each card is a 14 px title, a 27 px
    // choice and an 18 px status line.
    const int cards = kind == DazodExternalMixerKind::flow8 ? 2 : 4;
    auto cardRow = top (r, 62);
    const int cardWidth = atLeast (cardRow.getWidth() / cards, 145);
    for (int i = 0; i < cards; ++i)
    {
        auto card = insetX (left (cardRow, cardWidth), 4);
        place (mixerControlAt (C::slotTitle1, i), top (card, 14));
        place (mixerControlAt (C::slotChoice1, i), top (card, 27));
        place (mixerControlAt (C::slotStatus1, i), top (card, 18));
    }

    top (r, 2);
    auto buttons = top (r, 34);
    place (C::useGlobalRackToggle, left (buttons, 220));
    // The summary and advanced buttons are cut from the right before the design button, which
    // takes whatever lies between them after an 8 px gap on the left.
    place (C::viewFxSummaryButton, right (buttons, 180));
    right (buttons, 8);
    place (C::advancedFxButton, right (buttons, 215));
    right (buttons, 8);
    left (buttons, 8);
    place (C::designRackButton, buttons);

    top (r, 4);
    place (C::smartVocalStatusLabel, insetX (top (r, 32), 4));
}

void layoutVenueBox (Placer& place, Rect panel)
{
    auto r = inset (panel, 10, 7);
    // x and w are read before any slicing, so the two lower labels are placed by absolute
    // position, indented 4 px, and clipped to their row or the remaining area.
    const int x = r.getX(), w = r.getWidth();

    place (C::venueHeading, top (r, 24));
    top (r, 4);
    place (C::liveDeliveryLabel, insetX (top (r, 28), 4));
    top (r, 1);

    const auto fxRow = top (r, 27);
    place (C::fxDeliveryLabel, within (fxRow, x + 4, fxRow.getY(), w - 8, fxRow.getHeight()));
    // The status label starts 2 px below the remaining area's top and is at most 36 px tall.
    place (C::liveSpaceStatusLabel, within (r, x + 4, r.getY() + 2, w - 8, std::min (r.getHeight() - 2, 36)));
}

// The singer panel of the SMART VOCAL page: who sings, where the voice enters, dynamics.
void layoutSmartVocalSingerPanel (Placer& place, const MixerLayoutInput& in, Rect panel)
{
    auto r = inset (panel, 10, 7);
    const bool xair = in.mixerKind == DazodExternalMixerKind::xair;

    place (C::singerSetupHeading, top (r, 24));

    auto channels = top (r, 44);
    // Kept so the routing row below can give its first column the same width and line up under the
    // singer column.
    const auto singerColumn = left (channels, std::min (channels.getWidth(), 300));
    place.labelBox (insetX (singerColumn, 4), C::singerProfileLabel, C::singerProfileBox);
    left (channels, 6);

    if (xair)
    {
        place.labelBox (insetX (left (channels, 260), 4), C::micInputLabel, C::micInputBox);
        left (channels, 6);
        place.labelBox (insetX (left (channels, 300), 4), C::vocalChannelLabel, C::vocalChannelBox);
    }
    else
    {
        // Without xair the vocal profile column takes 322 px, or the row width less 8 when that is
        // smaller.
        place.labelBox (insetX (left (channels, std::min (channels.getWidth() - 8, 322)), 4),
                        C::vocalProfileLabel, C::vocalProfileBox);
    }

    top (r, 4);

    if (xair)
    {
        auto routingRow = top (r, 44);
        // Under the singer column, which starts at the same left edge.
        place.labelBox (insetX (left (routingRow, singerColumn.getWidth()), 4), C::routingLabel, C::routingBox);
        left (routingRow, 6);

        if (in.parallelRouting)
        {
            place.labelBox (insetX (left (routingRow, 300), 4), C::fxFeedLabel, C::fxFeedBox);
            left (routingRow, 8);
        }

        // The 10 px vertical inset centres a 24 px toggle in the 44 px row.
        place (C::singerUseGlobalRackToggle, inset (insetX (left (routingRow, 300), 4), 0, 10));
    }

    // The summary's row, where the summary itself is never shown, carries the status line the
    // smart vocal run writes what the singer still has to set up into.
    const auto statusRow = top (r, 22);
    place (C::singerSetupSummaryLabel, statusRow);
    // The summary label and the status line share one row; the status line is indented 4 px on
    // each side.
    place (C::smartVocalStatusLabel, insetX (statusRow, 4));

    // The capture buttons stand in a block on the left, the dynamics beside them.
    auto block = within (r, r.getX() + 4, r.getY(), std::min (r.getWidth() - 8, 402), r.getHeight());
    const auto dynamicsX = block.getRight() + 8;
    auto dynamics = within (r, dynamicsX, r.getY(), r.getRight() - dynamicsX, r.getHeight());

    auto captureRow = top (block, 28);
    const auto create = left (captureRow, 198);
    place (C::createProfileButton, create);
    left (captureRow, 5);
    place (C::importAcappellaButton, left (captureRow, 198));
    top (block, 4);
    // AUTO VOCAL GAIN sits under the create button with the same width and a 28 px height.
    place (C::autoVocalGainButton, left (block, create.getWidth()).removeFromTop (28));

    auto toggles = top (dynamics, 29);
    // Leaves 2 px above and below and 4 px on the right of each cell, never going negative in a
    // cell under 4 px.
    auto toggleIn = [] (Rect cell)
    {
        return Rect (cell.getX(), cell.getY() + std::min (2, cell.getHeight()),
                     std::max (cell.getWidth() - 4, 0), std::max (cell.getHeight() - 4, 0));
    };
    place (C::includeGateToggle, toggleIn (left (toggles, 150)));
    left (toggles, 6);
    place (C::includeCompressorToggle, toggleIn (left (toggles, 180)));
    left (toggles, 8);
    place (C::recallDynamicsToggle, toggleIn (left (toggles, 285)));

    top (dynamics, 4);
    place (C::dynamicsStatusLabel, top (dynamics, 27));
}

void layoutSingerFxPanel (Placer& place, DazodExternalMixerKind kind, Rect panel)
{
    auto r = inset (panel, 10, 7);
    place (C::singerFxHeading, top (r, 20));

    const int columns = kind == DazodExternalMixerKind::flow8 ? 2 : 4;
    const int columnWidth = atLeast (r.getWidth() / columns, 150);
    for (int i = 0; i < columns; ++i)
    {
        auto column = insetX (left (r, columnWidth), 4);
        // The use toggle keeps 70 px beside the label, but the label gets at least 80 px and never
        // more than the column. Example: a 150 px column, 142 px after insetX, gives 72 px, raised
        // to 80, leaving the toggle 62 px.
        const int labelWidth = std::min (atLeast (column.getWidth() - 70, 80), column.getWidth());

        auto labelRow = top (column, 22);
        place (mixerControlAt (C::sendLabel1, i), left (labelRow, labelWidth));
        place (mixerControlAt (C::sendUse1, i), labelRow);
        place (mixerControlAt (C::sendSlider1, i), top (column, 28));
    }
}

void layoutSmartVocalPage (Placer& place, MixerWindowLayout& out, const MixerLayoutInput& in, Rect pageArea)
{
    auto s = inset (pageArea, 12, 6);

    // This page shows the singer panel with its FX sends; the other SMART FX page shows the rack
    // panel and the venue box.
    if (in.page == MixerPage::singerOnSmartFx)
    {
        out.singerPanel = top (s, 236);
        top (s, 10);
        out.singerFxPanel = top (s, 110);
        layoutSmartVocalSingerPanel (place, in, out.singerPanel);
        layoutSingerFxPanel (place, in.mixerKind, out.singerFxPanel);
        return;
    }

    out.rackPanel = top (s, 190);
    top (s, 10);
    out.secondPanel = top (s, 135);
    layoutRackPanel (place, in.mixerKind, out.rackPanel);
    layoutVenueBox (place, out.secondPanel);
}

void layoutLibraryView (Placer& place, MixerWindowLayout& out, const MixerLayoutInput& in, Rect panel)
{
    auto r = inset (panel, 12, 8);

    auto titleRow = top (r, 36);
    // The heading keeps at least 260 px, and the back button gets the last 250 px when the row is
    // wide enough.
    place (C::libraryHeading, left (titleRow, atLeast (titleRow.getWidth() - 250, 260)));
    left (titleRow, 8);
    place (C::backToSingerButton, titleRow);
    top (r, 6);

    // The viewport leaves 78 px below it for the buttons, the status line and their gaps, but is
    // never under 150 px tall.
    place (C::libraryViewport, top (r, atLeast (r.getHeight() - 78, 150)));
    top (r, 5);

    auto buttons = top (r, 34);
    // Example: a 600 px row gives NEW 216 px, then after 8 px RENAME takes half of the remaining
    // 376, 188 px, and after another 8 px DELETE the last 180 px.
    place (C::newProfileButton, left (buttons, atLeast (buttons.getWidth() * 36 / 100, 150)));
    left (buttons, 8);
    place (C::renameProfileButton, left (buttons, atLeast (buttons.getWidth() * 50 / 100, 140)));
    left (buttons, 8);
    place (C::deleteProfileButton, buttons);
    top (r, 4);
    place (C::libraryStatusLabel, top (r, 30));

    // The rows are sized from the viewport's width, so the viewport must be placed first.
    layoutVocalProfileLibraryRows (out, out[C::libraryViewport].getWidth(), in.profileConfigured);
}

void layoutSingerSetupPanel (Placer& place, const MixerLayoutInput& in, Rect panel)
{
    auto r = inset (panel, 12, 8);
    const auto kind = in.mixerKind;

    place (C::singerSetupHeading, top (r, 26));
    top (r, 4);
    // The singer's summary row: the setup summary itself is never shown, so the vocal profile
    // status line, shown on this page, stands there.
    const auto summaryRow = top (r, 38);
    place (C::singerSetupSummaryLabel, summaryRow);
    // Both labels get the same row; only the status line is shown there.
    place (C::vocalProfileStatusLabel, summaryRow);

    auto captureRow = top (r, 34);
    place (C::createProfileButton, left (captureRow, atLeast (captureRow.getWidth() / 2 - 4, 180)));
    left (captureRow, 8);
    place (C::importAcappellaButton, captureRow);
    top (r, 5);
    place (C::smartVocalStatusLabel, top (r, 38));
    top (r, 8);

    // Without xair or flow8 the page ends with the library button and its status line; no channel,
    // routing or dynamics rows follow.
    if (kind != DazodExternalMixerKind::xair && kind != DazodExternalMixerKind::flow8)
    {
        place (C::openLibraryButton, top (r, 36));
        top (r, 5);
        place (C::libraryStatusLabel, top (r, 30));
        return;
    }

    auto channels = top (r, 44);
    place.labelBox (insetX (left (channels, atLeast (channels.getWidth() * 42 / 100, 180)), 3),
                    C::singerProfileLabel, C::singerProfileBox);
    left (channels, 6);

    // flow8 picks a vocal profile beside the singer; xair picks a mic input and a vocal channel,
    // each taking half of the remaining width, at least 135 px.
    if (kind == DazodExternalMixerKind::flow8)
    {
        place.labelBox (insetX (channels, 3), C::vocalProfileLabel, C::vocalProfileBox);
    }
    else
    {
        place.labelBox (insetX (left (channels, atLeast (channels.getWidth() / 2, 135)), 3),
                        C::micInputLabel, C::micInputBox);
        place.labelBox (insetX (channels, 3), C::vocalChannelLabel, C::vocalChannelBox);
    }

    top (r, 5);

    if (kind == DazodExternalMixerKind::xair)
    {
        auto routingRow = top (r, 44);
        place.labelBox (insetX (left (routingRow, atLeast (routingRow.getWidth() / 2, 180)), 3),
                        C::routingLabel, C::routingBox);
        left (routingRow, 6);

        if (in.parallelRouting)
            place.labelBox (insetX (routingRow, 3), C::fxFeedLabel, C::fxFeedBox);
    }

    top (r, 5);
    auto dynamicsRow = top (r, 34);

    if (kind == DazodExternalMixerKind::xair)
    {
        place (C::autoVocalGainButton, left (dynamicsRow, 180));
        left (dynamicsRow, 6);
        place (C::includeGateToggle, left (dynamicsRow, 125));
        left (dynamicsRow, 6);
    }

    place (C::includeCompressorToggle, left (dynamicsRow, 155));
    left (dynamicsRow, 6);

    // Beside AUTO VOCAL GAIN and the gate, a window of the opening width leaves the last toggle
    // too little room for its words on one line: it takes a row of its own below.
    if (dynamicsRow.getWidth() < minRecallDynamicsWidth)
    {
        top (r, 5);
        auto ownRow = top (r, 34);
        dynamicsRow = left (ownRow, 285);
    }
    place (C::recallDynamicsToggle, dynamicsRow);

    top (r, 5);
    place (C::dynamicsStatusLabel, top (r, 30));
    top (r, 6);

    if (kind == DazodExternalMixerKind::xair)
    {
        auto saveRow = top (r, 34);
        place (C::saveSingerProfileButton, left (saveRow, 220));
    }
}

void layoutVenuePanel (Placer& place, const MixerLayoutInput& in, Rect panel)
{
    auto r = inset (panel, 12, 8);

    auto headingRow = top (r, 28);
    // The heading takes 38 percent of the row, kept between 170 and 230 px; the toggle gets the
    // rest.
    place (C::venueHeading, left (headingRow, std::min (atLeast (headingRow.getWidth() * 38 / 100, 170), 230)));
    left (headingRow, 6);
    place (C::useLiveSpaceToggle, headingRow);
    top (r, 3);

    auto trimRow = top (r, 30);
    place (C::liveSpaceTrimLabel, left (trimRow, 125));
    left (trimRow, 6);
    place (C::liveSpaceTrimSlider, trimRow);
    top (r, 4);

    auto sourceRow = top (r, 44);
    // Source and audience each take a third of the row, at least 150 px, and furnishing gets what
    // remains.
    const int third = atLeast (sourceRow.getWidth() / 3, 150);
    place.labelBox (insetX (left (sourceRow, third), 3), C::venueSourceLabel, C::venueSourceBox);
    place.labelBox (insetX (left (sourceRow, third), 3), C::audienceLabel, C::audienceBox);
    place.labelBox (insetX (sourceRow, 3), C::furnishingLabel, C::furnishingBox);
    top (r, 5);

    auto nameRow = top (r, 44);
    place.labelBox (insetX (left (nameRow, atLeast (nameRow.getWidth() * 42 / 100, 210)), 3),
                    C::venueNameLabel, C::venueNameEditor);
    left (nameRow, 6);
    place (C::calibrateVenueButton, inset (left (nameRow, atLeast (nameRow.getWidth() * 58 / 100, 185)), 2, 7));
    left (nameRow, 5);
    place (C::deleteVenueButton, inset (nameRow, 2, 7));
    top (r, 5);

    auto inputRow = top (r, 44);
    place.labelBox (insetX (left (inputRow, atLeast (inputRow.getWidth() / 3, 120)), 3),
                    C::measurementInputLabel, C::measurementInputBox);
    place.labelBox (insetX (left (inputRow, atLeast (inputRow.getWidth() / 2, 150)), 3),
                    C::micProfileLabel, C::micProfileBox);
    place.labelBox (insetX (inputRow, 3), C::wirelessLabel, C::wirelessBox);
    top (r, 5);

    // Only xair gets the reverb wet EQ row.
    if (in.mixerKind == DazodExternalMixerKind::xair)
        place.labelBox (insetX (top (r, 44), 3), C::reverbWetEqLabel, C::reverbWetEqBox);

    top (r, 6);
    place (C::liveSpaceStatusLabel, top (r, 58));
}

void layoutSingerSetupPage (Placer& place, MixerWindowLayout& out, const MixerLayoutInput& in, Rect pageArea)
{
    auto s = inset (pageArea, 12, 6);
    const bool withMixer = in.mixerKind == DazodExternalMixerKind::xair || in.mixerKind == DazodExternalMixerKind::flow8;

    // Without a mixer the library view replaces both panels and takes the whole page.
    if (! withMixer && in.page == MixerPage::vocalProfileLibrary)
    {
        out.singerPanel = s;
        layoutLibraryView (place, out, in, out.singerPanel);
        return;
    }

    if (in.width < in.height)
    {
        const int h = s.getHeight();
        // The upper bound is at least 300, so std::clamp always gets a lower bound not above its
        // upper one. Example: h 1000 gives 460 px; h 500 gives 230, raised to 300, even though 240
        // would leave the venue panel its 260 px.
        out.singerPanel = top (s, std::clamp (h * 46 / 100, 300, std::max (300, h - 260)));
        top (s, 10);
    }
    else
    {
        // A wide window puts the singer panel on the left at 45 percent, at least 430 px, and the
        // venue panel takes the rest after a 10 px gap.
        out.singerPanel = left (s, atLeast (s.getWidth() * 45 / 100, 430));
        left (s, 10);
    }

    out.secondPanel = s;
    layoutSingerSetupPanel (place, in, out.singerPanel);
    layoutVenuePanel (place, in, out.secondPanel);
}
} // namespace
} // namespace mixerlayout

void layoutVocalProfileLibraryRows (MixerWindowLayout& layout, int libraryAreaWidth,
                                    const std::array<bool, 64>& profileConfigured)
{
    // Rows are 12 px narrower than the area but at least 280 px wide. Each configured profile gets
    // a 32 px row at a 37 px pitch; unconfigured ones get empty rectangles and take no height.
    const int w = std::max (libraryAreaWidth - 12, 280);
    int y = 1, shown = 0;

    for (size_t i = 0; i < profileConfigured.size(); ++i)
    {
        if (! profileConfigured[i])
        {
            layout.libraryTicks[i] = {};
            layout.libraryNames[i] = {};
            continue;
        }

        layout.libraryTicks[i] = { 3, y + 1, 28, 30 };
        layout.libraryNames[i] = { 34, y, w - 34, 32 };
        y += 37;
        ++shown;
    }

    // Example: with profiles 0 and 5 configured, the rows start at y 1 and 38 and the container is
    // 74 px tall; with none it is still 34 px tall.
    layout.libraryContainer = { 0, 0, w, std::max (37 * shown, 34) };
}

MixerWindowLayout computeMixerWindowLayout (const MixerLayoutInput& input)
{
    using namespace mixerlayout;

    MixerWindowLayout out;
    Placer place { out };

    // Works on a copy so the kind can be passed through withinMixerKinds without touching the
    // caller's input.
    auto in = input;
    in.mixerKind = withinMixerKinds (in.mixerKind);

    out.measurementCaption = in.mixerKind == DazodExternalMixerKind::xair ? "MEASUREMENT MIXER CH" : "DEVICE INPUT CHANNEL";

    // An 18 px margin all round; a negative window size counts as zero.
    const auto content = inset ({ 0, 0, std::max (in.width, 0), std::max (in.height, 0) }, 18, 18);

    // The advanced EQ view replaces the header and page but still lays out the strips.
    if (in.page == MixerPage::backingEq && in.advancedEqOpen)
    {
        layoutAdvancedEq (place, out, content);
        layoutStrips (out, in);
        return out;
    }

    const auto pageArea = layoutHeaderAndFooter (place, in, content);
    const bool withMixer = in.mixerKind != DazodExternalMixerKind::none;

    // The EQ page wins first; the SMART FX pages need a mixer, and without one they fall through
    // to the singer page test or to the bare strip viewport.
    if (in.page == MixerPage::backingEq)
        layoutEqPage (place, out, in, pageArea);
    else if (showsSmartFx (in.page) && withMixer)
        layoutSmartVocalPage (place, out, in, pageArea);
    else if (showsSingerPageAlone (in.page))
        layoutSingerSetupPage (place, out, in, pageArea);
    else
        place (C::stripViewport, pageArea);

    // Last, because the strips read the viewport rectangle the page layout placed.
    layoutStrips (out, in);
    return out;
}
