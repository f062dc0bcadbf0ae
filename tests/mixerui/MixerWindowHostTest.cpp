/*
 * Drives a live MainComponent on a bare X display to check how the Smart Mixer menu opens the
 * mixer setup window for the selected song. It covers which dialog is built, which session copies
 * and source names the window receives, and that closing without saving leaves the song and global
 * settings as they were. It also checks that the window's callbacks find their song by identity
 * after rows are inserted or removed. The fixture writes three sine WAVs, loads them as the
 * setlist and waits for their durations before each test. A table test covers source naming, and a
 * test that quits with the window open checks the window is deleted before the smart vocal host
 * stops taking work and that the fake mixer hears nothing afterwards.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerui/MixerWindowHost.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/ModalDialogs.h"
#include "support/SongEdits.h"

#undef KeyPress   // X11's event number, not JUCE's class

// The mixer setup window as the performer opens it from the main screen's Smart Mixer menu:
// for the selected song, with its sources, its copies and the callbacks through which the
// window's results reach that song, wherever its row has moved meanwhile.

namespace
{
// Fixture for the on-screen window tests. Members are destroyed in reverse order, so access goes
// first, then main, and the temp folder last: the song files still exist while MainComponent shuts
// down. access holds a reference to main, so it must stay declared after it.
class MixerWindowOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the whole test, so headless runs report a skip rather than a
        // failure.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs a display for the window";

        for (auto name : { "Song A", "Song B", "Song C" })
        {
            const auto file = folder.getFile (juce::String (name) + ".wav");
            // Each song is 4 s of stereo 440 Hz at 44.1 kHz. A failed write is a fatal failure in
            // SetUp, so the test body does not run.
            ASSERT_TRUE (makeSineWav (file, 4.0, 440.0, 44100.0, 2));
            files.add (file);
        }
        main.setSize (1100, 750);
        access.loadSetlist (files);
        // The songs' lengths are measured in the background: done before a test compares songs.
        ASSERT_TRUE (access.waitForDurations());
    }

    void TearDown() override
    {
        // Closes the window, dismisses any alert left open (such as the no-selection warning),
        // then runs the message loop for 20 ms. This handles messages queued by the close and the
        // cancel while main still exists.
        main.getWindows().closeMixerWindow();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    SetlistModel& setlist() { return main.getServices().setlistModel; }

    // The first item of the Smart Mixer menu, as choosing it on the screen does.
    ExternalMixerSetupWindow* openFromMenu()
    {
        // Passes the item id exactly as the menu's result handler would receive it. The result is
        // nullptr if no window was built, for example when no row is selected.
        main.getWindows().smartMixerMenuChosen (WindowManager::openMixerWindowItem);
        return openWindow();
    }

    ExternalMixerSetupWindow* openWindow()
    {
        // Yields nullptr when there is no dialog or when its content is not an
        // ExternalMixerSetupWindow.
        auto* dialog = main.getWindows().getMixerWindow();
        return dialog != nullptr ? dynamic_cast<ExternalMixerSetupWindow*> (dialog->getContentComponent()) : nullptr;
    }

    bool waitUntilClosed()
    {
        // Returns false if pumpMessagesUntil stops waiting before the window manager has dropped
        // its dialog pointer.
        return pumpMessagesUntil ([this] { return main.getWindows().getMixerWindow() == nullptr; });
    }

    const PlaylistItem* songWithIdentity (juce::uint64 identity)
    {
        // Looks the song up by identity so tests follow it after inserts and removals; nullptr
        // when it is gone. The pointer refers into the playlist array, so it is fetched again
        // after every setlist change rather than kept.
        const int row = findSongRow (main.getPlaylist(), identity);
        return row >= 0 ? &main.getPlaylist().getReference (row) : nullptr;
    }

    ScopedTempFolder folder;
    juce::Array<juce::File> files;
    MainComponent main;
    MainScreenTestAccess access { main };
};
} // namespace

TEST_F (MixerWindowOnScreen, TheMenuOpensTheWindowForTheSelectedSongInItsDialog)
{
    // The Smart Mixer button must be live: enabled, and not carrying the placeholder tooltip.
    auto& button = main.getBottomPanel().track.smartMixerButton;
    EXPECT_TRUE (button.isEnabled());
    EXPECT_NE (button.getTooltip(), "Not available yet");
    // Builds the menu without showing it, so the first item's text and enabled state can be read
    // directly.
    const auto menu = main.getWindows().buildSmartMixerMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "OPEN SMART MIXER / EDIT SELECTED SONG...");
    EXPECT_TRUE (items.getItem().isEnabled);

    // Row 1 holds "Song B" from SetUp.
    main.getPlaylistBox().selectRow (1);
    auto* window = openFromMenu();
    ASSERT_NE (window, nullptr);

    auto* dialog = main.getWindows().getMixerWindow();
    EXPECT_EQ (dialog->getName(), "Smart Mixer - Dudev Ivu V7");
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colour (0xff0d131a));
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    EXPECT_TRUE (dialog->isResizable());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    // The content's own size, 1280 x 760, is the opening size the layout tests work their
    // rectangles out for.
    EXPECT_EQ (window->getWidth(), 1280);
    EXPECT_EQ (window->getHeight(), 760);

    // The selected song's copies: its one source, its loudness in the seed, no batch.
    const auto& session = window->getSession();
    // A single-file song yields one source, its file name without extension. The analysis seed
    // must match makeSeedAnalysis for row 1, which shows the window was seeded from the selected
    // song.
    EXPECT_EQ (session.sourceNames, juce::StringArray ("Song B"));
    EXPECT_FALSE (session.working.multitrack);
    EXPECT_EQ (session.analysis.mediaSignature, SmartVocalHost::makeSeedAnalysis (main.getPlaylist()[1]).mediaSignature);
    EXPECT_EQ (session.getPage(), MixerPage::mixer);
    EXPECT_TRUE (window->isTimerRunning());

    // Asked again, the open window is raised; no second one is built.
    EXPECT_FALSE (main.getWindows().openMixerWindow ([] { ADD_FAILURE() << "no second window is built"; return nullptr; }));
    // The main component's own entry point also finds the open dialog and raises it, so the dialog
    // pointer and the content stay the same objects.
    main.openExternalMixerWindow();
    EXPECT_EQ (main.getWindows().getMixerWindow(), dialog);
    EXPECT_EQ (openWindow(), window);
}

TEST_F (MixerWindowOnScreen, WithoutASelectionItSaysNoTrackSelectedAndBuildsNoWindow)
{
    main.getPlaylistBox().deselectAllRows();
    ASSERT_EQ (setlist().getSelectedRow(), -1);

    // With no selection the menu builds nothing. The warning arrives as an asynchronous alert, so
    // messages are pumped until openDialog finds it.
    main.getWindows().smartMixerMenuChosen (WindowManager::openMixerWindowItem);
    EXPECT_EQ (main.getWindows().getMixerWindow(), nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([] { return openDialog() != nullptr; }));
    auto* box = openDialog();
    EXPECT_EQ (box->getName(), "No Track Selected");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    // Dismisses the alert with its first button.
    answer (*box, 0);

    // What the box says, and the same with an empty setlist.
    juce::StringArray shown;
    // Replacing showWarning captures the title and text instead of showing a box. Both calls, with
    // nothing selected and then with the setlist cleared, must give the same message and build no
    // window.
    main.getMixerWindowHost().showWarning = [&shown] (const juce::String& title, const juce::String& text) { shown.add (title + ": " + text); };
    main.openExternalMixerWindow();
    setlist().clear();
    main.openExternalMixerWindow();
    EXPECT_EQ (shown, juce::StringArray ({ "No Track Selected: Select a song first, then open External Mixer.",
                                           "No Track Selected: Select a song first, then open External Mixer." }));
    EXPECT_EQ (main.getWindows().getMixerWindow(), nullptr);
}

TEST_F (MixerWindowOnScreen, AnOlderMultitrackSongGetsOneStemPerFileInMemoryAndOneSourcePerStem)
{
    juce::Array<juce::File> stemFiles;
    // Three 2-second mono 220 Hz stems. Their order fixes the stem order and output channels
    // checked below.
    for (auto name : { "Drums", "Bass", "Keys" })
    {
        stemFiles.add (folder.getFile (juce::String (name) + ".wav"));
        ASSERT_TRUE (makeSineWav (stemFiles.getLast(), 2.0, 220.0, 44100.0, 1));
    }
    // The song carries only stemFiles and no stems entries. Opening the window must build the
    // stems from those files.
    PlaylistItem song;
    song.path = stemFiles[0];
    song.stemFiles = stemFiles;
    setlist().addSong (song);
    // Lets pending setlist writes finish, so the pending checks at the end can only reflect what
    // opening the window did.
    ASSERT_TRUE (settleSetlistFiles (main.getServices().setlistFiles));
    const int row = setlist().size() - 1;
    // The identity is kept because the row is looked up again after the window has edited the
    // song.
    const auto identity = main.getPlaylist().getReference (row).identity.get();

    main.getPlaylistBox().selectRow (row);
    auto* window = openFromMenu();
    ASSERT_NE (window, nullptr);

    // Each stem file becomes one StemInfo in file order: output channel equal to its index,
    // stereo, 0 dB, not muted or soloed, default recall.
    ASSERT_NE (songWithIdentity (identity), nullptr);
    const auto& repaired = *songWithIdentity (identity);
    ASSERT_EQ (repaired.stems.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const auto& stem = repaired.stems.getReference (i);
        EXPECT_EQ (stem.path, stemFiles[i]);
        EXPECT_EQ (stem.outputChannel, i);
        EXPECT_FALSE (stem.mono);
        EXPECT_EQ (stem.gainDb, 0.0f);
        EXPECT_FALSE (stem.muted);
        EXPECT_FALSE (stem.soloed);
        EXPECT_EQ (stem.recall, DazodExternalMixerChannelRecall());
    }
    // The stems have no names, so the source names fall back to each stem file's name without
    // extension.
    EXPECT_EQ (window->getSession().sourceNames, juce::StringArray ({ "Drums", "Bass", "Keys" }));
    EXPECT_TRUE (window->getSession().working.multitrack);
    EXPECT_TRUE (window->getSession().analysis.multitrack);

    // Looking at a song changes no file: nothing is owed to the autosave or the saved setlist.
    EXPECT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending());
    EXPECT_FALSE (main.getServices().setlistFiles.isSavedSetlistWritePending());
}

TEST (MixerWindowHost, SourceNamesFollowTheStemsOrTheMediaFile)
{
    const auto stem = [] (const juce::String& path, const juce::String& name)
    {
        StemInfo s;
        s.path = juce::File (path);
        s.name = name;
        return s;
    };

    struct Case
    {
        const char* what;
        juce::File path;
        juce::Array<StemInfo> stems;
        juce::StringArray expected;
    };
    // Only the last extension is dropped ("My Song.final"). An empty path, or a name that is only
    // an extension, falls back to "Backing Track". For stems, a name is trimmed, and an empty or
    // blank name falls back to the stem file's name without extension.
    const Case cases[] {
        { "single file", juce::File ("/songs/My Song.final.wav"), {}, { "My Song.final" } },
        { "no media path", juce::File(), {}, { "Backing Track" } },
        { "a file name that is all extension", juce::File ("/songs/.wav"), {}, { "Backing Track" } },
        { "stems: trimmed names, else the file name", juce::File ("/songs/Drums.wav"),
          { stem ("/songs/Drums.wav", "  Kit "), stem ("/songs/Bass Gtr.flac", ""), stem ("/songs/Keys.wav", "   ") },
          { "Kit", "Bass Gtr", "Keys" } },
    };
    for (const auto& c : cases)
    {
        PlaylistItem item;
        item.path = c.path;
        item.stems = c.stems;
        EXPECT_EQ (MixerWindowHost::sourceNamesOf (item), c.expected) << c.what;
    }
}

TEST_F (MixerWindowOnScreen, ASongWithoutAFileNameHasTheSourceBackingTrack)
{
    // Clears row 0's media path before opening, so the window must use the fallback name.
    giveSong (setlist(), 0, [] (PlaylistItem& s) { s.path = juce::File(); });
    main.getPlaylistBox().selectRow (0);
    auto* window = openFromMenu();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getSession().sourceNames, juce::StringArray ("Backing Track"));
}

TEST_F (MixerWindowOnScreen, ClosingByTheCloseButtonOrEscapeCommitsNothing)
{
    main.getPlaylistBox().selectRow (2);
    // Settles pending writes before taking the snapshots, so any autosave pending after closing
    // must come from the window.
    ASSERT_TRUE (settleSetlistFiles (main.getServices().setlistFiles));
    const PlaylistItem before = main.getPlaylist()[2];
    const auto settingsBefore = main.getServices().mixerController.getGlobalSettings();

    // Runs twice, first with the close button and then with Escape, opening a fresh window each
    // time.
    for (const bool byEscape : { false, true })
    {
        auto* window = openFromMenu();
        ASSERT_NE (window, nullptr);
        // Edits on the window's copies: recall on play and the kind.
        auto* recall = dynamic_cast<juce::Button*> (window->getControl (MixerControl::recallOnPlayToggle));
        ASSERT_NE (recall, nullptr);
        // Synchronous notification makes the window's listeners update its copies before the
        // close, so there really are unsaved edits to discard.
        recall->setToggleState (! recall->getToggleState(), juce::sendNotificationSync);
        auto* kind = dynamic_cast<juce::ComboBox*> (window->getControl (MixerControl::mixerKindBox));
        ASSERT_NE (kind, nullptr);
        kind->setSelectedId (3, juce::sendNotificationSync);

        auto* dialog = main.getWindows().getMixerWindow();
        if (byEscape)
            static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            dialog->closeButtonPressed();
        // The close may finish on a later message, so the test pumps until the window manager no
        // longer holds the dialog.
        ASSERT_TRUE (waitUntilClosed()) << (byEscape ? "Escape" : "the close button") << " closes the window";

        // The whole song must equal the snapshot, with the mixer kind also checked on its own. The
        // host field shows the global settings held by the window were not written back either.
        EXPECT_TRUE (main.getPlaylist()[2] == before) << (byEscape ? "Escape" : "the close button");
        EXPECT_EQ (main.getPlaylist()[2].mixerKind, before.mixerKind);
        EXPECT_FALSE (main.getServices().setlistFiles.isPlaylistAutosavePending());
        EXPECT_EQ (main.getServices().mixerController.getGlobalSettings().xairHost, settingsBefore.xairHost);
    }
}

// The window holds its song by identity: a song inserted above it or the song's removal while
// the window is open never sends the window's results to another song.
TEST_F (MixerWindowOnScreen, ResultsReachTheWindowsSongByIdentityAfterTheSetlistChanged)
{
    main.getPlaylistBox().selectRow (1);
    const auto songB = main.getPlaylist().getReference (1).identity.get();
    const auto songA = main.getPlaylist().getReference (0).identity.get();
    auto* window = openFromMenu();
    ASSERT_NE (window, nullptr);
    // The callbacks are copied out of the window state and used after the setlist has changed
    // underneath them.
    const auto callbacks = window->getState().callbacks;
    ASSERT_TRUE (callbacks.commitSongState != nullptr);
    ASSERT_TRUE (callbacks.testPlaySong != nullptr);
    ASSERT_TRUE (callbacks.requestSongAnalysis != nullptr);
    ASSERT_TRUE (callbacks.onLiveSpaceChanged != nullptr);
    EXPECT_TRUE (callbacks.analyseVocalFile != nullptr);
    EXPECT_TRUE (callbacks.optimisePlaylistEq != nullptr);   // the root's playlist Performance EQ run

    PlaylistItem inserted;
    inserted.path = folder.getFile ("Inserted.wav");
    // Inserting at row 0 moves Song B to row 2 and Song A to row 1, so A now sits at the row the
    // window was opened on.
    ASSERT_TRUE (setlist().insertSong (0, inserted));
    ASSERT_EQ (findSongRow (main.getPlaylist(), songB), 2);
    ASSERT_NE (songWithIdentity (songA), nullptr);
    const PlaylistItem aBefore = *songWithIdentity (songA);

    // Edits a copy of the window's working song state, then commits it through the callback as the
    // window would.
    auto state = window->getSession().working.song;
    state.recallOnPlay = true;
    state.kind = DazodExternalMixerKind::flow8;
    const auto result = callbacks.commitSongState (state, window->getSession().working.settings, false);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_NE (songWithIdentity (songB), nullptr);
    EXPECT_TRUE (songWithIdentity (songB)->mixerRecallOnPlay);
    EXPECT_EQ (songWithIdentity (songB)->mixerKind, DazodExternalMixerKind::flow8);
    EXPECT_TRUE (*songWithIdentity (songA) == aBefore) << "the song now at the window's old row is untouched";
    // Row 0 is the inserted song, which the commit must not reach either.
    EXPECT_FALSE (main.getPlaylist()[0].mixerRecallOnPlay);

    // TEST PLAY starts the window's song where it is now; STOP ends the test play.
    callbacks.testPlaySong (true);
    // The test play selects Song B at its new row 2 and plays that row.
    EXPECT_EQ (setlist().getSelectedRow(), 2);
    EXPECT_TRUE (main.getServices().show.isTestPlayActive());
    EXPECT_EQ (main.getServices().show.getPlayingIndex(), 2);
    callbacks.testPlaySong (false);
    EXPECT_FALSE (main.getServices().show.isTestPlayActive());

    // The song removed behind the window: its commit is refused and nothing else changes.
    const int removedRow = findSongRow (main.getPlaylist(), songB);
    // Song B is removed while the window still refers to it, and another row is selected. The
    // snapshot taken next is what must survive the refused calls.
    ASSERT_TRUE (setlist().removeRow (removedRow));
    main.getPlaylistBox().selectRow (0);
    const auto remaining = main.getPlaylist();
    const auto refused = callbacks.commitSongState (state, window->getSession().working.settings, true);
    EXPECT_TRUE (refused.failed());
    EXPECT_EQ (refused.getErrorMessage(), "The song is no longer available.");
    // For a removed song, TEST PLAY starts nothing and leaves the selection on row 0.
    callbacks.testPlaySong (true);
    EXPECT_FALSE (main.getServices().show.isTestPlayActive());
    EXPECT_EQ (setlist().getSelectedRow(), 0);
    ASSERT_EQ (main.getPlaylist().size(), remaining.size());
    // Row-by-row equality shows the refused commit touched no other song.
    for (int i = 0; i < remaining.size(); ++i)
        EXPECT_TRUE (main.getPlaylist()[i] == remaining[i]) << "row " << i;
}

TEST_F (MixerWindowOnScreen, TheLiveSpaceCallbackStoresTheSettingsAtOnce)
{
    main.getPlaylistBox().selectRow (0);
    auto* window = openFromMenu();
    ASSERT_NE (window, nullptr);

    auto& properties = main.getServices().settingsStore.getProperties();
    auto liveSpace = loadLiveSpaceSettings (properties);
    // Flips the stored flag so the value read back can only match if the callback wrote it.
    liveSpace.enabled = ! liveSpace.enabled;
    window->getState().callbacks.onLiveSpaceChanged (liveSpace);
    EXPECT_EQ (loadLiveSpaceSettings (properties).enabled, liveSpace.enabled);
    EXPECT_FALSE (properties.getUserSettings()->needsToBeSaved()) << "written at once";
}

TEST_F (MixerWindowOnScreen, ARequestForTheSmartFxPageOpensTheNextWindowThereOnce)
{
    main.getPlaylistBox().selectRow (0);
    auto& host = main.getMixerWindowHost();
    // Requests the smart FX page before any window exists. The next opening must honour the
    // request and clear it.
    host.requestSmartFxPage();
    auto* window = openFromMenu();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (showsSmartFx (window->getSession().getPage()));
    EXPECT_FALSE (host.isSmartFxPageRequested());

    // A second opening without a new request does not land on a smart FX page, so the request is
    // used only once.
    main.getWindows().closeMixerWindow();
    window = openFromMenu();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (showsSmartFx (window->getSession().getPage()));
}

namespace
{
// Notes, as the window goes, whether the owners its callbacks reach still take work.
struct WindowDeletionProbe final : juce::ComponentListener
{
    std::function<void()> onDeleted;
    void componentBeingDeleted (juce::Component& c) override
    {
        // Unregisters first, so the dying component holds no pointer to this listener afterwards.
        c.removeComponentListener (this);
        if (onDeleted)
            onDeleted();
    }
};
} // namespace

// Quitting with the window open closes it before the owners it edits shut down: at its
// deletion an analysis it asks for still starts (the host takes nothing after its shut-down).
TEST (MixerWindowQuit, QuittingWithTheWindowOpenClosesItFirst)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    ScopedTempFolder folder;
    const auto file = folder.getFile ("Song.wav");
    ASSERT_TRUE (makeSineWav (file, 1.0, 440.0, 22050.0, 1));

    // An XR/MR song with a mixer address: the window's own controller watches that mixer.
    FakeXrMixer mixer ("XR18");
    ASSERT_TRUE (mixer.start());

    WindowDeletionProbe probe;
    bool deleted = false;
    int jobsAtDeletion = -1;
    // A SafePointer, so the dialog's deletion can be checked after main is gone without touching
    // freed memory.
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    {
        // main lives in an inner scope, so reset() shuts it down while the probe, the fake mixer
        // and the captured values outlive it.
        auto main = std::make_unique<MainComponent>();
        PlaylistItem song;
        song.path = file;
        song.mixerKind = DazodExternalMixerKind::xair;
        main->getServices().setlistModel.addSong (song);
        auto settings = main->getServices().mixerController.getGlobalSettings();
        settings.xairHost = "127.0.0.1";
        settings.xairPort = mixer.getPort();
        main->getServices().mixerController.setGlobalSettings (settings);
        main->getPlaylistBox().selectRow (0);
        main->getWindows().smartMixerMenuChosen (WindowManager::openMixerWindowItem);
        dialog = main->getWindows().getMixerWindow();
        ASSERT_NE (dialog.getComponent(), nullptr);
        auto* window = dynamic_cast<ExternalMixerSetupWindow*> (dialog->getContentComponent());
        ASSERT_NE (window, nullptr);

        auto request = window->getState().callbacks.requestSongAnalysis;
        auto* services = &main->getServices();
        // Runs inside main's destruction, when the window is deleted. It asks for one analysis and
        // counts how many jobs the smart vocal host started for it; 1 means the host still took
        // work.
        probe.onDeleted = [&, request, services]
        {
            deleted = true;
            const int before = services->smartVocal.getRunningJobCount();
            request ([] (DazodExternalMixerAnalysis) {});
            jobsAtDeletion = services->smartVocal.getRunningJobCount() - before;
        };
        window->addComponentListener (&probe);
        main.reset();
    }
    EXPECT_TRUE (deleted);
    EXPECT_EQ (dialog.getComponent(), nullptr);
    EXPECT_EQ (jobsAtDeletion, 1) << "the window went before the smart vocal host shut down";

    // Nothing watches the mixer any more.
    juce::Thread::sleep (100);
    const auto heard = mixer.getLog().size();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    EXPECT_EQ (mixer.getLog().size(), heard);
}
