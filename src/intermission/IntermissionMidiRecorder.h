#pragma once

#include "common/JuceHeaders.h"
#include "intermission/IntermissionPlayer.h"
#include "midi/MidiManager.h"

#include <atomic>
#include <memory>
#include <vector>

// MIDI lighting recorded into the playing intermission track. The MIDI input thread offers each
// message after the input routes and MIDI learn; while a recording runs and the music plays, a program change, control change,
// note on or note off is taken: it goes into a fixed ring (no allocation, no lock, several input
// threads may write) with the time it arrived, and nothing else sees it. The message thread
// takes the ring's messages on every timer tick and times them in the playing track.
class IntermissionMidiRecorder final : public MidiRecordingTap
{
public:
    // Takes messages only while the player is active (an atomic it reads on the MIDI input thread).
    explicit IntermissionMidiRecorder (const IntermissionPlayer& player);

    // Message thread
    void setRecording (bool on) noexcept { recording.store (on); }
    bool isRecording() const noexcept { return recording.load(); }

    // A message as it arrived: its kind (none for one that is not recorded), number and value,
    // and the millisecond counter then.
    struct Arrival
    {
        LightingRouteMessage type = LightingRouteMessage::none;
        int number = 0, value = 0;
        double arrivedMs = 0.0;
    };
    // Hands each message taken since the last call to the function, oldest first.
    template <typename Fn>
    void takeArrivals (Fn&& fn)
    {
        Arrival a;
        while (pop (a))
            fn (a);
    }
    // Messages that found the ring full (the message thread stalled for seconds); asking clears it.
    int takeDroppedCount() noexcept { return dropped.exchange (0); }

    // The kind of a lighting message as recorded, or nothing (type 0) for any other message.
    static Arrival classify (const juce::MidiMessage& message) noexcept;

    // MIDI input thread
    bool takes (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message) const noexcept override;
    bool capture (const juce::MidiDeviceInfo* source, const juce::MidiMessage& message,
                  double mediaSeconds, juce::uint64 songIdentity) noexcept override;

private:
    bool push (const Arrival& a) noexcept;
    bool pop (Arrival& a) noexcept;

    const IntermissionPlayer& player;
    std::atomic<bool> recording { false };
    std::atomic<int> dropped { 0 };

    // A bounded ring for several writers and one reader: each slot's sequence says whose turn it is.
    struct Slot
    {
        std::atomic<size_t> sequence { 0 };
        Arrival arrival;
    };
    static constexpr size_t capacity = 4096;   // a power of two; MIDI brings at most ~3,000 messages a second
    std::unique_ptr<Slot[]> slots;
    std::atomic<size_t> writePosition { 0 };
    size_t readPosition = 0;   // the message thread's

    JUCE_DECLARE_NON_COPYABLE (IntermissionMidiRecorder)
};
