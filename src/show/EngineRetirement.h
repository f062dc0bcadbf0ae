#pragma once

#include "common/JuceHeaders.h"
#include "media/FFmpegMediaReader.h"
#include "media/MultitrackAudioSource.h"

#include <future>
#include <mutex>

// Frees the engines of a replaced song off the message and audio threads. A multitrack source
// is released only once the task holds its last reference (the audio callback keeps a copy for
// one block at a time). Every task is waited for, with a bound, before this object goes.
class EngineRetirement
{
public:
    EngineRetirement() = default;
    ~EngineRetirement() { waitForAll(); }

    void retire (std::unique_ptr<juce::PositionableAudioSource> readerSource,
                 std::unique_ptr<FFmpegMediaReader> ffmpegReader,
                 std::shared_ptr<MultitrackAudioSource> multitrack);

    /** Waits up to boundMs for every task. Each task's own stops are bounded, so this bound
        is only passed when one of them is left behind; a task still running then is kept
        (with what it frees) until the process ends. False when one was kept. */
    bool waitForAll (int boundMs = defaultWaitBoundMs);

    static constexpr int defaultWaitBoundMs = 10000;

private:
    std::mutex lock;
    std::vector<std::future<void>> tasks;
};
