/*
 * Tests the position strip on its own, using a setlist with one 200 s song and a 1000 x 700
 * parent. Lambdas hand the strip the fixture's show-mode flag and playhead, record each seek in
 * `seeks`, and turn each Start / End request into `editor.open()`. Each test sends mouse events
 * built in parent coordinates. It then checks the recorded seeks, the editor's state, the bounds
 * and texts, snapshot pixels, and the area the strip reports as changed by the playhead.
 */
#include <gtest/gtest.h>

#include "song/MarkerRules.h"
#include "timeline/PositionStrip.h"
#include "support/SongEdits.h"

// The position strip on its own, placed as the screen places it, with the seeks and the
// Start / End requests recorded instead of a player.

namespace
{
class PositionStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlaylistItem item;
        item.durationSeconds = 200.0;
        setlist.addSong (item);
        setlist.selectRow (0);

        parent.setSize (1000, 700);
        parent.addAndMakeVisible (strip);
        // These lambdas capture `this`, so a test that changes `showMode` or `playhead` between
        // calls changes what the strip reads on its next call.
        strip.isShowMode = [this] { return showMode; };
        strip.getPlayhead = [this] { return playhead; };
        strip.onSeek = [this] (int x, bool chase) { seeks.push_back ({ x, chase }); };
        strip.onOpenStartEnd = [this] { editor.open(); };
        // The bar and both label rectangles are given in parent coordinates. The first test checks
        // that the strip's own bounds become their union, with the bar grown by 6 px.
        strip.place (bar, { 14, 611, 60, 20 }, { 826, 611, 60, 20 });
    }

    // `clicks` becomes the event's click count; the double-click test passes 2.
    juce::MouseEvent mouseAt (int x, int y, int clicks = 1)
    {
        // Built in the parent's coordinates, as the screen sees the pointer, then handed to the strip.
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &parent, &parent, now, p, now, clicks, false)
            .getEventRelativeTo (&strip);
    }

    // The tests compute expected pixels with the same rule, bar and 200 s length as the strip, so
    // they compare exact integers, not approximate positions.
    int xOf (double seconds) const { return MarkerRules::xOfTime (seconds, bar.getX(), bar.getWidth(), 200.0); }

    // One recorded `onSeek` call. `operator==` lets `EXPECT_EQ` compare whole vectors, element by
    // element, in call order.
    struct Seek
    {
        int x;
        bool chase;
        bool operator== (const Seek& o) const { return x == o.x && chase == o.chase; }
    };

    SetlistModel setlist;
    // Refers to the setlist's live items, so assertions see edits made through the editor or
    // `giveSong`.
    const juce::Array<PlaylistItem>& songs { setlist.getItems() };
    bool showMode = false;
    PositionStrip::Playhead playhead;
    std::vector<Seek> seeks;
    // `editor` must stay declared above `strip`. Members are built in declaration order, and
    // `strip` takes a reference to `editor` when it is constructed.
    StartEndEditor editor { setlist, [this] { return showMode; } };
    juce::Component parent;
    PositionStrip strip { setlist, editor };
    // Runs from x 82 to 818, between the position label (x 14 to 74) and the length label (x 826
    // to 886).
    const juce::Rectangle<int> bar { 82, 611, 736, 20 };
};

TEST_F (PositionStripTest, ItsBoundsReachBeyondTheBarAndHoldTheLabels)
{
    EXPECT_EQ (strip.getBarArea(), bar);
    // Worked example: the bar grown by 6 is (76, 605, 748, 32). Its union with both labels is (14,
    // 605, 872, 32).
    EXPECT_EQ (strip.getBounds(), bar.expanded (6).getUnion ({ 14, 611, 60, 20 }).getUnion ({ 826, 611, 60, 20 }));
    // Label bounds are relative to the strip; adding the strip's position turns them back into
    // parent coordinates.
    EXPECT_EQ (strip.getPositionLabel().getBounds() + strip.getPosition(), juce::Rectangle<int> (14, 611, 60, 20));
    EXPECT_EQ (strip.getLengthLabel().getBounds() + strip.getPosition(), juce::Rectangle<int> (826, 611, 60, 20));

    strip.setTimes ("1:02", "3:20");
    EXPECT_EQ (strip.getPositionText(), "1:02");
    EXPECT_EQ (strip.getLengthText(), "3:20");
    strip.setLengthText ("3:21");
    EXPECT_EQ (strip.getLengthText(), "3:21");

    // Only the bar and the labels take the mouse.
    const auto origin = strip.getPosition();
    EXPECT_TRUE (strip.hitTest (bar.getCentreX() - origin.x, bar.getCentreY() - origin.y));
    // 3 px above the bar is still inside the strip's 6 px margin, but it is neither bar nor label,
    // so the hit test fails.
    EXPECT_FALSE (strip.hitTest (bar.getCentreX() - origin.x, bar.getY() - 3 - origin.y));
}

TEST_F (PositionStripTest, APressSeeksTheDragFollowsAndTheReleaseChases)
{
    const int y = bar.getCentreY();
    strip.mouseDown (mouseAt (xOf (100.0), y));
    EXPECT_TRUE (strip.isSeekDragging());
    strip.mouseDrag (mouseAt (xOf (50.0), y));
    strip.mouseUp (mouseAt (bar.getRight() + 40, y));
    EXPECT_FALSE (strip.isSeekDragging());
    // The press and the drag seek without chasing, and only the release chases. The release is
    // still reported even though it lies 40 px past the bar's right edge.
    EXPECT_EQ (seeks, (std::vector<Seek> { { xOf (100.0), false }, { xOf (50.0), false }, { bar.getRight() + 40, true } }));

    // Outside the bar nothing happens, also on the way out of a press that did not start there.
    seeks.clear();
    // This press lands 3 px above the bar, so no drag starts, and the drag and release that follow
    // on the bar record nothing.
    strip.mouseDown (mouseAt (xOf (100.0), bar.getY() - 3));
    strip.mouseDrag (mouseAt (xOf (120.0), y));
    strip.mouseUp (mouseAt (xOf (120.0), y));
    EXPECT_TRUE (seeks.empty());
}

TEST_F (PositionStripTest, APressOnAMarkerMovesItInsteadOfSeeking)
{
    ::giveSong (setlist, 0, [&] (PlaylistItem& s) { s.trimStart = 50.0; });
    const int y = bar.getCentreY();

    // The press is 10 px right of the START marker and still grabs it rather than seeking.
    strip.mouseDown (mouseAt (xOf (50.0) + 10, y));
    EXPECT_EQ (editor.getDraggedTrimMarker(), StartEndEditor::startMarker);
    strip.mouseUp (mouseAt (xOf (80.0), y));
    // The release pixel is converted back with `timeAtX`, so `trimStart` is whatever time that
    // pixel maps to, not exactly 80 s.
    EXPECT_DOUBLE_EQ (songs[0].trimStart, MarkerRules::timeAtX (xOf (80.0), bar.getX(), bar.getWidth(), 200.0));
    EXPECT_TRUE (seeks.empty());

    // In Show Mode the same press seeks.
    showMode = true;
    strip.mouseDown (mouseAt (xOf (80.0), y));
    strip.mouseUp (mouseAt (xOf (80.0), y));
    EXPECT_EQ (seeks, (std::vector<Seek> { { xOf (80.0), false }, { xOf (80.0), true } }));
}

TEST_F (PositionStripTest, ADoubleClickSeeksAndSwitchesStartEndEditing)
{
    // A double click on the bar gives one chased seek and opens Start / End editing through
    // `onOpenStartEnd`.
    strip.mouseDoubleClick (mouseAt (xOf (30.0), bar.getCentreY(), 2));
    EXPECT_EQ (seeks, (std::vector<Seek> { { xOf (30.0), true } }));
    EXPECT_TRUE (editor.isEditing());

    seeks.clear();
    for (bool stage : { true, false })
    {
        showMode = stage;
        // In Show Mode the double click lands on the bar; in edit mode it lands 3 px below it.
        // Neither case seeks, and editing stays open.
        const int y = stage ? bar.getCentreY() : bar.getBottom() + 3;   // Show Mode, or off the bar
        strip.mouseDoubleClick (mouseAt (xOf (30.0), y, 2));
    }
    EXPECT_TRUE (seeks.empty());
    EXPECT_TRUE (editor.isEditing());
}

TEST_F (PositionStripTest, TheEditedSongShowsItsMarkersAndThePlayedPart)
{
    auto pixel = [this] (int x, int y)
    {
        // A fresh snapshot is taken on each call. Subtracting the strip's position turns parent
        // coordinates into image coordinates.
        const auto image = strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (x - strip.getX(), y - strip.getY());
    };
    const juce::Colour startColour { 0xff34d399 }, endColour { 0xffffb020 }, played { 0xff3b82f6 };
    // Markers are sampled 3 px above the bar, inside the strip's 6 px margin.
    const int markerY = bar.getY() - 3;

    EXPECT_NE (pixel (bar.getX() + 1, markerY), startColour) << "no START marker while not editing";
    editor.open();
    EXPECT_EQ (pixel (bar.getX() + 1, markerY), startColour);
    EXPECT_EQ (pixel (bar.getRight(), markerY), endColour);

    playhead.lengthSeconds = 200.0;
    // The playhead is halfway through 200 s, so 50 s lies in the played part and 150 s does not.
    playhead.positionSeconds = 100.0;
    EXPECT_EQ (pixel (xOf (50.0), bar.getCentreY()), played);
    EXPECT_NE (pixel (xOf (150.0), bar.getCentreY()), played);
}
} // namespace

namespace
{
// Every pixel of the strip outside the area, between two pictures of it.
bool sameOutside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! area.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST_F (PositionStripTest, WhilePlayingOnlyWhatThePlayheadChangedIsRepainted)
{
    ::giveSong (setlist, 0, [] (PlaylistItem& item)
    {
        item.sections.add ({ "Verse", 40.0, false, -1 });
        item.sections.add ({ "Chorus", 90.0, true, -1 });
    });
    playhead.playingRow = 0;
    playhead.playStartSeconds = 10.0;
    // The played range is 10 s to 190 s of row 0, the only row.
    playhead.playEndSeconds = 190.0;
    auto picture = [this] { return strip.createComponentSnapshot (strip.getLocalBounds(), true, 1.0f); };

    for (bool stage : { false, true })
    {
        SCOPED_TRACE (stage ? "Show Mode" : "edit mode");
        showMode = stage;
        playhead.lengthSeconds = 0.0;
        playhead.positionSeconds = 0.0;
        // Each pass starts from length 0 and position 0. The area left over from the previous pass
        // is taken and thrown away.
        strip.takeChangedPlayheadArea();

        // The length becoming known redraws the bar.
        playhead.lengthSeconds = 200.0;
        EXPECT_EQ (strip.takeChangedPlayheadArea(), bar);
        // Taking the area also clears it, so a second take with no change in between is empty.
        EXPECT_TRUE (strip.takeChangedPlayheadArea().isEmpty()) << "nothing moved";

        // Forward steps, from the first pixels to the middle: only the moving end is returned,
        // and nothing outside it looks different.
        for (auto [from, to] : { std::pair { 10.2, 10.5 }, std::pair { 10.5, 11.3 }, std::pair { 99.0, 99.4 }, std::pair { 99.4, 104.0 } })
        {
            playhead.positionSeconds = from;
            // Settles at `from` and clears the pending area before the "before" snapshot, so
            // `changed` covers only the step to `to`.
            strip.takeChangedPlayheadArea();
            const auto before = picture();
            playhead.positionSeconds = to;
            const auto changed = strip.takeChangedPlayheadArea();
            if (changed.isEmpty())
            {
                // A small step may move no pixel. Then nothing may be reported, and the whole
                // picture must be unchanged.
                EXPECT_TRUE (sameOutside (before, picture(), {})) << from << " -> " << to;
                continue;
            }
            EXPECT_TRUE (bar.contains (changed));
            // Less than a quarter of the bar means under 184 px of the 736 px bar.
            EXPECT_LT (changed.getWidth(), bar.getWidth() / 4) << from << " -> " << to;
            // `changed` is in parent coordinates, so the strip's position is subtracted to match
            // the snapshot's.
            EXPECT_TRUE (sameOutside (before, picture(), changed - strip.getPosition())) << from << " -> " << to;
        }

        // Back, a new tempo or play range, or another row: the whole bar.
        playhead.positionSeconds = 50.0;
        EXPECT_EQ (strip.takeChangedPlayheadArea(), bar);
        playhead.tempoRatio = 1.1;
        EXPECT_EQ (strip.takeChangedPlayheadArea(), bar);
        playhead.tempoRatio = 1.0;
        // Each reset is taken right away, so the next expectation sees only its own change.
        strip.takeChangedPlayheadArea();
        playhead.playEndSeconds = 180.0;
        EXPECT_EQ (strip.takeChangedPlayheadArea(), bar);
        playhead.playEndSeconds = 190.0;
        strip.takeChangedPlayheadArea();
        playhead.playingRow = -1;
        EXPECT_EQ (strip.takeChangedPlayheadArea(), bar);
        playhead.playingRow = 0;
    }
}

TEST_F (PositionStripTest, TimesInSecondsShowWholeSecondsAndGiveWayToTexts)
{
    strip.setTimesInSeconds (62.9, 200.0);
    // 62.9 s shows as 1:02: the seconds are cut down to the whole second, not rounded. 200 s shows
    // as 3:20.
    EXPECT_EQ (strip.getPositionText(), "1:02");
    EXPECT_EQ (strip.getLengthText(), "3:20");

    // A text set in between is replaced even though the seconds did not change.
    strip.setTimes ("0:00", "0:00");
    // 62.2 s is the same whole second as before, yet the texts set in between are overwritten.
    strip.setTimesInSeconds (62.2, 200.5);
    EXPECT_EQ (strip.getPositionText(), "1:02");
    EXPECT_EQ (strip.getLengthText(), "3:20");
    strip.setLengthText ("9:99");
    strip.setTimesInSeconds (62.2, 200.5);
    EXPECT_EQ (strip.getLengthText(), "3:20");

    strip.setTimesInSeconds (63.0, 200.5);
    EXPECT_EQ (strip.getPositionText(), "1:03");
}
} // namespace
