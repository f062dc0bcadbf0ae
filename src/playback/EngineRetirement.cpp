/*
 * Frees a replaced song's engines on asynchronous tasks and keeps each task's future so waitForAll
 * can join them. Finished futures are pruned on every retire.
 */
#include "playback/EngineRetirement.h"

void EngineRetirement::retire (std::unique_ptr<juce::PositionableAudioSource> readerSource,
                               std::unique_ptr<FFmpegMediaReader> ffmpegReader,
                               std::shared_ptr<MultitrackAudioSource> multitrack)
{
    // With nothing to free, no task is started.
    if (readerSource == nullptr && ffmpegReader == nullptr && multitrack == nullptr)
        return;

    const std::lock_guard<std::mutex> sl (lock);
    // A zero-length wait only polls; dropping ready futures keeps the list from growing with each
    // song change.
    tasks.erase (std::remove_if (tasks.begin(), tasks.end(), [] (auto& f)
                 { return f.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }),
                 tasks.end());

    tasks.push_back (std::async (std::launch::async,
        [rs = std::move (readerSource), fr = std::move (ffmpegReader), mt = std::move (multitrack)]() mutable
        {
            if (mt != nullptr)
            {
                mt->stop();
                // Polls every millisecond until this task holds the only reference, so the
                // multitrack is never destroyed while another copy is in use.
                while (mt.use_count() > 1)
                    juce::Thread::sleep (1);
                mt.reset();
            }
            fr.reset();
            rs.reset();
        }));
}

void EngineRetirement::waitForAll()
{
    std::vector<std::future<void>> pending;
    {
        const std::lock_guard<std::mutex> sl (lock);
        // Swapping the list out lets the waits run without the lock, so retire can still be called
        // meanwhile; tasks added after the swap are not waited on by this call.
        pending.swap (tasks);
    }
    for (auto& f : pending)
        f.wait();
}
