/*
 * Checks computeMainScreenLayout, which turns a window size, mode, bottom tab and flags into
 * rectangles for named screen areas and for each ScreenControl. Tables of expected rectangles go
 * through expectAll, which reads each entry with a stored accessor so a failure names the field
 * and prints both rectangles. The layout tells apart a control it places at an empty rectangle,
 * which hides it, from one it leaves unplaced, whose bounds isPlaced reports as kept. Later tests
 * sweep sizes and check properties instead of exact numbers: the vertical split, the notes strip's
 * switch from two rows to one, and controls staying inside the window.
 */
#include <gtest/gtest.h>
#include "ui/MainScreenLayout.h"

namespace
{
using C = ScreenControl;
using Rect = juce::Rectangle<int>;

// Builds the edit-mode input with the video docked in the middle column; showMode and
// preShowCheckActive are left at their defaults, and tests that need them set them afterwards.
MainScreenLayoutInput editMode (int w, int h, BottomPanelTab tab)
{
    MainScreenLayoutInput in;
    in.width = w;
    in.height = h;
    in.bottomPanelTab = tab;
    in.videoDocked = true;
    return in;
}

// One row of a table: a label for failure messages, a function pointer that reads one rectangle
// from a layout, and the rectangle expected.
struct Expected
{
    const char* what;
    // A plain function pointer works because the lambdas made by the macros below capture nothing.
    Rect (*get) (const MainScreenLayout&);
    Rect rect;
};

// AREA reads a rectangle member of the layout; CONTROL reads a control through operator[] with the
// ScreenControl of that name. The stringised name labels the failure.
#define AREA(name, x, y, w, h)    Expected { #name, [] (const MainScreenLayout& l) { return l.name; }, Rect (x, y, w, h) }
#define CONTROL(name, x, y, w, h) Expected { #name, [] (const MainScreenLayout& l) { return l[C::name]; }, Rect (x, y, w, h) }

void expectAll (const MainScreenLayout& layout, std::initializer_list<Expected> table)
{
    for (const auto& e : table)
        EXPECT_EQ (e.get (layout), e.rect) << e.what << " is " << e.get (layout).toString() << ", expected " << e.rect.toString();
}

// The rectangles below were worked out by hand from the layout rules (not by running the code).

TEST (MainScreenLayout, SmallestWindowEditModeTrackTab)
{
    // At 900 x 650 the header buttons are packed inward from the right with 8 px gaps, e.g. help
    // ends at 689 + 75 = 764, 8 px before showModeButton at 772. Zero rectangles mark controls
    // placed but hidden here, such as liveExtendButton outside show mode and the MIDI panel on the
    // track tab.
    expectAll (computeMainScreenLayout (editMode (900, 650, BottomPanelTab::track)), {
        // header, right to left
        CONTROL (showModeButton, 772, 10, 112, 44), CONTROL (helpButton, 689, 10, 75, 44),
        CONTROL (settingsButton, 553, 10, 128, 44), CONTROL (preShowCheckButton, 415, 10, 130, 44),
        CONTROL (intermissionButton, 279, 10, 128, 44), AREA (headerCaptionArea, 196, 10, 75, 44),
        AREA (preShowBannerArea, 0, 0, 0, 0),
        // columns: body 528 high, columns 240, panels 222
        AREA (setlistPanelArea, 14, 78, 300, 240), AREA (trackInfoPanelArea, 596, 78, 290, 240),
        CONTROL (songsSetlistsButton, 188, 86, 120, 28), CONTROL (expandSetlistButton, 60, 86, 120, 28),
        CONTROL (playlistBox, 19, 117, 290, 148), CONTROL (dropHintLabel, 39, 137, 250, 108),
        CONTROL (saveSetlistButton, 19, 274, 92, 39), CONTROL (removeTrackButton, 118, 274, 92, 39),
        CONTROL (clearSetlistButton, 217, 274, 92, 39),
        CONTROL (selectedSongLabel, 477, 85, 0, 30), CONTROL (videoComponent, 327, 117, 256, 196),
        AREA (notesPanelArea, 327, 117, 256, 196), CONTROL (trackInfoTooltipLabel, 674, 124, 59, 27),
        // two-row notes strip (236 wide)
        CONTROL (songNotesEditor, 337, 127, 236, 94), CONTROL (notesTopButton, 523, 227, 50, 34),
        CONTROL (findLyricsButton, 435, 227, 82, 34), CONTROL (notesTextSizeLabel, 337, 227, 52, 34),
        CONTROL (notesTextSizeSlider, 392, 227, 37, 34), CONTROL (autoScrollToggle, 337, 227, 0, 34),
        CONTROL (scrollSpeedLabel, 337, 267, 38, 34), CONTROL (scrollSpeedSlider, 378, 267, 74, 34),
        CONTROL (scrollDelayLabel, 458, 267, 38, 34), CONTROL (scrollDelaySlider, 499, 267, 74, 34),
        // transport scaled by 836 / 990
        CONTROL (playButton, 14, 328, 106, 46), CONTROL (pauseButton, 126, 328, 106, 46),
        CONTROL (stopButton, 238, 328, 106, 46), CONTROL (moveUpButton, 350, 328, 122, 46),
        CONTROL (moveDownButton, 478, 328, 131, 46), CONTROL (undockVideoButton, 615, 328, 160, 46),
        CONTROL (songNotesButton, 781, 328, 106, 46), CONTROL (liveExtendButton, 0, 0, 0, 0),
        // bottom panel
        CONTROL (trackTabButton, 14, 384, 174, 42), CONTROL (midiLightingTabButton, 195, 384, 218, 42),
        AREA (trackPanelArea, 15, 434, 870, 171), AREA (midiLightingPanelArea, 0, 0, 0, 0),
        AREA (audioLoudnessCardArea, 28, 481, 330, 111), AREA (performanceAdjustmentsCardArea, 367, 481, 248, 111),
        AREA (trackOptionsCardArea, 624, 481, 248, 111), AREA (programChangeCardArea, 0, 0, 0, 0),
        CONTROL (volumeLabel, 39, 521, 58, 34), CONTROL (songGainSlider, 97, 521, 250, 34),
        CONTROL (targetLufsLabel, 39, 560, 76, 21), CONTROL (targetLufsField, 115, 562, 60, 17),
        CONTROL (analyseTrackButton, 181, 562, 116, 17), CONTROL (measuredLufsLabel, 303, 560, 44, 21),
        CONTROL (analysePlaylistButton, 193, 582, 154, 0), CONTROL (peakSafeLimiterToggle, 39, 581, 148, 0),
        CONTROL (keyLabel, 378, 521, 58, 30), CONTROL (keyDownButton, 441, 521, 34, 30),
        CONTROL (keyResetButton, 480, 521, 85, 30), CONTROL (keyUpButton, 570, 521, 34, 30),
        CONTROL (tempoResetButton, 480, 551, 85, 0),
        CONTROL (resetKeyTempoButton, 378, 551, 71, 30), CONTROL (startEndButton, 455, 551, 71, 30),
        CONTROL (sectionsButton, 532, 551, 72, 30),
        CONTROL (songColourButton, 635, 521, 226, 10), CONTROL (afterSongButton, 635, 537, 226, 10),
        CONTROL (multitrackRoutingButton, 635, 553, 110, 10), CONTROL (editMultitrackButton, 751, 553, 110, 10),
        CONTROL (smartMixerButton, 635, 569, 226, 10),
        // position strip
        CONTROL (positionLabel, 14, 611, 60, 20), CONTROL (lengthLabel, 826, 611, 60, 20),
        AREA (positionBarArea, 82, 611, 736, 20),
    });
}

TEST (MainScreenLayout, SmallestWindowEditModeMidiTab)
{
    // On the MIDI and lighting tab the same panel rectangle (15, 434, 870, 171) moves to
    // midiLightingPanelArea, and the track panel and its cards become empty.
    const auto layout = computeMainScreenLayout (editMode (900, 650, BottomPanelTab::midiLighting));
    expectAll (layout, {
        AREA (trackPanelArea, 0, 0, 0, 0), AREA (midiLightingPanelArea, 15, 434, 870, 171),
        AREA (audioLoudnessCardArea, 0, 0, 0, 0),
        AREA (programChangeCardArea, 28, 481, 248, 111), AREA (automationRecordingCardArea, 285, 481, 314, 111),
        AREA (lightingCueCardArea, 608, 481, 264, 111),
        CONTROL (midiDestinationLabel, 512, 449, 92, 30), CONTROL (midiDestinationSelector, 610, 449, 262, 30),
        CONTROL (programChangeField, 39, 523, 64, 34), CONTROL (setProgramChangeButton, 110, 523, 155, 34),
        CONTROL (recordCcButton, 296, 521, 292, 38), CONTROL (recordNotesButton, 296, 567, 292, 14),
        CONTROL (lightingModeSelector, 616, 515, 248, 24), CONTROL (playbackToLabel, 616, 543, 82, 26),
        CONTROL (lightingRouteSelector, 698, 544, 166, 24),
        CONTROL (lightingCueField, 616, 572, 64, 12), CONTROL (setLightingButton, 685, 572, 179, 12),
        CONTROL (maestroShowButton, 0, 0, 0, 0), CONTROL (recordLightingButton, 0, 0, 0, 0),
    });

    // The TRACK tab's controls keep whatever bounds they had; this pass leaves them alone.
    EXPECT_FALSE (layout.isPlaced (C::songGainSlider));
    EXPECT_FALSE (layout.isPlaced (C::keyResetButton));
}

TEST (MainScreenLayout, FullHdEditModeTrackTab)
{
    // At 1920 x 1080 the transport keeps its design widths and is centred: it spans 435 to 1485,
    // whose middle is 960. The notes panel leaves 998 px for the strip, well over 620, so its
    // controls share one row.
    expectAll (computeMainScreenLayout (editMode (1920, 1080, BottomPanelTab::track)), {
        CONTROL (showModeButton, 1756, 10, 148, 44), CONTROL (helpButton, 1656, 10, 92, 44),
        CONTROL (settingsButton, 1458, 10, 190, 44), CONTROL (preShowCheckButton, 1245, 10, 205, 44),
        CONTROL (intermissionButton, 1052, 10, 185, 44), AREA (headerCaptionArea, 196, 10, 848, 44),
        // body 958 high: panels 330, columns 562
        AREA (setlistPanelArea, 14, 78, 470, 562), AREA (trackInfoPanelArea, 1536, 78, 370, 562),
        CONTROL (songsSetlistsButton, 327, 86, 151, 28), CONTROL (expandSetlistButton, 168, 86, 151, 28),
        CONTROL (playlistBox, 19, 117, 460, 470), CONTROL (dropHintLabel, 39, 137, 420, 430),
        CONTROL (saveSetlistButton, 19, 596, 148, 39), CONTROL (removeTrackButton, 174, 596, 148, 39),
        CONTROL (clearSetlistButton, 329, 596, 150, 39),
        CONTROL (selectedSongLabel, 651, 85, 718, 30), CONTROL (videoComponent, 501, 117, 1018, 518),
        CONTROL (trackInfoTooltipLabel, 1614, 124, 139, 27),
        // one-row notes strip (998 wide)
        CONTROL (songNotesEditor, 511, 127, 998, 454), CONTROL (autoScrollToggle, 511, 587, 118, 38),
        CONTROL (findLyricsButton, 635, 587, 108, 38), CONTROL (notesTopButton, 1443, 587, 66, 38),
        CONTROL (notesTextSizeLabel, 749, 587, 68, 38), CONTROL (notesTextSizeSlider, 820, 587, 134, 38),
        CONTROL (scrollSpeedLabel, 960, 587, 42, 38), CONTROL (scrollSpeedSlider, 1005, 587, 190, 38),
        CONTROL (scrollDelayLabel, 1201, 587, 42, 38), CONTROL (scrollDelaySlider, 1246, 587, 191, 38),
        // transport at design widths, centred
        CONTROL (playButton, 435, 650, 125, 46), CONTROL (pauseButton, 570, 650, 125, 46),
        CONTROL (stopButton, 705, 650, 125, 46), CONTROL (moveUpButton, 840, 650, 145, 46),
        CONTROL (moveDownButton, 995, 650, 155, 46), CONTROL (undockVideoButton, 1160, 650, 190, 46),
        CONTROL (songNotesButton, 1360, 650, 125, 46),
        CONTROL (trackTabButton, 14, 706, 190, 42), CONTROL (midiLightingTabButton, 211, 706, 245, 42),
        AREA (trackPanelArea, 15, 756, 1890, 279),
        AREA (audioLoudnessCardArea, 28, 803, 738, 219), AREA (performanceAdjustmentsCardArea, 775, 803, 554, 219),
        AREA (trackOptionsCardArea, 1338, 803, 554, 219),
        CONTROL (volumeLabel, 39, 843, 58, 34), CONTROL (songGainSlider, 97, 843, 658, 34),
        CONTROL (targetLufsLabel, 39, 882, 76, 34), CONTROL (targetLufsField, 115, 884, 60, 30),
        CONTROL (analyseTrackButton, 181, 884, 116, 30), CONTROL (measuredLufsLabel, 303, 882, 452, 34),
        CONTROL (analysePlaylistButton, 579, 922, 176, 26), CONTROL (peakSafeLimiterToggle, 39, 921, 534, 28),
        CONTROL (keyLabel, 786, 843, 58, 34), CONTROL (keyDownButton, 849, 843, 34, 34),
        CONTROL (keyResetButton, 888, 843, 391, 34), CONTROL (keyUpButton, 1284, 843, 34, 34),
        CONTROL (tempoLabel, 786, 883, 58, 34), CONTROL (tempoResetButton, 888, 883, 391, 34),
        CONTROL (resetKeyTempoButton, 786, 981, 173, 30), CONTROL (startEndButton, 965, 981, 173, 30),
        CONTROL (sectionsButton, 1144, 981, 174, 30),
        CONTROL (songColourButton, 1349, 843, 532, 30), CONTROL (afterSongButton, 1349, 879, 532, 30),
        CONTROL (multitrackRoutingButton, 1349, 915, 263, 30), CONTROL (editMultitrackButton, 1618, 915, 263, 30),
        CONTROL (smartMixerButton, 1349, 951, 532, 30),
        CONTROL (positionLabel, 14, 1041, 60, 20), CONTROL (lengthLabel, 1846, 1041, 60, 20),
        AREA (positionBarArea, 82, 1041, 1756, 20),
    });
}

TEST (MainScreenLayout, SmallestWindowShowMode)
{
    // Show mode drops help, settings and setlist expansion, gives the playlist and video two 430 x
    // 430 squares, moves eleven buttons into one row at the bottom, and empties the track and MIDI
    // panels.
    auto in = editMode (900, 650, BottomPanelTab::track);
    in.showMode = true;
    const auto layout = computeMainScreenLayout (in);

    expectAll (layout, {
        CONTROL (showModeButton, 772, 10, 112, 44), CONTROL (preShowCheckButton, 634, 10, 130, 44),
        CONTROL (intermissionButton, 498, 10, 128, 44), CONTROL (helpButton, 0, 0, 0, 0),
        CONTROL (settingsButton, 0, 0, 0, 0), CONTROL (expandSetlistButton, 0, 0, 0, 0),
        AREA (headerCaptionArea, 196, 10, 294, 44),
        CONTROL (playlistBox, 15, 113, 430, 430), CONTROL (videoComponent, 455, 113, 430, 430),
        // widths 64, 64, 64, 72, 77, 96, 64, 80, 75, 80, 83 with gaps of 6 from the left edge
        CONTROL (playButton, 10, 552, 64, 42), CONTROL (pauseButton, 80, 552, 64, 42),
        CONTROL (stopButton, 150, 552, 64, 42), CONTROL (moveUpButton, 220, 552, 72, 42),
        CONTROL (moveDownButton, 298, 552, 77, 42), CONTROL (undockVideoButton, 381, 552, 96, 42),
        CONTROL (songNotesButton, 483, 552, 64, 42), CONTROL (songsSetlistsButton, 553, 552, 80, 42),
        CONTROL (removeTrackButton, 639, 552, 75, 42), CONTROL (clearSetlistButton, 720, 552, 80, 42),
        CONTROL (liveExtendButton, 806, 552, 83, 42),
        CONTROL (positionLabel, 10, 609, 60, 20), CONTROL (lengthLabel, 830, 609, 60, 20),
        AREA (positionBarArea, 78, 603, 744, 32),
        AREA (trackInfoPanelArea, 0, 0, 0, 0), AREA (trackPanelArea, 0, 0, 0, 0),
        AREA (midiLightingPanelArea, 0, 0, 0, 0), AREA (audioLoudnessCardArea, 0, 0, 0, 0),
    });

    EXPECT_FALSE (layout.isPlaced (C::songGainSlider)); // hidden by the mode, bounds kept
    // By contrast findLyricsButton is placed, at an empty rectangle, which hides it.
    EXPECT_EQ (layout[C::findLyricsButton], Rect());
}

// Body heights that exercise each branch of the vertical split.
TEST (MainScreenLayout, VerticalSplitKeepsColumnsAndPanelsUsable)
{
    struct Case { int bodyHeight, columns, panels; };
    // columns is the setlist panel's height and panels runs from the tab buttons' top to the track
    // panel's bottom; in every row columns + panels is 66 less than the body height, e.g. 528 -
    // 240 - 222 = 66.
    const Case cases[] { { 528, 240, 222 }, { 400, 180, 154 }, { 450, 204, 180 }, { 500, 220, 214 } };

    for (const auto& c : cases)
    {
        // body = H - 28 - 30 - 64
        const auto layout = computeMainScreenLayout (editMode (1100, c.bodyHeight + 122, BottomPanelTab::track));
        EXPECT_EQ (layout.setlistPanelArea.getHeight(), c.columns) << c.bodyHeight;
        // For the smallest window: track panel bottom 434 + 171 = 605, plus 1, minus the tab top
        // 384 gives 222.
        EXPECT_EQ (layout.trackPanelArea.getBottom() + 1 - layout[C::trackTabButton].getY(), c.panels) << c.bodyHeight;
    }
}

TEST (MainScreenLayout, PreShowBannerShrinksTheBody)
{
    auto in = editMode (900, 650, BottomPanelTab::track);
    in.preShowCheckActive = true;
    const auto layout = computeMainScreenLayout (in);

    // The banner sits inside the body at (19, 79), 30 high; with its gap it takes 38 px, which
    // moves the setlist panel's top from 78 to 116.
    EXPECT_EQ (layout.preShowBannerArea, Rect (19, 79, 862, 30));
    // body 528 - 38 = 490: L = 220 leaves 204 for the columns, so L = 204 and the columns get 220
    EXPECT_EQ (layout.setlistPanelArea, Rect (14, 116, 300, 220));
}

TEST (MainScreenLayout, NotesStripNeedsSixHundredTwentyPixelsForOneRow)
{
    bool sawOneRow = false, sawTwoRows = false;

    // Every width from 900 to 2000 at height 1080; the strip counts as one row when the
    // scroll-speed slider's top equals the text-size slider's, and the 620 px threshold applies to
    // the notes panel less 10 px on each side.
    for (int width = 900; width <= 2000; ++width)
    {
        const auto l = computeMainScreenLayout (editMode (width, 1080, BottomPanelTab::track));
        const int a = l.notesPanelArea.reduced (10).getWidth();
        const bool oneRow = l[C::scrollSpeedSlider].getY() == l[C::notesTextSizeSlider].getY();
        EXPECT_EQ (oneRow, a >= 620) << "notes width " << a;
        (oneRow ? sawOneRow : sawTwoRows) = true;
    }

    // Ensures the sweep crosses the threshold, so the equality above is tested both ways.
    EXPECT_TRUE (sawOneRow && sawTwoRows);
}

// Every size the window allows, each tab: placed controls stay in the window and the
// transport buttons never overlap.
TEST (MainScreenLayout, EverySizeKeepsControlsInsideTheWindow)
{
    // The smallest window, two common sizes in between, and 3840 x 2160.
    const std::pair<int, int> sizes[] { { 900, 650 }, { 1100, 750 }, { 1920, 1080 }, { 3840, 2160 } };
    const C transport[] { C::playButton, C::pauseButton, C::stopButton, C::moveUpButton, C::moveDownButton,
                          C::undockVideoButton, C::songNotesButton };

    for (const auto& [w, h] : sizes)
        for (auto tab : { BottomPanelTab::track, BottomPanelTab::midiLighting })
        {
            const auto layout = computeMainScreenLayout (editMode (w, h, tab));
            const Rect window (0, 0, w, h);

            // Unplaced controls keep bounds from elsewhere and empty ones are hidden, so only
            // placed, non-empty controls have a position to check.
            for (size_t i = 0; i < (size_t) C::count; ++i)
                if (layout.controls[i].has_value() && ! layout.controls[i]->isEmpty())
                    EXPECT_TRUE (window.contains (*layout.controls[i])) << w << "x" << h << " control " << i;

            // Neighbouring transport buttons may touch but not overlap: each right edge, which is
            // exclusive, must be at or left of the next button's x.
            for (size_t i = 0; i + 1 < std::size (transport); ++i)
                EXPECT_LE (layout[transport[i]].getRight(), layout[transport[i + 1]].getX());

            // Exactly one bottom panel area is non-empty, the one for the chosen tab.
            EXPECT_FALSE ((tab == BottomPanelTab::track ? layout.trackPanelArea : layout.midiLightingPanelArea).isEmpty());
            EXPECT_TRUE ((tab == BottomPanelTab::track ? layout.midiLightingPanelArea : layout.trackPanelArea).isEmpty());
        }
}
} // namespace
