#pragma once

#include "common/JuceHeaders.h"
#include "playback/FFmpegMediaReader.h"
#include "playback/MultitrackAudioSource.h"

#include <future>
#include <mutex>

// Frees the engines of a replaced song off the message and audio threads. A multitrack source
// is released only once the task holds its last reference (the audio callback keeps a copy for
// one block at a time). Every task is joined before this object goes.
class EngineRetirement
{
public:
    EngineRetirement() = default;
    ~EngineRetirement() { waitForAll(); }

    void retire (std::unique_ptr<juce::PositionableAudioSource> readerSource,
                 std::unique_ptr<FFmpegMediaReader> ffmpegReader,
                 std::shared_ptr<MultitrackAudioSource> multitrack);

    void waitForAll();

private:
    std::mutex lock;
    std::vector<std::future<void>> tasks;
};
