#include "support/ThreadCreationCounter.h"

#include <atomic>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
std::atomic<long> threadsCreated { 0 };

using CreateFunction = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
} // namespace

long threadsCreatedSoFar() noexcept
{
    return threadsCreated.load();
}

// Found before the C library's (the executable comes first in symbol lookup); the next one is the
// C library's, or a sanitizer's that wraps it.
extern "C" int pthread_create (pthread_t* thread, const pthread_attr_t* attributes,
                               void* (*start) (void*), void* argument) noexcept
{
    static const auto next = reinterpret_cast<CreateFunction> (dlsym (RTLD_NEXT, "pthread_create"));
    ++threadsCreated;
    return next (thread, attributes, start, argument);
}
