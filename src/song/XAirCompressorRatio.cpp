/*
 * Maps a compressor ratio index to its display text, clamping the index first.
 */
#include "song/XAirCompressorRatio.h"

juce::String xairCompressorRatioName (int index)
{
    static const char* const names[] = { "1.1:1", "1.3:1", "1.5:1", "2.0:1", "2.5:1", "3.0:1",
                                         "4.0:1", "5.0:1", "7.0:1", "10:1", "20:1", "100:1" };
    return names[juce::jlimit (0, 11, index)];
}
