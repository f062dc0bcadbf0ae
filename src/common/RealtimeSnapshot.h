#pragma once

#include <atomic>
#include <memory>

// An immutable value handed from the message thread to one real-time reader (the audio
// thread, or the MIDI input thread). The reader never waits, allocates or frees: it takes
// the newest published value at its next acquire and leaves the one it stops using in a
// retired slot, which the message thread frees at its next publish or collect. A value is
// therefore never replaced while the reader walks it, and never freed on the reader's thread.
template <typename Value>
class RealtimeSnapshot
{
public:
    explicit RealtimeSnapshot (std::unique_ptr<Value> initial = std::make_unique<Value>())
        : current (initial.release())
    {
    }

    // Destroyed once the reader has stopped.
    ~RealtimeSnapshot()
    {
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
        delete current;
    }

    //==================================================================================
    // Message thread
    void publish (std::unique_ptr<Value> value)
    {
        collect();
        // A value the reader never took can go at once.
        delete pending.exchange (value.release(), std::memory_order_acq_rel);
    }

    // Frees what the reader has let go of.
    void collect() { delete retired.exchange (nullptr, std::memory_order_acq_rel); }

    // True once the reader has taken the newest publish (or nothing is waiting).
    bool isPublishTaken() const noexcept { return pending.load (std::memory_order_acquire) == nullptr; }

    //==================================================================================
    // Reader thread: the newest value it may use now. While the message thread has not yet
    // freed the value retired before, the reader keeps its current one for one more pass.
    const Value& acquire() noexcept
    {
        if (pending.load (std::memory_order_acquire) != nullptr && retired.load (std::memory_order_acquire) == nullptr)
        {
            if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
            {
                retired.store (current, std::memory_order_release);
                current = next;
                justAdopted = true;
            }
        }
        return *current;
    }

    // Reader thread: true once after acquire took a new value.
    bool takeAdoptedFlag() noexcept
    {
        const bool adopted = justAdopted;
        justAdopted = false;
        return adopted;
    }

    // Reader thread only: the value acquire returned last.
    Value& readerValue() noexcept { return *current; }

private:
    std::atomic<Value*> pending { nullptr }, retired { nullptr };
    Value* current;          // the reader's own
    bool justAdopted = false;

    RealtimeSnapshot (const RealtimeSnapshot&) = delete;
    RealtimeSnapshot& operator= (const RealtimeSnapshot&) = delete;
};
