#pragma once

#include "common/JuceHeaders.h"
#include "mixerlink/MixerDelivery.h"

#include <array>
#include <memory>
#include <optional>

// The values this controller sent an XR/MR mixer that its monitor has not heard of since: a
// channel's effect send level, an effect slot's type, one of a slot's parameters. A report the
// monitor holds from before such a value went out says nothing of the mixer's state now, so it
// does not stand until the mixer reports that value again after it went out (its echo, or a poll's
// answer). A value still queued on the send thread keeps its report from standing whatever comes.
// Values sent with no monitor to hear them stand once a report counts past the one at the send.
// Any thread; guarded by a lock of its own.
class MixerSentValues
{
public:
    struct Key
    {
        enum class Kind { sendLevel, fxType, fxParameter };
        Kind kind = Kind::sendLevel;
        int first = 1;    // the channel 1-16 (send level) or the effect slot 1-4
        int second = 1;   // the send 1-4 or the parameter 1-16; 1 for a type
    };

    // The value an encoded XR/MR message sets, when it is one the monitor reports back: a send
    // level ("/ch/NN/mix/07..10/level"), a type ("/fx/S/type") or a parameter ("/fx/S/par/NN"),
    // each with its argument. Empty for every other message.
    static std::optional<Key> keyOf (const juce::MemoryBlock& message);

    // The message thread queued a new value on the send thread.
    void queued (const Key& key);
    // A value went out now (or failed to), queued before or not; reportsNow is how many reports of
    // it the monitor had taken at that moment.
    void wentOut (const Key& key, bool wasQueued, juce::int64 reportsNow);
    // Another controller is sending the mixer a new value (the main window's send of the song):
    // its report here does not stand while that delivery is out of sight, nor until the mixer
    // reports the value after this side has seen the delivery out.
    void sentElsewhere (const Key& key, std::shared_ptr<const MixerDelivery> delivery);
    // Whether the monitor's report of the value, the reportsNow-th of it, stands for the mixer's
    // state. A report that stands ends the hold.
    bool reportStands (const Key& key, juce::int64 reportsNow);
    // Whether a sent value still keeps its report from standing (tests).
    bool isHeld (const Key& key) const;

private:
    struct Entry
    {
        int queued = 0;                  // sends of it still waiting on the send thread
        bool held = false;
        juce::int64 reportsWhenOut = 0;  // negative: not known yet (sent elsewhere)
        std::shared_ptr<const MixerDelivery> elsewhere;
    };

    Entry* find (const Key& key);
    const Entry* find (const Key& key) const { return const_cast<MixerSentValues*> (this)->find (key); }

    mutable juce::CriticalSection lock;
    std::array<std::array<Entry, 4>, 16> sendLevels;
    std::array<Entry, 4> types;
    std::array<std::array<Entry, 16>, 4> parameters;
};
