#pragma once

#include "common/JuceHeaders.h"

// Recall of one song source (backing track or one stem) on the external mixer.
struct DazodExternalMixerChannelRecall
{
    bool enabled = false;
    int channelA = 0;         // 1-16, 0 = none
    int channelB = 0;         // second channel of a stereo pair (XR/MR), 0 = none
    bool recallLevel = true;
    float levelDb = 0.0f;     // -90..+10
    bool recallMute = true;
    bool muted = false;
    bool recallGain = false;
    int gainMode = 0;         // 0 off, 1 analogue gain / line trim, 2 USB return trim
    float gainDb = 0.0f;      // -20..+60

    void clampToValidRanges();

    bool operator== (const DazodExternalMixerChannelRecall&) const;
    bool operator!= (const DazodExternalMixerChannelRecall& other) const { return ! (*this == other); }
};
