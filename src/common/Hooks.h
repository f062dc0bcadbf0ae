#pragma once

#include <utility>

// Calls a hook (a std::function an owner's root sets) when it is set.
template <typename Hook, typename... Args>
void callIfSet (const Hook& hook, Args&&... args)
{
    if (hook != nullptr)
        hook (std::forward<Args> (args)...);
}
