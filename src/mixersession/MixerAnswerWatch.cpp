#include "mixersession/MixerAnswerWatch.h"

void MixerAnswerWatch::watch (Line line, const juce::String& sentText, const juce::String& appliedText)
{
    auto& w = watches[index (line)];
    w = {};
    w.active = true;
    w.sentText = sentText;
    w.appliedText = appliedText;
}

std::vector<MixerAnswerWatch::Upgrade> MixerAnswerWatch::tick (bool sendQueueIdle, juce::int64 acceptedDatagrams)
{
    std::vector<Upgrade> upgrades;
    for (size_t i = 0; i < watches.size(); ++i)
    {
        auto& w = watches[i];
        if (! w.active || acceptedDatagrams < 0)
            continue;
        if (! w.sendsOut)
        {
            // What arrived before the last send left cannot be an answer to it.
            if (sendQueueIdle)
            {
                w.sendsOut = true;
                w.acceptedWhenOut = acceptedDatagrams;
            }
            continue;
        }
        // A monitor started anew (CONNECT / TEST) counts from 0: its next datagram is the answer.
        if (acceptedDatagrams < w.acceptedWhenOut)
            w.acceptedWhenOut = acceptedDatagrams;
        if (acceptedDatagrams > w.acceptedWhenOut)
        {
            upgrades.push_back ({ i == 0 ? Line::smartVocal : Line::dynamics, w.sentText, w.appliedText });
            w = {};
        }
    }
    return upgrades;
}
