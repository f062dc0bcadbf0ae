#include "mixerlink/MixerDelivery.h"

namespace
{
// The innermost open scope; only the message thread opens scopes and reads this.
MixerDelivery::Scope* innermost = nullptr;
}

juce::Result MixerDelivery::getResult() const
{
    const juce::ScopedLock sl (lock);
    return failure.isEmpty() ? juce::Result::ok() : juce::Result::fail (failure);
}

void MixerDelivery::workQueued() noexcept
{
    ++queued;
    ++pending;
}

void MixerDelivery::workDone (const juce::Result& result)
{
    if (result.failed())
    {
        const juce::ScopedLock sl (lock);
        if (failure.isEmpty())
            failure = result.getErrorMessage().isNotEmpty() ? result.getErrorMessage() : juce::String ("The mixer send failed.");
    }
    // Counted down last: whoever sees it out sees its failure too.
    --pending;
}

MixerDelivery::Scope::Scope (std::shared_ptr<MixerDelivery> into)
    : delivery (std::move (into)), outer (innermost)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    innermost = this;
}

MixerDelivery::Scope::~Scope()
{
    jassert (innermost == this);
    innermost = outer;
}

std::shared_ptr<MixerDelivery> MixerDelivery::current()
{
    if (innermost == nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return {};
    return innermost->delivery;
}
