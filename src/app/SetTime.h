#pragma once

#include "common/JuceHeaders.h"

class SetlistModel;

// "m:ss" below an hour, "h:mm:ss" from an hour on; seconds rounded half to even, floored at 0.
juce::String formatSetTime (double seconds);

// The header's "Set Time: ..." text: 0:00 for an empty set, "Calculating..." while song
// lengths are still being measured, and a "+" after the time when a song's length is unknown.
juce::String describeSetTime (const SetlistModel& setlist, bool durationScanRunning);
