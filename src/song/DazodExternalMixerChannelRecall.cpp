/*
 * Keeps one source's mixer recall within its stored ranges and tests two recalls for equality over
 * all ten fields.
 */
#include "song/DazodExternalMixerChannelRecall.h"

void DazodExternalMixerChannelRecall::clampToValidRanges()
{
    // Out-of-range values snap to the nearest end: channelA 20 becomes 16, and -1 becomes 0
    // (none).
    channelA = juce::jlimit (0, 16, channelA);
    channelB = juce::jlimit (0, 16, channelB);
    levelDb = juce::jlimit (-90.0f, 10.0f, levelDb);
    // Mode 3 is accepted and kept as read, though nothing writes it.
    gainMode = juce::jlimit (0, 3, gainMode);
    gainDb = juce::jlimit (-20.0f, 60.0f, gainDb);
}

bool DazodExternalMixerChannelRecall::operator== (const DazodExternalMixerChannelRecall& o) const
{
    return enabled == o.enabled && channelA == o.channelA && channelB == o.channelB
        && recallLevel == o.recallLevel && levelDb == o.levelDb && recallMute == o.recallMute
        && muted == o.muted && recallGain == o.recallGain && gainMode == o.gainMode && gainDb == o.gainDb;
}
