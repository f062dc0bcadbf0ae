#include <gtest/gtest.h>

#include "intermission/IntermissionController.h"
#include "support/ManualClock.h"

TEST (IntermissionController, TheAutosaveWaitsForItsDeadlineAcrossTheCounterWrap)
{
    for (const juce::uint32 start : { 1000u, 0xffffffffu - 500u })
    {
        ManualClock clock (start);
        IntermissionController intermission;
        EXPECT_FALSE (intermission.isAutosavePending());

        intermission.scheduleAutosave (clock.now() + 2000);
        clock.advance (1999);
        intermission.tick (clock.now());
        EXPECT_TRUE (intermission.isAutosavePending()) << start;

        clock.advance (1);
        intermission.tick (clock.now());
        EXPECT_FALSE (intermission.isAutosavePending()) << start;
    }
}

TEST (IntermissionController, ShutDownWritesThePlaylistAndLeavesThePlayerStopped)
{
    IntermissionController intermission;
    intermission.getPlayer().prepareToPlay (512, 48000.0, 2);
    intermission.scheduleAutosave (0);

    intermission.removeAnalysisJobs();
    intermission.requestAnalysisCancel();
    intermission.shutdown();

    EXPECT_FALSE (intermission.isAutosavePending());
    EXPECT_FALSE (intermission.isActive());
    EXPECT_EQ (intermission.getPlayer().getCurrentTrackIndex(), -1);
    EXPECT_EQ (intermission.getSettings().resumeIndex, 0);   // nothing was playing
    EXPECT_EQ (intermission.getAnalysisPool().getNumJobs(), 0);
    EXPECT_FALSE (intermission.isAnalysisRunning());
}
