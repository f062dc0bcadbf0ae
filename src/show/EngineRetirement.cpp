/*
 * Hands the media objects of a replaced song to std::async tasks that stop and free them, and lets
 * the caller wait for all of those tasks within one overall time bound.
 */
#include "show/EngineRetirement.h"
#include "common/WorkerThread.h"

void EngineRetirement::retire (std::unique_ptr<juce::PositionableAudioSource> readerSource,
                               std::unique_ptr<FFmpegMediaReader> ffmpegReader,
                               std::shared_ptr<MultitrackAudioSource> multitrack)
{
    // With all three empty no task is started.
    if (readerSource == nullptr && ffmpegReader == nullptr && multitrack == nullptr)
        return;

    const std::lock_guard<std::mutex> sl (lock);
    // Finished tasks are dropped on each call; destroying a ready future does not wait, so the
    // list keeps only tasks still running.
    tasks.erase (std::remove_if (tasks.begin(), tasks.end(), [] (auto& f)
                 { return f.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }),
                 tasks.end());

    tasks.push_back (std::async (std::launch::async,
        [rs = std::move (readerSource), fr = std::move (ffmpegReader), mt = std::move (multitrack)]() mutable
        {
            if (mt != nullptr)
            {
                mt->stop();
                // Waits in 1 ms steps until no other holder of the multitrack source is left, so
                // its last reference is released on this task.
                while (mt.use_count() > 1)
                    juce::Thread::sleep (1);
                mt.reset();
            }
            destroyReaderWithinBound (std::move (fr));
            rs.reset();
        }));
}

bool EngineRetirement::waitForAll (int boundMs)
{
    std::vector<std::future<void>> pending;
    {
        const std::lock_guard<std::mutex> sl (lock);
        // The tasks are taken out under the lock, so retire can run while this waits.
        pending.swap (tasks);
    }

    // One deadline is shared by all tasks, so boundMs bounds the whole wait; a negative bound
    // checks each task once without waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, boundMs));
    bool allDone = true;

    for (auto& f : pending)
    {
        if (f.wait_until (deadline) == std::future_status::ready)
            continue;

        // Destroying the future would wait for the task: both are kept instead.
        if (allDone)
            juce::Logger::writeToLog ("Freeing a replaced song took longer than " + juce::String (boundMs)
                                      + " ms; it is left to finish on its own.");
        allDone = false;
        keepUntilExit (std::make_shared<std::future<void>> (std::move (f)));
    }

    return allDone;
}
