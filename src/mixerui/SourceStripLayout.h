#pragma once

#include "common/JuceHeaders.h"

#include <array>
#include <optional>

// Where a source strip's children sit, and how its meter is drawn: pure geometry, so the strip
// and meter Components only place and fill what these return.

struct SourceStripLayout
{
    juce::Rectangle<int> title, externalControl, mixerChannelLabel, channelA, channelB;
    juce::Rectangle<int> gainLabel, gainModeBox, gainKnob, liveGain, checkGain, gainReadback;
    juce::Rectangle<int> meter, mixFaderLabel, fader;
    juce::Rectangle<int> meterText, status, mute, recallFader, recallMute, recallGain;
};

// The strip's local bounds; channel B shows on XR/MR, the gain section too.
SourceStripLayout layOutSourceStrip (juce::Rectangle<int> bounds, bool channelBVisible, bool gainSectionVisible);

// The strip's panel: its bounds inset 2 px, never negative.
juce::Rectangle<float> sourceStripPanel (juce::Rectangle<int> bounds);

struct MeterGeometry
{
    juce::Rectangle<float> frame;                              // filled and outlined, corner 6
    std::array<juce::Rectangle<float>, 22> segments;           // bottom (-60 dB) to top (0 dB)
    float bottom = 0.0f, innerHeight = 0.0f;
};
MeterGeometry meterGeometry (juce::Rectangle<int> localBounds);
// The white hold line, or none when the hold is at or below -60 dB.
std::optional<juce::Rectangle<float>> meterHoldLine (const MeterGeometry& geometry, float holdDb);
