/*
 * Advises huge pages only for the 2 MiB-aligned span that lies inside the buffer.
 */
#include "common/HugePages.h"

#include <cstdint>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

void adviseHugePages (void* start, std::size_t bytes) noexcept
{
   #if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t (2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t> (start);
    // The start rounds up and the end rounds down: 5 MiB from address 1 MiB gives 2 MiB to 6 MiB,
    // so 4 MiB is advised.
    const auto first = (begin + huge - 1) & ~(huge - 1);
    const auto last = (begin + bytes) & ~(huge - 1);
    if (last > first)
        ::madvise (reinterpret_cast<void*> (first), last - first, MADV_HUGEPAGE);
   #else
    (void) start;
    (void) bytes;
   #endif
}
