#pragma once

// The MIDI message a lighting cue is sent as; stored in the settings as its number. A stored
// number outside these is kept as it is and sends nothing where a message must be chosen.
enum class LightingMessageType
{
    note = 0,
    programChange = 1,
    controlChange = 2
};
