#pragma once

#include "common/JuceHeaders.h"

#include <cstddef>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Memory an audio thread works in, kept resident: every page is written once (so the audio
// thread never takes a first-touch page fault) and locked where the system allows it (so it is
// never paged out). Not on the audio thread.
namespace ResidentPages
{
// Writes the bytes' own values back, so the contents stay as they are.
inline void keep (void* start, std::size_t bytes) noexcept
{
    if (start == nullptr || bytes == 0)
        return;

    const auto page = (std::size_t) juce::jmax (4096L, sysconf (_SC_PAGESIZE));
    auto* at = static_cast<volatile unsigned char*> (start);

    // One write per page: a page only read would map the shared zero page and fault again on
    // the audio thread's first write.
    for (std::size_t i = 0; i < bytes; i += page)
        at[i] = at[i];
    at[bytes - 1] = at[bytes - 1];

    mlock (start, bytes);
}

// Before the memory is freed or reallocated. Unlocking what was never locked does nothing.
inline void letGo (void* start, std::size_t bytes) noexcept
{
    if (start != nullptr && bytes > 0)
        munlock (start, bytes);
}

inline void keep (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        keep (buffer.getWritePointer (ch), (std::size_t) buffer.getNumSamples() * sizeof (float));
}

inline void letGo (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        letGo (buffer.getWritePointer (ch), (std::size_t) buffer.getNumSamples() * sizeof (float));
}

template <typename T>
void keep (std::vector<T>& v) noexcept { keep (v.data(), v.size() * sizeof (T)); }

template <typename T>
void letGo (std::vector<T>& v) noexcept { letGo (v.data(), v.size() * sizeof (T)); }
} // namespace ResidentPages
