#pragma once

// Counts heap allocations made by the calling thread while counting is on. Included last by
// one benchmark program each: it replaces the C allocator entry points of that program.
#include <cstddef>
#include <cstdlib>
#include <cstdio>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

namespace allocation_counter
{
inline thread_local bool counting = false;
inline thread_local long count = 0;

inline void note() noexcept
{
    if (counting)
        ++count;
}

struct Scope
{
    Scope() noexcept { counting = true; }
    ~Scope() { counting = false; }
};
} // namespace allocation_counter

extern "C" void* malloc (size_t n) noexcept
{
    allocation_counter::note();
    return __libc_malloc (n);
}

extern "C" void* calloc (size_t a, size_t b) noexcept
{
    allocation_counter::note();
    return __libc_calloc (a, b);
}

extern "C" void* realloc (void* p, size_t n) noexcept
{
    allocation_counter::note();
    return __libc_realloc (p, n);
}

extern "C" int posix_memalign (void** p, size_t alignment, size_t n) noexcept
{
    allocation_counter::note();
    *p = __libc_memalign (alignment, n);
    return *p != nullptr ? 0 : 12;
}

extern "C" void* aligned_alloc (size_t alignment, size_t n) noexcept
{
    allocation_counter::note();
    return __libc_memalign (alignment, n);
}
