/*
 * Drives the Intermission Music window as a user would and checks what the controller, player and
 * labels do in response. Mouse clicks and file drops are sent through the window's peer; key
 * presses go straight to the editors. WindowRig builds a MainComponent on a ManualClock, either on
 * a JACK test device or with no device, in which case the test renders audio itself. It clears the
 * shared autosaved playlist first and records every message the controller tells the user in
 * `told`. A typical test loads tracks, waits for the background analysis to finish, opens the
 * window, acts, then compares texts, rows and settings.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "intermission/IntermissionMusicWindow.h"
#include "intermission/IntermissionRig.h"
#include "support/ManualClock.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"
#include "support/TestJackServer.h"

#include <thread>

// The Intermission Music window as the user drives it: mouse clicks, key presses and file drops
// go in through the window's peer, as the windowing system delivers them.

namespace
{
// Stateless helpers that turn a control or an editor into the events a real user would produce.
struct Injector
{
    // The returned reference is the peer itself, so the component's window must be on the desktop
    // before any helper is used. The check uses EXPECT because a fatal gtest assertion cannot be
    // used in a function that returns a value.
    static juce::ComponentPeer& peerOf (juce::Component& c)
    {
        auto* peer = c.getPeer();
        EXPECT_NE (peer, nullptr) << "the window is not on the desktop";
        return *peer;
    }

    static juce::Point<float> centreInPeer (juce::Component& c)
    {
        // Peer mouse events take positions in the top-level component's coordinates, so the
        // control's centre is mapped from its own space into the peer component's.
        return peerOf (c).getComponent().getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    // A left click at the control's centre: press, then release a little later.
    static void click (juce::Component& c, juce::int64 atMs = 0)
    {
        auto& peer = peerOf (c);
        const auto pos = centreInPeer (c);
        // An atMs of 0 means now. The release follows 40 ms after the press, so the two events
        // read as one short left click.
        const auto t = atMs != 0 ? atMs : juce::Time::currentTimeMillis();
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t);
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, t + 40);
    }

    // Key presses straight to the editor (parallel tests share one display, so the windowing
    // system's keyboard focus is not theirs to rely on); its change handler runs from the message loop.
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        // Each character becomes a KeyPress carrying its own text character; calling keyPressed
        // directly bypasses the display's focus.
        for (auto ch : text)
            editor.keyPressed (juce::KeyPress ((int) ch, juce::ModifierKeys(), ch));
        settle (editor);
    }

    static void clear (juce::TextEditor& editor)
    {
        // Command+A selects all the text and backspace deletes the selection, leaving the editor
        // empty before new text is typed.
        editor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
        settle (editor);
    }

    // The typed text lands as its queued change message would land it, however slow the loop.
    static void settle (juce::TextEditor& editor)
    {
        // Thirty milliseconds of the message loop let queued change messages run.
        // flushPendingEdits then applies any that are still pending, so the result does not depend
        // on how fast the loop is.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        if (auto* content = editor.findParentComponentOfClass<IntermissionMusicContent>())
            content->flushPendingEdits();
    }

    // A drop of files at the control's centre; the drop arrives from the message loop.
    static void drop (juce::Component& c, const juce::StringArray& files)
    {
        auto& peer = peerOf (c);
        juce::ComponentPeer::DragInfo info;
        info.files = files;
        info.position = centreInPeer (c).toInt();
        // The drag move comes before the drop so the target under the point sees the drag enter,
        // as with a real drag. The 50 ms loop afterwards lets the drop's queued work land.
        peer.handleDragMove (info);
        peer.handleDragDrop (info);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
};

// A now-playing label without the tempo the analysis found: "Current: Song 3".
juce::String trackOf (const juce::Label& label)
{
    // upToFirstOccurrenceOf returns the whole text when " | " is absent, so a label without a
    // tempo comes back unchanged.
    return label.getText().upToFirstOccurrenceOf (" | ", false, false);
}

struct WindowRig
{
    explicit WindowRig (bool withDevice)
    {
        // With no device, the JACK server name points nowhere and automatic server start is
        // forbidden, so opening a device fails; prepareToPlay below then prepares the component by
        // hand.
        if (! withDevice)
        {
            ::setenv ("JACK_DEFAULT_SERVER", "dazod-no-such-server", 1);
            ::setenv ("JACK_NO_START_SERVER", "1", 1);
        }
        main = std::make_unique<MainComponent> (clock);
        // Tests share a home folder: start from an empty playlist, not another test's autosave.
        controller().clearPlaylist (clock->now());
        if (! withDevice)
            main->prepareToPlay (512, 48000.0);
        // Every message goes into `told` as "warning: title / message" or "information: title /
        // message", so a test can compare the exact sequence of what the user was told.
        controller().hooks.tell = [this] (bool warning, const juce::String& title, const juce::String& message)
        {
            told.add ((warning ? "warning: " : "information: ") + title + " / " + message);
        };
    }

    ~WindowRig()
    {
        // The intermission window is closed through the main component's window list before the
        // component itself is destroyed.
        main->getWindows().closeIntermissionWindow();
        main.reset();
    }

    IntermissionController& controller() { return main->getServices().intermission; }

    juce::File makeTrack (const juce::String& name, double seconds, double hz = 220.0)
    {
        return maker.makeTrack (name, seconds, hz);
    }

    // A playlist of `count` tracks, "Song 1" ..., each `seconds` long.
    void loadTracks (int count, double seconds, double crossfade = 1.0)
    {
        IntermissionSettings settings;
        settings.crossfadeSeconds = crossfade;
        juce::Array<IntermissionTrack> tracks;
        for (int i = 0; i < count; ++i)
        {
            IntermissionTrack t;
            t.id = "id" + juce::String (i);
            t.title = "Song " + juce::String (i + 1);
            // Each track gets its own tone, 200 Hz plus 40 Hz per row, and a file named song1,
            // song2 and so on, while its title is "Song n".
            t.filePath = makeTrack ("song" + juce::String (i + 1), seconds, 200.0 + 40.0 * i).getFullPathName();
            tracks.add (t);
        }
        ASSERT_TRUE (controller().loadPlaylistText (intermissionPlaylistText (settings, tracks), {}, clock->now()).loaded);
        // The load measures the tracks in the background: the tests start once that is over.
        ASSERT_TRUE (pumpMessagesUntil ([this]
        {
            if (controller().isAnalysisRunning())
                return false;
            for (auto& t : controller().getPlaylist())
                if (t.bpmState == IntermissionTempoState::detecting || t.analysisState == IntermissionAnalysisState::analysing)
                    return false;
            return true;
        }, 120000));
    }

    IntermissionMusicContent& open()
    {
        main->openIntermissionWindow();
        // The window is looked up after opening; the EXPECT reports a window that is not an
        // IntermissionMusicWindow, but the dereference that follows needs one.
        auto* window = dynamic_cast<IntermissionMusicWindow*> (main->getWindows().getIntermissionWindow());
        EXPECT_NE (window, nullptr);
        return window->getContent();
    }

    // Returns null when no intermission window exists or it is of another class.
    IntermissionMusicWindow* window() { return dynamic_cast<IntermissionMusicWindow*> (main->getWindows().getIntermissionWindow()); }

    juce::StringArray titles()
    {
        juce::StringArray names;
        for (auto& t : controller().getPlaylist())
            names.add (t.title);
        return names;
    }

    // Declared before main, so the clock exists when the constructor passes it to MainComponent.
    // It starts at 1000 ms.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock> (1000);
    IntermissionRig maker { 512, 48000.0 };
    std::unique_ptr<MainComponent> main;
    juce::StringArray told;
};
} // namespace

//==============================================================================
// Texts that follow the track and the player.
TEST (IntermissionMusicTexts, TempoRowAndStatusTexts)
{
    // Worked values: 120 × 1.03 = 123.6, shown as +3.0%; 128 × 0.96 = 122.88, rounded to 122.9 and
    // shown as -4.0%. A tempo of 0 gives no text.
    EXPECT_EQ (formatIntermissionTempo (120.0, 1.0), "120.0 BPM (original)");
    EXPECT_EQ (formatIntermissionTempo (120.0, 1.03), "123.6 BPM (+3.0%)");
    EXPECT_EQ (formatIntermissionTempo (128.0, 0.96), "122.9 BPM (-4.0%)");
    EXPECT_EQ (formatIntermissionTempo (0.0, 1.0), "");

    IntermissionTrack t;
    t.filePath = "/music/Warm Up.mp3";
    // Row index 2 is shown as number 3. With no title, the row uses the file name without its
    // extension.
    EXPECT_EQ (intermissionRowText (2, t), "3. Warm Up") << "no title: the file name without its extension";
    IntermissionTrack gone;
    gone.filePath = "/music/Gone.mp3";
    gone.unavailable = true;
    EXPECT_EQ (intermissionRowText (4, gone), "5. Gone   [file missing]");
    t.title = "Warm Up";
    t.bpm = 124.0;
    t.hasMeasuredLUFS = true;
    t.measuredLUFS = -16.8f;
    t.trackGainDb = 1.8f;
    t.cue = { "r", LightingRouteMessage::controlChange, 12, 127 };
    // The full row shows the title, the tempo, the measured loudness with its gain, and the cue as
    // "CC" plus its number.
    EXPECT_EQ (intermissionRowText (2, t), "3. Warm Up   [124.0 BPM]   [-16.8 LUFS | +1.8 dB]   | CC 12");
    t.bpm = 0.0;
    t.bpmState = IntermissionTempoState::failed;
    t.analysisState = IntermissionAnalysisState::analysing;
    t.cue.type = LightingRouteMessage::none;
    t.midiEvents.resize (4);
    // A failed tempo shows the Tap BPM prompt and an analysing track shows its progress text. With
    // no cue type, the row counts the track's MIDI events instead.
    EXPECT_EQ (intermissionRowText (0, t), "1. Warm Up   [Tap BPM]   [analysing audio...]   | 4 MIDI events");

    EXPECT_EQ (intermissionBpmStatusText (nullptr), "Select a track to detect, tap or enter its BPM.");
    IntermissionTrack d;
    d.bpm = 120.0;
    d.bpmSource = IntermissionTempoSource::detected;
    // The pairs pin the wording at these exact confidences: 0.55 reads High, 0.54 Medium, and both
    // 0.19 and a negative value read Low.
    for (auto [confidence, word] : { std::pair { 0.54, "Medium" }, std::pair { 0.55, "High" }, std::pair { 0.19, "Low" }, std::pair { -1.0, "Low" } })
    {
        d.bpmConfidence = confidence;
        EXPECT_EQ (intermissionBpmStatusText (&d), juce::String ("Auto-detected | beat certainty ") + word + " | Tap or type to confirm.") << confidence;
    }
    d.bpmSource = IntermissionTempoSource::user;
    d.bpmConfidence = 1.0;
    // For a user tempo, confidence 1.0 reads as confirmed and 0.5 as a tap estimate. A tempo of 0
    // falls back to the prompt whatever the source.
    EXPECT_EQ (intermissionBpmStatusText (&d), "Tap/Manual BPM confirmed | used when Tempo Match is enabled.");
    d.bpmConfidence = 0.5;
    EXPECT_EQ (intermissionBpmStatusText (&d), "Tap estimate | keep tapping to settle or type to confirm.");
    d.bpm = 0.0;
    EXPECT_EQ (intermissionBpmStatusText (&d), "BPM is detected after import | Tap BPM or type a value to override.");

    IntermissionTrack m;
    m.hasMeasuredLUFS = true;
    m.measuredLUFS = -16.8f;
    m.trackGainDb = 1.8f;
    m.peakDb = -0.9f;
    m.audibleStartSeconds = 0.42;
    m.audibleEndSeconds = 178.64;
    m.sourceDurationSeconds = 180.0;
    m.analysisState = IntermissionAnalysisState::failed;
    // The end silence is shown as the time left after the audible end: 180.0 - 178.64 = 1.36 sec.
    // The old measurement is shown even though the state is failed.
    EXPECT_EQ (intermissionAnalysisText (&m), "Measured -16.8 LUFS | gain +1.8 dB | peak -0.9 dBFS\nSilence: start 0.42 sec | end 1.36 sec")
        << "an old measurement stays when a new analysis failed";
    m.hasMeasuredLUFS = false;
    // The failure text appears only once no measurement is held.
    EXPECT_EQ (intermissionAnalysisText (&m), "Audio analysis failed. Use Analyse Selected Track or Analyse All.");
}

//==============================================================================
// The two forms: Show Mode picks the form at the moment the window opens.
TEST (IntermissionMusicWindow, ShowModeChoosesTheFormAndOpeningWhileAShowSongPlaysIsRefused)
{
    WindowRig rig (false);
    rig.loadTracks (2, 4.0);
    // Show Mode is read when the window opens, so it is set before open() to get the show form.
    rig.main->setShowMode (true);
    auto& show = rig.open();
    EXPECT_TRUE (show.isShowForm());
    EXPECT_FALSE (show.playlistBox.isShowing()) << "no list in the show form";
    EXPECT_EQ (rig.window()->getName(), "Dazod - Intermission Music");
    EXPECT_EQ (show.title.getText(), "Intermission Music");

    rig.main->setShowMode (false);
    // Opening again after Show Mode is turned off gives the editor form, with the playlist box
    // showing.
    auto& editor = rig.open();
    EXPECT_FALSE (editor.isShowForm());
    EXPECT_TRUE (editor.playlistBox.isShowing());
    EXPECT_EQ (editor.title.getText(), "Intermission Music - Playlist Editor");
    EXPECT_EQ (editor.playlistLabel.getText(), "Playlist: Unsaved");
    EXPECT_EQ (editor.playlistBox.getSelectedRow(), 0) << "the first row is selected when nothing was";

    // The tab index is clamped: 5 selects the last tab, index 3, and -1 selects the first.
    editor.selectSettingsTab (5);
    EXPECT_EQ (editor.getSelectedTab(), 3);
    EXPECT_EQ (editor.tabHeader.getText(), "Global Intermission MIDI");
    editor.selectSettingsTab (-1);
    EXPECT_EQ (editor.getSelectedTab(), 0);

    // Close only hides the window; the window object stays, and the header's button can open it
    // again.
    Injector::click (editor.closeButton);
    EXPECT_FALSE (rig.window()->isVisible());
    EXPECT_NE (rig.window(), nullptr) << "Close only hides the window";
    EXPECT_TRUE (rig.main->getHeaderBar().intermissionButton.isEnabled()) << "the header's button opens the window now";
}

//==============================================================================
// Dropping, reordering and removing with the mouse while nothing plays.
TEST (IntermissionMusicWindow, DropReorderAndRemoveTracks)
{
    WindowRig rig (false);
    auto& w = rig.open();
    ASSERT_EQ (w.getNumRows(), 0);

    // Gamma.MP3 is a copy of Beta with an upper-case extension, and Delta.wma is a copy of Alpha
    // with a type that is not taken.
    const auto a = rig.makeTrack ("Alpha", 2.0), b = rig.makeTrack ("Beta", 2.0);
    const auto upper = a.getSiblingFile ("Gamma.MP3");
    ASSERT_TRUE (b.copyFileTo (upper));
    const auto wma = a.getSiblingFile ("Delta.wma");
    ASSERT_TRUE (a.copyFileTo (wma));
    // A drag is taken when at least one of its files has an accepted type, whether or not that
    // file exists; Delta.wma alone is refused.
    EXPECT_TRUE (w.isInterestedInFileDrag ({ wma.getFullPathName(), a.getSiblingFile ("Missing.mp3").getFullPathName() }))
        << "a drag is taken when one file has the type, whether or not it exists";
    EXPECT_FALSE (w.isInterestedInFileDrag ({ wma.getFullPathName() }));

    // Alpha twice, the .wma file and a missing file go in together; only Alpha, Beta and Gamma
    // become rows, in drop order.
    Injector::drop (w.playlistBox, { a.getFullPathName(), wma.getFullPathName(), b.getFullPathName(), a.getFullPathName(),
                                     upper.getFullPathName(), a.getSiblingFile ("Missing.mp3").getFullPathName() });
    // Rows are added from the message loop after the drop, so the test polls for them.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return w.getNumRows() == 3; }));
    EXPECT_EQ (rig.titles().joinIntoString (","), "Alpha,Beta,Gamma") << "the same path once, other types and missing files skipped";
    EXPECT_EQ (w.playlistLabel.getText(), "Playlist: Unsaved");
    // Advancing 600 ms and then one timer callback is enough for the autosave the drop scheduled
    // to be written.
    rig.clock->advance (600);
    rig.main->timerCallback();
    const auto saved = readIntermissionPlaylistXml (rig.controller().getAutoSaveFile().loadFileAsString(), {});
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->tracks.size(), 3) << "the drop reaches the autosave";

    // Dropping the same files again adds nothing and keeps the name a save gave.
    ASSERT_TRUE (rig.controller().savePlaylistAs (a.getSiblingFile ("Break"), rig.clock->now()).wasOk());
    Injector::drop (w.playlistBox, { a.getFullPathName() });
    EXPECT_EQ (w.getNumRows(), 3);
    EXPECT_EQ (rig.controller().getSettings().name, "Break");

    // Gamma up twice: the selection follows it.
    w.playlistBox.selectRow (2);
    Injector::click (w.moveUpButton);
    EXPECT_EQ (rig.titles().joinIntoString (","), "Alpha,Gamma,Beta");
    EXPECT_EQ (w.playlistBox.getSelectedRow(), 1);
    Injector::click (w.moveUpButton);
    EXPECT_EQ (rig.titles().joinIntoString (","), "Gamma,Alpha,Beta");
    EXPECT_EQ (w.playlistBox.getSelectedRow(), 0);
    EXPECT_FALSE (w.moveUpButton.isEnabled()) << "row 0 cannot go up";
    // Down from row 0 moves Gamma back to row 1.
    Injector::click (w.moveDownButton);
    EXPECT_EQ (rig.titles().joinIntoString (","), "Alpha,Gamma,Beta");

    // Removing the last row selects the new last row; removing everything leaves no selection.
    w.playlistBox.selectRow (2);
    Injector::click (w.deleteButton);
    EXPECT_EQ (rig.titles().joinIntoString (","), "Alpha,Gamma");
    EXPECT_EQ (w.playlistBox.getSelectedRow(), 1);
    Injector::click (w.deleteButton);
    Injector::click (w.deleteButton);
    EXPECT_EQ (w.getNumRows(), 0);
    EXPECT_EQ (w.playlistBox.getNumSelectedRows(), 0);
    // With no rows left, the resume point falls back to 0.
    EXPECT_EQ (rig.controller().getSettings().resumeIndex, 0);
    EXPECT_TRUE (b.existsAsFile()) << "the file on disk stays";
    // None of these steps told the user anything.
    EXPECT_TRUE (rig.told.isEmpty()) << rig.told.joinIntoString ("\n");
}

//==============================================================================
// With a stopped player the resume point is kept in range when tracks go.
TEST (IntermissionMusicWindow, RemovingKeepsTheResumePointInRange)
{
    WindowRig rig (false);
    rig.loadTracks (8, 1.0);
    auto s = rig.controller().getSettings();
    // The resume point is set to the last of eight rows, which is the row deleted next.
    s.resumeIndex = 7;
    rig.controller().setSettings (s, 1000);
    auto& w = rig.open();
    w.playlistBox.selectRow (7);
    Injector::click (w.deleteButton);
    // Deleting row 7 leaves seven rows, so the resume point moves down to the new last index, 6.
    EXPECT_EQ (rig.controller().getSettings().resumeIndex, 6);
}

//==============================================================================
// While the music plays: the playing track stays put and cannot go, the others move and the
// player keeps playing the same track; edits that would replace the playlist are refused.
TEST (IntermissionMusicWindow, EditsOfThePlayingPlaylistAreGuarded)
{
    // A JACK test server gives a real device, so the music advances on its own while the window is
    // used.
    DAZOD_USE_TEST_JACK_SERVER();
    WindowRig rig (true);
    ASSERT_NE (rig.main->getDeviceManager().getCurrentAudioDevice(), nullptr);
    // Thirty-second tracks keep the same track playing for the whole test.
    rig.loadTracks (5, 30.0);
    auto& w = rig.open();
    auto& player = rig.controller().getPlayer();

    w.playlistBox.selectRow (2);
    Injector::click (w.playSelectedButton);
    ASSERT_TRUE (rig.controller().isActive());
    ASSERT_EQ (rig.controller().getPlayingPlaylistIndex(), 2);
    const auto playingId = rig.controller().getPlaylist()[2].id;
    EXPECT_EQ (trackOf (w.currentLabel), "Current: Song 3");
    EXPECT_EQ (trackOf (w.upNextLabel), "Up Next: Song 4");

    // The playing row's own buttons are off; the message says why when asked anyway.
    EXPECT_FALSE (w.deleteButton.isEnabled());
    EXPECT_FALSE (w.moveUpButton.isEnabled());
    // Both actions are called directly, even though their buttons are off, to check the message
    // each one gives.
    w.removeSelectedTrack();
    w.moveSelectedTrack (-1);
    EXPECT_EQ (rig.told.joinIntoString ("\n"),
               "information: Current Track Protected / The song currently playing cannot be removed. Upcoming songs can be removed or reordered.\n"
               "information: Current Track Protected / The song currently playing stays in place. Select an upcoming song to reorder it.");
    rig.told.clear();

    // Row 3 up: it swaps with the playing track, which plays on, now from row 3.
    w.playlistBox.selectRow (3);
    ASSERT_TRUE (w.moveUpButton.isEnabled());
    Injector::click (w.moveUpButton);
    EXPECT_EQ (rig.titles().joinIntoString (","), "Song 1,Song 2,Song 4,Song 3,Song 5");
    EXPECT_EQ (w.playlistBox.getSelectedRow(), 2);
    EXPECT_EQ (rig.controller().getPlayingPlaylistIndex(), 3);
    EXPECT_EQ (player.getQueue()[(size_t) player.getCurrentTrackIndex()].id, playingId);
    EXPECT_EQ (trackOf (w.upNextLabel), "Up Next: Song 5") << "the player plays the new order";

    // Removing an upcoming track reaches the player too.
    w.playlistBox.selectRow (4);
    Injector::click (w.deleteButton);
    EXPECT_EQ (rig.titles().joinIntoString (","), "Song 1,Song 2,Song 4,Song 3");
    EXPECT_EQ (player.getQueue().size(), 4u);
    EXPECT_EQ (player.getQueue()[(size_t) player.getCurrentTrackIndex()].id, playingId);

    // Edits that replace the playlist: their buttons are off and the drop is not taken.
    EXPECT_FALSE (w.importButton.isEnabled());
    EXPECT_FALSE (w.clearButton.isEnabled());
    EXPECT_FALSE (w.loadButton.isEnabled());
    const auto extra = rig.makeTrack ("Extra", 1.0);
    EXPECT_FALSE (w.isInterestedInFileDrag ({ extra.getFullPathName() }));
    w.filesDropped ({ extra.getFullPathName() }, 10, 10);
    w.clearPlaylist();
    EXPECT_EQ (rig.told.joinIntoString ("\n"),
               "information: Intermission Music Is Playing / Stop Intermission Music before changing its playlist.\n"
               "information: Intermission Music Is Playing / Stop Intermission Music before changing its playlist.");
    EXPECT_EQ (rig.controller().getPlaylist().size(), 4);
    // The player is stopped before the rig is destroyed.
    rig.controller().getPlayer().stop();
}

//==============================================================================
// During a crossfade nothing moves: the queue could not follow. Once it ends the same edit works.
TEST (IntermissionMusicWindow, MovesWaitForTheTransitionToFinish)
{
    WindowRig rig (false);
    rig.loadTracks (4, 6.0, 1.0);
    auto& w = rig.open();
    auto& c = rig.controller();
    ASSERT_TRUE (c.startIntermission (0));
    // Skipping starts the 1 s crossfade at once, so the player is in transition for the checks
    // that follow.
    ASSERT_TRUE (c.skipToNextTrack());
    ASSERT_TRUE (c.getPlayer().isInTransition());
    EXPECT_FALSE (w.moveDownButton.isEnabled());
    w.playlistBox.selectRow (3);
    // The move is called directly to get its message; the order must stay as it was.
    w.moveSelectedTrack (-1);
    EXPECT_EQ (rig.told.joinIntoString ("\n"), "information: Transition In Progress / Wait for the current Intermission transition to finish.");
    EXPECT_EQ (rig.titles().joinIntoString (","), "Song 1,Song 2,Song 3,Song 4");

    // The device is not running: render the crossfade as it would, with the poll after each block.
    juce::AudioBuffer<float> block (2, 512);
    // Each 512-sample block at 48000 Hz is about 10.7 ms, so a 1 s crossfade takes about 94
    // blocks; 400 is the cap. pollPlayer after each block plays the part of the timer.
    for (int i = 0; i < 400 && c.getPlayer().isInTransition(); ++i)
    {
        for (int wait = 0; wait < 20000 && ! c.getPlayer().isReadAheadReady (512); ++wait)
            juce::Thread::sleep (1);
        c.getPlayer().renderNextBlock (block, 0, 512);
        c.pollPlayer();
    }
    ASSERT_FALSE (c.getPlayer().isInTransition());
    // After the transition the same move swaps rows 2 and 3. Song 2, now playing at row 1, keeps
    // its index.
    w.moveSelectedTrack (-1);
    EXPECT_EQ (rig.titles().joinIntoString (","), "Song 1,Song 2,Song 4,Song 3");
    EXPECT_EQ (c.getPlayingPlaylistIndex(), 1);
    c.getPlayer().stop();
}

//==============================================================================
// Start, pause, next, previous and stop with the window's buttons, on the device.
TEST (IntermissionMusicWindow, TransportAndStatusOnTheDevice)
{
    DAZOD_USE_TEST_JACK_SERVER();
    WindowRig rig (true);
    ASSERT_NE (rig.main->getDeviceManager().getCurrentAudioDevice(), nullptr);
    rig.loadTracks (3, 30.0);
    auto& w = rig.open();
    auto& c = rig.controller();
    auto& header = rig.main->getHeaderBar().intermissionButton;

    // Before any start, the labels show the idle texts and the slider and Pause are off.
    EXPECT_EQ (w.currentLabel.getText(), "Current: -");
    EXPECT_EQ (w.elapsedLabel.getText(), "0:00");
    EXPECT_FALSE (w.positionSlider.isEnabled());
    EXPECT_FALSE (w.pauseButton.isEnabled());

    Injector::click (w.startButton);
    ASSERT_TRUE (c.isActive());
    EXPECT_EQ (w.startButton.getButtonText(), "Stop Intermission");
    EXPECT_EQ (header.getButtonText(), "Intermission Playing");
    EXPECT_EQ (trackOf (w.currentLabel), "Current: Song 1");
    EXPECT_EQ (trackOf (w.upNextLabel), "Up Next: Song 2");
    // Play Selected is off while the music plays.
    EXPECT_FALSE (w.playSelectedButton.isEnabled());

    // The 200 ms refresh moves the time and the bar while the device plays.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getPlayer().getCurrentTrackPosition() >= 1.0 && w.elapsedLabel.getText() != "0:00"; }, 30000))
        << w.elapsedLabel.getText();
    EXPECT_TRUE (w.elapsedLabel.getText().startsWith ("0:0")) << w.elapsedLabel.getText();
    // Thirty-second tracks show a length of 0:30. The slider's value is in seconds, so more than
    // 0.9 means about one second has played.
    EXPECT_EQ (w.lengthLabel.getText(), "0:30");
    EXPECT_TRUE (w.positionSlider.isEnabled());
    EXPECT_GT (w.positionSlider.getValue(), 0.9);

    Injector::click (w.pauseButton);
    EXPECT_TRUE (c.getPlayer().isPaused());
    EXPECT_EQ (w.pauseButton.getButtonText(), "Resume");
    EXPECT_EQ (header.getButtonText(), "Intermission Paused");
    Injector::click (w.pauseButton);
    EXPECT_FALSE (c.getPlayer().isPaused());
    EXPECT_EQ (w.pauseButton.getButtonText(), "Pause");

    // The first track has nothing before it, so Previous starts off.
    EXPECT_FALSE (w.previousButton.isEnabled()) << "nothing played before";
    Injector::click (w.nextButton);
    // Next crossfades to row 1. The labels follow on a later refresh, so they are polled
    // separately once the transition is over.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getPlayingPlaylistIndex() == 1 && ! c.getPlayer().isInTransition(); }, 30000))
        << c.getPlayingPlaylistIndex();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return trackOf (w.currentLabel) == "Current: Song 2"; }));
    EXPECT_EQ (trackOf (w.upNextLabel), "Up Next: Song 3");
    ASSERT_TRUE (w.previousButton.isEnabled());
    Injector::click (w.previousButton);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getPlayingPlaylistIndex() == 0 && ! c.getPlayer().isInTransition(); }, 30000))
        << c.getPlayingPlaylistIndex();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return trackOf (w.currentLabel) == "Current: Song 1"; }));

    // Stop fades out, and the button stays off and reads "Fading Out..." until the player is
    // inactive. Then the labels return to their idle texts.
    Injector::click (w.startButton);
    EXPECT_EQ (w.startButton.getButtonText(), "Fading Out...");
    EXPECT_FALSE (w.startButton.isEnabled());
    EXPECT_EQ (header.getButtonText(), "Intermission Fading...");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! c.isActive(); }, 30000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return w.startButton.getButtonText() == "Start Intermission"; }));
    EXPECT_EQ (w.currentLabel.getText(), "Current: -");
    EXPECT_EQ (header.getButtonText(), "Intermission Music");
    EXPECT_EQ (w.elapsedLabel.getText(), "0:00");
}

//==============================================================================
// The cue editors: what is typed and chosen lands in the selected track's cue (found by id),
// the row shows it, and closing the window in the middle loses nothing.
TEST (IntermissionMusicWindow, CueEditorsWriteTheCuesAndClosingMidEditLosesNothing)
{
    WindowRig rig (false);
    // Two lighting routes with ids route0 and route1 and no names. The route box lists three
    // items, and the unnamed routes show the default names checked below.
    NamedMidiRouteLists routes;
    for (int i = 0; i < 2; ++i)
    {
        NamedMidiRoute r;
        r.id = "route" + juce::String (i);
        routes.lighting.push_back (r);
    }
    rig.main->getServices().midi.setRoutes (routes);
    rig.loadTracks (3, 1.0);
    auto& w = rig.open();
    Injector::click (w.tabButtons[2]);
    ASSERT_EQ (w.getSelectedTab(), 2);
    ASSERT_EQ (w.trackCueRow.routeBox.getNumItems(), 3);
    EXPECT_EQ (w.trackCueRow.routeBox.getItemText (1), "Stage Lighting");
    EXPECT_EQ (w.trackCueRow.routeBox.getItemText (2), "Lighting 2");

    w.playlistBox.selectRow (1);
    const auto id = rig.controller().getPlaylist()[1].id;
    // As the expectations bear out, route box ids 2 and 3 pick route0 and route1, and type box ids
    // 2, 3 and 4 pick program change, control change and note on. sendNotificationSync runs the
    // handlers before the next line.
    w.trackCueRow.routeBox.setSelectedId (3, juce::sendNotificationSync);
    w.trackCueRow.typeBox.setSelectedId (3, juce::sendNotificationSync);
    Injector::click (w.trackCueRow.numberEditor);
    Injector::clear (w.trackCueRow.numberEditor);
    Injector::type (w.trackCueRow.numberEditor, "12");
    // The cue is looked up by id, so it follows the track when rows move.
    auto cueOf = [&] { return rig.controller().getPlaylist()[rig.controller().findTrackById (id)].cue; };
    // The value defaults to 127 until one is typed.
    EXPECT_EQ (cueOf(), (IntermissionCue { "route1", LightingRouteMessage::controlChange, 12, 127 }));
    Injector::click (w.trackCueRow.valueEditor);
    Injector::clear (w.trackCueRow.valueEditor);
    // 300 is clamped to 127 in the cue, while the editor keeps the typed text.
    Injector::type (w.trackCueRow.valueEditor, "300");
    EXPECT_EQ (cueOf().value, 127) << "clamped; the editor keeps what was typed";
    EXPECT_EQ (w.trackCueRow.valueEditor.getText(), "300");
    EXPECT_TRUE (intermissionRowText (1, rig.controller().getPlaylist()[1]).endsWith ("   | CC 12"))
        << intermissionRowText (1, rig.controller().getPlaylist()[1]);

    // The track moves while its row is edited: the edit still lands on it.
    Injector::click (w.moveUpButton);
    ASSERT_EQ (rig.controller().findTrackById (id), 0);
    Injector::click (w.trackCueRow.numberEditor);
    Injector::clear (w.trackCueRow.numberEditor);
    Injector::type (w.trackCueRow.numberEditor, "4");
    EXPECT_EQ (cueOf().number, 4);
    EXPECT_EQ (rig.controller().getPlaylist()[1].cue.type, LightingRouteMessage::none) << "the other tracks keep theirs";

    // With no track selected the row changes nothing.
    const auto cues = [&]
    {
        juce::StringArray all;
        for (auto& t : rig.controller().getPlaylist())
            all.add (t.cue.route + " " + juce::String ((int) t.cue.type) + " " + juce::String (t.cue.number) + " " + juce::String (t.cue.value));
        return all.joinIntoString (",");
    };
    const auto before = cues();
    w.playlistBox.deselectAllRows();
    Injector::click (w.trackCueRow.numberEditor);
    // With no row selected, the typed "9" is not written to any track.
    Injector::type (w.trackCueRow.numberEditor, "9");
    EXPECT_EQ (cues(), before);

    // The global start cue, then the window closes in the middle of typing the stop cue.
    Injector::click (w.tabButtons[3]);
    w.startCueRow.typeBox.setSelectedId (2, juce::sendNotificationSync);
    w.startCueRow.routeBox.setSelectedId (2, juce::sendNotificationSync);
    Injector::click (w.startCueRow.numberEditor);
    Injector::clear (w.startCueRow.numberEditor);
    Injector::type (w.startCueRow.numberEditor, "7");
    w.stopCueRow.typeBox.setSelectedId (4, juce::sendNotificationSync);
    w.stopCueRow.routeBox.setSelectedId (2, juce::sendNotificationSync);
    Injector::click (w.stopCueRow.numberEditor);
    Injector::clear (w.stopCueRow.numberEditor);
    Injector::type (w.stopCueRow.numberEditor, "6");
    // Closing through the close button must keep both cues in the settings.
    rig.window()->closeButtonPressed();
    EXPECT_EQ (rig.controller().getSettings().startCue, (IntermissionCue { "route0", LightingRouteMessage::programChange, 7, 127 }));
    EXPECT_EQ (rig.controller().getSettings().stopCue, (IntermissionCue { "route0", LightingRouteMessage::noteOn, 6, 127 }));

    // The autosave carries it all, and a window opened again shows it.
    rig.clock->advance (600);
    rig.main->timerCallback();
    const auto saved = readIntermissionPlaylistXml (rig.controller().getAutoSaveFile().loadFileAsString(), {});
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->settings.stopCue, (IntermissionCue { "route0", LightingRouteMessage::noteOn, 6, 127 }));
    EXPECT_EQ (saved->tracks[0].cue, (IntermissionCue { "route1", LightingRouteMessage::controlChange, 4, 127 }));
    // Opening again returns the same content object, and its editors show the saved stop cue.
    auto& again = rig.open();
    EXPECT_EQ (&again, &w) << "the same window shows again";
    EXPECT_EQ (again.stopCueRow.numberEditor.getText(), "6");
    EXPECT_EQ (again.stopCueRow.typeBox.getSelectedId(), 4);
}

//==============================================================================
// Keys whose change messages are still queued when the selection moves or the window goes: the
// typed values land on the track they were typed for, none is lost.
TEST (IntermissionMusicWindow, TypingBeforeTheSelectionMovesOrTheWindowGoesLosesNothing)
{
    WindowRig rig (false);
    rig.loadTracks (2, 1.0);
    auto& w = rig.open();
    // Unlike Injector::type, this helper does not settle, so the editor's change messages are
    // still queued when the next step runs.
    const auto press = [] (juce::TextEditor& e, const juce::String& text)
    {
        for (auto ch : text)
            e.keyPressed (juce::KeyPress ((int) ch, juce::ModifierKeys(), ch));
    };
    // "95" is typed for row 1, then row 0 is selected before the queued messages run. The value
    // must still land on row 1, and row 0 must keep no tempo.
    w.playlistBox.selectRow (1);
    press (w.bpmEditor, "95");
    w.playlistBox.selectRow (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (rig.controller().getPlaylist()[1].bpm, 95.0);
    EXPECT_EQ (rig.controller().getPlaylist()[0].bpm, 0.0);
    EXPECT_EQ (rig.controller().getPlaylist()[0].bpmSource, IntermissionTempoSource::none);

    // "87" for row 0 and "-20" for the target loudness are left queued while Show Mode replaces
    // the editor form. Both must still land after the loop runs.
    press (w.bpmEditor, "87");
    w.targetEditor.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
    press (w.targetEditor, "-20");
    // Show Mode on and open again: the editor form goes, with its queued messages.
    rig.main->setShowMode (true);
    rig.open();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (rig.controller().getPlaylist()[0].bpm, 87.0);
    EXPECT_EQ (rig.controller().getSettings().targetLUFS, -20.0f);
}

//==============================================================================
// A click on the position bar seeks the playing track; the recorded events behind the new
// position count as sent, the ones after it fire again.
TEST (IntermissionMusicWindow, ClickOnThePositionBarSeeks)
{
    WindowRig rig (false);
    rig.loadTracks (2, 8.0);
    auto& c = rig.controller();
    // Recorded events at 1 s and 6 s on the first track; the seek below lands between them.
    for (double t : { 1.0, 6.0 })
    {
        IntermissionMidiEvent e;
        e.time = t;
        c.addRecordedEvent (0, e, 1000);
    }
    auto& w = rig.open();
    ASSERT_TRUE (c.startIntermission (0));
    // The status is refreshed by hand, so the slider is enabled and spans the track's 8 s.
    w.refreshStatus();
    ASSERT_TRUE (w.positionSlider.isEnabled());
    EXPECT_EQ (w.positionSlider.getMaximum(), 8.0);
    // A click at the slider's centre seeks to about half of 8 s, 4 s.
    Injector::click (w.positionSlider);
    const double p = c.getPlayer().getCurrentTrackPosition();
    EXPECT_NEAR (p, 4.0, 0.5);
    // The 1 s event lies behind the new position and counts as sent. The 6 s event lies ahead and
    // will fire.
    EXPECT_TRUE (c.getPlaylist()[0].midiEvents[0].sent);
    EXPECT_FALSE (c.getPlaylist()[0].midiEvents[1].sent);
    w.refreshStatus();
    // The elapsed text is whole seconds: for example 4.02 s shows as "0:04".
    EXPECT_EQ (w.elapsedLabel.getText(), "0:0" + juce::String ((int) p));
    c.getPlayer().stop();
}

//==============================================================================
// Tap BPM with the window's own button, clicks 500 ms apart on the tap clock.
TEST (IntermissionMusicWindow, TapBpmSetsTheSelectedTracksTempo)
{
    WindowRig rig (false);
    rig.loadTracks (2, 1.0);
    auto& w = rig.open();
    double tapNow = 10000.0;
    // Taps read this injected clock in milliseconds, so the intervals are exact.
    w.setTapClock ([&] { return tapNow; });
    Injector::click (w.tabButtons[1]);
    w.playlistBox.selectRow (1);
    const auto id = rig.controller().getPlaylist()[1].id;
    const auto track = [&] { return rig.controller().getPlaylist()[rig.controller().findTrackById (id)]; };

    // One tap gives no estimate. A second tap 500 ms later gives 60000 / 500 = 120 BPM as a user
    // tempo with confidence 0.5.
    Injector::click (w.tapBpmButton);
    EXPECT_EQ (w.bpmStatusLabel.getText(), "Keep tapping in time with the beat...");
    EXPECT_EQ (track().bpm, 0.0);
    tapNow += 500.0;
    Injector::click (w.tapBpmButton);
    EXPECT_EQ (w.bpmStatusLabel.getText(), "Tap estimate: 120.0 BPM | keep tapping to settle (2 taps)");
    EXPECT_EQ (track().bpm, 120.0);
    EXPECT_EQ (track().bpmSource, IntermissionTempoSource::user);
    EXPECT_EQ (track().bpmState, IntermissionTempoState::known);
    EXPECT_EQ (track().bpmConfidence, 0.5);
    EXPECT_EQ (w.bpmEditor.getText(), "120.0");
    // Any change of the intermission state refreshes the window; the series goes on.
    rig.main->updateStopButton();
    // Four more taps at 500 ms make six steady taps, which confirm the tempo with confidence 1.0
    // and schedule an autosave.
    for (int i = 0; i < 4; ++i)
    {
        tapNow += 500.0;
        Injector::click (w.tapBpmButton);
    }
    EXPECT_EQ (w.bpmStatusLabel.getText(), "Tap BPM confirmed: 120.0 BPM | 6 steady taps");
    EXPECT_EQ (track().bpmConfidence, 1.0);
    EXPECT_TRUE (intermissionRowText (1, track()).startsWith ("2. Song 2   [120.0 BPM]   [")) << intermissionRowText (1, track());
    EXPECT_TRUE (rig.controller().isAutosavePending());

    // Another track starts a series of its own.
    w.playlistBox.selectRow (0);
    tapNow += 300.0;
    Injector::click (w.tapBpmButton);
    EXPECT_EQ (w.bpmStatusLabel.getText(), "Keep tapping in time with the beat...");
    tapNow += 300.0;
    Injector::click (w.tapBpmButton);
    EXPECT_EQ (rig.controller().getPlaylist()[0].bpm, 100.0) << "200 BPM halved";
    EXPECT_EQ (track().bpm, 120.0);

    // Typed tempo through the keyboard; 0 clears it.
    w.playlistBox.selectRow (1);
    // A typed tempo replaces the tapped one and shows the confirmed-manual status.
    Injector::click (w.bpmEditor);
    Injector::clear (w.bpmEditor);
    Injector::type (w.bpmEditor, "98.5");
    EXPECT_EQ (track().bpm, 98.5);
    EXPECT_EQ (w.bpmStatusLabel.getText(), "Tap/Manual BPM confirmed | used when Tempo Match is enabled.");
}

//==============================================================================
// Pictures of both forms for a person to look at.
TEST (IntermissionMusicWindow, Screenshots)
{
    WindowRig rig (false);
    rig.loadTracks (6, 2.0);
    auto& c = rig.controller();
    for (int i = 0; i < 6; ++i)
    {
        const auto id = c.getPlaylist()[i].id;
        // Each track gets a tapped tempo of 96 plus 6 per row at confidence 1.0, so row 2 has 108,
        // and a cue whose type cycles through the three values after none.
        c.setTappedBpm (id, 96.0 + 6 * i, 1.0, 1000);
        c.setTrackCue (id, { {}, static_cast<LightingRouteMessage> (i % 3 + 1), 10 + i, 127 }, 1000);
    }
    auto& editor = rig.open();
    editor.playlistBox.selectRow (2);
    editor.selectSettingsTab (0);
    ASSERT_TRUE (c.startIntermission (2));
    editor.refreshStatus();
    // The snapshots are written only when asked; the only checks here are on the label texts.
    saveScreenshotIfAsked (rig.window()->createComponentSnapshot (rig.window()->getLocalBounds()), "intermission-editor");
    editor.selectSettingsTab (1);
    saveScreenshotIfAsked (rig.window()->createComponentSnapshot (rig.window()->getLocalBounds()), "intermission-editor-track-audio");
    editor.selectSettingsTab (2);
    saveScreenshotIfAsked (rig.window()->createComponentSnapshot (rig.window()->getLocalBounds()), "intermission-editor-track-lighting");

    rig.main->setShowMode (true);
    auto& show = rig.open();
    show.refreshStatus();
    // Row 2 plays, and its tapped 108 BPM with no rate change reads "(original)".
    EXPECT_EQ (show.currentLabel.getText(), "Current: Song 3 | 108.0 BPM (original)");
    saveScreenshotIfAsked (rig.window()->createComponentSnapshot (rig.window()->getLocalBounds()), "intermission-show");
    c.getPlayer().stop();
}

// A drag of the position bar that is released after the track changed under it (Next, or a
// crossfade) is not applied to the new track.
TEST (IntermissionMusicWindow, ADragReleasedAfterTheTrackChangedDoesNotSeekTheNewTrack)
{
    DAZOD_USE_TEST_JACK_SERVER();
    WindowRig rig (true);
    ASSERT_NE (rig.main->getDeviceManager().getCurrentAudioDevice(), nullptr);
    rig.loadTracks (3, 30.0);
    auto& w = rig.open();
    auto& c = rig.controller();

    Injector::click (w.startButton);
    ASSERT_TRUE (c.isActive());
    // The slider is enabled by the periodic refresh once the music plays, so the test waits for
    // it.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return w.positionSlider.isEnabled(); }, 30000));

    // The drag starts on the first track and is released only after Next has finished crossfading
    // to the second.
    w.positionSlider.onDragStart();
    ASSERT_TRUE (c.skipToNextTrack());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getPlayingPlaylistIndex() == 1 && ! c.getPlayer().isInTransition(); }, 30000))
        << "playing " << c.getPlayingPlaylistIndex() << ", in transition " << c.getPlayer().isInTransition()
        << ", at " << c.getPlayer().getCurrentTrackPosition() << " s, active " << c.isActive()
        << "; told: " << rig.told.joinIntoString (" | ");
    // Releasing at 20 s must not move the new track, which started only moments ago, so its
    // position stays under 10 s.
    w.positionSlider.setValue (20.0, juce::dontSendNotification);
    w.positionSlider.onDragEnd();
    EXPECT_LT (c.getPlayer().getCurrentTrackPosition(), 10.0) << "the new track was moved to the old track's time";

    // A drag on the track that plays still seeks.
    w.positionSlider.onDragStart();
    w.positionSlider.setValue (20.0, juce::dontSendNotification);
    w.positionSlider.onDragEnd();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return c.getPlayer().getCurrentTrackPosition() >= 19.0; }, 10000))
        << c.getPlayer().getCurrentTrackPosition();
}

//==============================================================================
// Saving and loading through the window's choosers: an empty playlist is not saved, the
// choosers say what they are for, missing music is a warning and a load during the music is
// refused with the reason.
TEST (IntermissionMusicWindow, SaveAndLoadThroughTheChoosers)
{
    WindowRig rig (false);
    auto& w = rig.open();
    juce::StringArray asked;
    std::function<void (const juce::Array<juce::File>&)> answer;
    // The chooser is replaced: each request records its title, mode and patterns, and the callback
    // is kept so the test can answer later.
    w.setFileChooser ([&] (const IntermissionFileRequest& r, std::function<void (const juce::Array<juce::File>&)> onChosen)
    {
        asked.add (r.title + (r.save ? " (save " : " (open ") + r.patterns + ")");
        answer = std::move (onChosen);
    });

    // An empty playlist gives a message and opens no chooser.
    Injector::click (w.saveButton);
    EXPECT_EQ (rig.told.joinIntoString ("\n"), "information: No Intermission Music / Import some music before saving an Intermission playlist.");
    EXPECT_TRUE (asked.isEmpty()) << "no chooser for an empty playlist";
    rig.told.clear();

    rig.loadTracks (2, 1.0);
    Injector::click (w.saveButton);
    ASSERT_EQ (asked.joinIntoString ("|"), "Save Intermission Music Playlist (save *.korvuintermission)");
    const auto saved = rig.maker.folder.getFile ("Break.korvuintermission");
    // The answer names a file without an extension; the saved file appears with the extension
    // added, and the label takes its name.
    answer ({ rig.maker.folder.getFile ("Break") });
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (w.playlistLabel.getText(), "Playlist: Break");

    // The second track's file goes; loading the saved playlist warns and keeps the track.
    asked.clear();
    // The second track's file is deleted before the load. The load warns once, keeps the row and
    // marks it unavailable.
    ASSERT_TRUE (juce::File (rig.controller().getPlaylist()[1].filePath).deleteFile());
    Injector::click (w.loadButton);
    ASSERT_EQ (asked.joinIntoString ("|"), "Select Intermission Music Playlist (open *.korvuintermission)");
    answer ({ saved });
    EXPECT_EQ (rig.told.joinIntoString ("\n"),
               "warning: Some Music Was Missing / 1 track was not found. It stays in the playlist, marked missing; "
               "Intermission Music can start once its file is back or the track is removed.");
    ASSERT_EQ (rig.controller().getPlaylist().size(), 2);
    EXPECT_TRUE (rig.controller().getPlaylist()[1].unavailable);
    rig.told.clear();

    // The show form's Select Playlist while the music plays.
    asked.clear();
    // The first track's file is copied over the missing path, so every row is available and the
    // intermission can start.
    ASSERT_TRUE (juce::File (rig.controller().getPlaylist()[0].filePath).copyFileTo (juce::File (rig.controller().getPlaylist()[1].filePath)));
    ASSERT_TRUE (rig.controller().startIntermission (0));
    rig.main->setShowMode (true);
    auto& show = rig.open();
    // This chooser records only the title, so any request would show up in `asked`.
    show.setFileChooser ([&] (const IntermissionFileRequest& r, std::function<void (const juce::Array<juce::File>&)>) { asked.add (r.title); });
    Injector::click (show.selectPlaylistButton);
    EXPECT_EQ (rig.told.joinIntoString ("\n"), "information: Intermission Music Is Playing / Stop Intermission Music before selecting another playlist.");
    EXPECT_TRUE (asked.isEmpty());
    rig.controller().getPlayer().stop();
}

//==============================================================================
// A track whose file is missing is shown as such; opening the window looks at the files again,
// so a file that came back plays from its own row.
TEST (IntermissionMusicWindow, MissingRowsAreShownAndCheckedWhenTheWindowOpens)
{
    WindowRig rig (false);
    rig.loadTracks (3, 1.0);
    const juce::File middle (rig.controller().getPlaylist()[1].filePath);
    const auto aside = middle.getSiblingFile ("aside.wav");
    // The middle track's file is moved aside, so it is missing when the window opens.
    ASSERT_TRUE (middle.moveFileTo (aside));

    auto& w = rig.open();
    // Opening the window checks the files again, so the row is marked missing and shows it in its
    // text.
    EXPECT_TRUE (rig.controller().getPlaylist()[1].unavailable) << "opening the window looks at the files";
    EXPECT_TRUE (intermissionRowText (1, rig.controller().getPlaylist()[1]).startsWith ("2. Song 2   [file missing]   "))
        << intermissionRowText (1, rig.controller().getPlaylist()[1]);
    EXPECT_FALSE (intermissionRowText (0, rig.controller().getPlaylist()[0]).contains ("missing"));
    w.playlistBox.selectRow (1);
    saveScreenshotIfAsked (rig.window()->createComponentSnapshot (rig.window()->getLocalBounds()), "intermission-missing-row");
    // Close hides the window; the next open checks the files again.
    rig.window()->closeButtonPressed();

    ASSERT_TRUE (aside.moveFileTo (middle));
    auto& again = rig.open();
    EXPECT_FALSE (rig.controller().getPlaylist()[1].unavailable);
    again.playlistBox.selectRow (1);
    Injector::click (again.playSelectedButton);
    ASSERT_TRUE (rig.controller().isActive());
    // The file is back and the row is available, so Play Selected plays row 1 itself rather than
    // the next available row.
    EXPECT_EQ (rig.controller().getPlayingPlaylistIndex(), 1) << "the row that came back plays, not the next one";
    rig.controller().getPlayer().stop();
}

//==============================================================================
// Record MIDI Lighting: only while the music plays, onto the route chosen in the track's cue
// row; what comes in through the MIDI input lands in the playing track and the autosave.
TEST (IntermissionMusicWindow, RecordMidiLightingIntoThePlayingTrack)
{
    WindowRig rig (false);
    NamedMidiRouteLists routes;
    NamedMidiRoute desk;
    desk.id = "desk-lights";
    desk.name = "Desk Lights";
    routes.lighting.push_back (desk);
    rig.main->getServices().midi.setRoutes (routes);
    rig.loadTracks (2, 8.0);
    auto& w = rig.open();
    auto& c = rig.controller();
    w.selectSettingsTab (2);
    w.playlistBox.selectRow (0);

    // With nothing playing, the button is off and has no tooltip. Calling the toggle directly
    // explains why recording cannot start.
    EXPECT_FALSE (w.recordLightingButton.isEnabled()) << "nothing plays";
    EXPECT_EQ (w.recordLightingButton.getTooltip(), "");
    w.toggleLightingRecording();
    EXPECT_EQ (rig.told.joinIntoString ("\n"),
               "information: Start Intermission Music / Intermission Music must be playing before MIDI lighting automation can be recorded.");
    rig.told.clear();

    ASSERT_TRUE (c.startIntermission (0));
    w.refreshStatus();
    ASSERT_TRUE (w.recordLightingButton.isEnabled());
    // Recording also needs a lighting route chosen in the track's cue row; without one, the user
    // is told and nothing records.
    Injector::click (w.recordLightingButton);
    EXPECT_EQ (rig.told.joinIntoString ("\n"),
               "information: Select a Lighting Route / Choose the named lighting route that should receive the recorded MIDI.");
    EXPECT_FALSE (c.isRecording());
    rig.told.clear();

    // Route box id 2 is the only route, desk-lights.
    w.trackCueRow.routeBox.setSelectedId (2, juce::sendNotificationSync);
    Injector::click (w.recordLightingButton);
    ASSERT_TRUE (c.isRecording());
    EXPECT_EQ (w.recordLightingButton.getButtonText(), "Stop MIDI Recording");
    saveScreenshotIfAsked (rig.window()->createComponentSnapshot (rig.window()->getLocalBounds()), "intermission-recording-lighting");

    // A Control Change arrives on the MIDI input thread; the timer takes it into the track.
    const juce::MidiDeviceInfo source ("Desk", "in-desk");
    // The control change on channel 16, controller 20, value 99 arrives from another thread, as
    // MIDI input does; the thread is joined before polling.
    std::thread input ([&] { rig.main->getServices().midi.handleIncomingFrom (&source, juce::MidiMessage::controllerEvent (16, 20, 99)); });
    input.join();
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        // Each poll runs the timer, which moves queued input into the playing track.
        rig.main->timerCallback();
        return ! c.getPlaylist()[0].midiEvents.empty();
    }));
    const auto e = c.getPlaylist()[0].midiEvents[0];
    EXPECT_EQ (e.route, "desk-lights");
    EXPECT_EQ (e.type, LightingRouteMessage::controlChange);
    EXPECT_EQ (e.number, 20);
    EXPECT_EQ (e.value, 99);

    // Stopping the recording writes the autosave at once, with no clock advance, and the file
    // holds the one recorded event.
    Injector::click (w.recordLightingButton);
    EXPECT_FALSE (c.isRecording());
    EXPECT_EQ (w.recordLightingButton.getButtonText(), "Record MIDI Lighting");
    const auto autosaved = readIntermissionPlaylistXml (c.getAutoSaveFile().loadFileAsString(), {});
    ASSERT_TRUE (autosaved.has_value()) << "the stop writes the autosave at once";
    ASSERT_EQ (autosaved->tracks[0].midiEvents.size(), 1u);
    EXPECT_EQ (autosaved->tracks[0].midiEvents[0].number, 20);

    // Stop Intermission ends a recording too, and the button goes off with the fade.
    Injector::click (w.recordLightingButton);
    ASSERT_TRUE (c.isRecording());
    // Stop Intermission also ends a recording in progress, and the record button stays off during
    // the fade-out.
    Injector::click (w.startButton);
    EXPECT_FALSE (c.isRecording());
    EXPECT_FALSE (w.recordLightingButton.isEnabled()) << "not during the fade-out";
    c.getPlayer().stop();
}

//==============================================================================
// An audio device restart while the music plays: the music stops with its stop cue, the
// header's button and the window follow, the user is told, and the next start plays the
// interrupted track again.
TEST (IntermissionMusicWindow, ADeviceRestartStopsTheMusicWithItsStopCue)
{
    DAZOD_USE_TEST_JACK_SERVER();
    WindowRig rig (true);
    auto& devices = rig.main->getDeviceManager();
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    rig.loadTracks (3, 30.0);
    auto& c = rig.controller();
    auto s = c.getSettings();
    // A program change 42 stop cue. The hook records each cue as its type's integer value and its
    // number, so the stop cue reads "1 42".
    s.stopCue = { "lights", LightingRouteMessage::programChange, 42, 127 };
    c.setSettings (s, rig.clock->now());
    juce::StringArray cues;
    c.hooks.sendCue = [&cues] (const IntermissionCue& cue) { cues.add (juce::String ((int) cue.type) + " " + juce::String (cue.number)); };
    auto& w = rig.open();
    auto& header = rig.main->getHeaderBar().intermissionButton;

    w.playlistBox.selectRow (1);
    Injector::click (w.playSelectedButton);
    ASSERT_TRUE (c.isActive());
    // Row 1 plays for half a second before the cue list is cleared, so only cues sent by the
    // restart are counted.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getPlayer().getCurrentTrackPosition() >= 0.5; }, 30000));
    cues.clear();

    // Closing and restarting the device interrupts the music while it plays.
    devices.closeAudioDevice();
    devices.restartLastAudioDevice();
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

    // The header, the message and the stop cue follow the restart. The resume point stays on the
    // interrupted row 1.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return header.getButtonText() == "Intermission Music"; }, 10000)) << header.getButtonText();
    EXPECT_FALSE (c.isActive());
    EXPECT_EQ (cues.joinIntoString ("|"), "1 42") << "the stop cue goes out";
    EXPECT_EQ (rig.told.joinIntoString ("\n"),
               "information: Intermission Music Stopped / The audio device restarted, so Intermission Music stopped. "
               "Start Intermission plays the interrupted track again.");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return w.startButton.getButtonText() == "Start Intermission"; }));
    EXPECT_EQ (c.getSettings().resumeIndex, 1);

    // It starts again on the restarted device, from the interrupted track.
    Injector::click (w.startButton);
    ASSERT_TRUE (c.isActive());
    EXPECT_EQ (c.getPlayingPlaylistIndex(), 1);
    EXPECT_EQ (header.getButtonText(), "Intermission Playing");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return c.getPlayer().getCurrentTrackPosition() >= 0.3; }, 30000));
    c.getPlayer().stop();
}
