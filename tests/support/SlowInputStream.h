#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <memory>

// A media file on a stalling disk: the first fastBytes come at once, every later read waits
// delayMs and hands over at most bytesPerRead, so reading the rest of a song takes hours.
// slowReads counts the reads that waited, so a test knows a reader is inside the slow part.
class SlowInputStream : public juce::InputStream
{
public:
    SlowInputStream (juce::MemoryBlock bytes, size_t fastBytesToUse, int bytesPerReadToUse, int delayMsToUse,
                     std::shared_ptr<std::atomic<int>> slowReadCounter)
        : data (std::move (bytes)), fastBytes (fastBytesToUse), bytesPerRead (bytesPerReadToUse),
          delayMs (delayMsToUse), slowReads (std::move (slowReadCounter))
    {
    }

    juce::int64 getTotalLength() override { return (juce::int64) data.getSize(); }
    bool isExhausted() override { return position >= data.getSize(); }
    juce::int64 getPosition() override { return (juce::int64) position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = (size_t) juce::jlimit<juce::int64> (0, (juce::int64) data.getSize(), newPosition);
        return true;
    }

    int read (void* dest, int maxBytes) override
    {
        int n = (int) juce::jmin ((size_t) juce::jmax (0, maxBytes), data.getSize() - position);

        if (position + (size_t) n > fastBytes)
        {
            juce::Thread::sleep (delayMs);
            ++*slowReads;
            n = juce::jmin (n, bytesPerRead);
        }

        std::memcpy (dest, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += (size_t) n;
        return n;
    }

private:
    juce::MemoryBlock data;
    size_t position = 0;
    const size_t fastBytes;
    const int bytesPerRead, delayMs;
    std::shared_ptr<std::atomic<int>> slowReads;
};
