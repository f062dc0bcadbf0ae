/*
 * Tests the setlist panel inside a bare parent component sized like the main screen, laid out by
 * computeMainScreenLayout, so each control's rectangle can be compared with what the screen layout
 * gives it. The Frame fixture owns the model, the panel and the state the panel reads back through
 * callbacks (playing row, played-song behaviour, show mode). A test changes those fields and takes
 * a fresh snapshot rather than telling the panel. Row presses and drags are driven with hand-built
 * mouse events on the list's row components, and colours are read from component snapshots.
 */
#include <gtest/gtest.h>
#include "setlist/SetlistPanel.h"
#include "support/SongEdits.h"

// The SETLIST panel on its own, in a frame the size of the screen: its controls land where
// the screen layout puts them, its buttons and row drags report their actions, the rows show
// the songs and the show's state, and the list hands its selection to the model.

namespace
{
using C = ScreenControl;

// Members are declared in the order the panel needs: the model and the fields its callbacks read
// come before the panel that is built from them.
struct Frame
{
    SetlistModel model;
    int playingRow = -1;
    PlayedSongBehaviour playedSongBehaviour = PlayedSongBehaviour::remove;
    bool showMode = false;
    juce::Component screen;
    // The callbacks are read when the panel asks, so a change to playingRow, playedSongBehaviour
    // or showMode shows on the next paint without any call to the panel; the fourth always answers
    // false.
    SetlistPanel panel { model, { [this] { return playingRow; }, [this] { return playedSongBehaviour; },
                                  [this] { return showMode; }, [] { return false; } } };

    explicit Frame (const juce::String& names = {})
    {
        screen.addAndMakeVisible (panel);
        for (auto c : names)
        {
            PlaylistItem item;
            item.displayName = juce::String::charToString (c);
            // Each song's path is a .wav named after its letter in a fixed folder; nothing is
            // written there.
            item.path = juce::File ("/shows/friday").getChildFile (item.displayName + ".wav");
            model.addSong (item);
        }
        // With a view set, the model hands selection requests to the list, and the list's report
        // is what sets the model's selection.
        model.selectInView = [this] (int row) { panel.playlistBox.selectRow (row); };
    }

    MainScreenLayout layOut (int w, int h, bool stage)
    {
        MainScreenLayoutInput in;
        in.width = w;
        in.height = h;
        in.showMode = stage;
        // Keeps the field behind the show-mode callback in step with the mode given to the panel
        // and to the layout.
        showMode = stage;
        screen.setSize (w, h);
        panel.setShowMode (stage);
        const auto layout = computeMainScreenLayout (in);
        panel.applyLayout (layout);
        // Rebuilds the row components so row heights and getComponentForRowNumber reflect the mode
        // just applied.
        panel.playlistBox.updateContent();
        return layout;
    }

    // Layout rectangles are in screen coordinates, while a control's bounds are relative to its
    // parent; this maps the control's own area into the screen so the two compare directly.
    juce::Rectangle<int> onScreen (juce::Component& c) { return screen.getLocalArea (&c, c.getLocalBounds()); }

    std::vector<std::pair<C, juce::Component*>> controls()
    {
        // The seven controls the placement test checks, each paired with its layout id.
        return { { C::playlistBox, &panel.playlistBox }, { C::dropHintLabel, &panel.dropHintLabel },
                 { C::saveSetlistButton, &panel.saveSetlistButton }, { C::songsSetlistsButton, &panel.songsSetlistsButton },
                 { C::clearSetlistButton, &panel.clearSetlistButton }, { C::removeTrackButton, &panel.removeTrackButton },
                 { C::expandSetlistButton, &panel.expandSetlistButton } };
    }

    juce::Colour pixel (juce::Point<int> p)
    {
        // Snapshots the whole screen each time, so a point no component paints keeps the default
        // transparent colour.
        return screen.createComponentSnapshot (screen.getLocalBounds()).getPixelAt (p.x, p.y);
    }

    juce::Colour rowBackground (int row)
    {
        auto* c = panel.playlistBox.getComponentForRowNumber (row);
        if (c == nullptr)
            return {};
        // Samples one pixel in from the left and three up from the bottom of the row; a row with
        // no component gives the default colour.
        return c->createComponentSnapshot (c->getLocalBounds()).getPixelAt (1, c->getHeight() - 3);
    }
};

juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> p, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    // A left-button event at p in c's own coordinates, with c as both event and originating
    // component, one click, and the press time and place equal to the event's; dragged marks
    // whether the mouse has moved since the press.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, p, now, 1, dragged);
}

TEST (SetlistPanel, ControlsLandWhereTheScreenLayoutPutsThemInEitherMode)
{
    struct Case { int w, h; bool showMode; };
    for (const auto c : { Case { 1920, 1080, false }, Case { 1100, 750, false }, Case { 1100, 750, true } })
    {
        Frame frame;
        // Edit Mode is always laid out first, so a Show Mode layout that leaves a control unplaced
        // is checked against where Edit Mode put it.
        const auto edit = frame.layOut (c.w, c.h, false);
        const auto layout = c.showMode ? frame.layOut (c.w, c.h, true) : edit;
        const auto what = juce::String (c.w) + "x" + juce::String (c.h) + (c.showMode ? " Show Mode" : " Edit Mode");

        for (auto [id, control] : frame.controls())
        {
            // A control this layout leaves alone stays where the one before put it.
            const auto expected = layout.isPlaced (id) ? layout[id] : edit[id];
            // An empty rectangle means the control is hidden by zero bounds, so only emptiness is
            // checked, not a position on screen.
            if (expected.isEmpty())
                EXPECT_TRUE (control->getBounds().isEmpty()) << what << " control " << (int) id;
            else
                EXPECT_EQ (frame.onScreen (*control), expected) << what << " control " << (int) id;
        }

        if (c.showMode)
        {
            // Around the list for its frame, and down to the buttons in the transport row.
            const auto bounds = frame.panel.getBounds();
            // The panel must hold the list plus a 4 px margin on every side, where the frame is
            // drawn.
            EXPECT_TRUE (bounds.contains (layout[C::playlistBox].expanded (4))) << what;
            for (auto id : { C::songsSetlistsButton, C::removeTrackButton, C::clearSetlistButton })
                EXPECT_TRUE (bounds.contains (layout[id])) << what << " control " << (int) id;
            EXPECT_FALSE (frame.panel.saveSetlistButton.isVisible());
            EXPECT_FALSE (frame.panel.removeTrackButton.isVisible()) << "Remove Track is an editing control";
            EXPECT_FALSE (frame.panel.expandSetlistButton.isVisible());
            EXPECT_TRUE (frame.panel.clearSetlistButton.isVisible());
            EXPECT_EQ (frame.panel.playlistBox.getRowHeight(), 58);
        }
        else
        {
            // In Edit Mode the panel fills exactly the layout's setlist column.
            EXPECT_EQ (frame.panel.getBounds(), layout.setlistPanelArea) << what;
            EXPECT_TRUE (frame.panel.saveSetlistButton.isVisible());
            EXPECT_EQ (frame.panel.playlistBox.getRowHeight(), 36);
        }
    }
}

TEST (SetlistPanel, TheFrameIsPaintedWhereTheScreenPaintedIt)
{
    const juce::Colour band { 0xff0d141c }, body { 0xff101720 };

    Frame frame ("AB");
    const auto edit = frame.layOut (1100, 750, false);
    const auto column = edit.setlistPanelArea;
    // 20 px below the column's top lies in the title band; 4 px above the save button lies in the
    // body.
    EXPECT_EQ (frame.pixel ({ column.getX() + 5, column.getY() + 20 }), band);
    EXPECT_EQ (frame.pixel ({ column.getCentreX(), edit[C::saveSetlistButton].getY() - 4 }), body);

    // In Show Mode the frame lies 4 px around the list, its title band behind the list's top.
    const auto stage = frame.layOut (1100, 750, true);
    const auto list = stage[C::playlistBox];
    EXPECT_EQ (frame.pixel ({ list.getX() - 2, list.getY() + 14 }), band);
    EXPECT_EQ (frame.pixel ({ list.getX() - 2, list.getBottom() - 4 }), body);
    // 8 px left of the list is past the 4 px frame.
    EXPECT_EQ (frame.pixel ({ list.getX() - 8, list.getBottom() - 4 }), juce::Colour()) << "nothing outside the frame";
}

TEST (SetlistPanel, ButtonsAndRowDragsReportTheirActions)
{
    Frame frame ("ABCD");
    frame.layOut (1100, 750, false);
    auto& panel = frame.panel;

    for (auto* b : { &panel.saveSetlistButton, &panel.songsSetlistsButton, &panel.clearSetlistButton,
                     &panel.removeTrackButton, &panel.expandSetlistButton })
        b->onClick();   // nothing wired: nothing happens

    std::vector<juce::String> heard;
    // Makes a recorder for one action name; the name is a string literal, so keeping the pointer
    // stays valid.
    const auto note = [&heard] (const char* name) { return [&heard, name] { heard.push_back (name); }; };
    panel.actions.save = note ("save");
    panel.actions.songsSetlists = note ("songsSetlists");
    panel.actions.clear = note ("clear");
    panel.actions.removeTrack = note ("removeTrack");
    panel.actions.expand = note ("expand");
    panel.actions.moveRow = [&heard] (int from, int to) { heard.push_back ("move " + juce::String (from) + " " + juce::String (to)); };

    for (auto* b : { &panel.saveSetlistButton, &panel.songsSetlistsButton, &panel.clearSetlistButton,
                     &panel.removeTrackButton, &panel.expandSetlistButton })
        b->onClick();
    EXPECT_EQ (heard, (std::vector<juce::String> { "save", "songsSetlists", "clear", "removeTrack", "expand" }));

    // B pressed and dragged over C onto D: the panel asks for the move and leaves it to the root.
    heard.clear();
    // Row 1 is B; points at 0.5, 1.5 and 2.5 row heights in its coordinates are the middles of B,
    // C and D, so the drag ends over row 3.
    auto* row = panel.playlistBox.getComponentForRowNumber (1);
    ASSERT_NE (row, nullptr);
    const float h = (float) panel.playlistBox.getRowHeight();
    row->mouseDown (mouseEvent (*row, { 20.0f, h * 0.5f }, false));
    // The press selects through the list, which reports to the model.
    EXPECT_EQ (frame.model.getSelectedRow(), 1) << "the press selects";
    row->mouseDrag (mouseEvent (*row, { 20.0f, h * 1.5f }, true));
    row->mouseDrag (mouseEvent (*row, { 20.0f, h * 2.5f }, true));
    row->mouseUp (mouseEvent (*row, { 20.0f, h * 2.5f }, true));
    EXPECT_EQ (heard, (std::vector<juce::String> { "move 1 3" }));
    EXPECT_EQ (frame.model.getSelectedRow(), 3) << "the drag selects the row under it";

    // A release on the row it was pressed on moves nothing.
    heard.clear();
    // Press and release at one point with no drag in between.
    row->mouseDown (mouseEvent (*row, { 20.0f, h * 0.5f }, false));
    row->mouseUp (mouseEvent (*row, { 20.0f, h * 0.5f }, false));
    EXPECT_TRUE (heard.empty());
}

TEST (SetlistPanel, RowsShowTheSongsAndTheShowsState)
{
    Frame frame ("ABCDE");
    frame.layOut (1100, 750, false);
    auto& list = frame.panel.playlistBox;
    // The list's model counts the setlist's songs, one row each.
    ASSERT_NE (list.getModel(), nullptr);
    EXPECT_EQ (list.getModel()->getNumRows(), 5);
    EXPECT_EQ (list.getComponentForRowNumber (2)->getHeight(), 36);

    // A selection made in the list reaches the model; one asked of the model reaches the list.
    list.selectRow (3);
    EXPECT_EQ (frame.model.getSelectedRow(), 3);
    frame.model.selectRow (4);
    EXPECT_EQ (list.getSelectedRow (0), 4);

    // Row 1 is playing, rows 0 and 2 are played, and row 4 stays selected from just before.
    frame.playingRow = 1;
    giveSong (frame.model, 0, [&] (PlaylistItem& s) { s.played = true; });
    giveSong (frame.model, 2, [&] (PlaylistItem& s) { s.played = true; });

    struct Case { PlayedSongBehaviour behaviour; int row; juce::uint32 background; const char* what; };
    const Case cases[] {
        { PlayedSongBehaviour::remove, 1, 0xff1d4ed8, "the playing row" },
        { PlayedSongBehaviour::remove, 4, 0xff374151, "the selected row" },
        { PlayedSongBehaviour::remove, 3, 0xff000000, "a plain row" },
        { PlayedSongBehaviour::greyOut, 0, 0xff171b20, "a greyed played row" },
        { PlayedSongBehaviour::tick, 0, 0xff000000, "a ticked played row keeps its colours" },
        { PlayedSongBehaviour::greyOut, 1, 0xff1d4ed8, "the playing row over a greyed look" },
    };
    for (const auto& c : cases)
    {
        // No repaint is asked for: rowBackground takes a new snapshot, and the row reads the
        // behaviour through the callback as it paints.
        frame.playedSongBehaviour = c.behaviour;
        EXPECT_EQ (frame.rowBackground (c.row), juce::Colour (c.background)) << c.what;
    }

    // The stage's rows are taller.
    frame.layOut (1100, 750, true);
    // The second layOut rebuilt the rows, so they now have the stage height.
    EXPECT_EQ (list.getComponentForRowNumber (2)->getHeight(), 58);
    EXPECT_EQ (frame.rowBackground (1), juce::Colour (0xff1d4ed8));
}

TEST (SetlistPanel, SaveStateAndDropHintAreShownAsHandedIn)
{
    Frame frame;
    auto& panel = frame.panel;

    panel.showSaving (true);
    EXPECT_FALSE (panel.saveSetlistButton.isEnabled());
    EXPECT_EQ (panel.saveSetlistButton.getButtonText(), "Saving...");
    panel.showSaving (false);
    EXPECT_TRUE (panel.saveSetlistButton.isEnabled());
    EXPECT_EQ (panel.saveSetlistButton.getButtonText(), "Save Setlist");

    // Hidden, shown twice, then hidden, so both changes and a repeat are checked.
    for (bool shown : { false, true, true, false })
    {
        panel.setDropHintShown (shown);
        EXPECT_EQ (panel.dropHintLabel.isVisible(), shown);
    }
    // Both start true, so the check rests on what getInterceptsMouseClicks writes.
    bool clicks = true, childClicks = true;
    panel.dropHintLabel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks) << "drops and clicks reach the list";
}
} // namespace
