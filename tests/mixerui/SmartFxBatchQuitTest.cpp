/*
 * Drives the Smart FX batch window the way the main screen opens it, from the Smart Mixer menu,
 * with the default singer's XR/MR address pointed at a fake XR18 on the loopback. The first test
 * designs a one-song setlist built from two stem files and checks what reaches the setlist model
 * and its autosave. The second test starts a run over two 30-second songs and destroys the whole
 * MainComponent while one song is in flight. The dialog is watched through a SafePointer that
 * outlives it, so the test can show it is gone.
 */
#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "mixerlink/FakeXrMixer.h"
#include "mixerui/SmartVocalSetlistWindow.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "support/BareXServer.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/SongEdits.h"
#include "setlist/PlaylistFiles.h"

#undef KeyPress

// The batch from the main screen's Smart Mixer menu, and quitting while it designs a song: the
// analysis jobs are joined, the song in progress goes with the host and nothing reports afterwards.
namespace
{
// Copies the mixer's global settings, makes "Anna" the ready default singer and aims the XR/MR
// host and port at the fake peer before writing them back, so the RUN button's readiness check
// passes and any mixer traffic stays on the loopback.
void makeDefaultSingerReady (MainComponent& main, const FakeXrMixer& peer)
{
    auto& mixer = main.getServices().mixerController;
    auto global = SmartVocalDesignFixtures::withReadyDefaultSinger (mixer.getGlobalSettings(), "Anna");
    global.xairHost = "127.0.0.1";
    global.xairPort = peer.getPort();
    mixer.setGlobalSettings (global);
}

// Chooses the batch item and runs the dispatch loop for 20 ms so the dialog exists. Returns null
// when there is no batch window or its content is not the setlist window, which callers catch with
// ASSERT_NE.
DazodSmartVocalSetlistWindow* openBatchFromMenu (MainComponent& main)
{
    main.getWindows().smartMixerMenuChosen (WindowManager::batchWindowItem);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto* dialog = main.getWindows().getBatchWindow();
    return dialog != nullptr ? dynamic_cast<DazodSmartVocalSetlistWindow*> (dialog->getContentComponent()) : nullptr;
}
} // namespace

TEST (SmartFxBatchFromMainScreen, DesignsTheSetlistAndTheAutosaveKeepsTheDesignsAndTheNewStems)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";
    FakeXrMixer peer ("XR18");
    ASSERT_TRUE (peer.start());
    ScopedTempFolder folder;
    juce::Array<juce::File> stemFiles;
    // Two stereo sine files at 44.1 kHz, each 2 seconds at 150 Hz; "Pads" is the second one and is
    // looked for in the autosave below.
    for (auto name : { "Bass", "Pads" })
    {
        stemFiles.add (folder.getFile (juce::String (name) + ".wav"));
        ASSERT_TRUE (makeSineWav (stemFiles.getLast(), 2.0, 150.0, 44100.0, 2));
    }

    MainComponent main;
    PlaylistItem song;
    song.displayName = "Stem Song";
    // The song's own path is the first stem file, so the only media the song has are its stems.
    song.path = stemFiles[0];
    song.stemFiles = stemFiles;
    main.getServices().setlistModel.addSong (song);
    makeDefaultSingerReady (main, peer);

    auto* window = openBatchFromMenu (main);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (main.getWindows().getBatchWindow()->getName(), DazodSmartVocalSetlistWindow::title);
    window->getRunButton().triggerClick();
    // One queued song means the run ends when succeeded plus needs-attention reaches 1 and the
    // batch has stopped; waits up to 60000 ms and prints the batch log if it times out.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window->getBatch().getSucceeded() + window->getBatch().getNeedsAttention() == 1
                                                 && ! window->getBatch().isRunning(); }, 60000))
        << window->getBatch().getLog();
    EXPECT_EQ (window->getBatch().getSucceeded(), 1) << window->getBatch().getLog();

    // The design's save carries the stem entries made for the stem files into the autosave.
    auto& files = main.getServices().setlistFiles;
    // The autosave file is read only after settleSetlistFiles returns.
    settleSetlistFiles (files);
    const auto saved = getPlaylistAutosaveFile().loadFileAsString();
    EXPECT_TRUE (saved.contains ("Pads")) << saved;
    const auto& stored = main.getServices().setlistModel.getItems().getReference (0);
    // One stem entry for each of the two stem files.
    EXPECT_EQ (stored.stems.size(), 2);
    EXPECT_TRUE (main.getServices().smartVocal.playlistRowHasSmartFxDesign (0));

    window->getCloseButton().triggerClick();
    // Clicking CLOSE while idle dismisses the dialog; the window manager then reports no batch
    // window.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return main.getWindows().getBatchWindow() == nullptr; }));
}

TEST (SmartFxBatchFromMainScreen, QuittingDuringARunJoinsTheJobsAndDropsTheSongInProgress)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";
    FakeXrMixer peer ("XR18");
    ASSERT_TRUE (peer.start());
    ScopedTempFolder folder;

    // A SafePointer becomes null when the dialog is deleted, so it can still be read after main is
    // destroyed at the end of the scope.
    juce::Component::SafePointer<juce::DialogWindow> dialog;
    // Captured inside the scope because host and smartVocal are references into main and die with
    // it.
    int inFlightWhenQuitting = 0, jobsWhenQuitting = 0;
    {
        // Held by unique_ptr so it can be destroyed mid-run with reset, which stands for quitting.
        auto main = std::make_unique<MainComponent>();
        // Songs long enough that the first one's analysis is still running at the quit.
        for (auto name : { "Long One", "Long Two" })
        {
            const auto file = folder.getFile (juce::String (name) + ".wav");
            // 30-second files, long enough for the first song's analysis to still be running when
            // the quit happens.
            ASSERT_TRUE (makeSineWav (file, 30.0, 220.0, 44100.0, 2));
            PlaylistItem song;
            song.path = file;
            main->getServices().setlistModel.addSong (song);
        }
        makeDefaultSingerReady (*main, peer);

        auto* window = openBatchFromMenu (*main);
        ASSERT_NE (window, nullptr);
        dialog = main->getWindows().getBatchWindow();
        window->getRunButton().triggerClick();
        auto& host = main->getMixerWindowHost();
        auto& smartVocal = main->getServices().smartVocal;
        // Exactly one song in flight and one running analysis job means the batch is part-way
        // through a song.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return host.getBatchSongsInFlight() == 1 && smartVocal.getRunningJobCount() == 1; }));
        inFlightWhenQuitting = host.getBatchSongsInFlight();
        jobsWhenQuitting = smartVocal.getRunningJobCount();
        // Destroys the main screen, its windows and its services while the job runs.
        main.reset();
    }
    EXPECT_EQ (inFlightWhenQuitting, 1);
    EXPECT_EQ (jobsWhenQuitting, 1);
    EXPECT_EQ (dialog.getComponent(), nullptr);
    // Whatever the jobs posted before they were joined finds no host.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}
