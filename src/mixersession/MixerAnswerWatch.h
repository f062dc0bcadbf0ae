#pragma once

#include "common/JuceHeaders.h"
#include "mixerlink/MixerDelivery.h"

#include <array>
#include <memory>
#include <vector>

// Status lines that say SENT until the XR/MR mixer has answered after the sends went out, and then
// what was applied. The sends are out once the controller's send queue is idle and what the line's
// action queued there (its deliveries) has run; an answer is a datagram the monitor accepted after
// that moment. A queued send that failed ends the wait with its failure instead. A line that needs
// no answer (a FLOW 8, which has none to give) shows its text once its sends are out. Message thread.
class MixerAnswerWatch
{
public:
    enum class Line { smartVocal, dynamics };

    // The line now shows sentText; appliedText replaces it once the mixer has answered (or, with
    // needsAnswer false, once the sends are out). sends: what the line's action queued (null:
    // nothing). A line watched again before its answer keeps waiting for the earlier sends too.
    void watch (Line line, const juce::String& sentText, const juce::String& appliedText,
                std::shared_ptr<const MixerDelivery> sends = {}, bool needsAnswer = true);

    struct Upgrade
    {
        Line line;
        juce::String sentText;      // shown until now: a line written over since is left alone
        juce::String appliedText;   // or, when failed, the failure's text
        bool failed = false;        // a queued send of the line failed
    };
    // One timer tick: whether the send queue is idle and how many datagrams the monitor has
    // accepted so far (negative: no monitor; a count that fell: a new monitor). The lines whose
    // mixer answered or whose sends failed, once each.
    std::vector<Upgrade> tick (bool sendQueueIdle, juce::int64 acceptedDatagrams);

    bool isWatching (Line line) const noexcept { return watches[index (line)].active; }

private:
    struct Watch
    {
        bool active = false;
        bool needsAnswer = true;
        bool sendsOut = false;
        juce::int64 acceptedWhenOut = 0;
        juce::String sentText, appliedText;
        std::vector<std::shared_ptr<const MixerDelivery>> sends;
    };
    static size_t index (Line line) noexcept { return line == Line::smartVocal ? 0 : 1; }
    static Line lineAt (size_t i) noexcept { return i == 0 ? Line::smartVocal : Line::dynamics; }
    std::array<Watch, 2> watches;
};
