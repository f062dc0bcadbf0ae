#pragma once

#include <atomic>
#include <memory>
#include <utility>

// A large, rarely changed block of a record's settings, shared by copies of the record until
// one of them changes it: a setlist is copied whole for every save, and a song record shifts
// in its array on every move, so neither should carry kilobytes of mixer settings each.
//
// Read through get() (or ->); write through edit(), which first gives this holder a block of
// its own when another holder shares it. A shared block is therefore never changed. Copies are
// taken on the thread that owns the record and may then be handed to other threads; one holder
// on its own is not thread-safe.
// A holder that was never written holds the default value without a block.
template <typename T>
class SharedBlock
{
public:
    SharedBlock() = default;

    SharedBlock& operator= (const T& value)
    {
        if (soleOwner())
            *block = value;
        else
            block = std::make_shared<T> (value);
        return *this;
    }

    SharedBlock& operator= (T&& value)
    {
        if (soleOwner())
            *block = std::move (value);
        else
            block = std::make_shared<T> (std::move (value));
        return *this;
    }

    const T& get() const noexcept { return block != nullptr ? *block : defaults(); }
    const T& operator*() const noexcept { return get(); }
    const T* operator->() const noexcept { return &get(); }
    operator const T&() const noexcept { return get(); }

    // The block to change, this holder's own. A reference from get() is invalid after the next
    // edit() or assignment of this holder: take it again.
    T& edit()
    {
        if (block == nullptr)
            block = std::make_shared<T> (defaults());
        else if (! soleOwner())
            block = std::make_shared<T> (*block);
        return *block;
    }

    // Back to the default value, without a block of its own.
    void reset() noexcept { block.reset(); }

    bool operator== (const SharedBlock& o) const { return block == o.block || get() == o.get(); }
    bool operator!= (const SharedBlock& o) const { return ! (*this == o); }
    bool operator== (const T& o) const { return get() == o; }
    bool operator!= (const T& o) const { return ! (get() == o); }

private:
    std::shared_ptr<T> block;   // null: the default value

    static const T& defaults()
    {
        static const T value {};
        return value;
    }

    bool soleOwner() const noexcept
    {
        if (block == nullptr || block.use_count() != 1)
            return false;
        // A copy released on another thread read the block before it let go.
        std::atomic_thread_fence (std::memory_order_acquire);
        return true;
    }
};
