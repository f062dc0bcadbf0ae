#include "app/UpdateChecker.h"

UpdateChecker::UpdateChecker() = default;

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::checkForUpdates (bool userInitiated)
{
    juce::ignoreUnused (userInitiated);
}

void UpdateChecker::scheduleAutomaticCheck (int delayMs)
{
    juce::WeakReference<UpdateChecker> weakThis (this);
    juce::Timer::callAfterDelay (delayMs, [weakThis]
    {
        if (auto* self = weakThis.get())
            self->runScheduledCheck();
    });
}

bool UpdateChecker::runScheduledCheck()
{
    if (isShowRunning != nullptr && isShowRunning())
        return false;

    checkForUpdates (false);
    return true;
}

void UpdateChecker::shutdown()
{
    pool.removeAllJobs (true, 10000);
}
