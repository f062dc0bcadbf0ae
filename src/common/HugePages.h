#pragma once

#include <cstddef>

// Asks the kernel to back the whole 2 MiB stretches of a large, freshly allocated buffer with
// huge pages, so that filling it takes a page fault per 2 MiB instead of per 4 KiB. Only
// advice: where it is not supported or not allowed nothing changes.
void adviseHugePages (void* start, std::size_t bytes) noexcept;
