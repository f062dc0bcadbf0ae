#pragma once

#include "common/JuceHeaders.h"

// The update check and its start-up schedule. Message thread; the check runs on its own pool.
class UpdateChecker
{
public:
    UpdateChecker();
    ~UpdateChecker();

    // Set by the root: while it returns true (a song plays or is paused) the automatic
    // check stays away from the show.
    std::function<bool()> isShowRunning;

    void checkForUpdates (bool userInitiated);

    // The automatic check, a while after start-up; nothing happens once the checker is gone.
    static constexpr int automaticCheckDelayMs = 6000;
    void scheduleAutomaticCheck (int delayMs = automaticCheckDelayMs);

    // What the scheduled check does when it comes due; false when the show kept it away.
    bool runScheduledCheck();

    bool isCheckInProgress() const noexcept { return checkInProgress.load(); }
    juce::ThreadPool& getPool() noexcept { return pool; }

    // Waits (bounded) for a running check at shut-down.
    void shutdown();

private:
    juce::ThreadPool pool { 1 };
    std::atomic<bool> checkInProgress { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateChecker)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};
