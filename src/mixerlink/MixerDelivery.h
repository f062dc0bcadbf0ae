#pragma once

#include "common/JuceHeaders.h"

#include <atomic>
#include <memory>

// What became of the sends one action of the message thread queued on a mixer controller's send
// thread (an effect type's pause and parameters, a FLOW 8 preset's pause and controls, a recall
// that first learns the model, and whatever followed them there): whether they have all run, and
// the first failure among them. The line that says SENT waits for its delivery, so a failure
// reaches that line and not the next, unrelated send.
//
// While a Scope is open on the message thread, everything any controller queues there reports to
// the scope's delivery (the innermost scope's). Work queued with no scope open reports its failure
// with the next send from the message thread, as before.
class MixerDelivery
{
public:
    // Nothing it counted is still to run (true for a delivery nothing was queued into). Any thread.
    bool isOut() const noexcept { return pending.load() == 0; }
    // The first failure of what ran, else ok. Any thread.
    juce::Result getResult() const;
    // How many pieces of work were queued into it.
    int getQueuedCount() const noexcept { return queued.load(); }

    // The controllers' side: a piece of work queued (message thread), and done (send thread).
    void workQueued() noexcept;
    void workDone (const juce::Result& result);

    // Message thread only; scopes nest and end in the reverse order.
    class Scope
    {
    public:
        explicit Scope (std::shared_ptr<MixerDelivery> into);
        ~Scope();

    private:
        std::shared_ptr<MixerDelivery> delivery;
        Scope* outer = nullptr;

        friend class MixerDelivery;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    // The delivery of the innermost open scope, or null (message thread).
    static std::shared_ptr<MixerDelivery> current();

private:
    std::atomic<int> pending { 0 }, queued { 0 };
    mutable juce::CriticalSection lock;
    juce::String failure;   // under lock
};
