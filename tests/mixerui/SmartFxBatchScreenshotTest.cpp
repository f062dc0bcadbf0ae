#include <gtest/gtest.h>

#include "app/MainComponent.h"
#include "mixerui/SmartVocalSetlistWindow.h"
#include "smartvocal/SmartVocalDesignFixtures.h"
#include "support/BareXServer.h"
#include "support/MainScreenTestAccess.h"
#include "support/MediaFixtures.h"
#include "support/MessagePump.h"
#include "support/Screenshots.h"

// Pictures of the Smart FX batch window opened from the main screen's Smart Mixer menu over a
// four-song setlist with a ready default singer: as opened, part-way through the run and after
// it. Each state is reached by clicking and running the message loop; the window is rendered
// into an image, so nothing of the X screen is read back.
TEST (MixerWindowScreenshot, SmartFxBatchIdleRunningFinished)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs a display for the window";

    ScopedTempFolder folder;
    MainComponent main;
    MainScreenTestAccess access (main);
    main.setSize (1100, 750);

    // A default singer with a mixer set-up: the batch runs on it without a mixer connected.
    auto& mixer = main.getServices().mixerController;
    mixer.setGlobalSettings (SmartVocalDesignFixtures::withReadyDefaultSinger (mixer.getGlobalSettings(), "Anna"));

    struct Song { const char* name; double seconds; double hz; };
    const Song songs[] { { "Opening Number", 3.0, 220.0 }, { "Slow Ballad", 4.0, 330.0 },
                         { "Up-Tempo Rocker", 3.0, 440.0 }, { "Encore", 2.0, 262.0 } };
    const int count = (int) std::size (songs);
    juce::Array<juce::File> files;
    for (const auto& s : songs)
    {
        files.add (folder.getFile (juce::String (s.name) + ".wav"));
        ASSERT_TRUE (makeSineWav (files.getLast(), s.seconds, s.hz, 44100.0, 2));
    }
    access.loadSetlist (files);
    ASSERT_EQ (main.getServices().setlistModel.size(), count);

    // The second song's analysis waits at its tempo search until the running picture is taken:
    // the batch stays part-way while the progress bar catches up with the first result. Every
    // song is still analysed for real.
    auto secondSongHeld = std::make_shared<juce::WaitableEvent> (true);
    const auto release = [secondSongHeld] { secondSongHeld->signal(); };
    struct Release { std::function<void()> f; ~Release() { f(); } } releaseOnExit { release };
    main.getServices().smartVocal.setTempoEstimator ([secondSongHeld] (const juce::File& file, const TempoCancel& cancel)
    {
        if (file.getFileName() == "Slow Ballad.wav")
            while (! secondSongHeld->wait (20) && ! cancel()) {}
        return analyseTrackBpm (file, cancel);
    });

    main.getWindows().smartMixerMenuChosen (WindowManager::batchWindowItem);
    auto* dialog = main.getWindows().getBatchWindow();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), DazodSmartVocalSetlistWindow::title);
    auto* window = dynamic_cast<DazodSmartVocalSetlistWindow*> (dialog->getContentComponent());
    ASSERT_NE (window, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (window->getWidth(), 980);
    EXPECT_EQ (window->getHeight(), 760);

    const auto save = [window] (const char* name)
    {
        const auto picture = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (picture.getWidth(), 980);
        saveScreenshotIfAsked (picture, name);
    };
    const auto& batch = window->getBatch();

    // As opened: the singer is ready, nothing is designed yet, only RUN can start anything.
    EXPECT_EQ (window->getSingerSummaryText(), "Anna | XR/MR Ch1  - READY");
    EXPECT_EQ (window->getMixerBoxId(), 2);
    EXPECT_EQ (window->getCountsText(), "4 songs | 0 already designed | 4 to process");
    EXPECT_TRUE (window->getVenueSummary().contains (" | Delay ")) << window->getVenueSummary();
    EXPECT_TRUE (window->getRunButton().isEnabled());
    EXPECT_FALSE (window->getStopButton().isEnabled());
    EXPECT_TRUE (window->getLog().getText().isEmpty());
    save ("smart-fx-batch-idle");

    // Running: the first song is designed and stored, the next one is under way.
    window->getRunButton().triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return batch.getStatus().isNotEmpty(); })) << "RUN starts the batch";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return batch.getSucceeded() + batch.getNeedsAttention() >= 1 || ! batch.isRunning(); }, 60000))
        << batch.getLog();
    ASSERT_TRUE (batch.isRunning()) << batch.getStatus() << "\n" << batch.getLog();
    ASSERT_EQ (batch.getSucceeded(), 1) << batch.getLog();
    // The bar moves towards the batch's progress on its own timer (at most 0.8 a second).
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    ASSERT_TRUE (batch.isRunning()) << batch.getLog();
    EXPECT_EQ (batch.getSucceeded(), 1) << "the second song is held";
    EXPECT_DOUBLE_EQ (batch.getProgress(), 0.25);
    EXPECT_FALSE (window->getRunButton().isEnabled());
    EXPECT_TRUE (window->getStopButton().isEnabled());
    EXPECT_FALSE (window->getProcessNewToggle().isEnabled());
    const auto runningLog = window->getLog().getText();
    EXPECT_TRUE (runningLog.contains ("[1/4] Opening Number ...\n    COMPLETE - Smart FX design saved")) << runningLog;
    EXPECT_TRUE (runningLog.contains ("[2/4] Slow Ballad ...")) << runningLog;
    EXPECT_EQ (batch.getStatus(), "Processing 2/4 - Slow Ballad");
    save ("smart-fx-batch-running");
    release();

    // Finished: every song designed, the counts follow, RUN is offered again.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! batch.isRunning(); }, 120000)) << batch.getLog();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (batch.getStatus(), "Smart FX batch complete.  4 succeeded");
    EXPECT_EQ (batch.getProgress(), 1.0);
    EXPECT_TRUE (window->getRunButton().isEnabled());
    EXPECT_FALSE (window->getStopButton().isEnabled());
    const auto finalLog = window->getLog().getText();
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE (finalLog.contains ("[" + juce::String (i + 1) + "/4] " + songs[i].name + " ...")) << finalLog;
    EXPECT_EQ (finalLog.trimEnd().fromLastOccurrenceOf ("\n", false, false), "Smart FX batch complete.  4 succeeded");
    EXPECT_EQ (window->getCountsText(), "4 songs | 4 already designed | 0 to process");
    for (int row = 0; row < count; ++row)
        EXPECT_TRUE (main.getServices().smartVocal.playlistRowHasSmartFxDesign (row)) << row;
    save ("smart-fx-batch-finished");

    window->getCloseButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&main] { return main.getWindows().getBatchWindow() == nullptr; })) << "CLOSE dismisses the dialog";
}
