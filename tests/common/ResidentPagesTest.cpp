#include <gtest/gtest.h>

#include "common/ResidentPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
// Pages of [start, start + bytes) the kernel has in memory now.
int residentPages (void* start, std::size_t bytes)
{
    const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
    const auto begin = reinterpret_cast<std::uintptr_t> (start) & ~(page - 1);
    const auto length = reinterpret_cast<std::uintptr_t> (start) + bytes - begin;
    std::vector<unsigned char> states ((length + page - 1) / page);
    if (mincore (reinterpret_cast<void*> (begin), length, states.data()) != 0)
        return -1;
    int count = 0;
    for (auto s : states)
        count += (s & 1) != 0 ? 1 : 0;
    return count;
}
} // namespace

// Fresh anonymous memory has no page behind it until it is first touched; kept, every page of
// it is in memory, its contents as they were (a buffer with samples in it keeps them).
TEST (ResidentPagesTest, EveryPageOfAFreshRangeIsInMemoryWithItsContentsKept)
{
    const auto page = (std::size_t) sysconf (_SC_PAGESIZE);

    for (const std::size_t pages : { (std::size_t) 1, (std::size_t) 3, (std::size_t) 64 })
    {
        SCOPED_TRACE (testing::Message() << pages << " pages");
        const std::size_t bytes = pages * page;
        void* fresh = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE (fresh, MAP_FAILED);
        ASSERT_EQ (residentPages (fresh, bytes), 0) << "fresh memory already touched";

        // Written only where the range starts: the rest stays untouched.
        static_cast<unsigned char*> (fresh)[0] = 0x5a;
        ResidentPages::keep (fresh, bytes);
        EXPECT_EQ (residentPages (fresh, bytes), (int) pages);
        EXPECT_EQ (static_cast<unsigned char*> (fresh)[0], 0x5a);
        EXPECT_EQ (static_cast<unsigned char*> (fresh)[bytes - 1], 0);
        ResidentPages::letGo (fresh, bytes);
        munmap (fresh, bytes);
    }

    // A range that starts and ends inside pages.
    void* fresh = mmap (nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (fresh, MAP_FAILED);
    ResidentPages::keep (static_cast<char*> (fresh) + 100, 2 * page);
    EXPECT_EQ (residentPages (fresh, 4 * page), 3);
    ResidentPages::letGo (static_cast<char*> (fresh) + 100, 2 * page);
    munmap (fresh, 4 * page);

    juce::AudioBuffer<float> samples (2, 70000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (ch, i, (float) (i % 97) * (ch == 0 ? 1.0f : -1.0f));
    ResidentPages::keep (samples);
    EXPECT_EQ (samples.getSample (0, 69999), (float) (69999 % 97));
    EXPECT_EQ (samples.getSample (1, 12345), -(float) (12345 % 97));
    ResidentPages::letGo (samples);
}
