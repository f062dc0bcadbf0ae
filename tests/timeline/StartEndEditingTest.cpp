/*
 * Drives a full MainComponent through its bottom-panel buttons, the startEndEditor service,
 * MainScreenTestAccess marker drags and mouse events sent to the position strip. It then checks
 * button texts, tooltips and enabled states, the stored PlaylistItem fields, the autosave-pending
 * flag and snapshot pixels. Every test starts from the two-song setlist loaded in SetUp, with
 * nothing selected until a test selects a row. barX and timeAt map seconds and pixels through
 * MarkerRules using the strip's current bar area. Expected positions therefore follow the same
 * mapping as the code under test and shift with the window size.
 */
#include <gtest/gtest.h>

#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/Screenshots.h"
#include "song/MarkerRules.h"
#include "support/ScreenDriving.h"
#include "support/SongEdits.h"

// Start / End editing as the main screen runs it: the key and tempo buttons, switching the
// editing by a double click on the position bar, Clear Start + End, and the marker moves.

namespace
{

class StartEndEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the position strip a real bar area. BarMovesOfStartAndEnd asserts it is wider than
        // 100 px, and the "no bar width" case restores this size after shrinking it to zero.
        main.setSize (1100, 750);
        // Durations 200 s and 217 s; the files do not exist, so nothing is scanned.
        access.loadSetlist ({ juce::File ("/nonexistent/One.wav"), juce::File ("/nonexistent/Two.wav") });
    }

    // Closes any modal left open, such as the alert from DoubleClickWithoutASongAsksForOne, so it
    // does not outlive the fixture.
    void TearDown() override { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); }

    // A negative row clears the playlist selection. The tests use -1 to check that losing the
    // selection ends Start / End editing and disables the buttons.
    void select (int row)
    {
        if (row < 0)
            main.getPlaylistBox().deselectAllRows();
        else
            main.getPlaylistBox().selectRow (row);
    }

    // Read-only view of a row. Every change in these tests goes through giveSong below, one field
    // per call.
    const PlaylistItem& song (int row) { return main.getPlaylist().getReference (row); }
    void giveSong (int row, const std::function<void (PlaylistItem&)>& fields) { ::giveSong (main.getServices().setlistModel, row, fields); }

    // The default length of 200 s is the first song's duration. Because the result is an int
    // pixel, a later timeAt on it need not give back the exact seconds.
    int barX (double seconds, double length = 200.0)
    {
        const auto bar = main.getPositionStrip().getBarArea();
        return MarkerRules::xOfTime (seconds, bar.getX(), bar.getWidth(), length);
    }

    // Expectations compare a stored time with timeAt (barX (t)) rather than with t. A drag can
    // only land on a whole pixel, so the stored value is the time under that pixel.
    double timeAt (int x, double length = 200.0)
    {
        const auto bar = main.getPositionStrip().getBarArea();
        return MarkerRules::timeAtX (x, bar.getX(), bar.getWidth(), length);
    }

    // Appends one section per time, in the order given. The tests pass ascending times and later
    // address sections by their index in that order.
    void addSections (int row, std::initializer_list<double> times)
    {
        for (double t : times)
        {
            PlaylistSection section;
            section.timeSeconds = t;
            giveSong (row, [&] (PlaylistItem& s) { s.sections.add (section); });
        }
    }

    // Declared before access, and members are built in declaration order, so the reference that
    // access holds is to a constructed component.
    MainComponent main;
    MainScreenTestAccess access { main };
};

TEST_F (StartEndEditing, KeyAndTempoButtonsShowTheSelectedSong)
{
    // With no row selected, all eight track buttons must be disabled. The streamed button text
    // names the failing one.
    for (auto* b : { &main.getBottomPanel().track.keyDownButton, &main.getBottomPanel().track.keyUpButton, &main.getBottomPanel().track.keyResetButton, &main.getBottomPanel().track.tempoDownButton,
                     &main.getBottomPanel().track.tempoUpButton, &main.getBottomPanel().track.tempoResetButton, &main.getBottomPanel().track.startEndButton, &main.getBottomPanel().track.resetKeyTempoButton })
        EXPECT_FALSE (b->isEnabled()) << b->getButtonText() << " without a selection";

    select (0);
    // At the default key the display reads "0 st" and is disabled, as is Reset Key + Tempo,
    // because there is nothing to reset.
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "0 st");
    EXPECT_FALSE (main.getBottomPanel().track.keyResetButton.isEnabled());
    EXPECT_FALSE (main.getBottomPanel().track.resetKeyTempoButton.isEnabled());
    // It opens the song timeline window of the selected song.
    EXPECT_TRUE (main.getBottomPanel().track.startEndButton.isEnabled());
    EXPECT_EQ (main.getBottomPanel().track.startEndButton.getTooltip(),
               "Edit this song's Start and End points without playing it. Drag the green and amber timeline markers; "
               "press Done when finished.");

    press (main.getBottomPanel().track.keyUpButton);
    press (main.getBottomPanel().track.keyUpButton);
    // Two key-up presses from 0 give +2. Once the key is off its default, both the display and
    // Reset Key + Tempo become enabled.
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "+2 st");
    EXPECT_TRUE (main.getBottomPanel().track.keyResetButton.isEnabled());
    EXPECT_TRUE (main.getBottomPanel().track.resetKeyTempoButton.isEnabled());

    for (int i = 0; i < 3; ++i)
        press (main.getBottomPanel().track.keyDownButton);
    // Three key-down presses from +2 give -1.
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "-1 st");

    for (int i = 0; i < 3; ++i)
        press (main.getBottomPanel().track.tempoDownButton);
    // Three tempo-down presses from 100% give 97%, so each press is one percent.
    EXPECT_EQ (main.getBottomPanel().track.tempoResetButton.getButtonText(), "97%");
    EXPECT_TRUE (main.getBottomPanel().track.tempoResetButton.isEnabled());

    // The other song has its own values; coming back shows the first again.
    select (1);
    // Row 1 still shows defaults, so key and tempo are held per song rather than on the panel.
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "0 st");
    EXPECT_EQ (main.getBottomPanel().track.tempoResetButton.getButtonText(), "100%");
    EXPECT_FALSE (main.getBottomPanel().track.tempoResetButton.isEnabled());
    select (0);
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "-1 st");
    EXPECT_EQ (main.getBottomPanel().track.tempoResetButton.getButtonText(), "97%");

    // The limits disable the steppers.
    for (int i = 0; i < 5; ++i)
        press (main.getBottomPanel().track.keyDownButton);
    // Five more key-down presses from -1 would reach -6 but stop at -3. At that limit the down
    // stepper is disabled while up stays enabled.
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "-3 st");
    EXPECT_FALSE (main.getBottomPanel().track.keyDownButton.isEnabled());
    EXPECT_TRUE (main.getBottomPanel().track.keyUpButton.isEnabled());
    for (int i = 0; i < 30; ++i)
        press (main.getBottomPanel().track.tempoUpButton);
    // Thirty tempo-up presses from 97% would reach 127% but stop at 120%, which disables the up
    // stepper.
    EXPECT_EQ (main.getBottomPanel().track.tempoResetButton.getButtonText(), "120%");
    EXPECT_FALSE (main.getBottomPanel().track.tempoUpButton.isEnabled());

    // Reset Key + Tempo, and the display buttons reset each value.
    press (main.getBottomPanel().track.resetKeyTempoButton);
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "0 st");
    EXPECT_EQ (main.getBottomPanel().track.tempoResetButton.getButtonText(), "100%");
    EXPECT_FALSE (main.getBottomPanel().track.resetKeyTempoButton.isEnabled());
    // The reset is written into the song itself, not only shown on the buttons.
    EXPECT_EQ (song (0).keyShift, 0);
    EXPECT_EQ (song (0).tempoPercent, 100);

    press (main.getBottomPanel().track.keyUpButton);
    // Pressing the key display after one key-up resets only the key, back to 0.
    press (main.getBottomPanel().track.keyResetButton);
    EXPECT_EQ (song (0).keyShift, 0);
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "0 st");

    select (-1);
    // With no song selected the display falls back to "0 st" and the steppers and Start / End
    // button are disabled.
    EXPECT_EQ (main.getBottomPanel().track.keyResetButton.getButtonText(), "0 st");
    EXPECT_FALSE (main.getBottomPanel().track.keyUpButton.isEnabled());
    EXPECT_FALSE (main.getBottomPanel().track.startEndButton.isEnabled());
}

TEST_F (StartEndEditing, DoubleClickWithoutASongAsksForOne)
{
    // The alert window needs a display, so the test is skipped when none can be prepared.
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the message box";

    main.setShowMode (true);
    main.getServices().startEndEditor.open();
    // In Show Mode open() does nothing: no song is asked for and no modal appears.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "Show Mode does nothing";

    main.setShowMode (false);
    main.getServices().startEndEditor.open();
    // Outside Show Mode with nothing selected, open() shows an AlertWindow instead of starting to
    // edit. TearDown closes it.
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Start / End Points");
    EXPECT_EQ (alert->getDescription(), "Start / End Points. Select a song first.");
    EXPECT_FALSE (main.getServices().startEndEditor.isEditing());
}

TEST_F (StartEndEditing, DoubleClickSwitchesEditingOfTheSelectedSong)
{
    select (0);
    main.setShowMode (true);
    // Even with a song selected, Show Mode keeps editing off.
    main.getServices().startEndEditor.open();
    EXPECT_FALSE (main.getServices().startEndEditor.isEditing());
    main.setShowMode (false);

    main.getServices().startEndEditor.open();
    EXPECT_TRUE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (main.getServices().startEndEditor.getEditingRow(), 0);
    // Switching editing on relabels the track buttons: Start / End becomes Done, and Reset Key +
    // Tempo becomes Clear Start + End, each with its own tooltip.
    EXPECT_EQ (main.getBottomPanel().track.startEndButton.getButtonText(), "Done");
    EXPECT_EQ (main.getBottomPanel().track.startEndButton.getTooltip(), "Finish Start/End editing. Marker positions stay saved.");
    EXPECT_TRUE (main.getBottomPanel().track.startEndButton.isEnabled());
    EXPECT_EQ (main.getBottomPanel().track.resetKeyTempoButton.getButtonText(), "Clear Start + End");
    EXPECT_EQ (main.getBottomPanel().track.resetKeyTempoButton.getTooltip(), "Return Start to the beginning and End to the natural end");
    EXPECT_TRUE (main.getBottomPanel().track.resetKeyTempoButton.isEnabled());

    // The edited song follows the selection.
    select (1);
    // While editing, selecting another row moves the edited row to it rather than ending the
    // editing.
    EXPECT_TRUE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (main.getServices().startEndEditor.getEditingRow(), 1);
    EXPECT_EQ (main.getBottomPanel().track.startEndButton.getButtonText(), "Done");

    // The second double click on the same song switches off and drops its section selection.
    addSections (1, { 30.0, 60.0 });
    // Row 1's section 1 is selected here, and row 1 is also the edited row. So the next open(),
    // which toggles editing off, also clears this section selection.
    main.getServices().startEndEditor.selectSection (1, 1);
    main.getServices().startEndEditor.open();
    EXPECT_FALSE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (main.getServices().startEndEditor.getEditingRow(), -1);
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSectionRow(), -1);
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSection(), -1);
    EXPECT_EQ (main.getBottomPanel().track.startEndButton.getButtonText(), "Start / End");
    EXPECT_EQ (main.getBottomPanel().track.startEndButton.getTooltip(),
               "Edit this song's Start and End points without playing it. Drag the green and amber timeline markers; "
               "press Done when finished.");
    EXPECT_EQ (main.getBottomPanel().track.resetKeyTempoButton.getButtonText(), "Reset Key + Tempo");
    EXPECT_EQ (main.getBottomPanel().track.resetKeyTempoButton.getTooltip(), "Return the selected song to its original key and tempo");

    // Switching on keeps another song's section selection; losing the selection ends editing.
    main.getServices().startEndEditor.selectSection (0, 0);
    main.getServices().startEndEditor.open();
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSectionRow(), 0);
    select (-1);
    // Clearing the selection ends editing and puts the Reset Key + Tempo label back.
    EXPECT_FALSE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (main.getBottomPanel().track.resetKeyTempoButton.getButtonText(), "Reset Key + Tempo");
}

TEST_F (StartEndEditing, ClearStartAndEndStoresTheNaturalBoundsAndSaves)
{
    select (0);
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 12.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 150.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.keyShift = 2; });
    giveSong (0, [&] (PlaylistItem& s) { s.tempoPercent = 90; });
    main.getServices().startEndEditor.open();
    // The giveSong edits above leave no save pending, so the flag checked after the press comes
    // from the press itself.
    ASSERT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending());

    // While editing, this button is Clear Start + End. Both trims go to 0 (beginning and natural
    // end), key and tempo are left alone, editing stays on and an autosave is queued.
    press (main.getBottomPanel().track.resetKeyTempoButton);
    EXPECT_EQ (song (0).trimStart, 0.0);
    EXPECT_EQ (song (0).trimEnd, 0.0);
    EXPECT_EQ (song (0).keyShift, 2) << "key and tempo stay while editing";
    EXPECT_EQ (song (0).tempoPercent, 90);
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    EXPECT_TRUE (main.getServices().startEndEditor.isEditing());

    // A negative START (none) also becomes 0.
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = -1.0; });
    // A stored START of -1 is also cleared to 0.
    press (main.getBottomPanel().track.resetKeyTempoButton);
    EXPECT_EQ (song (0).trimStart, 0.0);

    // The second open() switches editing off. The same button is then Reset Key + Tempo: it resets
    // key and tempo and leaves the trim at 12 s.
    main.getServices().startEndEditor.open();
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 12.0; });
    press (main.getBottomPanel().track.resetKeyTempoButton);
    EXPECT_EQ (song (0).trimStart, 12.0);
    EXPECT_EQ (song (0).keyShift, 0);
    EXPECT_EQ (song (0).tempoPercent, 100);
}

TEST_F (StartEndEditing, BarMovesOfStartAndEnd)
{
    select (0);
    main.getServices().startEndEditor.open();
    const auto bar = main.getPositionStrip().getBarArea();
    ASSERT_GT (bar.getWidth(), 100);

    // END at the right edge is the natural end; inside the bar it is the time under x.
    access.dragTrimMarker (2, barX (150.0), false);
    EXPECT_DOUBLE_EQ (song (0).trimEnd, timeAt (barX (150.0)));
    EXPECT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending()) << "a move without commit is not saved";
    // Dropping END past the bar's right edge stores 0, the natural end, and the commit queues a
    // save.
    access.dragTrimMarker (2, bar.getRight() + 30, true);
    EXPECT_EQ (song (0).trimEnd, 0.0);
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());

    // START stays 0.05 s before a set END, and before the length when END is unset.
    giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 120.0; });
    // START is kept 0.05 s before END. With END at 120 s, a drop at the right edge stores 120 -
    // 0.05 = 119.95.
    access.dragTrimMarker (1, bar.getRight(), true);
    EXPECT_NEAR (song (0).trimStart, 119.95, 1e-9);
    giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 0.0; });
    // With END unset, START is kept before the 200 s length, giving 199.95. A drop left of the bar
    // clamps to 0.
    access.dragTrimMarker (1, bar.getRight(), true);
    EXPECT_NEAR (song (0).trimStart, 199.95, 1e-9);
    access.dragTrimMarker (1, bar.getX() - 20, true);
    EXPECT_EQ (song (0).trimStart, 0.0);

    // END is kept after START.
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 50.0; });
    // END is kept 0.05 s after START: with START at 50 s, a drop at the bar's left edge stores
    // 50.05.
    access.dragTrimMarker (2, bar.getX(), true);
    EXPECT_NEAR (song (0).trimEnd, 50.05, 1e-9);

    // Nothing moves in Show Mode, without a drag, without a selection or without a length.
    struct Case { const char* what; std::function<void()> arrange, undo; };
    const Case cases[] {
        { "Show Mode", [&] { main.setShowMode (true); }, [&] { main.setShowMode (false); } },
        { "no marker dragged", [] {}, [] {} },
        { "no selection", [&] { select (-1); }, [&] { select (0); } },
        { "no length", [&] { giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = 0.0; }); }, [&] { giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = 200.0; }); } },
        { "unknown length", [&] { giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = -1.0; }); }, [&] { giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = 200.0; }); } },
        { "no bar width", [&] { main.setSize (0, 0); EXPECT_LE (main.getPositionStrip().getBarArea().getWidth(), 0); }, [&] { main.setSize (1100, 750); } },
    };
    for (const auto& c : cases)
    {
        // The trims are reset to 30 s and 150 s for every case, so any movement shows up as a
        // changed value.
        giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 30.0; });
        giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 150.0; });
        c.arrange();
        // The "no marker dragged" case passes marker 0 to both calls. Every other case drags START
        // to 10 s and END to 190 s, and both must stay put.
        const int which = juce::String (c.what) == "no marker dragged" ? 0 : 1;
        access.dragTrimMarker (which, barX (10.0), true);
        access.dragTrimMarker (which == 0 ? 0 : 2, barX (190.0), true);
        EXPECT_EQ (song (0).trimStart, 30.0) << c.what;
        EXPECT_EQ (song (0).trimEnd, 150.0) << c.what;
        c.undo();
    }
}

TEST_F (StartEndEditing, BarMovesOfSections)
{
    select (0);
    main.getServices().startEndEditor.open();
    // Sections sit at 10 s, 10.08 s and 100 s. The first two are close enough to test the
    // neighbour margins.
    addSections (0, { 10.0, 10.08, 100.0 });
    const auto bar = main.getPositionStrip().getBarArea();

    // The section selection belongs to another song: nothing moves.
    main.getServices().startEndEditor.selectSection (1, 0);
    // The selected sections belong to row 1, so a drag on row 0's section 0 is ignored.
    access.dragSection (0, barX (50.0), true);
    EXPECT_EQ (song (0).sections[0].timeSeconds, 10.0);

    main.getServices().startEndEditor.selectSection (0, 2);
    // Section 0 is kept 0.05 s before its neighbour at 10.08 s, so a drop at the right edge gives
    // 10.03. The drag makes 0 the selected section, but without a commit nothing is saved.
    access.dragSection (0, bar.getRight(), false);
    EXPECT_NEAR (song (0).sections[0].timeSeconds, 10.03, 1e-9);
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSection(), 0);
    EXPECT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending());

    giveSong (0, [&] (PlaylistItem& s) { s.sections.getReference (0).timeSeconds = 10.0; });
    // Section 1 is kept 0.05 s after section 0 at 10 s, so a drop at the left edge gives 10.05.
    // The commit queues a save.
    access.dragSection (1, bar.getX(), true);
    EXPECT_NEAR (song (0).sections[1].timeSeconds, 10.05, 1e-9);
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSection(), 1);
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());

    // The last section stays inside START and END.
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 20.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.trimEnd = 150.0; });
    // With END at 150 s, the last section has no right neighbour and is kept 0.05 s before END,
    // giving 149.95.
    access.dragSection (2, bar.getRight(), true);
    EXPECT_NEAR (song (0).sections[2].timeSeconds, 149.95, 1e-9);
    access.dragSection (2, barX (60.0), true);
    // A drop at 60 s lies between 10.05 + 0.05 and 149.95, so the section lands exactly at the
    // time under that pixel.
    EXPECT_DOUBLE_EQ (song (0).sections[2].timeSeconds, timeAt (barX (60.0)));

    // Neighbours less than 0.1 s apart leave no room: the section does not move.
    giveSong (0, [&] (PlaylistItem& s) { s.sections.getReference (0).timeSeconds = 10.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.sections.getReference (1).timeSeconds = 10.05; });
    giveSong (0, [&] (PlaylistItem& s) { s.sections.getReference (2).timeSeconds = 10.09; });
    giveSong (0, [&] (PlaylistItem& s) { s.trimStart = 0.0; });
    // Neighbours at 10.0 s and 10.09 s are 0.09 s apart, less than the two 0.05 s margins. Section
    // 1 therefore stays at 10.05 even when dropped at 5 s.
    access.dragSection (1, barX (5.0), true);
    EXPECT_EQ (song (0).sections[1].timeSeconds, 10.05);

    // An invalid section, Show Mode and a missing length do nothing either.
    access.dragSection (3, barX (50.0), true);
    access.dragSection (-1, barX (50.0), true);
    main.setShowMode (true);
    access.dragSection (0, barX (5.0), true);
    main.setShowMode (false);
    giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = 0.0; });
    access.dragSection (0, barX (5.0), true);
    EXPECT_EQ (song (0).sections[0].timeSeconds, 10.0);

    // Moving a section of the playing song disarms an armed Live Extend.
    giveSong (0, [&] (PlaylistItem& s) { s.durationSeconds = 200.0; });
    giveSong (0, [&] (PlaylistItem& s) { s.sections.getReference (2).timeSeconds = 100.0; });
    // An uncommitted drag of any section is enough to disarm the Live Extend armed here.
    main.getServices().show.armLiveExtend (0, 1);
    access.dragSection (2, barX (120.0), false);
    EXPECT_FALSE (main.getServices().show.isLiveExtendArmed());
}

TEST_F (StartEndEditing, MouseOnThePositionBarDragsTheMarkers)
{
    // Builds a left-button event at (x, y) with main as its source, then re-expresses it relative
    // to the position strip, as the strip's handlers expect. clicks and dragged fill the matching
    // MouseEvent fields.
    auto mouseAt = [this] (int x, int y, int clicks, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p ((float) x, (float) y);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &main, &main, now, p, now, clicks, dragged)
            .getEventRelativeTo (&main.getPositionStrip());
    };
    auto& strip = main.getPositionStrip();

    select (0);
    addSections (0, { 60.0, 120.0 });
    const auto bar = main.getPositionStrip().getBarArea();
    // Two pixels below the top of the bar is where trim markers are grabbed. Sections are grabbed
    // near the bottom, as the press below shows.
    const int y = bar.getY() + 2;

    // A double click inside the bar switches editing on: the unset END can then be grabbed.
    strip.mouseDoubleClick (mouseAt (bar.getCentreX(), y, 2, false));
    ASSERT_TRUE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (main.getBottomPanel().track.startEndButton.getButtonText(), "Done");

    // END is unset and sits at the right edge. It can only be grabbed because editing is on. The
    // drag moves it without saving.
    strip.mouseDown (mouseAt (bar.getRight() - 5, y, 1, false));
    strip.mouseDrag (mouseAt (barX (150.0), y, 1, true));
    EXPECT_DOUBLE_EQ (song (0).trimEnd, timeAt (barX (150.0)));
    EXPECT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    // The release commits at its own position, 140 s, not at the last drag position, and queues a
    // save.
    strip.mouseUp (mouseAt (barX (140.0), y, 1, true));
    EXPECT_DOUBLE_EQ (song (0).trimEnd, timeAt (barX (140.0)));
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending());

    // A section of the song whose sections are selected is grabbed low in the bar.
    main.getServices().startEndEditor.selectSection (0, -1);
    strip.mouseDown (mouseAt (barX (120.0) + 3, bar.getBottom() - 2, 1, false));
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSection(), 1);
    strip.mouseUp (mouseAt (barX (90.0), bar.getBottom() - 2, 1, true));
    EXPECT_DOUBLE_EQ (song (0).sections[1].timeSeconds, timeAt (barX (90.0)));
    // Only the grabbed section moves. Section 0 stays at 60 s.
    EXPECT_EQ (song (0).sections[0].timeSeconds, 60.0);

    // The second double click switches editing off again.
    strip.mouseDoubleClick (mouseAt (bar.getCentreX(), y, 2, false));
    EXPECT_FALSE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSectionRow(), -1);
}

TEST_F (StartEndEditing, EditedSongShowsItsUnsetMarkers)
{
    select (0);
    addSections (0, { 60.0, 120.0 });
    const auto bar = main.getPositionStrip().getBarArea();
    // The marker triangles are drawn just above the bar, so their colour is sampled 3 px above its
    // top.
    const int markerY = bar.getY() - 3;   // the triangle above the bar
    const juce::Colour startColour { 0xff34d399 }, endColour { 0xffffb020 };

    auto snapshot = [&] { return main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f); };
    auto before = snapshot();
    // Before editing, the unset START is not drawn at the bar's left edge.
    EXPECT_NE (before.getPixelAt (bar.getX() + 1, markerY), startColour) << "no START marker while not editing";

    main.getServices().startEndEditor.open();
    main.getServices().startEndEditor.selectSection (0, 1);
    const auto image = snapshot();
    // Once editing, the unset START is drawn at the left edge and the unset END at the right edge.
    EXPECT_EQ (image.getPixelAt (bar.getX() + 1, markerY), startColour);
    EXPECT_EQ (image.getPixelAt (bar.getRight(), markerY), endColour);
    // Section 1 at 120 s is selected, so it is drawn in the selection colour at the bar's vertical
    // centre.
    EXPECT_EQ (image.getPixelAt (barX (120.0), bar.getCentreY()), juce::Colour (0xfff4f4f5)) << "the selected section";

    saveScreenshotIfAsked (image, "main-screen-start-end-editing");
}
} // namespace
