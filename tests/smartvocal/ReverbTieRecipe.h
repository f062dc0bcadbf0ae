#pragma once

#include "smartvocal/AutoEffectChoice.h"

#include <cmath>

// A recipe on which Chamber Reverb and Vintage Room score exactly the same: every fit but the
// tail's is driven to 0 (values far outside their ranges), the treatment blend to nothing and
// the role evidence to 0, so each score is 1 + 0.26 tail fit; the tail length is then searched,
// a float step at a time around tailNorm 0.455 (midway between their targets 0.43 and 0.48),
// until the two scores are equal to the last bit. Returns false when no such length exists.
inline bool makeChamberAndVintageRoomTie (DazodSmartVocalFxRecipe& r)
{
    r = {};
    r.clarity = -1000.0f;
    r.lushTail = 100.0f;
    r.sustain = -1000.0f;
    r.spaceAmount = -10.0f;
    r.perceivedReverb = 100.0f;
    r.tailBrightness = 100.0f;
    r.tailDiffusion = 100.0f;
    const auto ties = [&r] (float seconds)
    {
        r.spaceSeconds = seconds;
        std::array<float, 10> scores {};
        chooseAutoReverbType (r, &scores);
        return scores[4] == scores[7];
    };
    float up = 0.7f + 0.455f * 3.7f, down = up;
    for (int i = 0; i < 2000; ++i, up = std::nextafter (up, 3.0f), down = std::nextafter (down, 2.0f))
        if (ties (up) || ties (down))
            return true;
    return false;
}
