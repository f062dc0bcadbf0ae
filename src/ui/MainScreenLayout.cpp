/*
 * Computes every control rectangle and painted area of the main screen from the window size and
 * screen state, without touching any component. computeMainScreenLayout lays out the header first,
 * then either the show-mode or the edit-mode body. Each helper carves a working rectangle with the
 * top, bottom, left and right slicers, so the order of the calls fixes where things land. Controls
 * are recorded through place or hide; those a pass never touches keep no value, so the caller
 * leaves them alone. placePanelControls then converts screen rectangles into a child panel's
 * coordinates.
 */
#include "ui/MainScreenLayout.h"
#include <algorithm>
#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;
using C = ScreenControl;

// lo wins over hi only when hi is larger, so a range that collapses gives hi.
int clampTo (int v, int lo, int hi) { return std::min (std::max (v, lo), hi); }

// Halves go to the even neighbour (the default floating-point rounding mode).
int roundEven (double x) { return (int) std::nearbyint (x); }

// Slices never take more than is left, and never a negative amount.
Rect top (Rect& r, int n)    { return r.removeFromTop (std::max (n, 0)); }
Rect bottom (Rect& r, int n) { return r.removeFromBottom (std::max (n, 0)); }
Rect left (Rect& r, int n)   { return r.removeFromLeft (std::max (n, 0)); }
Rect right (Rect& r, int n)  { return r.removeFromRight (std::max (n, 0)); }

// A rectangle 1 px lower and 2 px shorter than its row.
Rect nudged (Rect r) { return { r.getX(), r.getY() + 1, r.getWidth(), std::max (r.getHeight() - 2, 0) }; }

void layoutHeader (MainScreenLayout& out, const MainScreenLayoutInput& in)
{
    const int W = in.width;
    out.headerArea = { 0, 0, std::max (W, 0), std::clamp (in.height, 0, 64) };
    // The button row is inset 16 px left and right and 10 px from the top. Buttons are taken from
    // its right end, each followed by an 8 px gap, so showModeButton sits rightmost.
    Rect row (16, 10, std::max (W - 32, 0), 44);

    auto takeButton = [&row, &out] (C control, int width)
    {
        out.place (control, right (row, width));
        right (row, 8);
    };

    // Widths follow the window width within fixed bounds. At W = 1280 the five buttons take 148,
    // 92, 182, 182 and 182 px, 826 px with gaps, leaving 422 of the 1248 px row.
    takeButton (C::showModeButton, clampTo (W / 8, 110, 148));

    // In show mode help and settings get empty rectangles and the buttons after them close up.
    if (in.showMode)
    {
        out.hide (C::helpButton);
        out.hide (C::settingsButton);
    }
    else
    {
        takeButton (C::helpButton, clampTo (W / 12, 70, 92));
        takeButton (C::settingsButton, clampTo (W / 7, 125, 190));
    }

    takeButton (C::preShowCheckButton, clampTo (W / 7, 130, 205));
    takeButton (C::intermissionButton, clampTo (W / 7, 125, 185));

    // The title and the caption take what is left; the empty label keeps their clicks.
    out.place (C::headerClickLabel, row);
    // The first 180 px of what is left belong to the title and the caption gets the rest, 242 px
    // in the W = 1280 case.
    left (row, 180);
    out.headerCaptionArea = row;
}

// Skips the header, then places the Pre-Show Check banner when it is on.
void layoutBanner (MainScreenLayout& out, const MainScreenLayoutInput& in, Rect& work, int x0, int B)
{
    // The header height is always skipped here, matching the 64 px cap on headerArea.
    top (work, 64);

    if (in.preShowCheckActive)
    {
        const auto slice = top (work, 32);
        // The banner sits 5 px in from each side of the content and 1 px inside its 32 px slice; a
        // 6 px gap follows it.
        out.preShowBannerArea = { x0 + 5, slice.getY() + 1, std::max (B - 10, 0), std::max (slice.getHeight() - 2, 0) };
        top (work, 6);
    }
}

void layoutPositionStrip (MainScreenLayout& out, Rect strip)
{
    const int x0 = strip.getX(), B = strip.getWidth(), h = strip.getHeight();
    // Labels are 20 px high and centred in the strip; with h = 30 they sit 5 px down.
    const int labelY = strip.getY() + (h - 20) / 2;

    auto rest = strip;
    const auto first = left (rest, 60);
    out.place (C::positionLabel, { first.getX(), labelY, first.getWidth(), 20 });
    const auto second = right (rest, 60);
    out.place (C::lengthLabel, { second.getX(), labelY, second.getWidth(), 20 });

    // The bar fills the space between the two 60 px labels, with 8 px gaps. A 1252 by 30 strip
    // gives a bar 1116 px wide and 20 px high.
    out.positionBarArea = { x0 + 60 + 8, strip.getY() + 5, std::max (B - 120 - 16, 0), std::max (h - 10, 0) };
}

// One row of transport buttons, centred, scaled down from their design widths when narrow.
template <size_t N>
void layoutTransportRow (MainScreenLayout& out, Rect row, int height,
                         const std::array<std::pair<C, int>, N>& buttons,
                         int gap, double designTotal, int minimumWidth)
{
    const int B = row.getWidth();
    const int gaps = (int) N - 1;
    // Scale is capped at 1, so buttons never grow past their design widths. The max with 1 keeps
    // the ratio positive when the gaps alone exceed the row.
    const double scale = std::min (std::max (B - gaps * gap, 1) / designTotal, 1.0);

    std::array<int, N> widths {};
    int sum = 0;
    for (size_t i = 0; i < N; ++i)
    {
        // Rounding and minimumWidth can push the sum past the row. At B = 700 with gap 5, scale is
        // 670/990 and the widths round to 85, 85, 85, 98, 105, 129 and 85, summing 672; 672 + 30
        // exceeds 700.
        widths[i] = std::max (roundEven (scale * buttons[i].second), minimumWidth);
        sum += widths[i];
    }

    // A negative centring offset is clamped to 0, so an overfull row starts at its left edge and
    // runs past the right. In the B = 700 case, (700 - 672 - 30) / 2 is -1, which gives 0.
    int x = row.getX() + std::max ((B - sum - gaps * gap) / 2, 0);
    for (size_t i = 0; i < N; ++i)
    {
        out.place (buttons[i].first, { x, row.getY(), widths[i], height });
        x += widths[i] + gap;
    }
}

// A label of the given width, a gap of 3 and the slider in the rest of the group.
void labelledSlider (MainScreenLayout& out, Rect group, int labelWidth, C label, C slider)
{
    out.place (label, left (group, labelWidth));
    left (group, 3);
    out.place (slider, group);
}

void layoutSongNotes (MainScreenLayout& out, const MainScreenLayoutInput& in, Rect area)
{
    // The panel area is recorded even when the controls inside it are hidden.
    out.notesPanelArea = area;

    static constexpr C notesControls[] { C::songNotesEditor, C::autoScrollToggle, C::findLyricsButton, C::notesTopButton,
                                         C::notesTextSizeLabel, C::notesTextSizeSlider, C::scrollSpeedLabel,
                                         C::scrollSpeedSlider, C::scrollDelayLabel, C::scrollDelaySlider };

    // Too small for any control, so all ten notes controls get empty rectangles.
    if (area.getWidth() <= 20 || area.getHeight() <= 20)
    {
        for (auto c : notesControls)
            out.hide (c);
        return;
    }

    auto inner = area.reduced (10);
    const int a = inner.getWidth(), b = inner.getHeight();
    // From 620 px wide the controls fit one 38 px row. Narrower, they use two 34 px rows with a 6
    // px gap, 76 px in all. Either is capped at the inner height.
    const int stripHeight = std::min (a >= 620 ? 38 : 76, b);
    auto strip = bottom (inner, stripHeight);
    // The editor gets everything above the strip, minus a gap of up to 6 px.
    out.place (C::songNotesEditor, top (inner, b - stripHeight - std::min (b - stripHeight, 6)));

    // In show mode Find Lyrics is hidden here, and both branches below then skip it.
    if (in.showMode)
        out.hide (C::findLyricsButton);

    if (a >= 620)
    {
        out.place (C::autoScrollToggle, left (strip, std::min (strip.getWidth(), clampTo (a / 7, 92, 118))));
        left (strip, 6);

        if (! in.showMode)
        {
            out.place (C::findLyricsButton, left (strip, std::min (strip.getWidth(), clampTo (a / 8, 84, 108))));
            left (strip, 6);
        }

        out.place (C::notesTopButton, right (strip, std::min (strip.getWidth(), std::min (a / 11, 66))));
        right (strip, 6);

        // Text size takes a third of the remaining width within 150 to 205 px, and its label a
        // third of that within 56 to 72. Speed takes half of what then remains, less the gap, and
        // delay takes the rest.
        const int m = strip.getWidth();
        auto textSize = left (strip, std::min (m, clampTo (m / 3, 150, 205)));
        labelledSlider (out, textSize, std::min (textSize.getWidth(), clampTo (textSize.getWidth() / 3, 56, 72)),
                        C::notesTextSizeLabel, C::notesTextSizeSlider);
        left (strip, 6);

        auto speed = left (strip, std::min (strip.getWidth(), std::max ((strip.getWidth() - 6) / 2, 1)));
        labelledSlider (out, speed, std::min (speed.getWidth(), 42), C::scrollSpeedLabel, C::scrollSpeedSlider);
        left (strip, 6);

        labelledSlider (out, strip, std::min (strip.getWidth(), 42), C::scrollDelayLabel, C::scrollDelaySlider);
        return;
    }

    // The narrow first row fills from the right: top button, Find Lyrics, then text size. The
    // auto-scroll toggle gets whatever is left.
    auto first = top (strip, std::min (strip.getHeight(), 34));
    out.place (C::notesTopButton, right (first, std::min (a, clampTo (a / 5, 50, 70))));
    right (first, 6);

    if (! in.showMode)
    {
        out.place (C::findLyricsButton, right (first, std::min (first.getWidth(), clampTo (first.getWidth() / 3, 82, 104))));
        right (first, 6);
    }

    auto textSize = right (first, std::min (first.getWidth(), clampTo (first.getWidth() / 2, 132, 190)));
    labelledSlider (out, textSize, std::min (textSize.getWidth(), clampTo (textSize.getWidth() / 3, 52, 68)),
                    C::notesTextSizeLabel, C::notesTextSizeSlider);
    right (first, 6);
    out.place (C::autoScrollToggle, first);

    top (strip, 6);
    auto second = top (strip, std::min (strip.getHeight(), 34));
    // The second row splits its width into two equal labelled sliders that share one label width,
    // 38 to 48 px.
    const int labelWidth = clampTo (a / 8, 38, 48);
    auto speed = left (second, std::max ((a - 6) / 2, 1));
    labelledSlider (out, speed, std::min (speed.getWidth(), labelWidth), C::scrollSpeedLabel, C::scrollSpeedSlider);
    left (second, 6);
    labelledSlider (out, second, std::min (second.getWidth(), labelWidth), C::scrollDelayLabel, C::scrollDelaySlider);
}

void layoutEditColumns (MainScreenLayout& out, const MainScreenLayoutInput& in, Rect upper, int B)
{
    const int T = upper.getY(), U = upper.getHeight();
    // The column gap grows with width, from 8 to 14 px.
    const int G = clampTo (B / 150, 8, 14);

    // The setlist takes 30% of the width within 300 to 470 px, track info 32% of the rest within
    // 290 to 370, and the middle column the remainder. At B = 1252: G is 8, setlist 376, track
    // info 290 (278 raised to the minimum) and middle 570.
    auto setlist = left (upper, std::min (B, clampTo (roundEven (0.3 * B), 300, 470)));
    left (upper, G);
    const int R = upper.getWidth();
    auto trackInfo = right (upper, std::min (R, clampTo (roundEven (0.32 * R), 290, 370)));
    right (upper, G);
    auto middle = upper;

    out.setlistPanelArea = setlist;
    out.trackInfoPanelArea = trackInfo;

    // Left column: two header buttons at the right, the list, and a row of three buttons.
    {
        const int innerWidth = std::max (setlist.getWidth() - 10, 0);
        Rect header (setlist.getX() + 5, T + 8, innerWidth, 28);
        // Each header button gets a third of the inner width, within 122 to 178 px. The 1 px
        // reduction leaves a hairline between them.
        const int slot = clampTo (innerWidth / 3, 122, 178);
        auto songs = right (header, std::min (header.getWidth(), slot));
        out.place (C::songsSetlistsButton, songs.reduced (1, 0));
        right (header, 6);
        auto expand = right (header, std::min (header.getWidth(), slot));
        out.place (C::expandSetlistButton, expand.reduced (1, 0));

        auto inner = setlist.reduced (5);
        top (inner, 34);
        auto buttons = bottom (inner, 39);
        bottom (inner, 9);

        // While the setlist is expanded, the list and drop hint are left unplaced, so they keep
        // whatever bounds they had.
        if (! in.setlistExpanded)
        {
            out.place (C::playlistBox, inner);
            out.place (C::dropHintLabel, inner.reduced (20));
        }

        // Three buttons share the width minus two 7 px gaps; the last also takes any pixels lost
        // to integer division.
        const int third = std::max ((innerWidth - 14) / 3, 1);
        out.place (C::saveSetlistButton, left (buttons, std::min (buttons.getWidth(), third)));
        left (buttons, 7);
        out.place (C::removeTrackButton, left (buttons, std::min (buttons.getWidth(), third)));
        left (buttons, 7);
        out.place (C::clearSetlistButton, buttons);
    }

    // Middle column: the selected-song label in its header, then video or song notes.
    {
        const int w = middle.getWidth();
        // The label starts 155 px in and ends 155 px before the column's right edge, inside the 34
        // px header band.
        out.place (C::selectedSongLabel, { middle.getX() + 155, T + 7, std::max (w - 10 - 300, 0),
                                           std::max (std::min (34, U - 10) - 4, 0) });
        // Content sits 5 px inside the column and below a 34 px header. Docked video and song
        // notes are both given this same rectangle.
        const Rect inner (middle.getX() + 5, T + 39, std::max (w - 10, 0), std::max (std::max (U - 10, 0) - 34, 0));

        if (in.videoDocked)
            out.place (C::videoComponent, inner);

        layoutSongNotes (out, in, inner);
    }

    // Right column: only the tooltip carrier over the Song value cell.
    {
        // Removes 12 px of padding, the 34 px header, a right-hand 108 to 132 px with a 9 px gap,
        // and a 66 px left strip. The first 27 px row of what remains goes to the tooltip label.
        auto content = trackInfo.reduced (12);
        top (content, 34);
        const int w = content.getWidth();
        right (content, std::min (w, clampTo (w / 2, 108, 132)));
        right (content, 9);
        left (content, 66);
        out.place (C::trackInfoTooltipLabel, top (content, 27));
    }
}

void layoutStepperRow (MainScreenLayout& out, Rect row, C label, C minus, C value, C plus)
{
    // The label takes 58 px on the left. Minus and plus take 34 px at the two ends, with 5 px
    // gaps, and the value button fills the middle.
    out.place (label, left (row, std::min (row.getWidth(), 58)));
    left (row, 5);
    out.place (minus, left (row, std::min (row.getWidth(), 34)));
    left (row, 5);
    out.place (plus, right (row, std::min (row.getWidth(), 34)));
    right (row, 5);
    out.place (value, row);
}

Rect cardContent (Rect card, int inset, int header)
{
    auto content = card.reduced (inset);
    // Inset on all sides, then the card's title band comes off the top.
    top (content, std::min (header, content.getHeight()));
    return content;
}

void layoutTrackCards (MainScreenLayout& out, Rect audio, Rect performance, Rect options)
{
    {
        auto c = cardContent (audio, 11, 29);
        auto row = top (c, std::min (34, c.getHeight()));
        out.place (C::volumeLabel, left (row, 58));
        out.place (C::songGainSlider, row);
        top (c, 5);

        row = top (c, std::min (34, c.getHeight()));
        out.place (C::targetLufsLabel, left (row, 76));
        // The field and buttons sit 2 px inside the 34 px row vertically, while the measured label
        // keeps the full row height.
        Rect inset (row.getX(), row.getY() + 2, row.getWidth(), std::max (row.getHeight() - 4, 0));
        out.place (C::targetLufsField, left (inset, std::min (inset.getWidth(), 60)));
        left (inset, 6);
        const auto analyseTrack = left (inset, std::min (inset.getWidth(), 116));
        out.place (C::analyseTrackButton, analyseTrack);
        left (inset, 6);
        out.place (C::measuredLufsLabel, { inset.getX(), row.getY(), inset.getWidth(), row.getHeight() });
        top (c, 5);

        row = top (c, std::min (28, c.getHeight()));
        // The playlist button appears only when the LUFS row had width left for Analyse Track.
        // Otherwise it is hidden and the limiter toggle takes the whole row.
        if (! analyseTrack.isEmpty())
        {
            const int w = row.getWidth();
            out.place (C::analysePlaylistButton, nudged (right (row, std::min (w, clampTo (w / 2, 112, 176)))));
            right (row, 6);
        }
        else
        {
            out.hide (C::analysePlaylistButton);
        }
        out.place (C::peakSafeLimiterToggle, row);
    }

    {
        auto c = cardContent (performance, 11, 29);
        // The bottom button row is cut first, so the two stepper rows above cannot take its space.
        auto buttons = bottom (c, std::min (30, c.getHeight()));
        layoutStepperRow (out, top (c, std::min (34, c.getHeight())),
                          C::keyLabel, C::keyDownButton, C::keyResetButton, C::keyUpButton);
        top (c, 6);
        layoutStepperRow (out, top (c, std::min (34, c.getHeight())),
                          C::tempoLabel, C::tempoDownButton, C::tempoResetButton, C::tempoUpButton);

        const int third = std::max ((buttons.getWidth() - 12) / 3, 1);
        out.place (C::resetKeyTempoButton, left (buttons, std::min (buttons.getWidth(), third)));
        left (buttons, 6);
        out.place (C::startEndButton, left (buttons, std::min (buttons.getWidth(), third)));
        left (buttons, 6);
        out.place (C::sectionsButton, buttons);
    }

    {
        auto c = cardContent (options, 11, 29);
        // Four rows and three 6 px gaps share the height, each row 1 to 30 px: content 120 px high
        // gives (120 - 18) / 4 = 25.
        const int q = clampTo ((c.getHeight() - 18) / 4, 1, 30);
        out.place (C::songColourButton, top (c, q));
        top (c, 6);
        out.place (C::afterSongButton, top (c, q));
        top (c, 6);
        auto row = top (c, q);
        out.place (C::multitrackRoutingButton, left (row, std::min (row.getWidth(), std::max ((row.getWidth() - 6) / 2, 1))));
        left (row, 6);
        out.place (C::editMultitrackButton, row);
        top (c, 6);
        out.place (C::smartMixerButton, top (c, q));
    }
}

void layoutMidiCards (MainScreenLayout& out, const MainScreenLayoutInput& in,
                      Rect programChange, Rect automation, Rect lighting)
{
    {
        auto c = cardContent (programChange, 11, 29);
        top (c, 2); // this row sits 13 px under the header, not 11
        const int left_ = c.getHeight();
        // A full 34 px row needs 38 px of content. Below that the row shrinks to the height minus
        // 4, and a negative result takes nothing.
        auto row = top (c, left_ < 38 ? left_ - 4 : 34);
        out.place (C::programChangeField, left (row, std::min (row.getWidth(), 64)));
        left (row, 7);
        out.place (C::setProgramChangeButton, row);
    }

    {
        auto c = cardContent (automation, 11, 29);
        out.place (C::recordCcButton, top (c, 38));
        top (c, 8);
        out.place (C::recordNotesButton, top (c, 38));
    }

    {
        auto c = cardContent (lighting, 8, 25);
        // Rows are a quarter of the content height within 26 to 32 px, separated by 3 px.
        const int r = clampTo (c.getHeight() / 4, 26, 32);
        const int w = c.getWidth();
        const int labelWidth = std::min (w, clampTo (w / 3, 62, 82));

        out.place (C::lightingModeSelector, nudged (top (c, r)));
        top (c, 3);

        auto row = top (c, r);
        out.place (C::playbackToLabel, left (row, labelWidth));
        out.place (C::lightingRouteSelector, nudged (row));
        top (c, 3);

        static constexpr C recordingControls[] { C::recordFromLabel, C::recordFromSelector, C::lightingStatusLabel,
                                                 C::recordLightingButton, C::clearLightingButton };
        static constexpr C singleCueControls[] { C::maestroShowButton, C::lightingCueField, C::setLightingButton };

        // Each branch hides the other branch's controls. Controls of the mode not shown then get
        // empty rectangles instead of keeping old bounds.
        if (in.recordedLightingAutomation)
        {
            row = top (c, r);
            out.place (C::recordFromLabel, left (row, labelWidth));
            out.place (C::recordFromSelector, row);
            top (c, 3);

            row = top (c, r);
            out.place (C::lightingStatusLabel, left (row, std::min (row.getWidth(), clampTo (row.getWidth() / 5, 72, 110))));
            left (row, 4);
            out.place (C::clearLightingButton, right (row, std::min (row.getWidth(), clampTo (row.getWidth() / 3, 78, 105))));
            right (row, 4);
            out.place (C::recordLightingButton, row);

            for (auto control : singleCueControls)
                out.hide (control);
        }
        else
        {
            // Without the Maestro button, the cue row moves up into its place.
            if (in.maestroShowVisible)
            {
                out.place (C::maestroShowButton, top (c, r));
                top (c, 3);
            }
            else
            {
                out.hide (C::maestroShowButton);
            }

            row = top (c, r);
            out.place (C::lightingCueField, left (row, std::min (row.getWidth(), 64)));
            left (row, 5);
            out.place (C::setLightingButton, row);

            for (auto control : recordingControls)
                out.hide (control);
        }
    }
}

void layoutBottomPanel (MainScreenLayout& out, const MainScreenLayoutInput& in, Rect lower)
{
    const int x0 = lower.getX(), B = lower.getWidth();
    out.bottomPanelArea = lower;

    // Tab buttons sit on a 42 px strip followed by a 7 px gap. The active tab's panel gets the
    // rest, inset 1 px, and the other tab's panel area stays empty.
    auto tabs = top (lower, 42);
    out.place (C::trackTabButton, left (tabs, std::min (B, clampTo (B / 5, 140, 190))));
    left (tabs, 7);
    out.place (C::midiLightingTabButton, left (tabs, std::min (tabs.getWidth(), clampTo (B / 4, 180, 245))));
    top (lower, 7);

    const Rect panel (x0 + 1, lower.getY() + 1, std::max (B - 2, 0), std::max (lower.getHeight() - 2, 0));
    const bool midiTab = in.bottomPanelTab == BottomPanelTab::midiLighting;
    (midiTab ? out.midiLightingPanelArea : out.trackPanelArea) = panel;

    const int ph = std::max (panel.getHeight() - 26, 0);
    const int headerHeight = std::min (34, ph);
    const int I = std::max (panel.getWidth() - 26, 0);
    // Cards sit 13 px inside the panel, under a header of up to 34 px.
    Rect cards (panel.getX() + 13, panel.getY() + 13 + headerHeight, I, ph - headerHeight);

    const int share = I - 18;
    auto first = left (cards, std::min (I, roundEven ((midiTab ? 0.3 : 0.4) * share)));
    left (cards, 9);
    auto second = left (cards, std::min (cards.getWidth(), roundEven ((midiTab ? 0.38 : 0.3) * share)));
    left (cards, 9);
    auto third = cards;

    if (midiTab)
    {
        out.programChangeCardArea = first;
        out.automationRecordingCardArea = second;
        out.lightingCueCardArea = third;

        const int stripWidth = std::min (I, 360);
        // The destination strip is right-aligned in the panel's header band and is at most 360 px
        // wide.
        Rect strip (panel.getX() + 13 + I - stripWidth, panel.getY() + 15, stripWidth, std::max (headerHeight - 4, 0));
        out.place (C::midiDestinationLabel, left (strip, std::min (strip.getWidth(), 92)));
        left (strip, 6);
        out.place (C::midiDestinationSelector, strip);

        layoutMidiCards (out, in, first, second, third);
    }
    else
    {
        out.audioLoudnessCardArea = first;
        out.performanceAdjustmentsCardArea = second;
        out.trackOptionsCardArea = third;
        layoutTrackCards (out, first, second, third);
    }
}

void layoutEditMode (MainScreenLayout& out, const MainScreenLayoutInput& in)
{
    const int x0 = 14, B = std::max (in.width - 28, 0);
    Rect work (x0, 14, B, std::max (in.height - 28, 0));

    // The position strip is cut from the bottom before the header and banner are skipped, so it
    // gets its 30 px first.
    layoutPositionStrip (out, bottom (work, 30));
    layoutBanner (out, in, work, x0, B);

    const int BH = work.getHeight();
    // L is the bottom panel's height; 66 covers the 46 px transport row and its two 10 px gaps. L
    // is 42% of the body within 220 to 330. If that leaves the columns under 220 px, L gives way
    // down to 180. At BH = 500, L first comes to 220, then drops to 214 so the columns keep 220.
    int L = clampTo (roundEven (0.42 * BH), 220, 330);
    if (BH - L - 66 < 220)
        L = std::max (180, BH - 286);
    const int U = clampTo (BH - L - 66, 180, BH);

    layoutEditColumns (out, in, top (work, U), B);
    top (work, 10);

    layoutTransportRow<7> (out, top (work, 46), 46,
                           {{ { C::playButton, 125 }, { C::pauseButton, 125 }, { C::stopButton, 125 },
                              { C::moveUpButton, 145 }, { C::moveDownButton, 155 },
                              { C::undockVideoButton, 190 }, { C::songNotesButton, 125 } }},
                           clampTo (B / 130, 5, 10), 990.0, 62);
    // Live Extend is placed only in the show-mode transport row.
    out.hide (C::liveExtendButton);
    top (work, 10);

    // The bottom panel takes everything left, which equals L unless U was clamped.
    layoutBottomPanel (out, in, work);
}

void layoutShowMode (MainScreenLayout& out, const MainScreenLayoutInput& in)
{
    const int x0 = 10, B = std::max (in.width - 20, 0);
    Rect work (x0, 10, B, std::max (in.height - 20, 0));

    layoutBanner (out, in, work, x0, B);
    // Show mode has no column headers or bottom panel. These three controls are hidden, and the
    // setlist, track-info and card areas keep their empty defaults.
    out.hide (C::selectedSongLabel);
    out.hide (C::expandSetlistButton);
    out.hide (C::trackInfoTooltipLabel);

    // The bottom band holds a 50 px transport row above the position strip, which gets the
    // remaining 42 px.
    auto band = bottom (work, 92);
    const int middleTop = work.getY(), M = work.getHeight();
    const int contentHeight = std::max (std::max (M - 10, 0) - 34, 0);

    // Content splits into halves at B / 2; with an odd B the right half gets the extra pixel.
    const Rect list (x0 + 5, middleTop + 39, std::max (B / 2 - 10, 0), contentHeight);
    out.place (C::playlistBox, list);
    out.place (C::dropHintLabel, list.reduced (20));

    const Rect media (x0 + B / 2 + 5, middleTop + 39, std::max (B - B / 2 - 10, 0), contentHeight);
    if (in.videoDocked)
        out.place (C::videoComponent, media);
    layoutSongNotes (out, in, media);

    auto buttonRow = top (band, 50);
    // Buttons are at most 42 px high and centred vertically in the 50 px row.
    layoutTransportRow<11> (out, buttonRow.withSizeKeepingCentre (buttonRow.getWidth(), std::min (42, buttonRow.getHeight())),
                            std::min (42, buttonRow.getHeight()),
                            {{ { C::playButton, 120 }, { C::pauseButton, 120 }, { C::stopButton, 120 },
                               { C::moveUpButton, 135 }, { C::moveDownButton, 145 }, { C::undockVideoButton, 180 },
                               { C::songNotesButton, 120 }, { C::songsSetlistsButton, 150 },
                               { C::removeTrackButton, 140 }, { C::clearSetlistButton, 150 },
                               { C::liveExtendButton, 155 } }},
                            clampTo (B / 140, 4, 10), 1535.0, 54);

    layoutPositionStrip (out, band);
}
} // namespace

MainScreenLayout computeMainScreenLayout (const MainScreenLayoutInput& in)
{
    MainScreenLayout out;
    layoutHeader (out, in);

    // Both modes skip the header height on their own, so the header's placement does not depend on
    // the body.
    if (in.showMode)
        layoutShowMode (out, in);
    else
        layoutEditMode (out, in);

    return out;
}

void placePanelControls (const MainScreenLayout& layout, juce::Point<int> panelOrigin,
                         std::initializer_list<std::pair<ScreenControl, juce::Component*>> controls)
{
    // Null components and controls this pass left alone are skipped, so their bounds stay as they
    // were.
    for (const auto& [id, component] : controls)
        if (component != nullptr && layout.isPlaced (id))
        {
            const auto r = layout[id];
            // A hidden control gets the empty rectangle as it is, not shifted by the origin, so it
            // stays empty at zero instead of moving to a negative position.
            component->setBounds (r == Rect() ? r : r - panelOrigin);
        }
}
