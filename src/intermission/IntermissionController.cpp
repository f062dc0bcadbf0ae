#include "intermission/IntermissionController.h"

#include "common/MillisecondClock.h"

IntermissionController::IntermissionController() = default;

IntermissionController::~IntermissionController() = default;

void IntermissionController::tick (juce::uint32 now)
{
    if (autosaveDirty && deadlineHasPassed (now, autosaveDeadlineMs))
        autosavePlaylist();

    pollPlayer();
}

void IntermissionController::pollPlayer() {}

void IntermissionController::togglePause() {}

void IntermissionController::scheduleAutosave (juce::uint32 deadlineMs)
{
    autosaveDirty = true;
    autosaveDeadlineMs = deadlineMs;
}

void IntermissionController::autosavePlaylist() { autosaveDirty = false; }

void IntermissionController::removeAnalysisJobs()
{
    analysisPool.removeAllJobs (true, 10000);
}

void IntermissionController::requestAnalysisCancel()
{
    analysisCancelRequested.store (true);
}

void IntermissionController::shutdown()
{
    // The next start resumes the intermission music where it stopped.
    if (player.isActive())
        settings.resumeIndex = player.getCurrentTrackIndex();
    autosavePlaylist();
    player.stop();
}
