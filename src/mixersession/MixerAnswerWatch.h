#pragma once

#include "common/JuceHeaders.h"

#include <array>
#include <vector>

// Status lines that say SENT until the XR/MR mixer has answered after the sends went out, and then
// what was applied. The sends are out once the controller's send queue is idle; an answer is a
// datagram the monitor accepted after that moment. Message thread.
class MixerAnswerWatch
{
public:
    enum class Line { smartVocal, dynamics };

    // The line now shows sentText; appliedText replaces it once the mixer has answered.
    void watch (Line line, const juce::String& sentText, const juce::String& appliedText);

    struct Upgrade
    {
        Line line;
        juce::String sentText;      // shown until now: a line written over since is left alone
        juce::String appliedText;
    };
    // One timer tick: whether the send queue is idle and how many datagrams the monitor has
    // accepted so far (negative: no monitor; a count that fell: a new monitor). The lines whose
    // mixer answered, once each.
    std::vector<Upgrade> tick (bool sendQueueIdle, juce::int64 acceptedDatagrams);

    bool isWatching (Line line) const noexcept { return watches[index (line)].active; }

private:
    struct Watch
    {
        bool active = false;
        bool sendsOut = false;
        juce::int64 acceptedWhenOut = 0;
        juce::String sentText, appliedText;
    };
    static size_t index (Line line) noexcept { return line == Line::smartVocal ? 0 : 1; }
    std::array<Watch, 2> watches;
};
