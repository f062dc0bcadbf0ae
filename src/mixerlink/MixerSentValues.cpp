#include "mixerlink/MixerSentValues.h"

#include "osc/OscMessage.h"

namespace
{
// A number of exactly `digits` decimal digits, or -1.
int digitsAt (const juce::String& text, int start, int digits)
{
    if (text.length() < start + digits)
        return -1;
    int value = 0;
    for (int i = start; i < start + digits; ++i)
    {
        if (! juce::CharacterFunctions::isDigit (text[i]))
            return -1;
        value = value * 10 + (int) (text[i] - '0');
    }
    return value;
}
} // namespace

std::optional<MixerSentValues::Key> MixerSentValues::keyOf (const juce::MemoryBlock& message)
{
    const auto read = readOscMessage (message.getData(), message.getSize());
    if (! read.has_value() || ! (read->hasTag ('f') || read->hasTag ('i')))
        return std::nullopt;   // a query, or no value the monitor reads back
    const auto& address = read->address;
    using Kind = Key::Kind;

    // "/ch/NN/mix/BB/level"
    if (address.length() == 19 && address.startsWith ("/ch/") && address.substring (6, 11) == "/mix/" && address.endsWith ("/level"))
    {
        const int channel = digitsAt (address, 4, 2);
        const int bus = digitsAt (address, 11, 2);
        if (channel >= 1 && channel <= 16 && bus >= 7 && bus <= 10)
            return Key { Kind::sendLevel, channel, bus - 6 };
        return std::nullopt;
    }

    // "/fx/S/type", "/fx/S/par/NN"
    if (address.startsWith ("/fx/") && address.length() >= 10 && address[5] == '/')
    {
        const int slot = digitsAt (address, 4, 1);
        if (slot < 1 || slot > 4)
            return std::nullopt;
        if (address.substring (5) == "/type")
            return Key { Kind::fxType, slot, 1 };
        if (address.length() == 12 && address.substring (5, 10) == "/par/")
        {
            const int parameter = digitsAt (address, 10, 2);
            if (parameter >= 1 && parameter <= 16)
                return Key { Kind::fxParameter, slot, parameter };
        }
    }
    return std::nullopt;
}

MixerSentValues::Entry* MixerSentValues::find (const Key& key)
{
    const auto within = [] (int n, int low, int high) { return n >= low && n <= high; };
    switch (key.kind)
    {
        case Key::Kind::sendLevel:
            return within (key.first, 1, 16) && within (key.second, 1, 4) ? &sendLevels[(size_t) key.first - 1][(size_t) key.second - 1] : nullptr;
        case Key::Kind::fxType:
            return within (key.first, 1, 4) ? &types[(size_t) key.first - 1] : nullptr;
        case Key::Kind::fxParameter:
            return within (key.first, 1, 4) && within (key.second, 1, 16) ? &parameters[(size_t) key.first - 1][(size_t) key.second - 1] : nullptr;
    }
    return nullptr;
}

void MixerSentValues::queued (const Key& key)
{
    const juce::ScopedLock sl (lock);
    if (auto* e = find (key))
    {
        ++e->queued;
        e->held = true;
    }
}

void MixerSentValues::wentOut (const Key& key, bool wasQueued, juce::int64 reportsNow)
{
    const juce::ScopedLock sl (lock);
    auto* e = find (key);
    if (e == nullptr)
        return;
    if (wasQueued && e->queued > 0)
        --e->queued;
    // A send from another thread while later values wait in the queue: those go out after it,
    // and the hold counts from the last of them.
    e->held = true;
    e->reportsWhenOut = reportsNow;
    e->elsewhere.reset();   // this send is the latest word
}

void MixerSentValues::sentElsewhere (const Key& key, std::shared_ptr<const MixerDelivery> delivery)
{
    const juce::ScopedLock sl (lock);
    if (auto* e = find (key))
    {
        e->held = true;
        e->reportsWhenOut = -1;
        e->elsewhere = std::move (delivery);
    }
}

bool MixerSentValues::reportStands (const Key& key, juce::int64 reportsNow)
{
    const juce::ScopedLock sl (lock);
    auto* e = find (key);
    if (e == nullptr || ! e->held)
        return true;
    if (e->queued > 0)
        return false;
    if (e->elsewhere != nullptr)
    {
        if (! e->elsewhere->isOut())
            return false;
        e->elsewhere.reset();
    }
    // Sent by another controller: its moment is not known here, so the count when it was seen
    // out is the mark (an echo that came before is taken for older).
    if (e->reportsWhenOut < 0)
        e->reportsWhenOut = reportsNow;
    if (reportsNow == e->reportsWhenOut)
        return false;
    e->held = false;   // the mixer has spoken of it since the value went out
    return true;
}

bool MixerSentValues::isHeld (const Key& key) const
{
    const juce::ScopedLock sl (lock);
    const auto* e = find (key);
    return e != nullptr && e->held;
}
