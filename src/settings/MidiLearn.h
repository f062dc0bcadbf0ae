#pragma once

#include "common/JuceHeaders.h"

// The performance controls that can be learned from MIDI, in slot order.
enum class MidiLearnAction
{
    none = 0,
    play,
    stop,
    previous,
    next,
    blackout,
    showMode,
    panic,
    liveExtend
};

constexpr int numMidiLearnActions = 8;

struct MidiLearnAssignment
{
    bool assigned = false;
    int type = 0;
    int channel = 1;
    int number = 0;

    bool operator== (const MidiLearnAssignment& o) const
    {
        return assigned == o.assigned && type == o.type && channel == o.channel && number == o.number;
    }
    bool operator!= (const MidiLearnAssignment& o) const { return ! (*this == o); }
};
