/*
 * Implements the recorder's classification and its ring. capture, on a MIDI input thread,
 * classifies a message, stamps it with the high-resolution millisecond counter and pushes it.
 * takeArrivals pops on the message thread. Each slot's sequence equals its position while free for
 * writing, position + 1 once written, and position + capacity once read, which frees it for the
 * next lap.
 */
#include "intermission/IntermissionMidiRecorder.h"

IntermissionMidiRecorder::IntermissionMidiRecorder (const IntermissionPlayer& playerToWatch)
    : player (playerToWatch), slots (new Slot[capacity])
{
    // Slot i starts free for write position i.
    for (size_t i = 0; i < capacity; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

IntermissionMidiRecorder::Arrival IntermissionMidiRecorder::classify (const juce::MidiMessage& m) noexcept
{
    // Starts as none, so a message that matches no branch is reported as not recorded.
    Arrival a;
    if (m.isProgramChange())
    {
        a.type = LightingRouteMessage::programChange;
        a.number = m.getProgramChangeNumber();
    }
    else if (m.isController())
    {
        a.type = LightingRouteMessage::controlChange;
        a.number = m.getControllerNumber();
        a.value = m.getControllerValue();
    }
    else if (m.isNoteOn (false))
    {
        a.type = LightingRouteMessage::noteOn;
        a.number = m.getNoteNumber();
        // isNoteOn (false) already excludes velocity 0; the clamp keeps the stored value within
        // 1..127.
        a.value = juce::jlimit (1, 127, (int) m.getVelocity());
    }
    else if (m.isNoteOff (true))   // a note on with velocity 0 included
    {
        a.type = LightingRouteMessage::noteOff;
        a.number = m.getNoteNumber();
    }
    return a;
}

bool IntermissionMidiRecorder::takes (const juce::MidiDeviceInfo*, const juce::MidiMessage& message) const noexcept
{
    return recording.load() && player.isActive() && classify (message).type != LightingRouteMessage::none;
}

bool IntermissionMidiRecorder::capture (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message, double, juce::uint64) noexcept
{
    if (! takes (source, message))
        return false;
    auto a = classify (message);
    a.arrivedMs = juce::Time::getMillisecondCounterHiRes();
    // A full ring still counts as taken, so capture returns true; only the dropped count records
    // the loss.
    if (! push (a))
        dropped.fetch_add (1);
    return true;
}

bool IntermissionMidiRecorder::push (const Arrival& a) noexcept
{
    auto position = writePosition.load (std::memory_order_relaxed);
    for (;;)
    {
        // capacity is a power of two, so the mask gives the slot index.
        auto& slot = slots[position & (capacity - 1)];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        // 0 means the slot is free for this position; negative means it still holds an unread
        // arrival from a lap earlier, so the ring is full; positive means another writer already
        // claimed this position.
        const auto diff = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;
        if (diff == 0)
        {
            // On failure compare_exchange_weak loads the current write position into position and
            // the loop tries again.
            if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                slot.arrival = a;
                // The release store makes the arrival visible before the reader sees position + 1.
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (diff < 0)
            return false;   // full
        else
            position = writePosition.load (std::memory_order_relaxed);
    }
}

bool IntermissionMidiRecorder::pop (Arrival& a) noexcept
{
    auto& slot = slots[readPosition & (capacity - 1)];
    // Not yet written, or a writer has claimed the slot but not published it.
    if (slot.sequence.load (std::memory_order_acquire) != readPosition + 1)
        return false;
    a = slot.arrival;
    // Marks the slot free for the write position one lap later.
    slot.sequence.store (readPosition + capacity, std::memory_order_release);
    ++readPosition;
    return true;
}
