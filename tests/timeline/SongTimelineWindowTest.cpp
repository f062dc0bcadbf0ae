/*
 * Tests the Song Timeline window inside a full main component, on an X display; without one, the
 * fixture skips each test. The fixture loads three rows, and only the middle one points at a real
 * file: a generated 30 s sine WAV. `open` selects row 1, fires a button's `onClick`, fetches the
 * dialog's content, and calls `tick` until every waveform source has started. `edited()` finds the
 * song again by its stored identity, so edits are checked in that song wherever its row goes. The
 * last test builds windows directly from a `SongTimelineHost`, using an ffmpeg-made m4a and a song
 * whose file does not exist.
 */
#include <gtest/gtest.h>

#include "song/PlaybackTimes.h"
#include "support/AudioFileWriter.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "song/MarkerRules.h"
#include "timeline/SongTimelineWindow.h"
#include "support/ScreenDriving.h"
#include "support/SongEdits.h"

#undef KeyPress   // X11's event number, not JUCE's class

// The Song Timeline window as the performer uses it: opened from the main screen's Sections and
// Start / End buttons, driven by the mouse on its waveform and by its buttons, saving every
// change into the song it was opened for, wherever that song's row moves meanwhile.

namespace
{

// Builds the event in `c`'s own coordinates, with `c` as both the event and originating component.
// `dragged` is passed through for drag and release events.
juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> p, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    const auto pf = p.toFloat();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pf,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, pf, now, 1, dragged);
}

class SongTimelineScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // When no display can be prepared the test is skipped, leaving the fixture's other members
        // unused.
        hasDisplay = prepareBareXServer();
        if (! hasDisplay)
            GTEST_SKIP() << "needs a display for the window";

        song = makeSineWav (folder.getFolder(), "Waveform Song", 30.0, 44100.0);
        main.setSize (1100, 750);
        access.loadSetlist ({ juce::File ("/nonexistent/Opener.wav"), song, juce::File ("/nonexistent/Closer.wav") });
        ::giveSong (main.getServices().setlistModel, 1, [&] (PlaylistItem& s) { s.durationSeconds = 30.0; });
    }

    // Cancels any modal components still open, so none carry over into the next test.
    void TearDown() override { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); }

    // Returns nullptr if no dialog opened or its content is not a `SongTimelineWindow`; callers
    // assert on that.
    SongTimelineWindow* open (juce::Button& button)
    {
        main.getPlaylistBox().selectRow (1);
        button.onClick();
        auto* dialog = main.getWindows().getSongTimeline();
        if (dialog == nullptr)
            return nullptr;
        auto* window = dynamic_cast<SongTimelineWindow*> (dialog->getContentComponent());
        if (window != nullptr)
            pumpMessagesUntil ([window]
            {
                window->tick();
                return window->allWaveformSourcesStarted();
            });
        return window;
    }

    // Looks the row up by identity on every call, so it follows the song after `moveRow`.
    // `songIdentity` must be set before the first call.
    const PlaylistItem& edited() { return main.getPlaylist().getReference (findSongRow (main.getPlaylist(), identity())); }
    juce::uint64 identity() { return songIdentity; }

    // Press, a drag to the midpoint, a drag to the target, then release. Passing the same point
    // twice makes a click in place.
    void click (SongTimelineWindow& w, juce::Point<int> from, juce::Point<int> to)
    {
        w.mouseDown (mouseEvent (w, from, false));
        w.mouseDrag (mouseEvent (w, (from + to) / 2, true));
        w.mouseDrag (mouseEvent (w, to, true));
        w.mouseUp (mouseEvent (w, to, true));
    }

    // Uses the window's waveform area and timeline length. Tests therefore expect `timeAt(xOf(t))`
    // rather than `t` itself, absorbing pixel rounding.
    int xOf (SongTimelineWindow& w, double seconds)
    {
        const auto area = w.getWaveformArea();
        return MarkerRules::xOfTime (seconds, area.getX(), area.getWidth(), w.getTimelineLength());
    }

    double timeAt (SongTimelineWindow& w, int x)
    {
        const auto area = w.getWaveformArea();
        return MarkerRules::timeAtX (x, area.getX(), area.getWidth(), w.getTimelineLength());
    }

    void snapshot (SongTimelineWindow& w, const juce::String& name)
    {
        // The predicate never succeeds, so messages are pumped, with a tick each pass, for the
        // full limit of 300 before the snapshot is saved.
        pumpMessagesUntil ([&w]
        {
            w.tick();
            return false;
        }, 300);
        saveScreenshotIfAsked (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f), name);
    }

    bool hasDisplay = false;
    ScopedTempFolder folder;
    juce::File song;
    MainComponent main;
    MainScreenTestAccess access { main };
    juce::uint64 songIdentity = 0;
};

TEST_F (SongTimelineScreen, SectionsAreAddedDraggedAndFlaggedOnTheWaveformAndSaved)
{
    // Captured while the song is still row 1, before any row moves.
    songIdentity = main.getPlaylist().getReference (1).identity.get();
    auto& track = main.getBottomPanel().track;
    ASSERT_TRUE (track.sectionsButton.isEnabled());
    auto* w = open (track.sectionsButton);
    ASSERT_NE (w, nullptr) << "Sections opens the Song Timeline window";
    w->setSize (1180, 720);
    EXPECT_TRUE (w->isSectionsMode());
    // Opening Sections also starts Start / End editing, and the bottom panel's Start / End button
    // reads Done.
    EXPECT_TRUE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (track.startEndButton.getButtonText(), "Done");
    EXPECT_NEAR (w->getTimelineLength(), 30.0, 0.01);
    EXPECT_EQ (w->getSelectionText(), "No section selected");
    EXPECT_FALSE (w->getButton ("Delete Section").isEnabled());

    // The song's row moves while the window is open: every edit still lands in it.
    main.getServices().setlistModel.moveRow (1, 0);
    main.getPlaylistBox().updateContent();

    // A click on empty waveform space places the cursor; "+ Add at Cursor" adds a section there
    // named from the name box.
    const auto area = w->getWaveformArea();
    const int y = area.getCentreY();
    click (*w, { xOf (*w, 10.0), y }, { xOf (*w, 10.0), y });
    EXPECT_NEAR (w->getCursorSeconds(), timeAt (*w, xOf (*w, 10.0)), 1e-9);
    EXPECT_TRUE (edited().sections.isEmpty()) << "a click adds nothing";
    w->getNameBox().setText ("Chorus", juce::dontSendNotification);
    press (w->getButton ("+ Add at Cursor"));
    pumpMessagesUntil ([&] { return ! edited().sections.isEmpty(); }, 2000);
    ASSERT_EQ (edited().sections.size(), 1);
    EXPECT_EQ (edited().sections[0].name, "Chorus");
    EXPECT_NEAR (edited().sections[0].timeSeconds, timeAt (*w, xOf (*w, 10.0)), 1e-9);
    EXPECT_TRUE (main.getServices().setlistFiles.isPlaylistAutosavePending()) << "the edit is saved";
    EXPECT_TRUE (main.getPlaylist()[1].sections.isEmpty()) << "the row now at the window's old place is untouched";

    // A second section, then the first dragged by its marker: it stops 0.05 s before the second.
    click (*w, { xOf (*w, 20.0), y }, { xOf (*w, 20.0), y });
    // With the name box empty, the second section gets the default name "Section 2".
    w->getNameBox().setText ("", juce::dontSendNotification);
    press (w->getButton ("+ Add at Cursor"));
    ASSERT_EQ (edited().sections.size(), 2);
    EXPECT_EQ (edited().sections[1].name, "Section 2");
    // Grabs the first marker 3 px to its right and 40 px below centre, then drags past the second
    // section at 20 s. The first section stops 0.05 s before the second.
    click (*w, { xOf (*w, 10.0) + 3, y + 40 }, { xOf (*w, 25.0), y + 40 });
    EXPECT_NEAR (edited().sections[0].timeSeconds, edited().sections[1].timeSeconds - 0.05, 1e-9);
    // The dragged section becomes the selected section of row 0, where the song now sits.
    EXPECT_EQ (main.getServices().startEndEditor.getSelectedSectionOf (0), 0);

    // Live Extend and rename on the selected section, then delete it.
    press (w->getButton ("Live Extend"));
    EXPECT_TRUE (edited().sections[0].liveExtend);
    EXPECT_TRUE (w->getSelectionText().contains ("Live Extend ON")) << w->getSelectionText();
    w->getNameBox().setText ("Bridge", juce::dontSendNotification);
    press (w->getButton ("Rename"));
    EXPECT_EQ (edited().sections[0].name, "Bridge");
    EXPECT_EQ (w->getSectionList().getNumItems(), 2);
    EXPECT_TRUE (w->getSectionList().getItemText (0).contains ("Bridge  [+1]")) << w->getSectionList().getItemText (0);
    snapshot (*w, "song-timeline-sections");
    // The selected section's lighting cue goes through the song lighting editor's dialog.
    EXPECT_TRUE (w->getButton ("Lighting Cue...").isEnabled());
    EXPECT_NE (w->getButton ("Lighting Cue...").getTooltip(), "Not available yet");

    press (w->getButton ("Delete Section"));
    ASSERT_EQ (edited().sections.size(), 1);
    // Only the selected section, Bridge, was deleted.
    EXPECT_EQ (edited().sections[0].name, "Section 2");

    // Escape closes the window; editing ends with it.
    auto* dialog = main.getWindows().getSongTimeline();
    ASSERT_NE (dialog, nullptr);
    // The Escape key goes straight to the dialog's `keyPressed`. The test then pumps messages
    // until the window is gone, and only after that checks that editing ended.
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main.getWindows().getSongTimeline() == nullptr; }));
    EXPECT_FALSE (main.getServices().startEndEditor.isEditing());
    EXPECT_EQ (track.startEndButton.getButtonText(), "Start / End");
}

TEST_F (SongTimelineScreen, StartAndEndAreDraggedOnTheWaveformAndSetToTheCursor)
{
    songIdentity = main.getPlaylist().getReference (1).identity.get();
    auto* w = open (main.getBottomPanel().track.startEndButton);
    ASSERT_NE (w, nullptr) << "Start / End opens the Song Timeline window";
    w->setSize (1180, 720);
    EXPECT_FALSE (w->isSectionsMode());
    EXPECT_FALSE (w->getSectionList().isVisible());

    // START grabbed at the top of the waveform and dragged to 5 s; END from the right edge to 25 s.
    const auto area = w->getWaveformArea();
    const int top = area.getY() + 10;
    // START is grabbed 4 px right of 0 s, near the top of the waveform; END is grabbed 3 px inside
    // the right edge.
    click (*w, { xOf (*w, 0.0) + 4, top }, { xOf (*w, 5.0), top });
    EXPECT_NEAR (edited().trimStart, timeAt (*w, xOf (*w, 5.0)), 1e-9);
    click (*w, { area.getRight() - 3, top }, { xOf (*w, 25.0), top });
    EXPECT_NEAR (edited().trimEnd, timeAt (*w, xOf (*w, 25.0)), 1e-9);
    EXPECT_TRUE (w->getStatusText().contains ("START " + PlaybackTimes::formatMinutesSeconds (edited().trimStart)))
        << w->getStatusText();
    EXPECT_TRUE (w->getStatusText().contains ("END " + PlaybackTimes::formatMinutesSeconds (edited().trimEnd)))
        << w->getStatusText();
    snapshot (*w, "song-timeline-start-end");

    // The cursor placed at 12 s, and END set to it; START = Cursor cannot pass END.
    const int y = area.getCentreY();
    click (*w, { xOf (*w, 12.0), y }, { xOf (*w, 12.0), y });
    press (w->getButton ("END = Cursor"));
    EXPECT_NEAR (edited().trimEnd, timeAt (*w, xOf (*w, 12.0)), 1e-9);
    click (*w, { xOf (*w, 20.0), y }, { xOf (*w, 20.0), y });
    press (w->getButton ("START = Cursor"));
    // The cursor at 20 s lies past END at 12 s, so START stops 0.05 s before END.
    EXPECT_NEAR (edited().trimStart, edited().trimEnd - 0.05, 1e-9);

    press (w->getButton ("Reset Trim"));
    EXPECT_EQ (edited().trimStart, 0.0);
    EXPECT_EQ (edited().trimEnd, 0.0);

    press (w->getButton ("Done"));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return main.getWindows().getSongTimeline() == nullptr; }));
    EXPECT_FALSE (main.getServices().startEndEditor.isEditing());
}

TEST (SongTimelineWindow, AnM4aSongIsDrawnFromItsDecodedPictureAndASongWithoutLengthWaits)
{
    // The display result is not checked here, unlike the fixture.
    prepareBareXServer();
    ScopedTempFolder folder;
    const auto m4a = folder.getFile ("song.m4a");
    // Makes an 8 s AAC sine file with ffmpeg. The "file:" prefix hands ffmpeg a plain path.
    ASSERT_TRUE (runFfmpeg ({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=8", "-c:a", "aac",
                              "file:" + m4a.getFullPathName() }));

    SetlistModel setlist;
    StartEndEditor editor (setlist, [] { return false; });
    TimelineService timeline;
    PlaylistItem withMedia, without;
    withMedia.path = m4a;
    without.path = folder.getFile ("gone.wav");
    // This song's file is never created, and its trim start of 2 s is the value later checks rely
    // on.
    without.trimStart = 2.0;
    setlist.addSong (withMedia);
    setlist.addSong (without);

    SongTimelineHost host;
    host.setlist = &setlist;
    host.editor = &editor;
    host.timeline = &timeline;

    {
        SongTimelineWindow w (host, 0, false);
        w.setSize (1000, 700);
        // Waits up to 60000 for every source to start and the first decoded picture to finish.
        ASSERT_TRUE (pumpMessagesUntil ([&]
        {
            w.tick();
            return w.allWaveformSourcesStarted() && ! w.getDecodedPictures().empty()
                   && w.getDecodedPictures()[0]->finished.load();
        }, 60000));
        EXPECT_EQ (w.getNumSourcesStarted(), 1);
        EXPECT_NEAR (w.getTimelineLength(), 8.0, 0.1) << "the decoded picture gives the length";
        EXPECT_TRUE (editor.isEditing());

        // The song leaves the setlist while the window is open: its edits reach no other song.
        setlist.removeRow (0);
        EXPECT_EQ (w.getRow(), -1);
        press (w.getButton ("SECTIONS"));
        press (w.getButton ("+ Add at Cursor"));
        press (w.getButton ("START = Cursor"));
        EXPECT_TRUE (setlist.getItems()[0].sections.isEmpty());
        EXPECT_EQ (setlist.getItems()[0].trimStart, 2.0);
    }
    // The window left scope at the closing brace, and its destruction ended the editing.
    EXPECT_FALSE (editor.isEditing()) << "closing ends the editing";

    // No length and no source: moves do nothing.
    SongTimelineWindow w (host, 0, false);
    w.setSize (1000, 700);
    w.tick();
    EXPECT_TRUE (w.allWaveformSourcesStarted());
    EXPECT_EQ (w.getTimelineLength(), 0.0);
    press (w.getButton ("START = Cursor"));
    press (w.getButton ("END = Cursor"));
    EXPECT_EQ (setlist.getItems()[0].trimStart, 2.0);
    EXPECT_EQ (setlist.getItems()[0].trimEnd, 0.0);
}
} // namespace
