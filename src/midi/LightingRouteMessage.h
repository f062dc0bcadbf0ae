#pragma once

// A message the intermission sends on a lighting route; the playlist file stores its number.
// A cue's note is pressed and released; a recorded note on and note off go out as they came.
enum class LightingRouteMessage
{
    none = 0,
    programChange = 1,
    controlChange = 2,
    noteOn = 3,
    noteOff = 4
};
