#pragma once

#include "common/JuceHeaders.h"
#include "support/PassThroughReader.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

// A read that never returns by itself (a disk or share that stopped answering): it ignores its
// thread's exit flag until the test releases it at its end, so that the process ends cleanly.
// Shared by the test and by what reads, which may be kept alive after the test's part ends.
struct NeverReturningRead
{
    juce::WaitableEvent entered { true }, released { true };
    std::atomic<int> reads { 0 };
    std::atomic<bool> returned { false };

    void read()
    {
        ++reads;
        entered.signal();
        released.wait (-1);
        returned = true;
    }

    // Lets it return and waits (bounded) until it has.
    bool releaseAndWaitForReturn()
    {
        released.signal();
        for (int i = 0; i < 10000 && ! returned.load(); ++i)
            juce::Thread::sleep (1);
        return returned.load();
    }
};

// A WAV reader whose reads all block on the never-returning read first.
class NeverReturningReader : public PassThroughReader
{
public:
    NeverReturningReader (std::unique_ptr<juce::AudioFormatReader> source, std::shared_ptr<NeverReturningRead> readToUse)
        : PassThroughReader (std::move (source)), stuck (std::move (readToUse))
    {
    }

    bool readSamples (int* const* dest, int numDest, int destOffset, juce::int64 start, int num) override
    {
        stuck->read();
        return PassThroughReader::readSamples (dest, numDest, destOffset, start, num);
    }

private:
    std::shared_ptr<NeverReturningRead> stuck;
};

// WAV files named *.stuck, whose every read never returns.
class NeverReturningWavFormat : public juce::WavAudioFormat
{
public:
    explicit NeverReturningWavFormat (std::shared_ptr<NeverReturningRead> readToUse) : stuck (std::move (readToUse)) {}

    bool canHandleFile (const juce::File& file) override { return file.hasFileExtension (".stuck"); }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        std::unique_ptr<juce::AudioFormatReader> inner (juce::WavAudioFormat::createReaderFor (in, deleteStreamIfOpeningFails));
        return inner != nullptr ? new NeverReturningReader (std::move (inner), stuck) : nullptr;
    }

private:
    std::shared_ptr<NeverReturningRead> stuck;
};

// Runs `work` on a thread of its own and says whether it finished within limitMs. A test's limit
// is generous (the code's own bounds are shorter), so only a wait without a bound fails it. On
// failure the work is left running (its future is leaked) so that the test can report rather than hang.
inline bool finishesWithin (int limitMs, std::function<void()> work)
{
    auto done = std::make_shared<std::future<void>> (std::async (std::launch::async, std::move (work)));

    if (done->wait_for (std::chrono::milliseconds (limitMs)) == std::future_status::ready)
        return true;

    new std::shared_ptr<std::future<void>> (done); // never destroyed: destroying it would wait
    return false;
}
